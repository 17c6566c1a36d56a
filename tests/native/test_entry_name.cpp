// The "setup.exe" comparison and the plain-name test in a single-byte and a double-byte page, the
// one rule for a name's wide path, and the builder's letter case folding.
#include <gtest/gtest.h>

#include "pack/windows_names.h"
#include "payload/entry_name.h"
#include "pe/pe_text.h"

using payload::CodePage;

namespace {

CodePage SingleByte() {
    CodePage page;
    payload::MakeSingleByteCodePage(&page);
    return page;
}

// Code page 932's lead bytes and its full-width Latin capitals.
CodePage Japanese() {
    CodePage page = SingleByte();
    payload::AddLeadByteRange(&page, 0x81, 0x9F);
    payload::AddLeadByteRange(&page, 0xE0, 0xFC);
    page.capitalCount = payload::DoubleByteCapitals(932, &page.capitals);
    return page;
}

struct NameCase {
    const char* name;
    bool inSingleByte;
    bool inJapanese;
};

}  // namespace

TEST(EntryName, InstallerNameIsSetupExeInAnyLetterCase) {
    const NameCase cases[] = {
        {"setup.exe", true, true},
        {"SETUP.EXE", true, true},
        {"SeTuP.eXe", true, true},
        {"setup.ex", false, false},
        {"setup.exe.", false, false},
        {" setup.exe", false, false},
        {"setup.exe ", false, false},
        {"setup_exe", false, false},
        {"", false, false},
        // A lead byte as the last byte ends the text in a double-byte page.
        {"setup.exe\x81", false, true},
        // A lead byte swallows the 's' after it as its trail byte.
        {"\x83setup.exe", false, false},
        // Full-width capitals are not the ASCII letters.
        {"\x82\x72"
         "etup.exe",
         false, false},
        // Only A-Z fold among single bytes: 0xC9 and 0xE9 stay apart.
        {"setup.\xC9xe", false, false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.inSingleByte, payload::IsInstallerName(c.name, SingleByte())) << c.name;
        EXPECT_EQ(c.inJapanese, payload::IsInstallerName(c.name, Japanese())) << c.name;
    }
}

