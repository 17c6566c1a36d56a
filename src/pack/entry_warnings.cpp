// The headers of setup.exe read as the loader reads them, and names read in code page 1252.
#include "pack/entry_warnings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pack/windows_names.h"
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

// The buffer has room for "0x", four digits and the terminator, so values must fit 16 bits: 0x1C0
// gives "0x01c0".
std::string Hex16(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", unsigned(value));
    return text;
}

struct SystemFile {
    const char* name;
    const char* what;
};

const SystemFile kSystemFiles[] = {
    {".DS_Store", "the view settings macOS keeps in a folder"},
    {"Thumbs.db", "the thumbnails Windows keeps in a folder"},
    {"desktop.ini", "the display settings Windows keeps in a folder"},
    {"__MACOSX", "the resource forks a zip made on macOS carries beside the files"},
};

bool EqualIgnoringAsciiCase(const std::string& text, const char* other) {
    size_t i = 0;
    for (; i < text.size() && other[i]; ++i) {
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)other[i]))
            return false;
    }
    return i == text.size() && !other[i];
}

std::string AsCodePage1252(const std::string& name) {
    return pe::Utf16ToUtf8(AnsiNameAsWide(name));
}

}  // namespace

std::string InstallerWarning(const unsigned char* bytes, uint64_t size) {
    pe::ByteReader r(bytes, size_t(std::min<uint64_t>(size, SIZE_MAX)));
    if (r.U16At(0) != MZ_SIGNATURE)
        return "it has no MZ header, so it is no program" + std::string(kWillNotStart);
    // A file too short for a DOS header has no offset field to read; using its size instead puts
    // the next reads past its end, so it is reported as having no PE header.
    uint64_t at = size < DOS_HEADER_BYTES ? size : r.U32At(NEW_HEADER_AT);
    uint32_t signature = r.U32At(size_t(at));
    uint16_t machine = r.U16At(size_t(at) + 4);
    // The three reads are judged together by r.ok() below, so no value counts before that. With
    // the PE header at 0x80, the machine is at 0x84 and these flags at 0x96.
    uint16_t characteristics = r.U16At(size_t(at + FILE_CHARACTERISTICS_AT));
    if (!r.ok() || signature != PE_SIGNATURE)
        return "it has no PE header, so it is no Windows program" + std::string(kWillNotStart);
    // Tested before the machine, so a 64-bit DLL is reported as a DLL.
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
    // The bytes must be read as unsigned: where char is signed, 0xC3 would be negative and pass
    // for ASCII.
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) return "";
    return "'" + name +
           "' is not ASCII: Windows reads a name's bytes in its own code page, so "
           "on a Western system (code page 1252) the launcher writes it as '" +
           AsCodePage1252(name) + "'";
}

std::string SystemFileWarning(const std::string& name) {
    for (size_t from = 0; from <= name.size();) {
        size_t end = std::min(name.find_first_of("\\/", from), name.size());
        std::string part = name.substr(from, end - from);
        for (const SystemFile& file : kSystemFiles) {
            if (EqualIgnoringAsciiCase(part, file.name))
                return std::string("it is packed, but it is no file of the product: ") + file.name +
                       " is " + file.what + "; leave it out of the package";
        }
        from = end + 1;
    }
    return "";
}

}  // namespace pack
