// The test installer (setup.exe) for test payloads: its bytes, its settings file, its report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace test_support {

using Settings = std::vector<std::pair<std::string, std::string>>;

// The built test installer, as a Windows path.
std::string TestInstallerPath();

// The test installer's bytes, for a payload entry; empty when it cannot be read.
Bytes TestInstallerBytes();

// The text of a settings file (setup.cfg) with these key=value lines.
Bytes SettingsFile(const Settings& settings);

// The value of the report line `key=...` in the report at `path`, or "<missing>".
std::string ReportValue(const std::string& path, const std::string& key);

}  // namespace test_support
