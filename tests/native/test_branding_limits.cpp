// Branding that must be refused however it is spelt or however much of it there is: the dialog
// class under any name, a stub with no icon id to spare, settings files of many lines, PNG
// images cut short, texts that show nothing or hide what they are, texts too wide to show.
#include <gtest/gtest.h>

#include <algorithm>

#include "brand_files.h"
#include "memory_wrap.h"
#include "pe/pe_crc.h"
#include "pe/pe_edit.h"
#include "pe/pe_icon.h"

using namespace pack_test;

namespace {

using BrandingLimits = BrandingTest;

// Runs wrap with `options`, expecting the refusal `message` (and no output) or, for null,
// a launcher written.
void ExpectWrap(const PackRun& run, const std::string& out, const char* message,
                const std::string& what) {
    if (!message) {
        EXPECT_EQ(0, run.status) << what << ": " << run.err;
    } else {
        EXPECT_EQ(1, run.status) << what;
        EXPECT_NE(std::string::npos, run.err.find(message)) << what << ": " << run.err;
        EXPECT_FALSE(fs::exists(out)) << what;
    }
    fs::remove(out);
}

std::string Repeated(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// The test stub with icons of every id from 1 to 65535 but those in `free`, and a second
// group listing icon 1 when `keepFirst` (so that replacing group 128 frees no id).
Bytes StubWithIconIds(const std::string& stubPath, const std::vector<uint16_t>& free,
                      bool keepFirst) {
    Bytes stub = ReadAll(stubPath);
    pe::Launcher l;
    std::string why;
    EXPECT_EQ("", pe::ReadLauncher(stub.data(), stub.size(), &l).text);
    Bytes group = ResourceOf(stub, pe::TYPE_GROUP_ICON, 128);
    pe::RemoveType(&l.resources, pe::TYPE_ICON);
    pe::PutResource(&l.resources, pe::TYPE_ICON, 1, pe::LANGUAGE_EN_US, {0});
    pe::ResourceType* icons = nullptr;
    for (pe::ResourceType& t : l.resources.types) {
        if (!t.key.isText && t.key.id == pe::TYPE_ICON) icons = &t;
    }
    pe::ResourceName model = icons->names[0];
    for (uint32_t id = 2; id <= 0xFFFF; ++id) {
        if (std::find(free.begin(), free.end(), id) != free.end()) continue;
        model.key.id = uint16_t(id);
        icons->names.push_back(model);  // in rising order, as the system's search wants
    }
    if (keepFirst)
        pe::PutResource(&l.resources, pe::TYPE_GROUP_ICON, 129, pe::LANGUAGE_EN_US, group);
    l.payload = &pe::FindResource(l.resources, "FILE", 1)->languages[0];
    Bytes out = WrapLauncherInMemory(l, Bytes(4, 0), &why);
    EXPECT_FALSE(out.empty()) << why;
    return out;
}

}  // namespace

// The system reads "#" and decimal digits as an integer atom: each spelling of 32770 is the
// dialog class, the launcher's own hidden dialog among its windows.
TEST_F(BrandingLimits, EverySpellingOfTheDialogClassIsRefused) {
    const char* refused = "the launcher's own dialog is of that class";
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"#32770", refused},
        {"#032770", refused},
        {"#000000032770", refused},
        {"#" + std::string(249, '0') + "32770", refused},  // 255 characters
        {"#98306", refused},                               // 32770 + 65536: the low 16 bits alone
        {"#163842", refused},                              // 32770 + 2 * 65536
        {"#32769", nullptr},  // the desktop's class, never a window of the launcher's
        {"#32771", nullptr},
        {"# 32770", nullptr},  // Wine finds no dialog by these (tests/win measures it)
        {"#+32770", nullptr},
        {"#32770 ", nullptr},
        {"#0x8002", nullptr},
        {"32770", nullptr},
        {"#", nullptr},
    };
    for (const Case& c : cases)
        ExpectWrap(WrapWith({"--wait-window", c.name}), Out(), c.message, c.name);
    // One stored by another tool: verify refuses it as well.
    ASSERT_EQ(0, WrapWith({"--wait-window", "#032771"}).status);
    Bytes launcher = ReadAll(Out());
    const unsigned char stored[] = {'#', 0, '0', 0, '3', 0, '2', 0, '7', 0, '7', 0, '1', 0};
    auto at = std::search(launcher.begin(), launcher.end(), stored, stored + sizeof stored);
    ASSERT_NE(launcher.end(), at);
    at[12] = '0';
    PackRun run = Pack({"verify", Executable("own-dialog.exe", launcher)});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("wait class 30008: the launcher's own dialog"))
        << run.err;
}

