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

// A settings file or an icon, bounded: a larger one is a wrong file, not branding.
enum : uint64_t { SMALL_FILE_LIMIT = 16 << 20 };

// Longer than any key: such a key is unknown, and not copied to be looked up.
enum : size_t { KEY_BYTES_LIMIT = 64 };

// Maps a file of at most 16 MiB.
pe::Result OpenSmallFile(const std::string& path, MappedFile* file) {
    pe::Result opened = file->Open(path);
    if (!opened.ok() || file->size() <= SMALL_FILE_LIMIT) return opened;
    return pe::BadInput(std::to_string(file->size()) + " bytes; at most 16 MiB (" +
                        std::to_string(uint64_t(SMALL_FILE_LIMIT)) + " bytes) are read");
}

pe::Result ReadSmallFile(const std::string& path, std::vector<unsigned char>* bytes) {
    MappedFile file;
    pe::Result opened = OpenSmallFile(path, &file);
    if (opened.ok()) bytes->assign(file.data(), file.data() + file.size());
    return opened;
}

std::string_view Trim(std::string_view text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

std::string Trim(const std::string& text) { return std::string(Trim(std::string_view(text))); }

// The field name and value of a version setting ("FileVersion" and "1.2" of "FileVersion =
// 1.2"); refused without a '=' after a name.
pe::Result VersionField(const std::string& value, std::string* field, std::string* fieldValue) {
    size_t equals = value.find('=');
    *field = equals == std::string::npos ? "" : Trim(value.substr(0, equals));
    *fieldValue = equals == std::string::npos ? "" : Trim(value.substr(equals + 1));
    return field->empty() ? pe::BadInput("wants FIELD=VALUE") : pe::Done();
}

// What makes two settings the same one: the key and its section, and a version setting's field.
std::string Identity(const BrandSetting& s) {
    std::string field, value;
    // A malformed one is refused where it is read; its identity is then the key alone.
    if (s.key == "version-info") (void)VersionField(s.value, &field, &value);
    return s.key == "version-info" ? s.key + " " + field : SettingName(s.language, s.key);
}

// How refusals name a setting taken into `b`: its identity, a wait class by its place.
std::string SettingId(const BrandSetting& s, const Branding& b) {
    if (s.key == "wait-window") return s.key + " " + std::to_string(b.waitClasses.size());
    return Identity(s);
}

// Refused when a value of `key` is too long to keep, named as the refusals after reading name it.
pe::Result CheckValueLength(const std::string& key, std::string_view value) {
    size_t equals = value.find('=');
    if (key == "version-info" && equals == std::string_view::npos) return pe::Done();
    if (key != "version-info") {
        pe::Result checked = CheckValueBytes(key, value.size());
        return pe::Within(key + " " + pe::Quoted(value) + ": ", checked);
    }
    // An unknown field first, as a short line of it is refused; a field too long is unknown.
    std::string_view field = Trim(value.substr(0, equals));
    pe::Result checked =
        CheckVersionFieldName(field.size() > KEY_BYTES_LIMIT ? "" : std::string(field));
    if (checked.ok()) checked = CheckValueBytes(key, Trim(value.substr(equals + 1)).size());
    return pe::Within(key + " " + pe::Clipped(field) + ": ", checked);
}

// The line's key and value; the value's bytes are checked before they are copied.
pe::Result ReadLine(std::string_view line, BrandSetting* setting) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return pe::BadInput("malformed line: expected key = value");
    std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    bool repeatable;
    if (!IsBrandKey(std::string(key.substr(0, KEY_BYTES_LIMIT)), &repeatable) ||
        key.size() > KEY_BYTES_LIMIT)
        return pe::BadInput("unknown key " + pe::Quoted(key) + NotInThisBuild(std::string(key)));
    setting->key = std::string(key);
    pe::Result length = CheckValueLength(setting->key, value);
    if (!length.ok()) return length;
    setting->value = std::string(value);
    if (setting->value.empty()) return pe::BadInput("'" + setting->key + "' has no value");
    if (setting->key != "version-info") return pe::Done();
    std::string field, fieldValue;
    pe::Result split = VersionField(setting->value, &field, &fieldValue);
    if (!split.ok()) return pe::Within("version-info ", split);
    // Refused here, so that no more than the known fields are ever kept.
    return pe::Within("version-info " + field + ": ", CheckVersionFieldName(field));
}

