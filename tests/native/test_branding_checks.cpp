// What wrap checks of branding besides each text: its output passes verify, a refused setting
// names where it came from, .ico images are stored once each, every language of a resource is
// branded alike; and without branding the output is the layout it always was.
#include <gtest/gtest.h>

#include "brand_files.h"
#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_bytes.h"
#include "pe/pe_dialog.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"

using namespace pack_test;

namespace {

using BrandingChecks = BrandingTest;

void ReadStub(const Bytes& bytes, pe::Launcher* l) {
    EXPECT_EQ("", pe::ReadLauncher(bytes.data(), bytes.size(), l).text);
}

// The dialog must have a control `from`, since the search result is used directly. Giving that
// control another id makes the dialog appear to lack it, while the template stays well formed.
Bytes Renumbered(const Bytes& file, uint16_t dialog, uint32_t from, uint32_t to) {
    return WithDialog(file, dialog,
                      [&](pe::DialogTemplate* d) { pe::FindItem(*d, from)->id = to; });
}

// The CRC-32 of zlib and PNG, enough to tell one layout of the bytes from another.
uint32_t Crc32(const Bytes& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // `0u - (crc & 1)` is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch. The inverted start value and
        // the inverted result belong to this CRC as well.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes WithBar(const Bytes& file, const std::function<void(pe::DialogItem*)>& edit) {
    return WithDialog(file, 102, [&](pe::DialogTemplate* d) { edit(pe::FindItem(*d, 1002)); });
}

}  // namespace

TEST_F(BrandingChecks, WrapRefusesAStubWhoseOutputVerifyWouldRefuse) {
    Bytes stub = ReadAll(TestStub());
    struct Case {
        const char* what;
        Bytes stub;
        const char* message;
    } cases[] = {
        {"no question", Renumbered(stub, 102, 1001, 1002), "no control 1001"},
        {"no No button", Renumbered(stub, 102, 2, 3), "dialog 102 has no control 2"},
        {"no Yes button", Renumbered(stub, 102, 1, 3), "dialog 102 has no control 1"},
        {"no Cancel", Renumbered(stub, 132, 2, 3), "dialog 132 has no control 2"},
        {"a bar over the question", WithBar(stub, [](pe::DialogItem* bar) { bar->y = 12; }),
         "dialog 102: control 1002, the progress bar, does not lie below the message's box"},
        {"a bar past the dialog", WithBar(stub, [](pe::DialogItem* bar) { bar->cx = 300; }),
         "dialog 102: control 1002, the progress bar, does not lie inside the dialog"},
        {"a bar the system draws", WithBar(stub, [](pe::DialogItem* bar) { bar->style &= ~0x1F; }),
         "dialog 102: control 1002, the progress bar, is not an owner-drawn static"},
    };
    for (const Case& c : cases) {
        std::string path = Executable("broken-stub.exe", c.stub);
        for (std::vector<std::string> options :
             {std::vector<std::string>{}, std::vector<std::string>{"--title", "Acme Setup"}}) {
            PackRun run = WrapWith(options, path);
            EXPECT_EQ(1, run.status) << c.what;
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
            EXPECT_FALSE(fs::exists(Out())) << c.what;
        }
    }
}

TEST_F(BrandingChecks, ListShowsTheEntriesOfALauncherWhoseBrandingIsBroken) {
    ASSERT_EQ(0, WrapWith({}).status);
    // The launcher is damaged after wrapping because wrap itself refuses a stub in this state.
    std::string path = File("broken.exe", Renumbered(ReadAll(Out()), 102, 2, 3));
    PackRun run = Pack({"list", path});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("1\tsetup.exe\t2\t")) << run.out;
    // The branding section is left out as a whole, not cut off at the fault. The entries are still
    // listed with status 0 and the reason is a warning, whereas verify below fails on the same
    // file.
    EXPECT_EQ(std::string::npos, run.out.find("branding:")) << run.out;
    EXPECT_NE(std::string::npos,
              run.err.find("launcher-pack: warning: " + path +
                           ": its branding cannot be read: dialog 102 has no control 2"))
        << run.err;
    EXPECT_EQ(1, Pack({"verify", path}).status);
}

