// A file that list and verify are handed: a built launcher or a raw payload.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "pack/mapped_file.h"

namespace pack {

// Whether the bytes begin as a Windows executable does (MZ, and "PE\0\0" where it points).
bool LooksLikeLauncher(const unsigned char* bytes, uint64_t size);

// Where the payload lies in the bytes: the "FILE" 1 resource of a launcher (or its "FILE" 2, a
// compressed payload's container, when `compressed` is given to say so), or all of a raw
// payload. A broken launcher, or a file that is neither, is refused with the reason in `why`.
bool FindPayload(const unsigned char* bytes, uint64_t size, uint64_t* offset, uint64_t* length,
                 std::string* why, bool* compressed = nullptr);

// The payload of a file, read in place from its mapping: only the pages touched are resident,
// so a walk over the records of any launcher stays small.
class PayloadFile {
  public:
    const unsigned char* data() const { return m_file.data() + m_offset; }
    uint64_t size() const { return m_size; }
    bool isLauncher() const { return m_launcher; }
    // The payload is a compressed container ("FILE" 2), not the records themselves.
    bool isCompressed() const { return m_compressed; }
    // Lets go of the pages of a range of the payload once it has been read (written out).
    void Release(const unsigned char* from, uint64_t size) const { m_file.Release(from, size); }

  private:
    friend bool ReadPayloadFile(const std::string&, PayloadFile*, std::ostream&);
    friend bool CheckLoads(const PayloadFile&, std::string*);
    MappedFile m_file;
    uint64_t m_offset = 0;
    uint64_t m_size = 0;
    bool m_launcher = false;
    bool m_compressed = false;
};

// Maps `path` and finds its payload; on failure tells `err` why.
bool ReadPayloadFile(const std::string& path, PayloadFile* payload, std::ostream& err);

// Whether the system can load the launcher of `file` and find its resources; says why not.
bool CheckLoads(const PayloadFile& file, std::string* why);

}  // namespace pack
