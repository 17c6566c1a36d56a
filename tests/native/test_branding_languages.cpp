// Branding in several languages and dialogs that grow: the sections of a settings file written as
// templates and strings in their resource languages, listed and verified; the grown layout's
// measures; the buttons' labels and the /? text checked; and the warnings of the sample's name.
#include <gtest/gtest.h>

#include "brand_files.h"
#include "image/launcher_image.h"
#include "memory_wrap.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"

using namespace pack_test;

namespace {

using BrandingLanguages = BrandingTest;

// The launcher in `file`, read with the library's checks.
void Read(const Bytes& file, pe::Launcher* l) {
    EXPECT_EQ("", pe::ReadLauncher(file.data(), file.size(), l).text);
}

// The resource languages of `type` `id`, in the tree's order.
std::vector<uint32_t> LanguagesOf(const pe::Launcher& l, uint16_t type, uint16_t id) {
    std::vector<uint32_t> languages;
    const pe::ResourceName* name = pe::FindNumbered(l.resources, type, id);
    for (size_t i = 0; name && i < name->languages.size(); ++i)
        languages.push_back(name->languages[i].language);
    return languages;
}

// Dialog `id` of `file` in `language`.
pe::DialogTemplate DialogIn(const Bytes& file, uint16_t id, uint32_t language) {
    pe::Launcher l;
    Read(file, &l);
    pe::DialogTemplate d;
    for (const pe::ResourceLeaf& leaf :
         pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id)->languages) {
        if (leaf.language != language) continue;
        const unsigned char* data = pe::LeafData(l.image, leaf);
        EXPECT_EQ("", pe::ReadDialog(Bytes(data, data + leaf.dataSize), &d).text);
    }
    return d;
}

// A payload of one entry, setup.exe of two bytes, and the end marker.
const char ONE_ENTRY[] = "\x02\0\0\0setup.exe\0MZ\0\0\0";

// A settings file of three languages beside the base.
const char SETTINGS[] =
    "title = Acme 2026 Setup\n"
    "prompt = Install Acme now?\n"
    "[de]\n"
    "prompt = Acme jetzt installieren?\n"
    "working = Bitte warten...\n"
    "failure = Gescheitert.\n"
    "yes = &Ja\n"
    "no = &Nein\n"
    "cancel = Abbrechen\n"
    "usage = /S\\tohne Fragen\\n/?\\tdiese Hilfe\n"
    "[ja]\n"
    "prompt = \xE4\xBB\x8A\xE3\x81\x99\xE3\x81\x90?\n"
    "[FR-ca]\n"
    "title = Installation d'Acme 2026\n";

}  // namespace

