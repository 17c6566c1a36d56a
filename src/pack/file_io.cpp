// Whole-file reads, and how messages name a kind of file.
#include "pack/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pack {

namespace fs = std::filesystem;

namespace {

const size_t PIECE_BYTES = 1 << 20;

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error) {
    std::error_code code;
    fs::file_type type = fs::status(path, code).type();
    if (type != fs::file_type::regular && type != fs::file_type::not_found) {
        *error = std::string("it is ") + DescribeFileType(type);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::strerror(errno);
        return false;
    }
    // In pieces rather than byte by byte; a file that grows meanwhile is read to its end.
    std::vector<char> piece(PIECE_BYTES);
    bytes->clear();
    uintmax_t size = fs::file_size(path, code);
    if (!code) bytes->reserve(size_t(size));  // one allocation, not a doubling one
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0)
        bytes->insert(bytes->end(), piece.begin(), piece.begin() + in.gcount());
    if (in.bad()) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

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
