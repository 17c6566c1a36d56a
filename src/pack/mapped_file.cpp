// Read-only mappings of whole files: mmap on POSIX systems, a file mapping on Windows.
#include "pack/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "pack/file_io.h"

namespace pack {

#ifdef _WIN32

namespace {

// Maps a whole file read-only for as long as its object lives, with file mappings on Windows and
// mmap elsewhere. Open closes its file handle before it returns, because the mapping alone keeps
// the contents reachable. An empty file opens successfully with null data and no mapping. The
// destructor undoes the mapping, and nothing else does, so an object is meant for one Open.
std::string SystemError() {
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, GetLastError(), 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    return std::string(text, length);
}

}  // namespace

MappedFile::~MappedFile() {
    if (m_mapping) {
        UnmapViewOfFile(m_data);
        CloseHandle(m_mapping);
    }
}

pe::Result MappedFile::Open(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return pe::BadInput("it is a directory");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        pe::Result failed = pe::BadInput(SystemError());
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return failed;
    }
    m_size = uint64_t(size.QuadPart);
    if (m_size != 0) m_mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m_mapping)
        m_data =
            static_cast<const unsigned char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    pe::Result mapped = m_size == 0 || m_data != nullptr ? pe::Done() : pe::BadInput(SystemError());
    CloseHandle(file);
    return mapped;
}

// Windows drops the pages of a read-only view by itself when memory is short.
void MappedFile::Release(const unsigned char*, uint64_t) const {}

#else

namespace fs = std::filesystem;

MappedFile::~MappedFile() {
    if (m_data && m_size != 0) munmap(const_cast<unsigned char*>(m_data), m_size);
}

pe::Result MappedFile::Open(const std::string& path) {
    // Not blocking, so that a FIFO is refused rather than waited on.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        pe::Result failed = pe::BadInput(std::strerror(errno));
        if (fd >= 0) close(fd);
        return failed;
    }
    std::error_code code;
    pe::Result opened =
        S_ISREG(info.st_mode)
            ? pe::Done()
            : pe::BadInput(std::string("it is ") + DescribeFileType(fs::status(path, code).type()));
    m_size = opened.ok() ? uint64_t(info.st_size) : 0;
    void* at = m_size == 0 ? nullptr : mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) {
        opened = pe::BadInput(std::strerror(errno));
        at = nullptr;
        m_size = 0;
    }
    close(fd);
    m_data = static_cast<const unsigned char*>(at);
    return opened;
}

void MappedFile::Release(const unsigned char* from, uint64_t size) const {
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounds the start up and the end down: with 4096-byte pages, 10000 bytes from address 5000
    // become 8192 to 12288, one page. Neighbouring data sharing an edge page stays resident.
    uintptr_t start = (uintptr_t(from) + page - 1) & ~(page - 1);  // only whole pages of it
    uintptr_t end = (uintptr_t(from) + size) & ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

#endif

}  // namespace pack