TEST_F(BrandingLanguages, EachSectionIsALanguageOfItsOwnListedAndVerified) {
    File("s.conf", Text(SETTINGS));
    PackRun run = WrapWith({"--settings", PathOf("s.conf"), "--wait-window", "AcmeWizard"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("brand it with")) << run.err;
    Bytes out = ReadAll(Out());
    pe::Launcher l;
    Read(out, &l);
    // Each language beside the base, in the sorted order the system's search wants.
    std::vector<uint32_t> all = {0x0007, 0x0011, 0x0409, 0x0C0C};
    EXPECT_EQ(all, LanguagesOf(l, pe::TYPE_DIALOG, 102));
    EXPECT_EQ(all, LanguagesOf(l, pe::TYPE_DIALOG, 132));
    EXPECT_EQ(all, LanguagesOf(l, pe::TYPE_STRING, pe::StringBlockOf(30000)));
    run = Pack({"list", Out()});
    ASSERT_EQ(0, run.status) << run.err;
    for (const char* line :
         {"\ntitle\tAcme 2026 Setup\nprompt\tInstall Acme now?\n", "\nyes\tYes\nno\tNo\n",
          "\nlanguage\tde\t0x0007\n[de] title\tAcme 2026 Setup\n[de] prompt\tAcme jetzt "
          "installieren?\n[de] working\tBitte warten...\n[de] failure\tGescheitert.\n[de] "
          "yes\t&Ja\n[de] no\t&Nein\n[de] cancel\tAbbrechen\n[de] usage\t/S\\tohne "
          "Fragen\\n/?\\tdiese Hilfe\n",
          "\nlanguage\tja\t0x0011\n[ja] title\tAcme 2026 Setup\n[ja] prompt\t\xE4\xBB\x8A\xE3\x81"
          "\x99\xE3\x81\x90?\n",
          "\nlanguage\tfr-CA\t0x0C0C\n[fr-CA] title\tInstallation d'Acme 2026\n[fr-CA] "
          "prompt\tInstall Acme now?\n",
          "\nwait-window\tAcmeWizard\n"})
        EXPECT_NE(std::string::npos, run.out.find(line)) << line << "\n" << run.out;
    run = Pack({"list", "--format=json", Out()});
    for (const char* part :
         {"\"language\": \"en-US\", \"languages\": [{\"language\": \"de\", \"language_id\": 7, "
          "\"title\": \"Acme 2026 Setup\", ",
          "\"yes\": \"&Ja\", \"no\": \"&Nein\", \"cancel\": \"Abbrechen\", \"usage\": "
          "\"/S\\u0009ohne Fragen\\u000a/?\\u0009diese Hilfe\"}, {\"language\": \"ja\", "
          "\"language_id\": 17, ",
          "{\"language\": \"fr-CA\", \"language_id\": 3084, \"title\": \"Installation d'Acme "
          "2026\", "})
        EXPECT_NE(std::string::npos, run.out.find(part)) << part << "\n" << run.out;
    EXPECT_EQ(0, Pack({"verify", Out()}).status);
    // A language's wait classes other than the base's: the run would wait by the user's.
    pe::ResourceName* block =
        pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(30000));
    std::vector<std::u16string> strings;
    std::string why;
    const pe::ResourceLeaf& german = block->languages[0];
    const unsigned char* data = pe::LeafData(l.image, german);
    ASSERT_EQ("", pe::ReadStringBlock(Bytes(data, data + german.dataSize), &strings).text);
    strings[pe::StringIndexOf(30008)] = u"OtherWizard";
    pe::PutResource(&l.resources, pe::TYPE_STRING, pe::StringBlockOf(30000), 0x0007,
                    pe::WriteStringBlock(strings));
    // And a language of the dialogs that the strings lack.
    pe::ResourceLeaf question = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, 102)->languages[0];
    data = pe::LeafData(l.image, question);
    struct Case {
        uint32_t language;
        const char* message;
    } cases[] = {{0x0007, "the string table in de (0x0007) holds other wait classes"},
                 {0x0410, "dialog 132 is not in the languages of dialog 102"}};
    for (const Case& c : cases) {
        pe::Launcher broken;
        Read(out, &broken);
        if (c.language == 0x0007)
            pe::PutResource(&broken.resources, pe::TYPE_STRING, pe::StringBlockOf(30000), 0x0007,
                            pe::WriteStringBlock(strings));
        else
            pe::PutResource(&broken.resources, pe::TYPE_DIALOG, 102, c.language,
                            Bytes(data, data + question.dataSize));
        pe::FindPayloadAgain(&broken);
        Bytes rewritten = WrapLauncherInMemory(broken, Text(std::string(ONE_ENTRY, 20)), &why);
        ASSERT_FALSE(rewritten.empty()) << why;
        WriteAll(PathOf("broken.exe"), rewritten);
        run = Pack({"verify", PathOf("broken.exe")});
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << "\n" << run.err;
    }
}

