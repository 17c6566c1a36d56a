// How messages name a kind of file.
#include "pack/file_io.h"

#include <filesystem>

namespace pack {

namespace fs = std::filesystem;

// Turns a file type into a phrase that can follow "it is" in a message; character and block
// devices share one wording, and unlisted types take the default.
const char* DescribeFileType(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::fifo:
            return "a FIFO";
        default:
            return "not a regular file";
    }
}

}  // namespace pack
