// The branding block of list: a header line, then tab-separated settings a script can split.
#include "pack/brand_listing.h"

#include <cstdio>

#include "image/languages.h"
#include "pack/mapped_file.h"
#include "pack/launcher_file.h"
#include "pack/printable.h"
#include "pe/pe_text.h"
#include "supervision/supervision_step.h"

namespace pack {

namespace {

// A value on one tab-separated line: escaped so that no byte of it can split the line, and
// a backslash doubled so the escapes can be undone.
std::string Escaped(const std::string& text) { return Printable(text, true); }

// The value becomes UTF-8 before it is escaped, because the escaping works on bytes. The key goes
// out as it is, so it must hold no tab or line break.
void Line(std::ostream& out, const std::string& key, const std::u16string& value) {
    out << key << '\t' << Escaped(pe::Utf16ToUtf8(value)) << '\n';
}

std::string DottedVersion(const uint32_t halves[2]) {
    return std::to_string(halves[0] >> 16) + "." + std::to_string(halves[0] & 0xFFFF) + "." +
           std::to_string(halves[1] >> 16) + "." + std::to_string(halves[1] & 0xFFFF);
}

void PrintVersion(const BrandingView& v, std::ostream& out) {
    // A missing version still gets a line of its own, so a script can tell it from a version whose
    // fields are empty.
    if (!v.hasVersion) {
        out << "version\tnone\n";
        return;
    }
    out << "version\tfixed-file\t" << DottedVersion(v.version.fileVersion) << '\n';
    out << "version\tfixed-product\t" << DottedVersion(v.version.productVersion) << '\n';
    // The field names come from the launcher file just as the values do, so both are escaped; a
    // tab in either would shift the columns.
    for (const auto& s : v.version.strings)
        out << "version\t" << Escaped(pe::Utf16ToUtf8(s.first)) << '\t'
            << Escaped(pe::Utf16ToUtf8(s.second)) << '\n';
}

// A JSON string of UTF-16 text: ASCII as it is, the rest as \u escapes of its units.
std::string Json(const std::u16string& text) {
    std::string json = "\"";
    for (char16_t c : text) {
        // A backslash, the u, four hex digits and the NUL take 7 bytes; a char16_t never needs a
        // fifth digit.
        char escaped[8];
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            json += escaped;
        } else {
            json += char(c);
        }
    }
    return json + "\"";
}

// Widens byte by byte without decoding, so the text must be ASCII: the bytes of a UTF-8 sequence
// would each become a unit of their own.
std::string Json(const std::string& ascii) {
    return Json(std::u16string(ascii.begin(), ascii.end()));
}

std::string JsonVersion(const uint32_t halves[2]) { return Json(DottedVersion(halves)); }

// Writes only the value, an object or null; PrintBrandingJson has already written the "version"
// key before it.
void PrintVersionJson(const BrandingView& v, std::ostream& out) {
    if (!v.hasVersion) {
        out << "null";
        return;
    }
    out << "{\"file_version\": " << JsonVersion(v.version.fileVersion)
        << ", \"product_version\": " << JsonVersion(v.version.productVersion) << ", \"strings\": {";
    for (size_t i = 0; i < v.version.strings.size(); ++i)
        out << (i ? ", " : "") << Json(v.version.strings[i].first) << ": "
            << Json(v.version.strings[i].second);
    out << "}}";
}

}  // namespace

pe::Result ReadFileBranding(const std::string& path, BrandingView* view) {
    MappedFile file;
    pe::Result opened = file.Open(path);
    if (!opened.ok()) return opened;
    if (!LooksLikeLauncher(file.data(), file.size()))
        return pe::Refuse(pe::Refusal::BAD_INPUT, "it is no longer a launcher");
    pe::Launcher launcher;
    pe::Result read = pe::ReadLauncher(file.data(), size_t(file.size()), &launcher);
    return read.ok() ? ReadBranding(launcher, view) : read;
}

