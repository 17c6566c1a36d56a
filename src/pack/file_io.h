// Whole-file reads and all-or-nothing writes for launcher-pack.
#pragma once

#include <string>
#include <vector>

namespace pack {

// Reads the whole file; on failure returns false and sets `error` to the reason.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);

// Writes `bytes` to a temporary file beside `path`, then renames it over `path`, so a
// failure leaves nothing half-written there.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes,
                    std::string* error);

}  // namespace pack
