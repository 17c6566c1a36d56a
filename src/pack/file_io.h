// Whole-file reads for launcher-pack, and how its messages name a kind of file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

// Reads the whole file; on failure returns false and sets `error` to the reason.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);

// How messages call a file of this type: "a directory", "a device", "a FIFO".
const char* DescribeFileType(std::filesystem::file_type type);

}  // namespace pack