// With every icon id taken, the search for a free one ends, and the icon is refused.
TEST_F(BrandingLimits, AStubWithTooFewFreeIconIdsIsRefused) {
    std::string ico = File("product.ico", GoodIco());  // three images
    struct Case {
        const char* what;
        std::vector<uint16_t> free;
        bool keepFirst;
        const char* message;
    } cases[] = {
        {"every id taken", {}, true, "3 images; only 0 icon ids are free"},
        {"group 128's one icon freed", {}, false, "3 images; only 1 icon ids are free"},
        {"three free", {40000, 65535}, false, nullptr},
    };
    for (const Case& c : cases) {
        std::string stub =
            Executable("icons.exe", StubWithIconIds(TestStub(), c.free, c.keepFirst));
        ExpectWrap(WrapWith({"--icon", ico}, stub), Out(), c.message, c.what);
    }
    ASSERT_EQ(0,
              WrapWith({"--icon", ico},
                       Executable("icons.exe", StubWithIconIds(TestStub(), {40000, 65535}, false)))
                  .status);
    std::vector<pe::IconImage> group;
    ASSERT_TRUE(
        pe::ReadIconGroup(ResourceOf(ReadAll(Out()), pe::TYPE_GROUP_ICON, 128), &group).ok());
    ASSERT_EQ(3u, group.size());
    EXPECT_EQ(1, group[0].id);
    EXPECT_EQ(40000, group[1].id);
    EXPECT_EQ(65535, group[2].id);
}

// A settings file is read a line at a time and refused at the first line too many: what is
// kept never grows with the file's length.
TEST_F(BrandingLimits, ASettingsFileOfManyLinesIsReadOrRefusedAtTheLineTooMany) {
    std::string manyWaits, manyFields;
    for (int i = 0; i < 500000; ++i) manyWaits += "wait-window = Class" + std::to_string(i) + "\n";
    for (int i = 0; i < 500000; ++i)
        manyFields += "version-info = Field" + std::to_string(i) + "=x\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"16 MiB of empty lines", std::string(16 << 20, '\n'), nullptr},
        {"16 MiB of blank lines", Repeated(" \t\r\n", 4 << 20), nullptr},
        {"a byte more", std::string((16 << 20) + 1, '\n'), "16777217 bytes; at most 16 MiB"},
        {"500000 wait classes", manyWaits, "s.conf:9: wait-window: 9 window classes; at most 8"},
        {"500000 version fields", manyFields, "s.conf:1: version-info Field0: not a version field"},
        {"a title twice", "title = A\n" + std::string(1 << 20, '\n') + "title = B\n",
         "s.conf:1048578: title is given twice"},
    };
    for (const Case& c : cases) {
        File("s.conf", Text(c.text));
        ExpectWrap(WrapWith({"--settings", PathOf("s.conf")}), Out(), c.message, c.what);
    }
}

namespace {

// A PNG of 256 by 256 whose chunks after the header are `chunks` (type and data).
Bytes PngOf(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes b = PngSignatureAndHeader(256);
    for (const auto& chunk : chunks) PngChunk(&b, chunk.first, chunk.second);
    return b;
}

}  // namespace

TEST_F(BrandingLimits, PngImagesAreWalkedToTheirEnd) {
    Bytes past = PngImage(256);
    past[8 + 25 + 3] = 200;  // the IDAT chunk's length, past the image's end
    Bytes noEnd = PngImage(256);
    noEnd.resize(noEnd.size() - 12);  // no IEND
    Bytes badCrc = PngImage(256);
    badCrc[8 + 25 + 8] ^= 1;  // a byte of the IDAT's data
    Bytes trailing = PngImage(256);
    trailing.push_back(0);
    Bytes shortHeader = PngImage(256);
    shortHeader[8 + 3] = 12;  // the IHDR's length
    Bytes idat(28, 0);
    struct Case {
        const char* what;
        Bytes png;
        const char* message;
    } cases[] = {
        {"signature and header", PngSignatureAndHeader(256),
         "image 1: its PNG data ends without an IEND chunk, after 1 chunks"},
        {"a chunk past the end", past, "image 1: its PNG chunk 2 ('IDAT', 200 bytes) runs past"},
        {"no IEND", noEnd, "image 1: its PNG data ends without an IEND chunk, after 2 chunks"},
        {"no IDAT", PngOf({{"IEND", {}}}), "image 1: its PNG data has no IDAT chunk"},
        {"a text chunk, no IDAT", PngOf({{"tEXt", {'a', 0, 'b'}}, {"IEND", {}}}),
         "image 1: its PNG data has no IDAT chunk"},
        {"a bad CRC", badCrc,
         "image 1: its PNG chunk 2 ('IDAT', 28 bytes) has a CRC that does not match its bytes"},
        {"a byte after IEND", trailing,
         "image 1: its PNG chunk 3 ('IEND', 0 bytes) is an IEND followed by 1 more bytes"},
        {"an IEND with data", PngOf({{"IDAT", idat}, {"IEND", {1}}}),
         "image 1: its PNG chunk 3 ('IEND', 1 bytes) is an IEND that holds data"},
        {"an IHDR of 12 bytes", shortHeader,
         "image 1: its PNG data does not begin with an IHDR chunk"},
        {"two IDATs", PngOf({{"IDAT", idat}, {"IDAT", idat}, {"IEND", {}}}), nullptr},
        {"whole", PngImage(256), nullptr},
    };
    for (const Case& c : cases) {
        std::string ico = File("p.ico", IcoFile({{0, c.png}}));
        ExpectWrap(WrapWith({"--icon", ico}), Out(), c.message, c.what);
    }
}