TEST_F(BrandingChecks, ARefusedSettingNamesItsLineOrItsOption) {
    File("bad.ico", Text("not an icon"));
    std::string nine;
    for (char c = 'a'; c <= 'i'; ++c) nine += std::string("wait-window = ") + c + "\n";
    struct Case {
        std::string settings;  // the settings file, or "" for none
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"# texts\ntitle = \xFF\xFE\n", {}, "s.conf:2: title: it is not valid UTF-8"},
        {"prompt = a\x01z\n", {}, "s.conf:1: prompt: it holds a control character"},
        {"\n\nfailure = " + std::string(50, 'W') + "\n", {}, "s.conf:3: failure: a line of it"},
        {"working = " + std::string(80, 'w') + "\n", {}, "s.conf:1: working: a line of it"},
        {"version-info = Colour=blue\n", {}, "s.conf:1: version-info Colour: not a version field"},
        {"version-info = ProductName=" + std::string(256, 'n') + "\n",
         {},
         "s.conf:1: version-info ProductName: 256 characters; at most 255 fit"},
        {"wait-window = A\nwait-window = #32770\n", {}, "s.conf:2: wait-window '#32770': the"},
        {"wait-window = A\nwait-window = B C\x7F\n", {}, "s.conf:2: wait-window 'B C\\x7f': only"},
        {nine, {}, "s.conf:9: wait-window: 9 window classes; at most 8"},
        {"\nsilent-arguments = " + std::string(300, 'a') + "\n",
         {},
         "s.conf:2: silent-arguments: 300 bytes, longer than 255"},
        {"icon = missing.ico\n", {}, "s.conf:1: icon "},
        {"icon = bad.ico\n", {}, "bad.ico: not a valid .ico file"},
        // The command line's own values name their option; a file's value it replaces is not read.
        {"title = \xFF\n", {"--title", std::string(40, 'W')}, "--title: a line of it is too long"},
        {"", {"--version-info", "Colour=blue"}, "--version-info Colour: not a version field"},
        {"", {"--wait-window", ""}, "--wait-window '': the class name is empty"},
        {"", {"--icon", PathOf("bad.ico")}, "--icon "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        if (!c.settings.empty()) {
            File("s.conf", Text(c.settings));
            options.insert(options.begin(), {"--settings", PathOf("s.conf")});
        }
        PackRun run = WrapWith(options);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.message;
    }
    // An icon from the file that is not one: its line, then its path and the reason.
    File("s.conf", Text("icon = bad.ico\n"));
    PackRun run = WrapWith({"--settings", PathOf("s.conf")});
    EXPECT_NE(std::string::npos, run.err.find("s.conf:1: icon " + PathOf("bad.ico") + ": not a"))
        << run.err;
}

TEST_F(BrandingChecks, SpacesAroundAVersionFieldsEqualsSignAreDropped) {
    File("s.conf", Text("version-info = FileVersion = 1.0\n"
                        "version-info = ProductName= Spaced\n"
                        "version-info =CompanyName\t=Acme\n"));
    ASSERT_EQ(0, WrapWith({"--settings", PathOf("s.conf"), "--version-info",
                           "ProductVersion =  2.1 ", "--version-info", " ProductName = Line"})
                     .status);
    std::string listing = Pack({"list", Out()}).out;
    for (const char* line : {"version\tfixed-file\t1.0.0.0\n", "version\tfixed-product\t2.1.0.0\n",
                             "version\tFileVersion\t1.0\n", "version\tCompanyName\tAcme\n",
                             "version\tProductName\tLine\n", "version\tProductVersion\t2.1\n"})
        EXPECT_NE(std::string::npos, listing.find(line)) << line << listing;
}

TEST_F(BrandingChecks, IconImagesThatShareBytesAreRefused) {
    Bytes image = DibImage(16, 32);
    // Builds a regular icon file of equal images, then changes where the entries say their data
    // begins. The directory starts after a 6-byte header, has 16 bytes per entry, and keeps the
    // offset at byte 12 of an entry; for the second entry that is 6 + 16 + 12 = 34.
    auto WithOffsets = [&](size_t count, std::vector<uint32_t> offsets) {
        Bytes ico = IcoFile(std::vector<std::pair<uint32_t, Bytes>>(count, {16, image}));
        for (size_t i = 0; i < offsets.size(); ++i)
            pe::Write32(ico.data() + 6 + 16 * i + 12, offsets[i]);
        return ico;
    };
    // The first byte behind a directory of two entries, 38. In the second case image 1 begins at
    // 46, inside the data of image 2, so the check cannot rely on the entries being in the order
    // of their data.
    uint32_t first = 6 + 16 * 2;
    struct Case {
        const char* what;
        Bytes ico;
        const char* message;
    } cases[] = {
        {"the same image twice", WithOffsets(2, {first, first}),
         "image 2: its data overlaps that of image 1"},
        {"a later image into an earlier", WithOffsets(2, {first + 8, first}),
         "image 2: its data overlaps that of image 1"},
        {"64 entries of one image", WithOffsets(64, std::vector<uint32_t>(64, 6 + 16 * 64)),
         "image 2: its data overlaps that of image 1"},
    };
    for (const Case& c : cases) {
        PackRun run = WrapWith({"--icon", File("shared.ico", c.ico)});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.what;
    }
}

TEST_F(BrandingChecks, ListEscapesEveryControlCharacterOfAValue) {
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes file = WithDialog(ReadAll(Out()), 102, [](pe::DialogTemplate* d) {
        // The literal is broken after each hex escape because D, E and F are hex digits themselves
        // and would be read as part of the number.
        d->title.text =
            u"A\tB\\C\x01"
            u"D\x1B"
            u"E\x7F"
            u"Fghijklmn";  // the stub's 18 units
    });
    std::string path = File("odd.exe", file);
    PackRun run = Pack({"list", path});
    ASSERT_EQ(0, run.status) << run.err;
    // The tab gets its short form, the backslash is doubled, and the other control characters
    // become \x with two lowercase digits. No raw tab or line break from a value can then be
    // mistaken for a column or line of the listing.
    EXPECT_NE(std::string::npos, run.out.find("\ntitle\tA\\tB\\\\C\\x01D\\x1bE\\x7fFghijklmn\n"))
        << run.out;
}

