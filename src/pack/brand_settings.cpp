// The settings file read line by line, and the two sources of settings laid over each other.
#include "pack/brand_settings.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "image/languages.h"
#include "pack/compress_settings.h"
#include "pack/mapped_file.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// A settings file or an icon, bounded: a larger one is a wrong file, not branding.
enum : uint64_t { SMALL_FILE_LIMIT = 16 << 20 };

// Longer than any key: such a key is unknown, and not copied to be looked up.
enum : size_t { KEY_BYTES_LIMIT = 64 };

// Maps a file of at most 16 MiB.
bool OpenSmallFile(const std::string& path, MappedFile* file, std::string* why) {
    pe::Result opened = file->Open(path);
    if (!opened.ok()) return Fail(why, opened.text);
    if (file->size() <= SMALL_FILE_LIMIT) return true;
    return Fail(why, std::to_string(file->size()) + " bytes; at most 16 MiB (" +
                         std::to_string(uint64_t(SMALL_FILE_LIMIT)) + " bytes) are read");
}

bool ReadSmallFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* why) {
    MappedFile file;
    if (!OpenSmallFile(path, &file, why)) return false;
    bytes->assign(file.data(), file.data() + file.size());
    return true;
}

std::string_view Trim(std::string_view text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

std::string Trim(const std::string& text) { return std::string(Trim(std::string_view(text))); }

// The field name of a version setting ("FileVersion" of "FileVersion = 1.2"); "" when malformed.
std::string VersionKey(const std::string& value) {
    size_t equals = value.find('=');
    return equals == std::string::npos ? "" : Trim(value.substr(0, equals));
}

// The field's value of a version setting ("1.2" of "FileVersion = 1.2").
std::string VersionValue(const std::string& value) {
    return Trim(value.substr(value.find('=') + 1));
}

// What makes two settings the same one: the key and its section, and a version setting's field.
std::string Identity(const BrandSetting& s) {
    return s.key == "version-info" ? s.key + " " + VersionKey(s.value)
                                   : SettingName(s.language, s.key);
}

// How refusals name a setting taken into `b`: its identity, a wait class by its place.
std::string SettingId(const BrandSetting& s, const Branding& b) {
    if (s.key == "wait-window") return s.key + " " + std::to_string(b.waitClasses.size());
    return Identity(s);
}

// Why a value of `key` is too long to keep, named as the refusals after reading name it.
std::string WhyValueIsTooLong(const std::string& key, std::string_view value) {
    size_t equals = value.find('=');
    if (key == "version-info" && equals == std::string_view::npos) return "";
    if (key != "version-info") {
        std::string reason = WhyValueBytesAreTooMany(key, value.size());
        return reason.empty() ? "" : key + " " + pe::Quoted(value) + ": " + reason;
    }
    // An unknown field first, as a short line of it is refused; a field too long is unknown.
    std::string_view field = Trim(value.substr(0, equals));
    std::string reason =
        WhyVersionFieldIsBad(field.size() > KEY_BYTES_LIMIT ? "" : std::string(field));
    if (reason.empty())
        reason = WhyValueBytesAreTooMany(key, Trim(value.substr(equals + 1)).size());
    return reason.empty() ? "" : key + " " + pe::Clipped(field) + ": " + reason;
}

// The line's key and value; the value's bytes are checked before they are copied.
bool ReadLine(std::string_view line, BrandSetting* setting, std::string* why) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail(why, "malformed line: expected key = value");
    std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    bool repeatable;
    if (!IsBrandKey(std::string(key.substr(0, KEY_BYTES_LIMIT)), &repeatable) ||
        key.size() > KEY_BYTES_LIMIT)
        return Fail(why, "unknown key " + pe::Quoted(key) + NotInThisBuild(std::string(key)));
    setting->key = std::string(key);
    std::string tooLong = WhyValueIsTooLong(setting->key, value);
    if (!tooLong.empty()) return Fail(why, tooLong);
    setting->value = std::string(value);
    if (setting->value.empty()) return Fail(why, "'" + setting->key + "' has no value");
    if (setting->key != "version-info") return true;
    std::string field = VersionKey(setting->value);
    if (field.empty()) return Fail(why, "version-info wants FIELD=VALUE");
    // Refused here, so that no more than the known fields are ever kept.
    std::string reason = WhyVersionFieldIsBad(field);
    return reason.empty() || Fail(why, "version-info " + field + ": " + reason);
}

// The lines of a file's bytes, handed one by one to `visit` with their numbers, without their
// line ends; a byte-order mark at the start is dropped. Stops when `visit` returns false.
template <typename Visit>
bool ForEachLine(const unsigned char* bytes, uint64_t size, Visit visit) {
    const char* at = reinterpret_cast<const char*>(bytes);
    const char* end = at + size;
    if (size >= 3 && std::string(at, 3) == "\xEF\xBB\xBF") at += 3;
    for (size_t number = 1; at < end; ++number) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        if (!lineEnd) lineEnd = end;
        const char* last = lineEnd;
        if (last > at && last[-1] == '\r') --last;
        if (!visit(std::string_view(at, size_t(last - at)), number)) return false;
        at = lineEnd + 1;
    }
    return true;
}

