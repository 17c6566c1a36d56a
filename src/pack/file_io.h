// How launcher-pack's messages name a kind of file.
#pragma once

#include <filesystem>

namespace pack {

// How messages call a file of this type: "a directory", "a device", "a FIFO".
const char* DescribeFileType(std::filesystem::file_type type);

}  // namespace pack
