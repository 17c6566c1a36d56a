// Branding settings from a product's settings file and from wrap's command line, merged.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_brand.h"

namespace pack {

// One setting: its key (the option's long name), its value as given, and "FILE:LINE" when it
// came from a settings file.
struct BrandSetting {
    std::string key;
    std::string value;
    std::string fileLine;
    std::string language = "";  // the tag of the file's section it is in, "" for the base
    uint16_t languageId = 0;
};

// How a setting is offered on the command line too: its key, the option's long name there.
struct SettingDef {
    const char* name;
    char letter;            // its short option, or 0 when there is none
    const char* valueName;  // what its value is called in help
    bool repeatable;
    const char* help;                 // one line
    const char* bareValue = nullptr;  // the value of the option given without one, if it may be
};

// One branding setting: its definition, and the limits of its value as help shows them.
struct BrandKey {
    SettingDef option;
    const char* limits;
};

// The settings, one row each.
const std::vector<BrandKey>& BrandKeys();

// Whether `key` is a setting's key (branding or compression); those marked repeatable may come
// more than once.
bool IsBrandKey(const std::string& key, bool* repeatable);

// Whether `key` is a text's, which a language's section may give.
bool IsTextKey(const std::string& key);

// Reads `key = value` lines (`#` comments, blank lines, UTF-8), and `[tag]` lines that start the
// section of a language, which holds texts only; an unknown key or language, a malformed line,
// a setting or section given twice or one too many is refused with the file and line. A text's
// `\n`, `\t` and `\\` are a line break, a tab and a backslash. A relative icon path is taken
// from the file's folder.
pe::Result ReadBrandSettings(const std::string& path, std::vector<BrandSetting>* settings);

// The branding of the file's settings with the command line's over them: a text, the icon or
// a version field given on the command line replaces the file's; wait windows given there
// replace the file's list. Reads the icon file.
pe::Result MakeBranding(const std::vector<BrandSetting>& fromFile,
                        const std::vector<BrandSetting>& fromCommandLine, Branding* branding);

}  // namespace pack