// A stub whose templates and strings come in German as well as English: every language is
// branded, and every language is checked.
TEST_F(BrandingChecks, EveryLanguageOfAResourceIsBrandedAndChecked) {
    Bytes stub = ReadAll(TestStub());
    pe::Launcher l;
    ReadStub(stub, &l);
    uint16_t block = pe::StringBlockOf(30000);
    for (auto [type, id] : {std::pair<uint16_t, uint16_t>{pe::TYPE_DIALOG, 102},
                            {pe::TYPE_DIALOG, 132},
                            {pe::TYPE_STRING, block}})
        pe::PutResource(&l.resources, type, id, 0x0407, ResourceOf(stub, type, id));
    l.payload = &pe::FindResource(l.resources, "FILE", 1)->languages[0];
    std::string why;
    std::string twoLanguages = File("two.exe", WrapLauncherInMemory(l, Bytes(4, 0), &why));
    ASSERT_EQ(0, WrapWith({"--prompt", "Install Acme?", "--working", "Wait", "--wait-window",
                           "AcmeWizard"},
                          twoLanguages)
                     .status);
    Bytes out = ReadAll(Out());
    pe::Launcher branded;
    ReadStub(out, &branded);
    for (auto [type, id] :
         {std::pair<uint16_t, uint16_t>{pe::TYPE_DIALOG, 102}, {pe::TYPE_STRING, block}}) {
        const pe::ResourceName* name = pe::FindNumbered(branded.resources, type, id);
        ASSERT_EQ(2u, name->languages.size());
        for (const pe::ResourceLeaf& leaf : name->languages) {
            Bytes data(out.begin() + leaf.fileOffset,
                       out.begin() + leaf.fileOffset + leaf.dataSize);
            std::vector<std::u16string> strings;
            pe::DialogTemplate d;
            if (type == pe::TYPE_STRING) {
                ASSERT_EQ("", pe::ReadStringBlock(data, &strings).text);
                EXPECT_EQ(u"Wait", strings[pe::StringIndexOf(30000)]) << leaf.language;
                EXPECT_EQ(u"AcmeWizard", strings[pe::StringIndexOf(30008)]) << leaf.language;
            } else {
                ASSERT_EQ("", pe::ReadDialog(data, &d).text);
                EXPECT_EQ(u"Install Acme?", pe::FindItem(d, 1001)->title.text) << leaf.language;
            }
        }
    }
    // The second language's question without its No button: verify and wrap refuse it.
    const pe::ResourceLeaf& english =
        pe::FindNumbered(branded.resources, pe::TYPE_DIALOG, 102)->languages[1];
    pe::DialogTemplate d;
    ASSERT_TRUE(pe::ReadDialog(Bytes(out.begin() + english.fileOffset,
                                     out.begin() + english.fileOffset + english.dataSize),
                               &d)
                    .ok());
    pe::FindItem(d, 2)->id = 3;
    Bytes changed = pe::WriteDialog(d);
    std::copy(changed.begin(), changed.end(), out.begin() + english.fileOffset);
    std::string broken = Executable("broken.exe", out);
    PackRun run = Pack({"verify", broken});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("dialog 102 has no control 2")) << run.err;
    EXPECT_EQ(1, WrapWith({}, broken).status);
}

// The output of a fixed stub and package, as wrap wrote it before it could brand a launcher:
// a committed stub, so the reference holds whatever compiler builds the tests. The classic
// layout's bytes are those of then; the checksums' resource beside them is all that is new.
TEST_F(BrandingChecks, WithoutBrandingTheOutputKeepsItsFormerLayout) {
    File("ref/setup.exe", Text("MZ"));
    File("ref/readme.txt", Text("reference\n"));
    Bytes stub = ReadAll(std::string(FIXTURES_DIR) + "/reference_stub.exe");
    PackRun run = Pack({"wrap", "-q", "-o", Out(), "--stub",
                        std::string(FIXTURES_DIR) + "/reference_stub.exe", PathOf("ref")});
    ASSERT_EQ(0, run.status) << run.err;
    Bytes payload =
        pack::BuildPayload({{"readme.txt", Text("reference\n")}, {"setup.exe", Text("MZ")}});
    std::string why;
    EXPECT_EQ(WrapAsWrapDoes(stub, payload, &why), ReadAll(Out())) << why;
    Bytes before = WrapInMemory(stub, payload, &why);
    EXPECT_EQ(20480u, before.size());
    EXPECT_EQ(0xC6BF2D9Fu, Crc32(before));
}
