// The branding of a launcher file for list and verify: read, checked and printed.
#pragma once

#include <ostream>
#include <string>

#include "image/launcher_brand.h"

namespace pack {

// Reads the launcher at `path` and its branding; refuses a launcher whose branding is broken.
pe::Result ReadFileBranding(const std::string& path, BrandingView* view);

// One "key<TAB>value" line per setting; tabs, line breaks and backslashes escaped as \t, \n, \\.
void PrintBranding(const BrandingView& view, std::ostream& out);

// A JSON string of Unicode text: ASCII as it is, the rest as \u escapes of its UTF-16 units.
std::string JsonUnicode(const std::u16string& text);

// The branding as a JSON member, `, "branding": {...}`, to end a listing's object with.
void PrintBrandingJson(const BrandingView& view, std::ostream& out);

}  // namespace pack
