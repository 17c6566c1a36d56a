// The test installer's settings: key=value lines in the file beside it.
#pragma once

#include <string>
#include <vector>

struct Settings {
    std::string mode = "plain";  // plain, or wizard
    unsigned long runMs = 0;
    unsigned long exitCode = 0;
    std::vector<std::string> lingerClasses;
    unsigned long lingerMs = 0;
    std::string lingerDir;
    std::string deleteFile;
    std::string report;
    std::string reportEnv;
    std::string signalHandle;
    std::string title = "Brelvane Setup";
    std::string wizardClass = "Tamberlochvin_Win";
    std::string text = "Setup is installing Brelvane.";
    std::string installDir;
    std::vector<std::string> installFiles;
    std::string leaveFile;
    std::vector<std::string> checkFiles;
    std::vector<std::string> crcFiles;
    bool crcTree = false;  // report every file under its own folder, folders too
    std::string arriveFile;
    std::string meetFile;
};

// Reads `path`; a missing file or an unknown key leaves the defaults.
Settings ReadSettings(const std::wstring& path);

// The whole content of the file at `path`; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);

// The items of a comma-separated list, empty ones left out.
std::vector<std::string> SplitList(const std::string& text);

// This program's own path, and a file beside it.
std::string OwnPath();
std::string BesideSelf(const std::string& name);
// The same by wide paths, which hold folders outside the ANSI code page; names are ANSI.
std::wstring OwnPathW();
std::wstring BesideSelfW(const std::string& name);

// A wide text in UTF-8, for the report.
std::string Utf8(const std::wstring& text);
