// The one path rule's faults in words, names read in code page 1252, and letter case folded as
// Windows' file systems fold it.
#include "pack/windows_names.h"

#include <map>

#include "payload/entry_name.h"

namespace pack {

namespace {

// Code page 1252's characters for 0x80-0x9F; where it has none, Windows keeps the byte's value.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Small letters first..last, every `step`th from first, whose capitals lie `delta` away.
struct SmallLetters {
    char16_t first;
    char16_t last;
    int delta;
    int step;
};

const SmallLetters kSmallLetters[] = {
    {0x0061, 0x007A, -32, 1},  // Basic Latin
    {0x00E0, 0x00F6, -32, 1},  // Latin-1
    {0x00F8, 0x00FE, -32, 1},  //
    {0x00FF, 0x00FF, 121, 1},  // ÿ, whose capital is in Latin Extended-A
    {0x0101, 0x012F, -1, 2},   // Latin Extended-A, in pairs
    {0x0133, 0x0137, -1, 2},   //
    {0x013A, 0x0148, -1, 2},   //
    {0x014B, 0x0177, -1, 2},   //
    {0x017A, 0x017E, -1, 2},   //
    {0x0183, 0x0185, -1, 2},   // Latin Extended-B's regular pairs
    {0x01CE, 0x01DC, -1, 2},   //
    {0x01DF, 0x01EF, -1, 2},   //
    {0x01F9, 0x021F, -1, 2},   //
    {0x0223, 0x0233, -1, 2},   //
    {0x03AC, 0x03AC, -38, 1},  // Greek with tonos
    {0x03AD, 0x03AF, -37, 1},  //
    {0x03B1, 0x03C1, -32, 1},  // Greek
    {0x03C2, 0x03C2, -31, 1},  // final sigma
    {0x03C3, 0x03CB, -32, 1},  //
    {0x03CC, 0x03CC, -64, 1},  //
    {0x03CD, 0x03CE, -63, 1},  //
    {0x03D9, 0x03EF, -1, 2},   // archaic Greek and Coptic in Greek
    {0x0430, 0x044F, -32, 1},  // Cyrillic
    {0x0450, 0x045F, -80, 1},  //
    {0x0461, 0x0481, -1, 2},   // Cyrillic's further letters, in pairs
    {0x048B, 0x04BF, -1, 2},   //
    {0x04C2, 0x04CE, -1, 2},   //
    {0x04CF, 0x04CF, -15, 1},  // palochka
    {0x04D1, 0x052F, -1, 2},   //
    {0x0561, 0x0586, -48, 1},  // Armenian
    {0x1E01, 0x1E95, -1, 2},   // Latin Extended Additional
    {0x1EA1, 0x1EFF, -1, 2},   //
    {0x2170, 0x217F, -16, 1},  // Roman numerals
    {0x24D0, 0x24E9, -26, 1},  // circled letters
    {0xFF41, 0xFF5A, -32, 1},  // full-width Latin
};

std::u16string Upper(const std::u16string& name) {
    std::u16string upper = name;
    for (char16_t& c : upper) c = FileSystemUpper(c);
    return upper;
}

const std::string kBound = std::to_string(payload::BUILDER_RUN_FOLDER_LENGTH);

std::string Length(size_t count) { return std::to_string(count) + " characters long"; }

// Where the limits come from, said with a too-long path.
std::string LimitReason(int limit) {
    return "at most " + std::to_string(limit - payload::BUILDER_RUN_FOLDER_LENGTH) +
           " fit, as Windows takes paths of up to " + std::to_string(limit) +
           " characters and the run folder may take " + kBound +
           " (C:\\Users\\, a profile folder of 36, \\AppData\\Local\\Temp\\ and ~lpXXXXX\\)";
}

}  // namespace

std::u16string AnsiNameAsWide(const std::string& bytes) {
    std::u16string text;
    for (unsigned char c : bytes)
        text.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    return text;
}

pe::Result CheckWindowsPath(const std::u16string& name) {
    std::basic_string<payload::WideChar> wide(name.begin(), name.end());
    switch (payload::CheckEntryPath(wide.c_str(), payload::BUILDER_RUN_FOLDER_LENGTH)) {
        case payload::NAME_OK:
            return pe::Done();
        case payload::NAME_EMPTY_PART:
            return pe::BadInput("the name or a folder in it is empty");
        case payload::NAME_DOT_PART:
            return pe::BadInput("a part of the name is '.' or '..'");
        case payload::NAME_COLON:
            return pe::BadInput(
                "the name holds a ':', which Windows takes for a drive or an alternate stream");
        case payload::NAME_FORBIDDEN:
            return pe::BadInput(
                "the name holds a character no file name may hold (<>\"/|?* or a control "
                "character)");
        case payload::NAME_TRAILING:
            return pe::BadInput(
                "the name ends in a dot or a space, which Windows drops, so the file would "
                "be written under another name");
        case payload::NAME_DEVICE:
            return pe::BadInput(
                "the name is a device on Windows (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, "
                "COM¹-COM³, LPT¹-LPT³, CONIN$, CONOUT$, CLOCK$, with any extension)");
        case payload::NAME_PATH_TOO_LONG:
            return pe::BadInput("the path is " + Length(name.size()) + "; " +
                                LimitReason(payload::PATH_LIMIT));
        case payload::NAME_FOLDER_TOO_LONG:
            return pe::BadInput("its folder's path is " + Length(name.rfind(u'\\')) + "; " +
                                LimitReason(payload::FOLDER_PATH_LIMIT));
    }
    return pe::BadInput("the name is refused");
}

pe::Result CheckWindowsName(const std::string& name) {
    return CheckWindowsPath(AnsiNameAsWide(name));
}

char16_t FileSystemUpper(char16_t c) {
    for (const SmallLetters& s : kSmallLetters) {
        if (c >= s.first && c <= s.last && (c - s.first) % s.step == 0)
            return char16_t(c + s.delta);
    }
    return c;
}

pe::Result CheckCaseDistinct(const std::vector<std::u16string>& names,
                             const std::vector<std::string>& shown) {
    std::map<std::u16string, size_t> seen;
    for (size_t i = 0; i < names.size(); ++i) {
        auto [at, added] = seen.emplace(Upper(names[i]), i);
        if (!added)
            return pe::BadInput("'" + shown[at->second] + "' and '" + shown[i] +
                                "' are one file on Windows, which ignores letter case");
    }
    return pe::Done();
}

pe::Result CheckCaseDistinct(const std::vector<std::string>& names) {
    std::vector<std::u16string> wide;
    for (const std::string& name : names) wide.push_back(AnsiNameAsWide(name));
    return CheckCaseDistinct(wide, names);
}

}  // namespace pack
