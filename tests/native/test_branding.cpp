// Branding by wrap, natively: the template, string, icon and version writers read back what
// they wrote; a fully branded launcher lists every setting and passes verify; each bad setting
// is refused with status 1 and nothing at OUT; without settings nothing changes.
#include <gtest/gtest.h>

#include "brand_files.h"
#include "image/launcher_brand.h"
#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_dialog.h"
#include "pe/pe_edit.h"
#include "pe/pe_icon.h"
#include "pe/pe_strings.h"
#include "pe/pe_version.h"

using namespace pack_test;

namespace {

// Tests branding at two levels. The BrandingWriters tests call the readers and writers of dialog
// templates, version information, string blocks and icon groups directly, and feed what a writer
// made back to its reader. The Branding tests go through the command line: wrap makes a launcher,
// list and verify judge it, and where the text output is not enough, resources are taken out of
// the file and read with those same readers. The stub named here supplies the resources that are
// read directly and the rebuild that unbranded output is compared with.
const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";
// The string that is the caption of the launcher's /? box.
const uint32_t USAGE_CAPTION = 30002;

using Branding = BrandingTest;

}  // namespace

TEST(BrandingWriters, DialogTemplatesRoundTripByteForByteAndFieldForField) {
    Bytes stub = ReadAll(kStub);
    for (uint16_t id : {102, 132}) {
        Bytes bytes = ResourceOf(stub, pe::TYPE_DIALOG, id);
        pe::DialogTemplate d;
        ASSERT_EQ("", pe::ReadDialog(bytes, &d).text);
        EXPECT_EQ(id == 102, d.extended);
        EXPECT_EQ(u"Brelvane 2.0 Setup", d.title.text);
        EXPECT_EQ(u"MS Sans Serif", d.typeface);
        EXPECT_EQ(bytes, pe::WriteDialog(d)) << id;
        // A new caption and text change only those fields.
        d.title.text = u"M\u00FCller B\u00FCro 2.0 Setup";
        d.items.back().title.text = u"\u30BB\u30C3\u30C8\u30A2\u30C3\u30D7";
        d.items.back().creationData = {1, 2, 3};
        pe::DialogTemplate back;
        ASSERT_EQ("", pe::ReadDialog(pe::WriteDialog(d), &back).text);
        EXPECT_EQ(pe::WriteDialog(d), pe::WriteDialog(back));
        EXPECT_EQ(d.title.text, back.title.text);
        ASSERT_EQ(d.items.size(), back.items.size());
        EXPECT_EQ(d.items.back().title.text, back.items.back().title.text);
        EXPECT_EQ(d.items.back().creationData, back.items.back().creationData);
        EXPECT_EQ(d.items[0].style, back.items[0].style);
        EXPECT_EQ(d.items[0].cx, back.items[0].cx);
    }
}

TEST(BrandingWriters, TemplatesCutShortAreRefused) {
    Bytes bytes = ResourceOf(ReadAll(kStub), pe::TYPE_DIALOG, 102);
    for (size_t size : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 4}) {
        pe::DialogTemplate d;
        pe::Result read = pe::ReadDialog(Bytes(bytes.begin(), bytes.begin() + size), &d);
        EXPECT_FALSE(read.ok()) << size;
        EXPECT_NE(std::string::npos, read.text.find("cut short")) << read.text;
    }
}