TEST(EntryName, DoubleByteCharactersFoldOnlyInTheirOwnCapitals) {
    struct Pair {
        const char* left;
        const char* right;
        bool inSingleByte;
        bool inJapanese;
    } pairs[] = {
        {"\x82\x60", "\x82\x81", false, true},   // full-width A and a
        {"\x82\x79", "\x82\x9A", false, true},   // full-width Z and z
        {"\x82\x7A", "\x82\x9B", false, false},  // just past Z
        {"\x83S", "\x83s", true, false},         // trail bytes never fold
        {"\x83S", "\x83S", true, true},
        {"ab\x81", "AB", false, true},  // the dangling lead byte ends the text
        {"\xC9", "\xE9", false, false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(p.inSingleByte, payload::EqualNoCase(p.left, p.right, SingleByte())) << p.left;
        EXPECT_EQ(p.inJapanese, payload::EqualNoCase(p.left, p.right, Japanese())) << p.left;
        EXPECT_EQ(p.inJapanese, payload::EqualNoCase(p.right, p.left, Japanese())) << p.left;
    }
}

TEST(EntryName, OnlyPlainFileNamesStayInTheDirectory) {
    const NameCase cases[] = {
        {"SETUP.EXE", true, true},
        {"a b.txt", true, true},
        {"...", true, true},
        {".hidden", true, true},
        {"", true, true},
        {".", false, false},
        {"..", false, false},
        {"..\\setup.exe", false, false},
        {"dir/file", false, false},
        {"c:file", false, false},
        {"\\\\server\\share", false, false},
        // 0x955C is one character in code page 932; its trail byte is no backslash there.
        {"\x95\x5C.txt", false, true},
        {"\x95\x5C\\x", false, false},
        // No trail byte is below 0x40: after a lead byte, '/' and ':' are still themselves.
        {"\x81/x", false, false},
        {"\x81:x", false, false},
        {"\x95/", false, false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.inSingleByte, payload::StaysInDirectory(c.name, SingleByte())) << c.name;
        EXPECT_EQ(c.inJapanese, payload::StaysInDirectory(c.name, Japanese())) << c.name;
    }
}

// Which entries msiexec installs: ".msi" at the end in any letter case, nothing else.
TEST(EntryName, AWindowsInstallerPackageIsNamedDotMsi) {
    const struct {
        const char* name;
        bool package;
    } cases[] = {
        {"product.msi", true},
        {"PRODUCT.MSI", true},
        {"p.MsI", true},
        {".msi", true},
        {"\x95\x5C.msi", true},
        {"product.exe", false},
        {"product.msix", false},
        {"product.msi.exe", false},
        {"msi", false},
        {"product_msi", false},
        {"", false},
        {"product.ms", false},
        {"product.mSj", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.package, payload::IsInstallerPackageName(c.name)) << c.name;
}

TEST(EntryName, DoubleBytePagesKnowTheirCapitals) {
    const payload::CapitalRange* ranges = nullptr;
    EXPECT_EQ(0, payload::DoubleByteCapitals(1252, &ranges));
    EXPECT_EQ(nullptr, ranges);
    for (unsigned page : {932u, 936u, 949u, 950u}) {
        int count = payload::DoubleByteCapitals(page, &ranges);
        ASSERT_GE(count, 1) << page;
        int letters = 0;
        for (int i = 0; i < count; ++i) letters += ranges[i].last - ranges[i].first + 1;
        EXPECT_EQ(26, letters) << page;
    }
}

namespace {

struct PathCase {
    const char16_t* name;
    payload::NameFault fault;
};

// A name of `length` characters: `part` repeated, separated by backslashes.
std::u16string LongName(size_t length, const std::u16string& part) {
    std::u16string name;
    while (name.size() < length) name += (name.empty() ? u"" : u"\\") + part;
    return name.substr(0, length);
}

}  // namespace

TEST(EntryName, OnePathRuleForEveryEntry) {
    using namespace payload;
    const PathCase cases[] = {
        {u"setup.exe", NAME_OK},
        {u"redist\\vc\\vcredist.exe", NAME_OK},
        {u".hidden", NAME_OK},
        {u"...x", NAME_OK},
        {u"Übersicht Größe.dat", NAME_OK},
        {u"日本語.txt", NAME_OK},
        {u"CONIN$x", NAME_OK},
        {u"COM0", NAME_OK},
        {u"COM10", NAME_OK},
        {u"LPT", NAME_OK},
        {u"NULL", NAME_OK},
        {u"COM⁴", NAME_OK},
        {u"CLOCK$ a.txt", NAME_OK},
        {u"CON PRN", NAME_OK},
        {u"NUL COM1.txt", NAME_OK},
        {u"con\\ok.txt", NAME_DEVICE},
        {u"", NAME_EMPTY_PART},
        {u"\\setup.exe", NAME_EMPTY_PART},
        {u"a\\\\b", NAME_EMPTY_PART},
        {u"a\\", NAME_EMPTY_PART},
        {u".", NAME_DOT_PART},
        {u"a\\..\\b", NAME_DOT_PART},
        {u"..", NAME_DOT_PART},
        {u"C:x", NAME_COLON},
        {u"a:b", NAME_COLON},
        {u"setup.exe:stream", NAME_COLON},
        {u"a/b", NAME_FORBIDDEN},
        {u"a<b", NAME_FORBIDDEN},
        {u"a>b", NAME_FORBIDDEN},
        {u"a\"b", NAME_FORBIDDEN},
        {u"a|b", NAME_FORBIDDEN},
        {u"a?b", NAME_FORBIDDEN},
        {u"a*b", NAME_FORBIDDEN},
        {u"a\x01"
         u"b",
         NAME_FORBIDDEN},
        {u"tab\there", NAME_FORBIDDEN},
        {u"setup.exe.", NAME_TRAILING},
        {u"setup.exe ", NAME_TRAILING},
        {u"folder.\\setup.exe", NAME_TRAILING},
        {u"CONIN$", NAME_DEVICE},
        {u"conout$.log", NAME_DEVICE},
        {u"CLOCK$", NAME_DEVICE},
        {u"nul.txt", NAME_DEVICE},
        {u"Con", NAME_DEVICE},
        {u"prn.tar.gz", NAME_DEVICE},
        {u"aux .txt", NAME_DEVICE},
        {u"COM1.dll", NAME_DEVICE},
        {u"lpt9", NAME_DEVICE},
        {u"COM¹", NAME_DEVICE},
        {u"lpt².txt", NAME_DEVICE},
        {u"LPT³", NAME_DEVICE},
        {u"data\\NUL", NAME_DEVICE},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].fault, CheckEntryPath(cases[i].name, 0)) << "case " << i;
}

TEST(EntryName, PathsAndFoldersStayWithinTheSystemsLimits) {
    using namespace payload;
    const struct {
        unsigned folder;
        std::u16string name;
        NameFault fault;
    } cases[] = {
        {0, std::u16string(PATH_LIMIT, u'x'), NAME_OK},
        {0, std::u16string(PATH_LIMIT + 1, u'x'), NAME_PATH_TOO_LONG},
        {BUILDER_RUN_FOLDER_LENGTH, std::u16string(PATH_LIMIT - BUILDER_RUN_FOLDER_LENGTH, u'x'),
         NAME_OK},
        {BUILDER_RUN_FOLDER_LENGTH,
         std::u16string(PATH_LIMIT - BUILDER_RUN_FOLDER_LENGTH + 1, u'x'), NAME_PATH_TOO_LONG},
        // A folder of 247 characters, then a file in it: within both limits.
        {200, LongName(47, u"folder") + u"\\f", NAME_OK},
        {200, LongName(48, u"folder") + u"\\f", NAME_FOLDER_TOO_LONG},
        {250, u"a.txt", NAME_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fault, CheckEntryPath(c.name.c_str(), c.folder))
            << c.folder << " + " << c.name.size();
    }
}

// Names that Windows' file systems take as one, letter case folded one character at a time as
// they fold it, in the scripts the builder knows; full case mappings (ß to SS) are not theirs.
TEST(EntryName, TheBuilderFoldsLetterCaseInLatinGreekCyrillicAndArmenian) {
    const struct {
        const char16_t* left;
        const char16_t* right;
        bool one;
    } pairs[] = {
        {u"readme.txt", u"README.TXT", true},
        {u"café.txt", u"CAFÉ.TXT", true},
        {u"Übersicht Größe.dat", u"übersicht grösse.dat", false},
        {u"straße", u"STRASSE", false},
        {u"ÿ", u"Ÿ", true},
        {u"łódź", u"ŁÓDŹ", true},
        {u"ő", u"Ő", true},
        {u"ǎ", u"Ǎ", true},
        {u"ạ", u"Ạ", true},
        {u"αρχείο", u"ΑΡΧΕΊΟ", true},
        {u"σς", u"ΣΣ", true},
        {u"ώ", u"Ώ", true},
        {u"файл", u"ФАЙЛ", true},
        {u"ёж", u"ЁЖ", true},
        {u"ѣ", u"Ѣ", true},
        {u"ґ", u"Ґ", true},
        {u"ֆայլ", u"ՖԱՅԼ", true},
        {u"ａｂ", u"ＡＢ", true},
        {u"ⅰ", u"Ⅰ", true},
        {u"é", u"e", false},
        {u"日本語", u"日本語", true},
        {u"i", u"İ", false},
    };
    for (const auto& p : pairs) {
        std::string said = pack::CheckCaseDistinct({p.left, p.right}, {"left", "right"}).text;
        EXPECT_EQ(p.one, !said.empty()) << pe::Utf16ToUtf8(p.left);
    }
    EXPECT_EQ("'Data.Cab' and 'dATA.cAB' are one file on Windows, which ignores letter case",
              pack::CheckCaseDistinct(std::vector<std::string>{"Data.Cab", "x", "dATA.cAB"}).text);
    // Bytes of a stored name read in code page 1252: 0xC9 and 0xE9 are É and é there.
    EXPECT_FALSE(pack::CheckCaseDistinct(std::vector<std::string>{"\xC9", "\xE9"}).ok());
}