// The texts a setting of language `tag` goes into: the base's, or its section's.
BrandTexts& TextsOf(const BrandSetting& s, Branding* b) {
    if (s.language.empty()) return b->texts;
    for (LanguageTexts& language : b->languages) {
        if (language.id == s.languageId) return language.texts;
    }
    b->languages.push_back({s.language, s.languageId, {}});
    return b->languages.back().texts;
}

void SetFrom(const BrandSetting& s, Branding* b) {
    if (IsTextKey(s.key)) {
        BrandTexts& t = TextsOf(s, b);
        for (auto [key, field] : {std::pair{"title", &t.title}, {"prompt", &t.prompt},
                                  {"working", &t.working}, {"failure", &t.failure},
                                  {"yes", &t.yes}, {"no", &t.no}, {"cancel", &t.cancel},
                                  {"usage", &t.usage}}) {
            if (s.key == key) *field = s.value;
        }
    }
    if (s.key == "icon") b->iconPath = s.value;
    if (s.key == "wait-window") b->waitClasses.push_back(s.value);
    if (s.key == "silent-arguments") b->silentArguments = s.value;
}

}  // namespace

const std::vector<BrandKey>& BrandKeys() {
    static const std::vector<BrandKey> keys = {
        {{"title", 0, "TEXT", false, "the caption of the question and of the failure dialog"},
         "one line as wide as either dialog's caption (its width less 40 units), which grows"},
        {{"prompt", 0, "TEXT", false, "the question"},
         "up to 3 lines; the dialog grows to 1.8 times its width and to the lines"},
        {{"working", 0, "TEXT", false, "the text shown in its place after Yes"},
         "as the question: it is shown in the question's box"},
        {{"failure", 0, "TEXT", false, "the failure dialog's text"},
         "as the question, in the failure dialog's static"},
        {{"yes", 0, "LABEL", false, "the question's Yes button; & marks the access key"},
         "one line as wide as the button (its width less 4 units)"},
        {{"no", 0, "LABEL", false, "the question's No button"}, "as yes"},
        {{"cancel", 0, "LABEL", false, "the failure dialog's Cancel button"}, "as yes"},
        {{"usage", 0, "TEXT", false, "the text of the /? box, which its options are told in"},
         "up to 30 lines and 511 bytes (a character outside ASCII counts 2); tabs allowed"},
        {{"icon", 0, "FILE.ico", false, "the icon, from a .ico file"},
         "a .ico file of at most 16 MiB and 1 to 64 images (bitmaps or PNG)"},
        {{"version-info", 0, "FIELD=VALUE", true,
          "a version field (FileVersion, ProductName, ...)"},
         "each field once, one line of at most 255 characters; FileVersion and ProductVersion "
         "1 to 4 numbers of 0-65535"},
        {{"wait-window", 0, "CLASS", true,
          "a window class to wait for in place of the built-in ones"},
         "at most 8, each of 1 to 255 printable ASCII characters; not #32770, the dialogs'"},
        {{"silent-arguments", 0, "ARGS", false,
          "what setup.exe is handed under /S when the command line hands it nothing"},
         "1 to 255 bytes of printable ASCII"},
    };
    return keys;
}

bool IsTextKey(const std::string& key) {
    for (const char* text : {"title", "prompt", "working", "failure", "yes", "no", "cancel",
                             "usage"}) {
        if (key == text) return true;
    }
    return false;
}

bool IsBrandKey(const std::string& key, bool* repeatable) {
    for (const std::vector<BrandKey>* table : {&BrandKeys(), &CompressKeys()}) {
        for (const BrandKey& k : *table) {
            if (key == k.option.name) return *repeatable = k.option.repeatable, true;
        }
    }
    return false;
}

namespace {

// The section of the settings file that the lines are in: its tag ("" before any) and id.
struct Section {
    std::string tag;
    uint16_t id = 0;
};

// A `[tag]` line: the language checked, and given once only.
bool ReadSection(std::string_view line, Section* section, std::set<std::string>* seen,
                 std::string* why) {
    if (line.back() != ']') return Fail(why, "malformed line: expected [language]");
    std::string tag = Trim(std::string(line.substr(1, line.size() - 2)));
    std::string shown = "[" + tag.substr(0, KEY_BYTES_LIMIT) + "]";
    std::string reason = WhyLanguageIsRefused(tag, &section->id);
    if (!reason.empty()) return Fail(why, shown + ": " + reason);
    section->tag = LanguageTag(section->id);
    return seen->insert("[" + section->tag + "]").second ||
           Fail(why, shown + " is given twice");
}

// A text's escapes undone: "\n" a line break, "\t" a tab, "\\" a backslash; any other
// backslash stays, as in a path.
std::string Unescaped(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        char next = i + 1 < value.size() ? value[i + 1] : 0;
        bool escape = value[i] == '\\' && (next == 'n' || next == 't' || next == '\\');
        text.push_back(!escape ? value[i] : next == 'n' ? '\n' : next == 't' ? '\t' : '\\');
        i += escape;
    }
    return text;
}

