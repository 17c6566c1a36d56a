// A file that list and verify are handed: a built launcher or a raw payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pack/mapped_file.h"
#include "pack/payload_builder.h"
#include "pe/pe_result.h"
#include "signature/file_signature.h"

namespace pack {

class WorkSink;

// Whether the bytes begin as a Windows executable does (MZ, and "PE\0\0" where it points).
bool LooksLikeLauncher(const unsigned char* bytes, uint64_t size);

// Where a file's payload lies, and whether it is a compressed payload's container.
struct PayloadPlace {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool compressed = false;
    std::string program = INSTALLER_ENTRY;  // the entry a launcher runs
};

// Where the payload lies in the bytes: the "FILE" 1 resource of a launcher (or its "FILE" 2, a
// compressed payload's container), or all of a raw payload. A broken launcher, or a file that
// is neither, is refused.
pe::Result FindPayload(const unsigned char* bytes, uint64_t size, PayloadPlace* place);

// The payload of a file, read in place from its mapping: only the pages touched are resident,
// so a walk over the records of any launcher stays small.
class PayloadFile {
  public:
    const unsigned char* data() const { return m_file.data() + m_offset; }
    uint64_t size() const { return m_size; }
    bool isLauncher() const { return m_launcher; }
    // The payload is a compressed container ("FILE" 2), not the records themselves.
    bool isCompressed() const { return m_compressed; }
    // The entry the launcher runs: setup.exe, unless wrap named another (and for a payload).
    const std::string& program() const { return m_program; }
    // The classic layout's checksums (resource FILE 3) as read, or null when it has none.
    const std::vector<unsigned char>* checksums() const {
        return m_hasChecksums ? &m_checksums : nullptr;
    }
    // Lets go of the pages of a range of the payload once it has been read (written out).
    void Release(const unsigned char* from, uint64_t size) const { m_file.Release(from, size); }

  private:
    friend pe::Result ReadPayloadFile(const std::string&, PayloadFile*);
    friend pe::Result CheckLoads(const PayloadFile&);
    friend pe::Result CheckUndamaged(const PayloadFile&, const std::string&, WorkSink&,
                                     signature::FileSignature*);
    friend signature::FileSignature ReadSignature(const PayloadFile&, const std::string&,
                                                  WorkSink&);
    MappedFile m_file;
    uint64_t m_offset = 0;
    uint64_t m_size = 0;
    bool m_launcher = false;
    bool m_compressed = false;
    std::string m_program;
    bool m_hasChecksums = false;
    std::vector<unsigned char> m_checksums;
};

// Refused, with what the signature says of the file, when a signature does not vouch for it:
// "changed after it was signed: ..."; done for a file without one.
pe::Result CheckSignatureVouches(const signature::FileSignature& s);

// Maps `path` and finds its payload; the refusal names the file.
pe::Result ReadPayloadFile(const std::string& path, PayloadFile* payload);

struct PayloadListing;

// The classic layout's checksum resource (FILE 3), when the launcher holds one: its form, and
// each entry's name and data against its checksum; refused with the fault.
pe::Result CheckClassicChecksums(const PayloadFile& payload, const PayloadListing& listing);

// How a payload's entries are checked: by a checksum each (the container's records, or the
// classic layout's resource FILE 3), or not at all (the classic layout without it).
enum EntryChecks { NO_CHECKSUMS, PER_ENTRY };
EntryChecks EntryChecksums(const PayloadFile& payload, const PayloadListing& listing);
// "none" or "per-entry", as list shows it.
const char* EntryChecksName(EntryChecks checks);

// Whether the system can load the launcher of `file` and find its resources.
pe::Result CheckLoads(const PayloadFile& file);

// Refuses a launcher whose bytes changed after it was signed, as its signature says, or after
// it was written, as its checksum says; `signature` is what the signature says. Each pass
// through the file tells its progress to `sink`, of `subject`.
pe::Result CheckUndamaged(const PayloadFile& file, const std::string& subject, WorkSink& sink,
                          signature::FileSignature* signature);

// The launcher's signature, read and checked.
signature::FileSignature ReadSignature(const PayloadFile& file, const std::string& subject,
                                       WorkSink& sink);

}  // namespace pack
