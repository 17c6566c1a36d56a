// The "setup.exe" comparison, double-byte aware, and the plain-file-name test.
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

// Full-width Latin capitals of the East Asian double-byte pages.
const CapitalRange kJapanese[] = {{0x8260, 0x8279, 0x8281}};
// GB2312 and KS X 1001 place them alike, in row 0xA3.
const CapitalRange kRowA3[] = {{0xA3C1, 0xA3DA, 0xA3E1}};
// Big5 breaks its small letters after v: w-z stand at 0xA340.
const CapitalRange kChineseTraditional[] = {{0xA2CF, 0xA2E4, 0xA2E9}, {0xA2E5, 0xA2E8, 0xA340}};

}  // namespace

void MakeSingleByteCodePage(CodePage* page) {
    for (bool& lead : page->isLeadByte) lead = false;
    page->capitals = nullptr;
    page->capitalCount = 0;
}

void AddLeadByteRange(CodePage* page, unsigned first, unsigned last) {
    for (unsigned b = first; b <= last && b < 256; ++b) page->isLeadByte[b] = true;
}

int DoubleByteCapitals(unsigned number, const CapitalRange** ranges) {
    switch (number) {
        case 932:
            *ranges = kJapanese;
            return 1;
        case 936:
        case 949:
            *ranges = kRowA3;
            return 1;
        case 950:
            *ranges = kChineseTraditional;
            return 2;
    }
    *ranges = nullptr;
    return 0;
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

}  // namespace payload