// The CRC that PNG chunks carry, against the values its definition gives.
TEST(PngCrc, MatchesTheKnownValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    } cases[] = {{"", 0}, {"123456789", 0xCBF43926u}, {"IEND", 0xAE426082u}};
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(c.crc, pe::Crc32(p, c.bytes.size())) << c.bytes;
    }
}

// What the docs promise for control characters holds for every character that shows nothing
// or hides what a text is.
TEST_F(BrandingLimits, TextsThatShowNothingOrHideWhatTheyAreAreRefused) {
    struct Case {
        const char* option;
        std::string text;
        const char* message;
    } cases[] = {
        {"--prompt", "Next\xC2\x85Line", "prompt: it holds a control character (U+0085)"},
        {"--title",
         "\xC2\x9B"
         "31m Setup",
         "title: it holds a control character (U+009B)"},
        {"--prompt", "Run invoice\xE2\x80\xAEtxt.exe?",
         "it holds a bidirectional override (U+202E)"},
        {"--working", "\xE2\x81\xA6isolated", "it holds a bidirectional override (U+2066)"},
        {"--title", "\xEF\xBB\xBFSetup", "title: it holds a byte-order mark (U+FEFF)"},
        {"--failure", "Fehler\xEF\xBF\xBE", "failure: it holds a non-character (U+FFFE)"},
        {"--failure", "\xEF\xB7\x90", "it holds a non-character (U+FDD0)"},
        {"--prompt", "\xF0\x9F\xBF\xBF", "it holds a non-character (U+1FFFF)"},
        {"--prompt", "\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D", "prompt: it shows nothing"},
        {"--title", "   ", "title: it shows nothing"},
        {"--title", "\xD8\x9C", "title: it holds a bidirectional override (U+061C)"},
        {"--title", "\xF3\xA0\x80\x81", "title: it shows nothing"},                  // a tag
        {"--title", "\xF3\xA0\x81\xBF\xF3\xA0\x80\xA0", "title: it shows nothing"},  // tags
        {"--prompt", "\xEF\xB8\x8F\xEF\xB8\x80", "prompt: it shows nothing"},        // selectors
        {"--title", "Setup\xEF\xB8\x8F", nullptr},
        {"--version-info", "ProductName=\xE2\x80\xAE", "version-info ProductName: it holds a bidi"},
        {"--prompt", "Caf\xC3\xA9 \xE0\xA4\x95\xE2\x80\x8D\xE0\xA4\xB7 ok?", nullptr},  // a joiner
    };
    for (const Case& c : cases)
        ExpectWrap(WrapWith({c.option, c.text}), Out(), c.message, c.option + c.text);
}

// Widths are the fonts' own: forty-one of the widest letter do not fit the question where a
// hundred narrow ones do.
TEST_F(BrandingLimits, TextsFitByTheFontsWidths) {
    struct Case {
        const char* option;
        std::string text;
        const char* message;
    } cases[] = {
        // At the most the question grows to (1.8 times its width).
        {"--prompt", std::string(60, 'M'),
         "prompt: a line of it is too long: 60 characters; at most 56"},
        {"--prompt", std::string(57, 'M'),
         "prompt: a line of it is too long: 57 characters; at most 56"},
        {"--prompt", std::string(56, 'M'), nullptr},
        {"--prompt", std::string(180, 'i'), nullptr},
        {"--prompt", std::string(80, 'W'), "80 characters; at most 45 fit"},
        {"--failure", std::string(37, 'W'), nullptr},
        {"--failure", std::string(38, 'W'),
         "failure: a line of it is too long: 38 characters; at most 37"},
        // The caption font is wider: the title of the grown failure dialog takes 39 capital Ms.
        {"--title", std::string(39, 'M'), nullptr},
        {"--title", std::string(40, 'M'),
         "title: a line of it is too long: 40 characters; at most 39"},
        // Any other character counts as the widest, a wide East Asian one as an em.
        {"--title", std::string(36, 'M') + "\xC3\xA9\xC3\xA9\xC3\xA9", "39 characters; at most 37"},
        {"--prompt", Repeated("\xE3\x82\xBB", 46), "46 characters; at most 42"},
        {"--prompt", Repeated("\xE3\x82\xBB", 42), nullptr},
        // Beyond the basic plane, the widest of the font's two kinds.
        {"--title", Repeated("\xF0\x9F\x98\x80", 24), "24 characters; at most 23"},
        {"--title", Repeated("\xF0\x9F\x98\x80", 23), nullptr},
        {"--prompt", Repeated("\xF0\x9F\x98\x80", 43), "43 characters; at most 42"},
    };
    for (const Case& c : cases)
        ExpectWrap(WrapWith({c.option, c.text}), Out(), c.message, c.option + c.text);
}
