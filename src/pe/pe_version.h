// The VS_VERSION_INFO resource: fixed numeric versions and one table of named texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pe/pe_result.h"

namespace pe {

// At most this many UTF-16 units in one version text: Explorer shows no more on one line.
enum : uint32_t { VERSION_TEXT_LIMIT = 255 };

struct VersionInfo {
    // Each as two 32-bit halves: major << 16 | minor, then build << 16 | revision.
    uint32_t fileVersion[2] = {0, 0};
    uint32_t productVersion[2] = {0, 0};
    // The texts in the order written; the table is English (United States), Unicode.
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

// The names a version text may have: the system's standard ones.
const std::vector<std::string>& VersionKeys();

// "1", "1.2", "1.2.3" or "1.2.3.4", each part 0 to 65535, as two halves; false otherwise.
bool ParseDottedVersion(const std::string& text, uint32_t halves[2]);

// The resource for `info`, in the layout the system's version calls read.
std::vector<unsigned char> WriteVersionInfo(const VersionInfo& info);

// Reads a version resource's fixed versions and its first table of texts; refused when malformed.
Result ReadVersionInfo(const std::vector<unsigned char>& bytes, VersionInfo* info);

}  // namespace pe
