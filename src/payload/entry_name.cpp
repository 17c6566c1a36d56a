// The "setup.exe" comparison, double-byte aware, the plain-file-name test, and the rule for a
// name's wide path.
#include "payload/entry_name.h"

namespace payload {

namespace {

// One character of a text: a single byte or a lead byte with its trail byte; 0 at the end.
unsigned NextChar(const unsigned char** text, const CodePage& page) {
    unsigned c = **text;
    if (c == 0) return 0;
    ++*text;
    if (!page.isLeadByte[c]) return c;
    unsigned trail = **text;
    if (trail == 0) return 0;  // a lead byte as the last byte ends the text
    // No double-byte page has a trail byte below 0x40: '/' and ':' are characters of their own.
    if (trail < 0x40) return c;
    ++*text;
    return c << 8 | trail;
}

unsigned FoldChar(unsigned c, const CodePage& page) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    for (int i = 0; i < page.capitalCount; ++i) {
        const CapitalRange& r = page.capitals[i];
        if (c >= r.first && c <= r.last) return r.lowerFirst + (c - r.first);
    }
    return c;
}

const unsigned char* Bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

// Full-width Latin capitals of the East Asian double-byte pages, in one table (each page's
// part an offset into it, not an address of its own that the loader relocates).
const CapitalRange kCapitals[] = {
    {0x8260, 0x8279, 0x8281},  // Japanese
    {0xA3C1, 0xA3DA, 0xA3E1},  // GB2312 and KS X 1001 place them alike, in row 0xA3
    // Big5 breaks its small letters after v: w-z stand at 0xA340.
    {0xA2CF, 0xA2E4, 0xA2E9},
    {0xA2E5, 0xA2E8, 0xA340},
};

}  // namespace

int DoubleByteCapitals(unsigned number, const CapitalRange** ranges) {
    int first = 0, count = 1;
    if (number == 936 || number == 949)
        first = 1;
    else if (number == 950)
        first = 2, count = 2;
    else if (number != 932)
        count = 0;
    *ranges = count ? kCapitals + first : nullptr;
    return count;
}

bool EqualNoCase(const char* left, const char* right, const CodePage& page) {
    const unsigned char* a = Bytes(left);
    const unsigned char* b = Bytes(right);
    for (;;) {
        unsigned ca = FoldChar(NextChar(&a, page), page);
        unsigned cb = FoldChar(NextChar(&b, page), page);
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

bool IsInstallerName(const char* name, const CodePage& page) {
    return EqualNoCase(name, INSTALLER_NAME, page);
}

bool IsInstallerPackageName(const char* name) {
    const char* end = name;
    while (*end) ++end;
    // No trail byte of a double-byte page is a '.', nor is a lead byte ever ASCII after one.
    if (end - name < 4) return false;
    for (int i = 0; i < 4; ++i)
        if ((end[i - 4] | 0x20) != ".msi"[i]) return false;
    return true;
}

bool StaysInDirectory(const char* name, const CodePage& page) {
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return false;
    const unsigned char* text = Bytes(name);
    for (unsigned c = NextChar(&text, page); c != 0; c = NextChar(&text, page)) {
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

namespace {

// The names Windows opens a device for, whatever follows their first dot, each ended by a NUL;
// '#' stands for a digit 1-9 or a superscript one, two or three.
const char kDevices[] = "CON\0PRN\0AUX\0NUL\0COM#\0LPT#\0CONIN$\0CONOUT$\0CLOCK$\0";

// Whether a character of a name matches one of a device's, letters in either case. Only
// characters the rule allows reach here, so the case bit alone may differ (of '$' too, as no
// control character reaches here).
bool MatchesDevice(unsigned c, char device) {
    if (device != '#') return ((c ^ (unsigned char)device) & ~0x20u) == 0;
    return c - '1' < 9 || c == 0xB9 || (c | 1) == 0xB3;
}

// The part before its first dot, less the spaces Windows ignores there, names a device.
bool IsDevice(const WideChar* part, const WideChar* end) {
    const WideChar* stem = part;
    while (stem < end && *stem != '.') ++stem;
    while (stem > part && stem[-1] == ' ') --stem;
    for (const char* device = kDevices; *device; ++device) {
        const WideChar* c = part;
        // Never past a device's NUL: a space matches it in the case bit alone.
        while (c < stem && *device && MatchesDevice(*c, *device)) ++c, ++device;
        if (c == stem && *device == 0) return true;
        while (*device) ++device;
    }
    return false;
}

NameFault CheckPart(const WideChar* part, const WideChar* end) {
    if (part == end) return NAME_EMPTY_PART;
    if (end[-1] == '.' || end[-1] == ' ')
        return end - part <= 2 && part[0] == '.' && end[-1] == '.' ? NAME_DOT_PART : NAME_TRAILING;
    return IsDevice(part, end) ? NAME_DEVICE : NAME_OK;
}

constexpr uint32_t Bit(char c) { return 1u << (c - 0x20); }

// Besides the controls, what Windows forbids in a name: '|' and these of 0x20-0x3F.
const uint32_t kForbidden = Bit('"') | Bit('*') | Bit('/') | Bit('<') | Bit('>') | Bit('?');

bool IsForbidden(unsigned c) {
    return c < 0x20 || c == '|' || (c < 0x40 && (kForbidden >> (c - 0x20) & 1));
}

}  // namespace

NameFault CheckEntryPath(const WideChar* name, unsigned folderLength) {
    const WideChar* part = name;
    const WideChar* c = name;
    unsigned folder = 0;  // the name's folders, without the backslash after them
    for (;; ++c) {
        if (*c == '\\' || *c == 0) {
            NameFault fault = CheckPart(part, c);
            if (fault != NAME_OK) return fault;
            if (*c == 0) break;
            folder = unsigned(c - name);
            part = c + 1;
        } else if (*c == ':') {
            return NAME_COLON;
        } else if (IsForbidden(*c)) {
            return NAME_FORBIDDEN;
        }
    }
    if (folderLength + unsigned(c - name) > PATH_LIMIT) return NAME_PATH_TOO_LONG;
    if (folder && folderLength + folder > FOLDER_PATH_LIMIT) return NAME_FOLDER_TOO_LONG;
    return NAME_OK;
}

}  // namespace payload
