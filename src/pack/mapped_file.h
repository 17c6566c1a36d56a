// A file mapped read-only, so that a large launcher is read in place and never held whole.
#pragma once

#include <cstdint>
#include <string>

#include "pe/pe_result.h"

namespace pack {

// The pages of the mapping come in only as they are read; Release lets them go again.
class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Maps the whole regular file at `path`; refused as bad input with the system's reason.
    pe::Result Open(const std::string& path);

    const unsigned char* data() const { return m_data; }
    uint64_t size() const { return m_size; }

    // Tells the system that a range read once is not needed again, so a pass through a large
    // file keeps only a few pages resident.
    void Release(const unsigned char* from, uint64_t size) const;

  private:
    const unsigned char* m_data = nullptr;
    uint64_t m_size = 0;
#ifdef _WIN32
    void* m_mapping = nullptr;
#endif
};

}  // namespace pack