TEST(BrandingWriters, VersionInformationRoundTripsAndReadsTheLinkersOwn) {
    pe::VersionInfo info;
    ASSERT_TRUE(pe::ParseDottedVersion("2.0.3.41", info.fileVersion));
    ASSERT_TRUE(pe::ParseDottedVersion("2.0", info.productVersion));
    info.strings = {{u"ProductName", u"M\u00FCller B\u00FCro"},
                    {u"FileVersion", u"2.0.3.41"},
                    {u"CompanyName", u"M"},
                    {u"LegalCopyright", u"(c) 2026"}};
    pe::VersionInfo back;
    ASSERT_EQ("", pe::ReadVersionInfo(pe::WriteVersionInfo(info), &back).text);
    EXPECT_EQ(info.strings, back.strings);
    EXPECT_EQ(0x00020000u, back.fileVersion[0]);
    EXPECT_EQ(0x00030029u, back.fileVersion[1]);
    EXPECT_EQ(0x00020000u, back.productVersion[0]);
    EXPECT_EQ(0u, back.productVersion[1]);
    // windres's own layout of the test stub's version resource reads the same way.
    pe::VersionInfo linked;
    ASSERT_TRUE(pe::ReadVersionInfo(ResourceOf(ReadAll(kStub), pe::TYPE_VERSION, 1), &linked).ok());
    EXPECT_EQ(0x00010002u, linked.fileVersion[0]);
    EXPECT_EQ(0x00030004u, linked.fileVersion[1]);
    ASSERT_EQ(1u, linked.strings.size());
    EXPECT_EQ(u"wrap test stub", linked.strings[0].second);
    uint32_t halves[2];
    for (const char* bad : {"", "1.", ".1", "1.2.3.4.5", "65536", "1.x", "v1"})
        EXPECT_FALSE(pe::ParseDottedVersion(bad, halves)) << bad;
}

TEST(BrandingWriters, StringBlocksAndIconGroupsRoundTrip) {
    std::vector<std::u16string> strings(16);
    strings[0] = u"Bitte warten...";
    strings[1] = u"Acme_Win";
    std::vector<std::u16string> back;
    ASSERT_EQ("", pe::ReadStringBlock(pe::WriteStringBlock(strings), &back).text);
    EXPECT_EQ(strings, back);
    Bytes cut = pe::WriteStringBlock(strings);
    cut.resize(10);
    EXPECT_FALSE(pe::ReadStringBlock(cut, &back).ok());

    std::vector<pe::IconImage> images;
    ASSERT_EQ("", pe::ReadIcoFile(GoodIco(), &images).text);
    ASSERT_EQ(3u, images.size());
    for (size_t i = 0; i < images.size(); ++i) images[i].id = uint16_t(7 + i);
    std::vector<pe::IconImage> group;
    ASSERT_EQ("", pe::ReadIconGroup(pe::WriteIconGroup(images), &group).text);
    ASSERT_EQ(3u, group.size());
    EXPECT_EQ("16x16 32-bit", pe::DescribeIcon(group[0]));
    EXPECT_EQ("32x32 8-bit", pe::DescribeIcon(group[1]));
    EXPECT_EQ(256u, group[2].width);
    EXPECT_EQ(32, group[2].bitCount);
    EXPECT_EQ(9, group[2].id);
    EXPECT_EQ(images[2].data.size(), group[2].bytes);
}

