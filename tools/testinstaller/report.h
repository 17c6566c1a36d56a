// The report of what the test installer saw when it started.
#pragma once

#include <string>

#include "settings.h"

// Appends `line` and a line end to the report at `path` (nothing when `path` is empty).
void AppendReportLine(const std::string& path, const std::string& line);

// Writes what this process inherited: command line and its arguments, current directory, own path,
// error mode, the variable named in the settings and whether the parent's handle reached it.
void WriteStartReport(const Settings& settings);

// Writes a file `name` beside this program, as an installer that leaves its own log there.
void LeaveFile(const std::string& name);

// Runs for run_ms, looking at check_files beside it every 50 ms, and reports files_throughout.
void WatchFiles(const Settings& s);

// Makes the arrive file, then waits (a minute at most) for the meet file, made by another
// installer on its arrival; the report's `met` says whether it came.
void MeetOther(const Settings& s);

// Reports the size and CRC-32 of each of crc_files beside it, as crc_NAME=SIZE:CRC (hex).
void WriteFileCrcs(const Settings& s);

// With crc_tree=1: reports each file under this program's folder, in its folders too, as
// "tree PATH=SIZE:CRC" (PATH in UTF-8 with '\\' between folders).
void WriteTreeCrcs(const Settings& s);
