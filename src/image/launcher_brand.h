// A launcher's branding: the texts, icon, version information and wait classes that wrap sets
// in its resources, and reads back for list and verify.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/launcher_image.h"
#include "pe/pe_icon.h"
#include "pe/pe_result.h"
#include "pe/pe_version.h"

namespace pack {

// The texts of one language, in UTF-8; what is absent stays as the stub has it (for a language
// of a section: as the base language has it).
struct BrandTexts {
    std::optional<std::string> title, prompt, working, failure, yes, no, cancel, usage;

    bool Empty() const;
    // These texts with `over`'s laid over them.
    BrandTexts With(const BrandTexts& over) const;
};

// The texts of a section of the settings file: a language beside the base one.
struct LanguageTexts {
    std::string tag;  // as the section names it
    uint16_t id = 0;  // the resource language
    BrandTexts texts;
};

// What wrap is asked to set; what is absent stays as the stub has it.
struct Branding {
    BrandTexts texts;  // the base language's
    std::vector<LanguageTexts> languages;
    std::optional<std::string> iconPath;
    std::vector<unsigned char> icon;  // the .ico file's bytes, when iconPath is set
    std::vector<std::pair<std::string, std::string>> versionInfo;  // key, value
    std::vector<std::string> waitClasses;
    std::optional<std::string> silentArguments;
    std::optional<std::string> run;             // the entry the launcher starts
    std::optional<std::string> executionLevel;  // the manifest's requested level
    // "FILE:LINE" of each setting read from the settings file, by the setting's id: its key,
    // "version-info FIELD" or "wait-window N" (counting from 0).
    std::map<std::string, std::string> fileLines;

    bool Empty() const;
    // The refusal of setting `id`, named `what` in it: "FILE:LINE: what: reason" for one of
    // the settings file, "--what: reason" for one of the command line.
    std::string Refusal(const std::string& id, const std::string& what,
                        const std::string& reason) const;
};

// Rewrites the stub's resources for `branding`; says why a setting cannot be made.
pe::Result ApplyBranding(const Branding& branding, pe::Launcher* launcher);

// The texts a launcher shows in one resource language.
struct TextsView {
    uint16_t language = 0;
    std::u16string title, failureTitle, usageTitle, prompt, working, failure, yes, no, cancel,
        usage;
};

// The branding a launcher shows, read from its resources: the base language's texts (English
// (United States), or the first language there is) and those of every other language.
struct BrandingView : TextsView {
    std::vector<TextsView> languages;
    std::vector<pe::IconImage> icon;
    bool hasVersion = false;
    pe::VersionInfo version;
    std::vector<std::string> waitClasses;  // as stored; empty when the built-in ones apply
    std::string silentArguments;           // string 30003; empty when none are stored
    std::string run;             // string 30005; empty when setup.exe is run, as by default
    std::string executionLevel;  // the manifest's requested level; empty when it names none

    // The entry the launcher starts: the stored one, or setup.exe.
    std::string Program() const;
};

// Reads the branding and checks what the launcher relies on: both templates parse and hold
// their controls, the wait classes are well-formed.
pe::Result ReadBranding(const pe::Launcher& launcher, BrandingView* view);

// Refused, with why, when `name` cannot be a wait class.
pe::Result CheckWaitClassName(const std::string& name);

// Refused when a value of `bytes` of UTF-8 is too long for `key` (a wait class, a version
// field's value or an icon's path) in any encoding: checked before it is copied.
pe::Result CheckValueBytes(const std::string& key, uint64_t bytes);

// How refusals and listings name setting `key` of the language of section `tag` ("" for the
// base): "title", "[de] title".
std::string SettingName(const std::string& tag, const std::string& key);

// Refused, with why, when `usage` cannot be the /? box's text.
pe::Result CheckUsageText(const std::string& usage);

// Refused, with why, when `arguments` cannot be the stored silent arguments.
pe::Result CheckSilentArgumentsText(const std::string& arguments);

// Refused, with why, when `name` cannot be the entry that the launcher starts: it must be a
// plain name of printable ASCII ending in .exe or .msi.
pe::Result CheckRunProgramName(const std::string& name);

// Refused when `level` is not a requested execution level of a manifest.
pe::Result CheckExecutionLevelName(const std::string& level);

// Refused when `count` wait classes are too many.
pe::Result CheckWaitClassCount(size_t count);

// Refused when `field` is not a version field.
pe::Result CheckVersionFieldName(const std::string& field);

}  // namespace pack