TEST_F(Branding, EverySettingIsListedAndVerified) {
    std::string ico = File("brand/product.ico", GoodIco());
    File("brand/branding.conf", Text("# the product's branding\n"
                                     "title = Old Title\n"
                                     "prompt = M\xC3\xBC"
                                     "ller B\xC3\xBCro installieren?\r\n"
                                     "icon = product.ico\n"
                                     "version-info = CompanyName=M\xC3\xBCller & S\xC3\xB6hne\n"
                                     "version-info = FileVersion=1.0\n"
                                     "wait-window = FromTheFile\n"));
    PackRun run = WrapWith({"--settings", PathOf("brand/branding.conf"), "--title",
                            "M\xC3\xBCller B\xC3\xBCro 2.0 Setup", "--working", "Tab\there",
                            "--failure", "Fehler & Abbruch", "--version-info",
                            "FileVersion=2.0.3.41", "--version-info", "ProductName=B\xC3\xBCro",
                            "--wait-window", "Acme_Win", "--wait-window", "Acme Engine 2"});
    ASSERT_EQ(1, run.status);  // a tab is a control character
    EXPECT_NE(std::string::npos, run.err.find("working: it holds a control character")) << run.err;
    run = WrapWith({"--settings", PathOf("brand/branding.conf"), "--title",
                    "M\xC3\xBCller B\xC3\xBCro 2.0 Setup", "--working", "Bitte warten...",
                    "--failure", "Fehler & Abbruch", "--version-info", "FileVersion=2.0.3.41",
                    "--version-info", "ProductName=B\xC3\xBCro", "--wait-window", "Acme_Win",
                    "--wait-window", "Acme Engine 2", "--yes", "&Ja", "--no", "&Nein",
                    "--cancel", "Abbrechen", "--usage", "/S\tstill\n/?\thelp"});
    ASSERT_EQ(0, run.status) << run.err;
    run = Pack({"list", Out()});
    ASSERT_EQ(0, run.status) << run.err;
    std::string listing = run.out.substr(run.out.find("branding:\n"));
    EXPECT_EQ(
        "branding:\n"
        "title\tM\xC3\xBCller B\xC3\xBCro 2.0 Setup\n"
        "prompt\tM\xC3\xBCller B\xC3\xBCro installieren?\n"
        "working\tBitte warten...\n"
        "failure\tFehler & Abbruch\n"
        "yes\t&Ja\n"
        "no\t&Nein\n"
        "cancel\tAbbrechen\n"
        "usage\t/S\\tstill\\n/?\\thelp\n"
        "icon\t16x16 32-bit\n"
        "icon\t32x32 8-bit\n"
        "icon\t256x256 32-bit PNG\n"
        "version\tfixed-file\t2.0.3.41\n"
        "version\tfixed-product\t0.0.0.0\n"
        "version\tCompanyName\tM\xC3\xBCller & S\xC3\xB6hne\n"
        "version\tFileVersion\t2.0.3.41\n"
        "version\tProductName\tB\xC3\xBCro\n"
        "wait-window\tAcme_Win\n"
        "wait-window\tAcme Engine 2\n"
        "run\tsetup.exe\tbuilt-in\n"
        "execution-level\tnone\n"
        "signature:\n"
        "signed\tno\n",
        listing);
    EXPECT_EQ(0, Pack({"verify", Out()}).status);
    run = Pack({"list", "--format=json", Out()});
    ASSERT_EQ(0, run.status) << run.err;
    for (const char* part :
         {", \"branding\": {\"title\": \"M\\u00fcller B\\u00fcro 2.0 Setup\", ",
          "\"usage_title\": \"M\\u00fcller B\\u00fcro 2.0 Setup\", ",
          "\"yes\": \"&Ja\", \"no\": \"&Nein\", \"cancel\": \"Abbrechen\", ",
          "\"usage\": \"/S\\u0009still\\u000a/?\\u0009help\", \"language\": \"en-US\", "
          "\"languages\": [], ",
          "\"icon\": [{\"width\": 16, \"height\": 16, \"bits\": 32, \"png\": false}, ",
          "{\"width\": 256, \"height\": 256, \"bits\": 32, \"png\": true}], ",
          "\"version\": {\"file_version\": \"2.0.3.41\", \"product_version\": \"0.0.0.0\", ",
          "\"wait_windows\": [\"Acme_Win\", \"Acme Engine 2\"], \"wait_windows_built_in\": "
          "false}}\n"})
        EXPECT_NE(std::string::npos, run.out.find(part)) << part << "\n" << run.out;
    // "&" is stored doubled where a static would take it for a mnemonic.
    pe::DialogTemplate failure;
    ASSERT_TRUE(pe::ReadDialog(ResourceOf(ReadAll(Out()), pe::TYPE_DIALOG, 132), &failure).ok());
    EXPECT_EQ(u"Fehler && Abbruch", failure.items.back().title.text);
    // The /? box's caption is the title too.
    std::vector<std::u16string> strings;
    ASSERT_TRUE(
        pe::ReadStringBlock(
            ResourceOf(ReadAll(Out()), pe::TYPE_STRING, pe::StringBlockOf(USAGE_CAPTION)), &strings)
            .ok());
    EXPECT_EQ(u"M\u00FCller B\u00FCro 2.0 Setup", strings[pe::StringIndexOf(USAGE_CAPTION)]);
    // The stub's old icon images are gone, its other resources are as they were.
    pe::Launcher l;
    Bytes out = ReadAll(Out());
    ASSERT_EQ("", pe::ReadLauncher(out.data(), out.size(), &l).text);
    EXPECT_EQ(3u, pe::FindType(l.resources, pe::TYPE_ICON)->names.size());
    EXPECT_EQ(ResourceOf(ReadAll(kStub), 24, 1), ResourceOf(out, 24, 1));
}

