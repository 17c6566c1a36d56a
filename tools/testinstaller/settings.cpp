// Reading the settings file: one key=value a line, blank lines and lines starting with # ignored.
#include "settings.h"

#include <windows.h>

#include <cstdlib>

namespace {

std::string Trim(const std::string& text) {
    // Taking \r as blank lets files with Windows line ends work, since ReadSettings splits at \n
    // only.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Base 0 reads "10" as 10, "0x10" as 16 and "010" as 8; text that starts with no number gives 0.
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

// Environment variables expanded, so that two runs of one package can differ.
std::string Expanded(const std::string& text) {
    char buffer[4096];
    DWORD length = ExpandEnvironmentStringsA(text.c_str(), buffer, sizeof buffer);
    // The length counts the terminator, so one equal to the buffer size still fits. A longer
    // result, or a failure, leaves the text unexpanded.
    return length && length <= sizeof buffer ? std::string(buffer) : text;
}

// Each key is tested on its own and an unknown one matches nothing. A repeated key overwrites the
// earlier value, lists included. Only the values passed through Expanded may use %NAME%.
void Apply(Settings& s, const std::string& key, const std::string& value) {
    if (key == "mode") s.mode = value;
    if (key == "run_ms") s.runMs = Number(value);
    if (key == "exit_code") s.exitCode = Number(Expanded(value));
    if (key == "linger_classes") s.lingerClasses = SplitList(value);
    if (key == "linger_ms") s.lingerMs = Number(value);
    if (key == "linger_dir") s.lingerDir = value;
    if (key == "delete_file") s.deleteFile = value;
    if (key == "report") s.report = Expanded(value);
    if (key == "report_env") s.reportEnv = value;
    if (key == "signal_handle") s.signalHandle = value;
    if (key == "title") s.title = value;
    if (key == "wizard_class") s.wizardClass = value;
    if (key == "text") s.text = value;
    if (key == "install_dir") s.installDir = value;
    if (key == "install_files") s.installFiles = SplitList(value);
    if (key == "leave_file") s.leaveFile = value;
    if (key == "check_files") s.checkFiles = SplitList(value);
    if (key == "crc_files") s.crcFiles = SplitList(value);
    if (key == "crc_tree") s.crcTree = value == "1";
    if (key == "arrive_file") s.arriveFile = Expanded(value);
    if (key == "meet_file") s.meetFile = Expanded(value);
}

}  // namespace

std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

Settings ReadSettings(const std::wstring& path) {
    Settings settings;
    std::string text = ReadWholeFile(path);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then lies one past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        // The split is at the first equals sign, so a value may hold more of them: "text=a=b" sets
        // text to "a=b".
        Apply(settings, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return settings;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // With "a,b," the third round starts at the size, 4, finds an empty item, drops it and ends
    // with start at 5.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = Trim(text.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

std::string OwnPath() {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that was cut short returns the full buffer size, so it becomes empty rather than a
    // wrong path.
    return std::string(path, length < sizeof path ? length : 0);
}

std::string BesideSelf(const std::string& name) {
    std::string self = OwnPath();
    // Adding 1 keeps the backslash. If there is none, npos + 1 wraps to 0 and the bare name is
    // returned.
    return self.substr(0, self.find_last_of('\\') + 1) + name;
}

std::wstring OwnPathW() {
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return std::wstring(path, length < MAX_PATH * 4 ? length : 0);
}

std::wstring BesideSelfW(const std::string& name) {
    std::wstring self = OwnPathW();
    // Starts with one wide character per byte, then shrinks to the number written, as a
    // double-byte character takes two bytes but gives one. An empty name converts to nothing,
    // leaving the folder with its backslash.
    std::wstring wide(name.size(), L'\0');
    wide.resize(
        MultiByteToWideChar(CP_ACP, 0, name.data(), (int)name.size(), &wide[0], (int)wide.size()));
    return self.substr(0, self.find_last_of(L'\\') + 1) + wide;
}

std::string Utf8(const std::wstring& text) {
    // One UTF-16 unit needs at most 3 bytes, and a surrogate pair takes 4 for its two units, so
    // the buffer is large enough. The resize then cuts it to the bytes written.
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &utf8[0],
                                    (int)utf8.size(), nullptr, nullptr));
    return utf8;
}
