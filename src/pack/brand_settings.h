// Branding settings from a product's settings file and from wrap's command line, merged.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "image/launcher_brand.h"

namespace pack {

// One setting: its key (the option's long name), its value as given, and "FILE:LINE" when it
// came from a settings file.
struct BrandSetting {
    std::string key;
    std::string value;
    std::string fileLine;
};

// One branding setting: its option, whose long name is its key in a settings file, and the
// limits of its value as help shows them.
struct BrandKey {
    OptionDef option;
    const char* limits;
};

// The settings, one row each.
const std::vector<BrandKey>& BrandKeys();

// The options of a table of keys, in its order.
std::vector<OptionDef> OptionsOfKeys(const std::vector<BrandKey>& keys);

// wrap's branding options: the options of BrandKeys.
const std::vector<OptionDef>& BrandOptions();

// Whether `key` is a setting's key (branding or compression); those marked repeatable may come
// more than once.
bool IsBrandKey(const std::string& key, bool* repeatable);

// Reads `key = value` lines (`#` comments, blank lines, UTF-8); an unknown key, a malformed
// line, a setting given twice or one too many is refused with the file and line. A relative
// icon path is taken from the file's folder.
pe::Result ReadBrandSettings(const std::string& path, std::vector<BrandSetting>* settings);

// The branding of the file's settings with the command line's over them: a text, the icon or
// a version field given on the command line replaces the file's; wait windows given there
// replace the file's list. Reads the icon file.
pe::Result MakeBranding(const std::vector<BrandSetting>& fromFile,
                        const std::vector<BrandSetting>& fromCommandLine, Branding* branding);

}  // namespace pack
