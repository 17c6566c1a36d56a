// The branding of a launcher file for list and verify: read, checked and printed.
#pragma once

#include <ostream>
#include <string>

#include "image/launcher_brand.h"

namespace pack {

// Reads the launcher at `path` and its branding; `isLauncher` false (and true returned) for a
// file that is not an executable. Says why a launcher's branding is broken.
bool ReadFileBranding(const std::string& path, BrandingView* view, bool* isLauncher,
                      std::string* why);

// One "key<TAB>value" line per setting; tabs, line breaks and backslashes escaped as \t, \n, \\.
void PrintBranding(const BrandingView& view, std::ostream& out);

// The branding as a JSON member, `, "branding": {...}`, to end a listing's object with.
void PrintBrandingJson(const BrandingView& view, std::ostream& out);

}  // namespace pack