TEST_F(Branding, WithoutSettingsTheOutputIsTheUnbrandedRebuild) {
    File("empty.conf", Text("# nothing set\n\n"));
    for (std::vector<std::string> options :
         {std::vector<std::string>{},
          std::vector<std::string>{"--settings", PathOf("empty.conf")}}) {
        ASSERT_EQ(0, WrapWith(options).status);
        std::string why;
        Bytes payload = pack::BuildPayload({{"setup.exe", Text("MZ")}});
        EXPECT_EQ(pack_test::WrapAsWrapDoes(ReadAll(kStub), payload, &why), ReadAll(Out()));
    }
    PackRun run = Pack({"list", Out()});
    EXPECT_NE(std::string::npos,
              run.out.find("version\tfixed-file\t1.2.3.4\nversion\tfixed-product\t0.0.0.0\n"
                           "version\tFileDescription\twrap test stub\n"
                           "wait-window\tTamberlochvin_Win\tbuilt-in\n"
                           "wait-window\tTamberlochvinSetup30\tbuilt-in\n"))
        << run.out;
}

TEST_F(Branding, ACommandLineSettingOverridesTheFile) {
    File("b.conf", Text("title = From File\nversion-info = ProductName=File\n"
                        "version-info = CompanyName=File Co\nwait-window = FileClass\n"));
    // Version fields are overridden one by one: ProductName changes while CompanyName, which the
    // command line does not mention, stays as the file has it. Wait windows are replaced as a
    // whole list, so the file's class must be gone.
    ASSERT_EQ(0, WrapWith({"--settings", PathOf("b.conf"), "--title", "From Line", "--version-info",
                           "ProductName=Line", "--wait-window", "LineClass"})
                     .status);
    std::string listing = Pack({"list", Out()}).out;
    for (const char* line : {"title\tFrom Line\n", "version\tProductName\tLine\n",
                             "version\tCompanyName\tFile Co\n", "wait-window\tLineClass\n"})
        EXPECT_NE(std::string::npos, listing.find(line)) << line << listing;
    EXPECT_EQ(std::string::npos, listing.find("FileClass")) << listing;
}

TEST_F(Branding, SilentArgumentsAreStoredListedAndVerified) {
    const std::string arguments = "/VERYSILENT /DIR=\"C:\\Program Files\\Acme\"";
    File("s.conf", Text("silent-arguments = /from-the-file\n"));
    ASSERT_EQ(0, WrapWith({"--settings", PathOf("s.conf")}).status);
    EXPECT_NE(std::string::npos,
              Pack({"list", Out()}).out.find("\nsilent-arguments\t/from-the-file\n"));
    // At the limit, and given on the command line, over the file's.
    for (const std::string& given : {arguments, std::string(255, '~')}) {
        ASSERT_EQ(0,
                  WrapWith({"--settings", PathOf("s.conf"), "--silent-arguments", given}).status);
        std::vector<std::u16string> strings;
        ASSERT_TRUE(
            pe::ReadStringBlock(ResourceOf(ReadAll(Out()), pe::TYPE_STRING, 1876), &strings).ok());
        EXPECT_EQ(std::u16string(given.begin(), given.end()), strings[3]);
        EXPECT_EQ(0, Pack({"verify", Out()}).status);
    }
    ASSERT_EQ(0, WrapWith({"--silent-arguments", arguments}).status);
    PackRun run = Pack({"list", Out()});
    EXPECT_NE(std::string::npos, run.out.find("\nsilent-arguments\t/VERYSILENT "
                                              "/DIR=\"C:\\\\Program Files\\\\Acme\"\n"))
        << run.out;
    run = Pack({"list", "--format=json", Out()});
    EXPECT_NE(std::string::npos, run.out.find("\"silent_arguments\": \"/VERYSILENT "
                                              "/DIR=\\\"C:\\\\Program Files\\\\Acme\\\"\""))
        << run.out;
    // None stored: no line, and null.
    ASSERT_EQ(0, WrapWith({}).status);
    EXPECT_EQ(std::string::npos, Pack({"list", Out()}).out.find("silent-arguments"));
    EXPECT_NE(std::string::npos,
              Pack({"list", "--format=json", Out()}).out.find("\"silent_arguments\": null"));
}

