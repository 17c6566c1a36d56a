// The headers of setup.exe read as the loader reads them, and names read in code page 1252.
#include "pack/entry_warnings.h"

#include <algorithm>
#include <cstdio>

#include "pe/pe_bytes.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

enum : uint32_t {
    DOS_HEADER_BYTES = 64,
    NEW_HEADER_AT = 0x3C,  // where the DOS header holds the PE header's offset
    MZ_SIGNATURE = 0x5A4D,
    PE_SIGNATURE = 0x00004550,
    FILE_CHARACTERISTICS_AT = 22,  // from the signature
    FILE_DLL = 0x2000,
    MACHINE_I386 = 0x14C,
    MACHINE_AMD64 = 0x8664,
};

const char kWillNotStart[] = ": the launcher cannot start it";

std::string Hex16(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", unsigned(value));
    return text;
}

// Code page 1252's characters for 0x80-0x9F; where it has none, Windows keeps the byte's value.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string AsCodePage1252(const std::string& name) {
    std::u16string text;
    for (unsigned char c : name)
        text.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    return pe::Utf16ToUtf8(text);
}

}  // namespace

std::string InstallerWarning(const unsigned char* bytes, uint64_t size) {
    pe::ByteReader r(bytes, size_t(std::min<uint64_t>(size, SIZE_MAX)));
    if (r.U16At(0) != MZ_SIGNATURE)
        return "it has no MZ header, so it is no program" + std::string(kWillNotStart);
    uint64_t at = size < DOS_HEADER_BYTES ? size : r.U32At(NEW_HEADER_AT);
    uint32_t signature = r.U32At(size_t(at));
    uint16_t machine = r.U16At(size_t(at) + 4);
    uint16_t characteristics = r.U16At(size_t(at + FILE_CHARACTERISTICS_AT));
    if (!r.ok() || signature != PE_SIGNATURE)
        return "it has no PE header, so it is no Windows program" + std::string(kWillNotStart);
    if (characteristics & FILE_DLL)
        return "it is a DLL, not a program" + std::string(kWillNotStart);
    if (machine == MACHINE_AMD64)
        return "it is a 64-bit (AMD64) program: it will not start on 32-bit Windows";
    if (machine != MACHINE_I386)
        return "it is a program for machine " + Hex16(machine) + ", neither i386 nor AMD64" +
               kWillNotStart;
    return "";
}

const InstallerKind* RecognisedInstaller(const unsigned char* bytes, uint64_t size) {
    // The compound file's signature that every package begins with, and the plain-text marks
    // that NSIS and Inno Setup write before their data.
    static const unsigned char kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    static const InstallerKind kPackage = {"a Windows Installer package", "/qn"};
    static const struct {
        std::string mark;
        InstallerKind kind;
    } kMarked[] = {
        {"NullsoftInst", {"an NSIS installer", "/S"}},
        {"Inno Setup Setup Data (",
         {"an Inno Setup installer", "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART"}},
    };
    if (size >= sizeof kCompoundFile && std::equal(kCompoundFile, kCompoundFile + 8, bytes))
        return &kPackage;
    const unsigned char* end = bytes + size;
    for (const auto& m : kMarked) {
        if (std::search(bytes, end, m.mark.begin(), m.mark.end()) != end) return &m.kind;
    }
    return nullptr;
}

std::string MissingSilentSwitchWarning(const InstallerKind& kind) {
    return std::string("it is ") + kind.name + ", which waits for a person unless it is told " +
           kind.silentSwitch +
           ", and no silent arguments are stored: under /S the launcher hands it " +
           "nothing of its own; store its switch with --silent-arguments '" + kind.silentSwitch +
           "' (settings key silent-arguments)";
}

std::string NonAsciiNameWarning(const std::string& name) {
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) return "";
    return "'" + name +
           "' is not ASCII: Windows reads a name's bytes in its own code page, so "
           "on a Western system (code page 1252) the launcher writes it as '" +
           AsCodePage1252(name) + "'";
}

}  // namespace pack
