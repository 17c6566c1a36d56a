// Building payload bytes and checking entries against what the launcher accepts.
#include "pack/payload_builder.h"

#include "pack/windows_names.h"
#include "payload/entry_name.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

void AppendLittleEndian32(std::vector<unsigned char>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back((value >> shift) & 0xFF);
}

payload::CodePage SingleBytePage() {
    payload::CodePage page;
    payload::MakeSingleByteCodePage(&page);
    return page;
}

}  // namespace

std::vector<unsigned char> BuildPayload(const std::vector<PackEntry>& entries) {
    std::vector<unsigned char> out;
    for (const PackEntry& entry : entries) {
        AppendRecordHeader(&out, entry.name, uint32_t(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    AppendLittleEndian32(&out, 0);
    return out;
}

void AppendRecordHeader(std::vector<unsigned char>* out, const std::string& name,
                        uint32_t dataSize) {
    AppendLittleEndian32(out, dataSize);
    out->insert(out->end(), name.begin(), name.end());
    out->push_back(0);
}

std::string CheckEntryName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (!payload::StaysInDirectory(name.c_str(), SingleBytePage()))
        return "the name is not a plain file name";
    std::string why = WindowsNameFault(name);
    if (!why.empty() || name.size() < payload::NAME_BUFFER_BYTES) return why;
    return "the name is " + std::to_string(name.size()) + " bytes long; at most " +
           std::to_string(payload::NAME_BUFFER_BYTES - 1) + " fit";
}

bool IsInstallerEntry(const std::string& name, const std::string& program) {
    return payload::EqualNoCase(name.c_str(), program.c_str(), SingleBytePage());
}

std::string CheckEntryList(const std::vector<std::string>& names, const std::string& program) {
    if (names.size() > payload::MAX_ENTRIES)
        return std::to_string(names.size()) + " entries; at most " +
               std::to_string(payload::MAX_ENTRIES) + " fit";
    int installers = 0;
    for (const std::string& name : names) installers += IsInstallerEntry(name, program);
    if (installers == 0) return "no entry is named " + program;
    if (installers > 1) return "more than one entry is named " + program;
    return CaseDuplicate(names);
}

}  // namespace pack