TEST_F(BrandingLanguages, BadSectionsAndTheirSettingsAreRefusedAtTheirLines) {
    std::string hiragana;  // 300 characters, two bytes each in a code page of Japanese
    for (int i = 0; i < 300; ++i) hiragana += "\xE3\x81\x82";
    struct Case {
        std::string settings;
        const char* message;
    } cases[] = {
        {"[xx]\n", "s.conf:1: [xx]: an unknown language tag"},
        {"[de-XX]\n", "s.conf:1: [de-XX]: an unknown language tag"},
        {"[de_DE]\n", "s.conf:1: [de_DE]: an unknown language tag"},
        {"[ar]\n", "s.conf:1: [ar]: a language written right to left"},
        {"[he-IL]\n", "s.conf:1: [he-IL]: a language written right to left"},
        {"[en-US]\n", "s.conf:1: [en-US]: English (United States) is the base language"},
        {"title = A\n[de]\nicon = x.ico\n",
         "s.conf:3: [de] icon: a language's section holds texts only"},
        {"[de]\ntitle = A\n[DE]\n", "s.conf:3: [DE] is given twice"},
        {"[de\n", "s.conf:1: malformed line: expected [language]"},
        {"[de]\ntitle = A\ntitle = B\n", "s.conf:3: [de] title is given twice"},
        {"[de]\nprompt = " + std::string(60, 'M') + "\n",
         "s.conf:2: [de] prompt: a line of it is too long: 60 characters; at most 56 fit"},
        {"[de]\nyes = Installieren\n", "s.conf:2: [de] yes: a line of it is too long"},
        {"[ja]\nusage = " + hiragana + "\n",
         "s.conf:2: [ja] usage: it is too long: 600 bytes in a code page of two bytes"},
    };
    for (const Case& c : cases) {
        File("s.conf", Text(c.settings));
        PackRun run = WrapWith({"--settings", PathOf("s.conf")});
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(Out())) << c.message;
    }
}

TEST_F(BrandingLanguages, LabelsAndTheUsageTextAreCheckedToFit) {
    std::string lines;
    for (int i = 0; i < 31; ++i) lines += "line\n";
    struct Case {
        std::vector<std::string> options;
        const char* message;  // null when it fits
    } cases[] = {
        {{"--yes", "&Install", "--no", "&Later", "--cancel", "Abbrechen"}, nullptr},
        {{"--yes", "Installieren"}, "--yes: a line of it is too long: 12 characters; at most"},
        {{"--no", "two\nlines"}, "--no: it has 2 lines where 1 fits"},
        {{"--cancel", "Installation abbrechen"}, "--cancel: a line of it is too long"},
        {{"--yes", "&"}, "--yes: it is empty"},
        {{"--usage", "/S\tquiet\n/?\thelp"}, nullptr},
        {{"--usage", std::string(512, 'u')}, "--usage: it is too long: 512 bytes"},
        {{"--usage", std::string(256, 'u') + std::string(128, '\xC3')},
         "--usage: it is not valid UTF-8"},
        {{"--usage", lines}, "--usage: it has 32 lines where 30 fit"},
        {{"--usage", "a\x01"}, "--usage: it holds a control character"},
    };
    for (const Case& c : cases) {
        PackRun run = WrapWith(c.options);
        std::string what = c.options[0] + " " + c.options[1];
        EXPECT_EQ(c.message ? 1 : 0, run.status) << what << "\n" << run.err;
        if (c.message) EXPECT_NE(std::string::npos, run.err.find(c.message)) << what << run.err;
        fs::remove(Out());
    }
}

