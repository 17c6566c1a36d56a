// Building payload bytes and checking entries against what the launcher accepts.
#include "pack/payload_builder.h"

#include "lzma/crc32.h"
#include "lzma/lzma_header.h"
#include "pack/windows_names.h"
#include "payload/entry_name.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// Low byte first, whatever the byte order of the machine: 0x01020304 is appended as 04 03 02 01.
void AppendLittleEndian32(std::vector<unsigned char>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back((value >> shift) & 0xFF);
}

payload::CodePage SingleBytePage() {
    payload::CodePage page;
    payload::MakeSingleByteCodePage(&page);
    return page;
}

// Whether the bytes are UTF-8 as Windows converts it: no overlong forms, no surrogates.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int more = c < 0x80                ? 0
                   : c >= 0xC2 && c < 0xE0 ? 1
                   : c >= 0xE0 && c < 0xF0 ? 2
                   : c >= 0xF0 && c < 0xF5 ? 3
                                           : -1;
        if (more < 0 || i + more >= text.size() + (more ? 0 : 1)) return false;
        uint32_t code = more ? c & (0x3F >> more) : c;
        for (int k = 1; k <= more; ++k) {
            unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
        i += more + 1;
    }
    return true;
}

// The UTF-16 of UTF-8 that IsUtf8 took.
std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t code = more ? c & (0x3F >> more) : c;
        for (int k = 1; k <= more; ++k) code = code << 6 | (text[i + k] & 0x3F);
        if (code >= 0x10000)
            out += {char16_t(0xD800 + ((code - 0x10000) >> 10)), char16_t(0xDC00 + (code & 0x3FF))};
        else
            out += char16_t(code);
        i += more + 1;
    }
    return out;
}

// The list's count against `most`, and its one installer.
pe::Result CheckListUpTo(const std::vector<std::string>& names, size_t most,
                         const std::string& program) {
    if (names.size() > most)
        return pe::BadInput(std::to_string(names.size()) + " entries; at most " +
                            std::to_string(most) + " fit");
    int installers = 0;
    for (const std::string& name : names) installers += IsInstallerEntry(name, program);
    if (installers == 0) return pe::BadInput("no entry is named " + program);
    if (installers > 1) return pe::BadInput("more than one entry is named " + program);
    return pe::Done();
}

}  // namespace

std::vector<unsigned char> BuildPayload(const std::vector<PackEntry>& entries) {
    std::vector<unsigned char> out;
    for (const PackEntry& entry : entries) {
        AppendRecordHeader(&out, entry.name, uint32_t(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    // A size field of 0 in place of another record is the end marker; an empty entry list gives
    // just these four bytes.
    AppendLittleEndian32(&out, 0);
    return out;
}

void AppendRecordHeader(std::vector<unsigned char>* out, const std::string& name,
                        uint32_t dataSize) {
    // For "a.txt" with 3 bytes of data: 03 00 00 00, the five bytes of the name, then 00, ten
    // bytes in all.
    AppendLittleEndian32(out, dataSize);
    out->insert(out->end(), name.begin(), name.end());
    out->push_back(0);
}

pe::Result CheckEntryName(const std::string& name) {
    if (name.empty()) return pe::BadInput("the name is empty");
    if (!payload::StaysInDirectory(name.c_str(), SingleBytePage()))
        return pe::BadInput("the name is not a plain file name");
    pe::Result windows = CheckWindowsName(name);
    if (!windows.ok() || name.size() < payload::NAME_BUFFER_BYTES) return windows;
    return pe::BadInput("the name is " + std::to_string(name.size()) + " bytes long; at most " +
                        std::to_string(payload::NAME_BUFFER_BYTES - 1) + " fit");
}

bool IsInstallerEntry(const std::string& name, const std::string& program) {
    return payload::EqualNoCase(name.c_str(), program.c_str(), SingleBytePage());
}

pe::Result CheckEntryList(const std::vector<std::string>& names, const std::string& program) {
    pe::Result counted = CheckListUpTo(names, payload::MAX_ENTRIES, program);
    return counted.ok() ? CheckCaseDistinct(names) : counted;
}

uint32_t ChecksumUpdate(uint32_t crc, const void* bytes, size_t size) {
    static const lzma::Crc32Table table = [] {
        lzma::Crc32Table t;
        lzma::Crc32Init(&t);
        return t;
    }();
    return lzma::Crc32Update(table, crc, bytes, size);
}

pe::Result CheckContainerName(const std::string& name) {
    if (name.size() > payload::CONTAINER_NAME_MAX)
        return pe::BadInput("the name is " + std::to_string(name.size()) + " bytes long; at most " +
                            std::to_string(payload::CONTAINER_NAME_MAX) + " fit");
    if (!IsUtf8(name)) return pe::BadInput("the name is not UTF-8");
    return CheckWindowsPath(Utf16(name));
}

bool IsUtf8Name(const std::string& name) { return IsUtf8(name); }

pe::Result CheckContainerList(const std::vector<std::string>& names, const std::string& program) {
    pe::Result counted = CheckListUpTo(names, payload::CONTAINER_ENTRIES_MAX, program);
    if (!counted.ok()) return counted;
    std::vector<std::u16string> wide;
    for (const std::string& name : names) wide.push_back(Utf16(name));
    return CheckCaseDistinct(wide, names);
}

void AppendContainerRecordHeader(std::vector<unsigned char>* out, const std::string& name,
                                 uint64_t dataSize, uint32_t crc) {
    AppendLittleEndian32(out, crc);
    AppendLittleEndian32(out, uint32_t(dataSize));
    AppendLittleEndian32(out, uint32_t(dataSize >> 32));
    out->push_back(name.size() & 0xFF);
    out->push_back(name.size() >> 8 & 0xFF);
    out->insert(out->end(), name.begin(), name.end());
}

void AppendContainerEnd(std::vector<unsigned char>* out) {
    out->insert(out->end(), payload::CONTAINER_FIXED_BYTES, 0);
}

std::vector<unsigned char> BuildContainerBody(const std::vector<PackEntry>& entries) {
    std::vector<unsigned char> out;
    for (const PackEntry& e : entries) {
        uint32_t crc = ChecksumUpdate(ChecksumUpdate(0, e.name.data(), e.name.size()),
                                      e.data.data(), e.data.size());
        AppendContainerRecordHeader(&out, e.name, e.data.size(), crc);
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    AppendContainerEnd(&out);
    return out;
}

std::vector<unsigned char> BuildStoredContainer(const std::vector<PackEntry>& entries) {
    std::vector<unsigned char> body = BuildContainerBody(entries);
    lzma::Header header = {};
    header.decodedBytes = body.size();
    header.container = true;
    header.stored = true;
    std::vector<unsigned char> out(lzma::HEADER_BYTES);
    lzma::WriteHeader(header, out.data());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace pack