// The texts of one language, each key named as its settings are ("[de] title").
void PrintTexts(const TextsView& v, const std::string& tag, std::ostream& out) {
    auto line = [&](const char* key, const std::u16string& value) {
        Line(out, SettingName(tag, key), value);
    };
    line("title", v.title);
    if (v.failureTitle != v.title) line("failure-title", v.failureTitle);
    if (v.usageTitle != v.title) line("usage-title", v.usageTitle);
    line("prompt", v.prompt);
    line("working", v.working);
    line("failure", v.failure);
    line("yes", v.yes);
    line("no", v.no);
    line("cancel", v.cancel);
    if (!v.usage.empty()) line("usage", v.usage);
}

void PrintBranding(const BrandingView& v, std::ostream& out) {
    out << "branding:\n";
    PrintTexts(v, "", out);
    for (const TextsView& language : v.languages) {
        std::string tag = LanguageTag(language.language);
        char id[8];
        std::snprintf(id, sizeof id, "0x%04X", unsigned(language.language));
        out << "language\t" << tag << '\t' << id << '\n';
        PrintTexts(language, tag, out);
    }
    for (const pe::IconImage& image : v.icon) out << "icon\t" << pe::DescribeIcon(image) << '\n';
    PrintVersion(v, out);
    for (const std::string& c : v.waitClasses) out << "wait-window\t" << c << '\n';
    for (int i = 0; v.waitClasses.empty() && BuiltInWaitClass(i); ++i)
        out << "wait-window\t" << BuiltInWaitClass(i) << "\tbuilt-in\n";
    if (!v.silentArguments.empty())
        out << "silent-arguments\t" << Escaped(v.silentArguments) << '\n';
}

}  // namespace pack

namespace pack {

std::string JsonUnicode(const std::u16string& text) { return Json(text); }

namespace {

// The members of one language's texts, after the object's opening brace.
void PrintTextsJson(const TextsView& v, std::ostream& out) {
    out << "\"title\": " << Json(v.title) << ", \"failure_title\": " << Json(v.failureTitle)
        << ", \"usage_title\": " << Json(v.usageTitle) << ", \"prompt\": " << Json(v.prompt)
        << ", \"working\": " << Json(v.working) << ", \"failure\": " << Json(v.failure)
        << ", \"yes\": " << Json(v.yes) << ", \"no\": " << Json(v.no)
        << ", \"cancel\": " << Json(v.cancel) << ", \"usage\": " << Json(v.usage);
}

void PrintLanguagesJson(const BrandingView& v, std::ostream& out) {
    out << ", \"language\": " << Json(LanguageTag(v.language)) << ", \"languages\": [";
    for (size_t i = 0; i < v.languages.size(); ++i) {
        out << (i ? ", " : "") << "{\"language\": " << Json(LanguageTag(v.languages[i].language))
            << ", \"language_id\": " << v.languages[i].language << ", ";
        PrintTextsJson(v.languages[i], out);
        out << "}";
    }
    out << "]";
}

}  // namespace

void PrintBrandingJson(const BrandingView& v, std::ostream& out) {
    out << ", \"branding\": {";
    PrintTextsJson(v, out);
    PrintLanguagesJson(v, out);
    out << ", \"silent_arguments\": "
        << (v.silentArguments.empty() ? "null" : Json(v.silentArguments)) << ", \"icon\": [";
    for (size_t i = 0; i < v.icon.size(); ++i) {
        const pe::IconImage& image = v.icon[i];
        out << (i ? ", " : "") << "{\"width\": " << image.width << ", \"height\": " << image.height
            << ", \"bits\": " << image.bitCount << ", \"png\": " << (image.png ? "true" : "false")
            << "}";
    }
    out << "], \"version\": ";
    PrintVersionJson(v, out);
    out << ", \"wait_windows\": [";
    bool builtIn = v.waitClasses.empty();
    for (int i = 0;; ++i) {
        const char* name = builtIn                         ? BuiltInWaitClass(i)
                           : i < int(v.waitClasses.size()) ? v.waitClasses[i].c_str()
                                                           : nullptr;
        if (!name) break;
        out << (i ? ", " : "") << Json(std::string(name));
    }
    out << "], \"wait_windows_built_in\": " << (builtIn ? "true" : "false") << "}";
}

}  // namespace pack