// A text that fits leaves the layout as the stub has it; without settings every template and
// string is the stub's byte for byte. A wider text grows the dialog and the wide controls by the
// same even amount and moves the others by half; more lines move what is below them down.
TEST_F(BrandingLanguages, DialogsGrowOnlyAsMuchAsTheirTextsNeed) {
    Bytes stub = ReadAll(TestStub());
    ASSERT_EQ(0, WrapWith({}).status);
    Bytes plain = ReadAll(Out());
    for (uint16_t id : {102, 132})
        EXPECT_EQ(ResourceOf(stub, pe::TYPE_DIALOG, id), ResourceOf(plain, pe::TYPE_DIALOG, id));
    EXPECT_EQ(ResourceOf(stub, pe::TYPE_STRING, pe::StringBlockOf(30000)),
              ResourceOf(plain, pe::TYPE_STRING, pe::StringBlockOf(30000)));
    pe::DialogTemplate before = DialogIn(stub, 102, 0x0409);
    // 40 capital Ms: 360 pixels, 405 with the margin, 270 units; 65 more than the box, made even.
    struct Case {
        std::string prompt;
        int wider, taller;
    } cases[] = {{"Install Acme now?", 0, 0},
                 {std::string(40, 'M'), 66, 0},
                 {"one\ntwo", 0, 8},
                 {"one\ntwo\n" + std::string(40, 'M'), 66, 16}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, WrapWith({"--prompt", c.prompt}).status) << c.prompt;
        pe::DialogTemplate after = DialogIn(ReadAll(Out()), 102, 0x0409);
        EXPECT_EQ(before.cx + c.wider, after.cx) << c.prompt;
        EXPECT_EQ(before.cy + c.taller, after.cy) << c.prompt;
        const pe::DialogItem* message = pe::FindItem(before, 1001);
        for (size_t i = 0; i < before.items.size(); ++i) {
            const pe::DialogItem &was = before.items[i], &is = after.items[i];
            bool wide = was.cx * 2 > before.cx, below = was.y >= message->y + message->cy;
            EXPECT_EQ(was.cx + (wide ? c.wider : 0), is.cx) << c.prompt << " item " << i;
            EXPECT_EQ(was.x + (wide ? 0 : c.wider / 2), is.x) << c.prompt << " item " << i;
            EXPECT_EQ(was.y + (below ? c.taller : 0), is.y) << c.prompt << " item " << i;
            EXPECT_EQ(was.cy + (&was == message ? c.taller : 0), is.cy) << c.prompt;
        }
        fs::remove(Out());
    }
}

// A plain wrap names what the launcher would show of the sample and how to brand it; a
// branded one says nothing; either way the status is 0.
TEST_F(BrandingLanguages, TheSamplesNameLeftInALauncherIsWarnedOf) {
    std::string asks = "launcher-pack: warning: " + Out() +
                       " asks \"Do you wish to install Brelvane now ?\"; brand it with ";
    std::string waits = "launcher-pack: warning: " + Out() +
                        " waits for the sample's window classes Tamberlochvin_Win and "
                        "TamberlochvinSetup30, which its setup.exe does not name; name your "
                        "installer's with --wait-window\n";
    std::string titled = "launcher-pack: warning: " + Out() +
                         " is titled \"Brelvane 2.0 Setup\"; brand it with --title\n";
    struct Case {
        std::vector<std::string> options;
        Bytes installer;
        std::string warnings;
    } cases[] = {
        {{}, ProgramHeaders(), asks + "--title and --prompt\n" + waits},
        {{"--title", "Acme Setup"}, ProgramHeaders(), asks + "--prompt\n" + waits},
        {{"--prompt", "Install Acme?", "--wait-window", "AcmeWizard"}, ProgramHeaders(), titled},
        {{"--title", "Acme Setup", "--prompt", "Install Acme?"}, ProgramHeaders(), waits},
        // An installer that names a built-in class (in UTF-16 here) may be the sample's own.
        {{"--title", "Acme Setup", "--prompt", "Install Acme?"},
         Text(std::string("MZ..T\0a\0m\0b\0e\0r\0l\0o\0c\0h\0v\0i\0n\0_\0W\0i\0n\0", 39)),
         ""},
    };
    for (const Case& c : cases) {
        File("pkg/setup.exe", c.installer);
        std::vector<std::string> args = {"wrap", "-o", Out(), "--stub", TestStub()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(PathOf("pkg"));
        PackRun run = Pack(args);
        EXPECT_EQ(0, run.status) << run.err;
        std::string err = run.err;
        // The installer's own warning, of headers that are no program, is not this test's.
        if (c.installer != ProgramHeaders()) err = err.substr(err.find('\n') + 1);
        EXPECT_EQ(c.warnings, err);
        fs::remove(Out());
    }
}