TEST_F(Branding, EachBadSettingIsRefusedAndNothingIsWritten) {
    std::string badHeader = File("bad1.ico", Text("\0\0\2\0\1\0"));
    Bytes truncated = GoodIco();
    truncated.resize(truncated.size() - 20);
    Bytes wrongPng = IcoFile({{32, PngImage(48)}});
    Bytes notImage = IcoFile({{16, Text("just some bytes, neither bitmap nor PNG image")}});
    File("s1.conf", Text("title = A\nthis line has no equals sign\n"));
    File("s2.conf", Text("# ok\ncolour = blue\n"));
    File("s3.conf", Text("title = A\ntitle = B\n"));
    File("s4.conf", Text("version-info = NoEqualsHere\n"));
    // Forty wide characters, too many for the grown failure dialog.
    std::string failures;
    for (int i = 0; i < 20; ++i) failures += "\xE5\xA4\xB1\xE6\x95\x97";
    struct Case {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        // Fits the question's caption, not the narrower failure dialog's.
        {{"--title", std::string(57, 'T')},
         "title: a line of it is too long: 57 characters; at most 56 fit"},
        // Too long for both captions: the narrower one's limit is the one named.
        {{"--title", std::string(70, 'T')},
         "title: a line of it is too long: 70 characters; at most 56 fit"},
        // Past the widest the question grows to, of its widest letters.
        {{"--prompt", std::string(60, 'M')},
         "prompt: a line of it is too long: 60 characters; at most 56 fit"},
        {{"--prompt", "four\nlines\nof\ntext"}, "prompt: it has 4 lines where 3 fit"},
        {{"--working", std::string(21, '\xE3')}, "working: it is not valid UTF-8"},
        {{"--failure", "\xE5\xA4\xB1\xE6\x95\x97" + std::string(16, 'x') + failures},
         "failure: a line of it is too long"},
        {{"--title", ""}, "title: it is empty"},
        {{"--icon", badHeader}, "not a valid .ico file: it does not begin as an icon file does"},
        {{"--icon", File("bad2.ico", truncated)}, "image 3: its data lies outside the file"},
        {{"--icon", File("bad3.ico", wrongPng)}, "image 1: its PNG is not the size"},
        {{"--icon", File("bad4.ico", notImage)}, "image 1: it is neither a PNG nor a bitmap"},
        {{"--icon", File("bad5.ico", IcoFile({}))}, "it holds no image"},
        {{"--icon", PathOf("missing.ico")}, "missing.ico: cannot be read"},
        {{"--settings", PathOf("s1.conf")}, "s1.conf:2: malformed line: expected key = value"},
        {{"--settings", PathOf("s2.conf")}, "s2.conf:2: unknown key 'colour'"},
        {{"--settings", PathOf("s3.conf")}, "s3.conf:2: title is given twice"},
        {{"--settings", PathOf("s4.conf")}, "s4.conf:1: version-info wants FIELD=VALUE"},
        {{"--settings", PathOf("missing.conf")}, "missing.conf: cannot be read"},
        {{"--wait-window", std::string(256, 'w')}, "256 characters; at most 255 fit"},
        {{"--wait-window", "M\xC3\xBCller"}, "only printable ASCII characters"},
        {{"--wait-window", "#32770"}, "the launcher's own dialog is of that class"},
        {{"--wait-window", "a", "--wait-window", "b", "--wait-window", "c", "--wait-window", "d",
          "--wait-window", "e", "--wait-window", "f", "--wait-window", "g", "--wait-window", "h",
          "--wait-window", "i"},
         "9 window classes; at most 8 can be waited for"},
        {{"--silent-arguments", std::string(256, 's')},
         "--silent-arguments: 256 bytes, longer than 255"},
        {{"--silent-arguments", "/D=C:\\M\xC3\xBCller"},
         "--silent-arguments: only printable ASCII characters"},
        {{"--silent-arguments", "/S\t/quiet"}, "--silent-arguments: only printable ASCII"},
        {{"--silent-arguments", ""}, "--silent-arguments: they are empty"},
        {{"--version-info", "Colour=blue"}, "version-info Colour: not a version field"},
        {{"--version-info", "ProductName"}, "wants FIELD=VALUE"},
        {{"--version-info", "ProductName=" + std::string(256, 'n')}, "256 characters; at most 255"},
        {{"--version-info", "ProductName=a", "--version-info", "ProductName=b"},
         "version-info ProductName: given twice"},
    };
    for (const Case& c : cases) {
        PackRun run = WrapWith(c.options);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.message;
        EXPECT_FALSE(fs::exists(Out() + ".partial")) << c.message;
    }
}