// The lines of a file's bytes, handed one by one to `visit` with their numbers, without their
// line ends; a byte-order mark at the start is dropped. Stops at the first that `visit` refuses.
template <typename Visit>
pe::Result ForEachLine(const unsigned char* bytes, uint64_t size, Visit visit) {
    const char* at = reinterpret_cast<const char*>(bytes);
    const char* end = at + size;
    if (size >= 3 && std::string(at, 3) == "\xEF\xBB\xBF") at += 3;
    for (size_t number = 1; at < end; ++number) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        if (!lineEnd) lineEnd = end;
        const char* last = lineEnd;
        if (last > at && last[-1] == '\r') --last;
        pe::Result visited = visit(std::string_view(at, size_t(last - at)), number);
        if (!visited.ok()) return visited;
        at = lineEnd + 1;
    }
    return pe::Done();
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
    if (s.key == "run") b->run = s.value;
    if (s.key == "execution-level") b->executionLevel = s.value;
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
          "what the installer is handed first under /S: its own silent switch"},
         "1 to 255 bytes of printable ASCII"},
        {{"run", 0, "NAME", false, "the entry to run in place of setup.exe: an .exe, or an .msi"},
         "the name of exactly one entry, printable ASCII, ending in .exe or .msi (an .msi is "
         "installed by the system's msiexec /i)"},
        {{"execution-level", 0, "LEVEL", false, "the level the launcher's manifest requests"},
         "asInvoker (the default), highestAvailable or requireAdministrator"},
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
pe::Result ReadSection(std::string_view line, Section* section, std::set<std::string>* seen) {
    if (line.back() != ']') return pe::BadInput("malformed line: expected [language]");
    std::string tag = Trim(std::string(line.substr(1, line.size() - 2)));
    std::string shown = "[" + tag.substr(0, KEY_BYTES_LIMIT) + "]";
    pe::Result known = ReadLanguageTag(tag, &section->id);
    if (!known.ok()) return pe::BadInput(shown + ": " + known.text);
    section->tag = LanguageTag(section->id);
    if (seen->insert("[" + section->tag + "]").second) return pe::Done();
    return pe::BadInput(shown + " is given twice");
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
pe::Result InSection(const Section& section, BrandSetting* s) {
    if (IsTextKey(s->key)) s->value = Unescaped(s->value);
    if (section.tag.empty()) return pe::Done();
    if (!IsTextKey(s->key))
        return pe::BadInput(SettingName(section.tag, s->key) +
                            ": a language's section holds texts only (title, prompt, working, "
                            "failure, yes, no, cancel, usage)");
    s->language = section.tag;
    s->languageId = section.id;
    return pe::Done();
}

}  // namespace

pe::Result ReadBrandSettings(const std::string& path, std::vector<BrandSetting>* settings) {
    MappedFile file;
    pe::Result opened = OpenSmallFile(path, &file);
    if (!opened.ok()) return pe::BadInput(path + ": cannot be read: " + opened.text);
    std::set<std::string> seen;
    size_t waits = 0;
    Section section;
    // Every setting that is kept is refused when given twice, and the wait classes past the
    // last one allowed: what is held stays bounded, whatever the file's length.
    pe::Result read =
        ForEachLine(file.data(), file.size(), [&](std::string_view text, size_t number) {
            std::string_view line = Trim(text);
            if (line.empty() || line[0] == '#') return pe::Done();
            BrandSetting s;
            s.fileLine = path + ":" + std::to_string(number);
            std::string where = s.fileLine + ": ";
            if (line[0] == '[') return pe::Within(where, ReadSection(line, &section, &seen));
            pe::Result read = ReadLine(line, &s);
            if (read.ok()) read = InSection(section, &s);
            if (!read.ok()) return pe::Within(where, read);
            if (s.key != "wait-window" && !seen.insert(Identity(s)).second)
                return pe::BadInput(where + Identity(s) + " is given twice");
            pe::Result count = CheckWaitClassCount(waits += s.key == "wait-window");
            if (!count.ok()) return pe::BadInput(where + "wait-window: " + count.text);
            if (s.key == "icon" && std::filesystem::path(s.value).is_relative())
                s.value = (std::filesystem::path(path).parent_path() / s.value).string();
            settings->push_back(std::move(s));
            return pe::Done();
        });
    return read.ok() ? read : pe::BadInput(read.text);
}

pe::Result MakeBranding(const std::vector<BrandSetting>& fromFile,
                        const std::vector<BrandSetting>& fromCommandLine, Branding* b) {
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
        std::string field, value;
        pe::Result split = VersionField(s.value, &field, &value);
        if (!split.ok())
            return pe::BadInput(
                b->Refusal(s.key, "version-info " + pe::Quoted(s.value), split.text));
        b->versionInfo.push_back({field, value});
    }
    pe::Result read = b->iconPath ? ReadSmallFile(*b->iconPath, &b->icon) : pe::Done();
    if (!read.ok())
        return pe::BadInput(b->Refusal("icon", "icon " + pe::ClippedPath(*b->iconPath),
                                       "cannot be read: " + read.text));
    return pe::Done();
}

}  // namespace pack