// The setting placed in the section it stands in, which holds texts only.
bool InSection(const Section& section, BrandSetting* s, std::string* why) {
    if (IsTextKey(s->key)) s->value = Unescaped(s->value);
    if (section.tag.empty()) return true;
    if (!IsTextKey(s->key))
        return Fail(why, SettingName(section.tag, s->key) +
                             ": a language's section holds texts only (title, prompt, working, "
                             "failure, yes, no, cancel, usage)");
    s->language = section.tag;
    s->languageId = section.id;
    return true;
}

// ReadBrandSettings with a bool and the reason.
bool ReadSettingsLines(const std::string& path, std::vector<BrandSetting>* settings,
                       std::string* why) {
    MappedFile file;
    if (!OpenSmallFile(path, &file, why)) return Fail(why, path + ": cannot be read: " + *why);
    std::set<std::string> seen;
    size_t waits = 0;
    Section section;
    // Every setting that is kept is refused when given twice, and the wait classes past the
    // last one allowed: what is held stays bounded, whatever the file's length.
    return ForEachLine(file.data(), file.size(), [&](std::string_view text, size_t number) {
        std::string_view line = Trim(text);
        if (line.empty() || line[0] == '#') return true;
        BrandSetting s;
        s.fileLine = path + ":" + std::to_string(number);
        std::string where = s.fileLine + ": ";
        if (line[0] == '[')
            return ReadSection(line, &section, &seen, why) || Fail(why, where + *why);
        if (!ReadLine(line, &s, why) || !InSection(section, &s, why))
            return Fail(why, where + *why);
        if (s.key != "wait-window" && !seen.insert(Identity(s)).second)
            return Fail(why, where + Identity(s) + " is given twice");
        std::string tooMany = WhyWaitClassCountIsBad(waits += s.key == "wait-window");
        if (!tooMany.empty()) return Fail(why, where + "wait-window: " + tooMany);
        if (s.key == "icon" && std::filesystem::path(s.value).is_relative())
            s.value = (std::filesystem::path(path).parent_path() / s.value).string();
        settings->push_back(std::move(s));
        return true;
    });
}

// MakeBranding with a bool and the reason.
bool Merge(const std::vector<BrandSetting>& fromFile,
           const std::vector<BrandSetting>& fromCommandLine, Branding* b, std::string* why) {
    std::set<std::string> overridden;
    bool cliWaits = false;
    for (const BrandSetting& s : fromCommandLine) {
        overridden.insert(Identity(s));
        cliWaits = cliWaits || s.key == "wait-window";
    }
    // Pointers, so that no value is copied more than into the branding.
    std::vector<const BrandSetting*> merged;
    for (const BrandSetting& s : fromFile) {
        if (!overridden.count(Identity(s)) && !(cliWaits && s.key == "wait-window"))
            merged.push_back(&s);
    }
    for (const BrandSetting& s : fromCommandLine) merged.push_back(&s);
    for (const BrandSetting* setting : merged) {
        const BrandSetting& s = *setting;
        if (!s.fileLine.empty()) b->fileLines[SettingId(s, *b)] = s.fileLine;
        if (s.key != "version-info") {
            SetFrom(s, b);
            continue;
        }
        if (VersionKey(s.value).empty())
            return Fail(
                why, b->Refusal(s.key, "version-info " + pe::Quoted(s.value), "wants FIELD=VALUE"));
        b->versionInfo.push_back({VersionKey(s.value), VersionValue(s.value)});
    }
    if (b->iconPath && !ReadSmallFile(*b->iconPath, &b->icon, why))
        return Fail(why, b->Refusal("icon", "icon " + pe::ClippedPath(*b->iconPath),
                                    "cannot be read: " + *why));
    return true;
}

}  // namespace

pe::Result ReadBrandSettings(const std::string& path, std::vector<BrandSetting>* settings) {
    std::string why;
    return ReadSettingsLines(path, settings, &why) ? pe::Done()
                                                   : pe::Refuse(pe::Refusal::BAD_INPUT, why);
}

pe::Result MakeBranding(const std::vector<BrandSetting>& fromFile,
                        const std::vector<BrandSetting>& fromCommandLine, Branding* branding) {
    std::string why;
    return Merge(fromFile, fromCommandLine, branding, &why)
               ? pe::Done()
               : pe::Refuse(pe::Refusal::BAD_INPUT, why);
}

}  // namespace pack