TEST_F(Branding, VerifyRefusesBrokenTemplatesAndWaitClasses) {
    ASSERT_EQ(0, WrapWith({"--wait-window", "First", "--wait-window", "Second",
                           "--silent-arguments", "/quiet"})
                     .status);
    Bytes good = ReadAll(Out());
    pe::Launcher l;
    ASSERT_EQ("", pe::ReadLauncher(good.data(), good.size(), &l).text);
    auto leafOf = [&](uint16_t type, uint16_t id) {
        return pe::FindNumbered(l.resources, type, id)->languages[0];
    };
    pe::ResourceLeaf strings = leafOf(pe::TYPE_STRING, 1876), dialog = leafOf(pe::TYPE_DIALOG, 102);
    // The same strings, as large, changed by `change`.
    auto Rewritten = [&](void (*change)(std::vector<std::u16string>*)) {
        std::vector<std::u16string> s;
        EXPECT_TRUE(pe::ReadStringBlock(Bytes(good.begin() + strings.fileOffset,
                                              good.begin() + strings.fileOffset + strings.dataSize),
                                        &s)
                        .ok());
        change(&s);
        return pe::WriteStringBlock(s);
    };
    // The first wait class moved behind the second.
    Bytes gap = Rewritten([](std::vector<std::u16string>* s) { std::swap((*s)[8], (*s)[10]); });
    // A control character in the silent arguments, which the installer would be handed.
    Bytes control = Rewritten([](std::vector<std::u16string>* s) { (*s)[3][3] = 1; });
    struct Case {
        const char* what;
        uint32_t at;
        Bytes bytes;
        const char* message;
    } cases[] = {
        // A gap at 30008, where the launcher stops reading.
        {"gap", strings.fileOffset, gap, "wait class 30009 follows an empty one"},
        {"silent arguments", strings.fileOffset, control,
         "silent arguments (string 30003): only printable ASCII characters"},
        // Control 1001 renumbered.
        {"no question", 0, {}, "dialog 102 has no control 1001"},
        {"template cut",
         dialog.fileOffset + 16,
         {0x10, 0},
         "dialog 102: the dialog template is cut short"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (std::string(c.what) == "no question") {
            pe::DialogTemplate d;
            Bytes data(good.begin() + dialog.fileOffset,
                       good.begin() + dialog.fileOffset + dialog.dataSize);
            ASSERT_TRUE(pe::ReadDialog(data, &d).ok());
            pe::FindItem(d, 1001)->id = 1002;
            Bytes changed = pe::WriteDialog(d);
            std::copy(changed.begin(), changed.end(), bytes.begin() + dialog.fileOffset);
        } else {
            std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.at);
        }
        std::string path = Executable("broken.exe", bytes);
        PackRun run = Pack({"verify", path});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
    }
}
