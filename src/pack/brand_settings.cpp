// The settings file read line by line, and the two sources of settings laid over each other.
#include "pack/brand_settings.h"

#include <filesystem>
#include <map>
#include <set>

#include "pack/mapped_file.h"

namespace pack {

namespace {

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// A settings file or an icon, bounded: a larger one is a wrong file, not branding.
enum : uint64_t { SMALL_FILE_LIMIT = 16 << 20 };

bool ReadSmallFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* why) {
    MappedFile file;
    if (!file.Open(path, why)) return false;
    if (file.size() > SMALL_FILE_LIMIT) return Fail(why, "larger than 16 MiB");
    bytes->assign(file.data(), file.data() + file.size());
    return true;
}

std::string Trim(const std::string& text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The field name of a version setting ("FileVersion" of "FileVersion = 1.2"); "" when malformed.
std::string VersionKey(const std::string& value) {
    size_t equals = value.find('=');
    return equals == std::string::npos ? "" : Trim(value.substr(0, equals));
}

// The field's value of a version setting ("1.2" of "FileVersion = 1.2").
std::string VersionValue(const std::string& value) {
    return Trim(value.substr(value.find('=') + 1));
}

// What makes two settings the same one: the key, and a version setting's field.
std::string Identity(const BrandSetting& s) {
    return s.key == "version-info" ? s.key + " " + VersionKey(s.value) : s.key;
}

// How refusals name a setting taken into `b`: its identity, a wait class by its place.
std::string SettingId(const BrandSetting& s, const Branding& b) {
    if (s.key == "wait-window") return s.key + " " + std::to_string(b.waitClasses.size());
    return Identity(s);
}

bool ReadLine(const std::string& line, BrandSetting* setting, std::string* why) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return Fail(why, "malformed line: expected key = value");
    setting->key = Trim(line.substr(0, equals));
    setting->value = Trim(line.substr(equals + 1));
    bool repeatable;
    if (!IsBrandKey(setting->key, &repeatable))
        return Fail(why, "unknown key '" + setting->key + "'");
    if (setting->value.empty()) return Fail(why, "'" + setting->key + "' has no value");
    if (setting->key == "version-info" && VersionKey(setting->value).empty())
        return Fail(why, "version-info wants FIELD=VALUE");
    return true;
}

std::vector<std::string> Lines(const std::vector<unsigned char>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
}

void SetFrom(const BrandSetting& s, Branding* b) {
    if (s.key == "title") b->title = s.value;
    if (s.key == "prompt") b->prompt = s.value;
    if (s.key == "working") b->working = s.value;
    if (s.key == "failure") b->failure = s.value;
    if (s.key == "icon") b->iconPath = s.value;
    if (s.key == "wait-window") b->waitClasses.push_back(s.value);
    if (s.key == "silent-arguments") b->silentArguments = s.value;
}

}  // namespace

const std::vector<OptionDef>& BrandOptions() {
    static const std::vector<OptionDef> options = {
        {"title", 0, "TEXT", false, "the caption of the question and of the failure dialog"},
        {"prompt", 0, "TEXT", false, "the question"},
        {"working", 0, "TEXT", false, "the text shown in its place after Yes"},
        {"failure", 0, "TEXT", false, "the failure dialog's text"},
        {"icon", 0, "FILE.ico", false, "the icon, from a .ico file"},
        {"version-info", 0, "FIELD=VALUE", true, "a version field (FileVersion, ProductName, ...)"},
        {"wait-window", 0, "CLASS", true,
         "a window class to wait for in place of the built-in ones"},
        {"silent-arguments", 0, "ARGS", false,
         "what setup.exe is handed under /S when the command line hands it nothing"},
    };
    return options;
}

bool IsBrandKey(const std::string& key, bool* repeatable) {
    for (const OptionDef& o : BrandOptions()) {
        if (key == o.name) return *repeatable = o.repeatable, true;
    }
    return false;
}

bool ReadBrandSettings(const std::string& path, std::vector<BrandSetting>* settings,
                       std::string* why) {
    std::vector<unsigned char> bytes;
    if (!ReadSmallFile(path, &bytes, why)) return Fail(why, path + ": cannot be read: " + *why);
    std::vector<std::string> lines = Lines(bytes);
    std::set<std::string> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        BrandSetting s;
        s.fileLine = path + ":" + std::to_string(i + 1);
        std::string where = s.fileLine + ": ";
        if (!ReadLine(line, &s, why)) return Fail(why, where + *why);
        if (s.key != "wait-window" && !seen.insert(Identity(s)).second)
            return Fail(why, where + Identity(s) + " is given twice");
        if (s.key == "icon" && std::filesystem::path(s.value).is_relative())
            s.value = (std::filesystem::path(path).parent_path() / s.value).string();
        settings->push_back(s);
    }
    return true;
}

bool MakeBranding(const std::vector<BrandSetting>& fromFile,
                  const std::vector<BrandSetting>& fromCommandLine, Branding* b, std::string* why) {
    std::set<std::string> overridden;
    bool cliWaits = false;
    for (const BrandSetting& s : fromCommandLine) {
        overridden.insert(Identity(s));
        cliWaits = cliWaits || s.key == "wait-window";
    }
    std::vector<BrandSetting> merged;
    for (const BrandSetting& s : fromFile) {
        if (!overridden.count(Identity(s)) && !(cliWaits && s.key == "wait-window"))
            merged.push_back(s);
    }
    merged.insert(merged.end(), fromCommandLine.begin(), fromCommandLine.end());
    for (const BrandSetting& s : merged) {
        if (!s.fileLine.empty()) b->fileLines[SettingId(s, *b)] = s.fileLine;
        if (s.key != "version-info") {
            SetFrom(s, b);
            continue;
        }
        if (VersionKey(s.value).empty())
            return Fail(why,
                        b->Refusal(s.key, "version-info '" + s.value + "'", "wants FIELD=VALUE"));
        b->versionInfo.push_back({VersionKey(s.value), VersionValue(s.value)});
    }
    if (b->iconPath && !ReadSmallFile(*b->iconPath, &b->icon, why))
        return Fail(why, b->Refusal("icon", "icon " + *b->iconPath, "cannot be read: " + *why));
    return true;
}

}  // namespace pack
