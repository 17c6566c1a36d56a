// The commands' work run without the command line: requests in, results and a recorded sink out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compress/payload_compressor.h"
#include "pack/work.h"

namespace {

namespace fs = std::filesystem;

// What the work told, in order; progress as its runs, their totals and the bytes added.
struct RecordingSink : pack::WorkSink {
    void Warning(const std::string& subject, const std::string& message) override {
        warnings.push_back(subject + ": " + message);
    }
    void ProgressBegin(const std::string& subject, const std::string& what,
                       uint64_t total) override {
        EXPECT_EQ(ended, int(begun.size())) << "a run begun before the last ended: " << what;
        runs.push_back(subject + ": " + what);
        begun.push_back(total);
    }
    void ProgressAdd(uint64_t bytes) override {
        EXPECT_EQ(ended + 1, int(begun.size())) << "bytes told outside a run";
        added += bytes;
    }
    void ProgressEnd() override { ++ended; }

    std::vector<std::string> warnings;
    std::vector<std::string> runs;
    std::vector<uint64_t> begun;
    uint64_t added = 0;
    int ended = 0;
};

const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

// Gives a test its own folder with a two-file package in pkg/ and removes it afterwards. Wrap() is
// a request that succeeds as it stands; tests change a copy of it.
class Work : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test's name
        // keeps tests of one process apart.
        dir_ = fs::temp_directory_path() /
               ("pack_work_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder of this name may be left from a run that was
        // killed. An old out.exe in it would spoil the checks that nothing was written.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "pkg");
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // 5000 bytes are in the file before a test reads it.
        std::ofstream(dir_ / "pkg" / "data.cab") << std::string(5000, 'd');
        std::ofstream(dir_ / "pkg" / "setup.exe") << "MZ";  // no PE header: a warning
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    // The fields are filled by position. The package is the folder itself, whose two files become
    // the two entries.
    pack::WrapRequest Wrap() const { return {At("out.exe"), kStub, "", {}, {At("pkg")}}; }

    fs::path dir_;
};

TEST_F(Work, WrapsVerifiesListsAndExtractsWithoutTheCommandLine) {
    RecordingSink sink;
    pack::Wrapped wrapped;
    pe::Result result = pack::WrapLauncher(Wrap(), sink, &wrapped);
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_EQ(2u, wrapped.entries);
    EXPECT_FALSE(wrapped.compressed);
    // The installer's, then the sample's texts and window classes, which nothing branded.
    ASSERT_EQ(3u, sink.warnings.size());
    EXPECT_EQ(At("pkg/setup.exe") +
                  ": it has no PE header, so it is no Windows program: the "
                  "launcher cannot start it",
              sink.warnings[0]);
    EXPECT_EQ(": " + At("out.exe") +
                  " asks \"Do you wish to install Brelvane now ?\"; brand it with --title and "
                  "--prompt",
              sink.warnings[1]);
    EXPECT_EQ(": " + At("out.exe") +
                  " waits for the sample's window classes Tamberlochvin_Win and "
                  "TamberlochvinSetup30, which its setup.exe does not name; name your "
                  "installer's with --wait-window",
              sink.warnings[2]);
    // The write told its progress once, of the whole payload.
    ASSERT_EQ(1u, sink.begun.size());
    EXPECT_EQ(sink.begun[0], sink.added);
    EXPECT_EQ(1, sink.ended);

    RecordingSink verifying;
    pack::Verified verified;
    result = pack::VerifyFile({At("out.exe")}, verifying, &verified);
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_TRUE(verified.launcher);
    EXPECT_EQ(1u, verifying.warnings.size());

    std::ostringstream listing;
    RecordingSink listed;
    ASSERT_TRUE(pack::ListFile({At("out.exe"), false}, listed, listing).ok());
    EXPECT_NE(std::string::npos, listing.str().find("2\tsetup.exe\t2\t")) << listing.str();

    pack::Extracted extracted;
    RecordingSink extracting;
    result = pack::ExtractFile({At("out.exe"), At("unpacked"), false}, extracting, &extracted);
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_EQ(2u, extracted.entries);
    EXPECT_EQ(5002u, extracted.bytes);
    EXPECT_EQ(5000u, fs::file_size(dir_ / "unpacked" / "data.cab"));
}

// Compressed, the progress told is the compression's, of the stored payload (a small one both
// ways, each pass counted whole), then the write's, of the compressed one.
TEST_F(Work, WrapCompressedTellsTheCompressionsProgress) {
    if (!compress::CompressorAvailable()) GTEST_SKIP() << "built without liblzma";
    pack::WrapRequest request = Wrap();
    request.settings = {{"compress", "lzma", ""}};
    RecordingSink sink;
    pack::Wrapped wrapped;
    pe::Result result = pack::WrapLauncher(request, sink, &wrapped);
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_TRUE(wrapped.compressed);
    EXPECT_GT(fs::file_size(At("out.exe")), wrapped.compressedBytes);
    std::vector<uint64_t> totals = {2 * wrapped.payloadBytes, wrapped.compressedBytes};
    ASSERT_EQ(totals, sink.begun);
    EXPECT_EQ(totals[0] + totals[1], sink.added);
    EXPECT_EQ(2, sink.ended);
    pack::Verified verified;
    result = pack::VerifyFile({At("out.exe")}, sink, &verified);
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_NE("", verified.checkedBy);
}

// Every pass over a launcher's bytes tells its progress, whole: the first decoding of extract,
// verify's checksum and each decoder's of verify too.
TEST_F(Work, ListVerifyAndExtractTellTheProgressOfEachPass) {
    if (!compress::CompressorAvailable()) GTEST_SKIP() << "built without liblzma";
    const std::string launcher = At("out.exe");
    struct Case {
        const char* compress;
        std::vector<std::string> list, verify, extract;
    };
    const Case cases[] = {
        {"none", {}, {launcher + ": checking its checksum"}, {launcher + ": extracting"}},
        {"lzma",
         {launcher + ": decoding"},
         {launcher + ": checking its checksum", launcher + ": decoding by liblzma",
          launcher + ": decoding by our own decoder"},
         {launcher + ": checking", launcher + ": extracting"}},
    };
    for (const Case& c : cases) {
        pack::WrapRequest request = Wrap();
        request.settings = {{"compress", c.compress, ""}};
        RecordingSink ignored;
        pack::Wrapped wrapped;
        ASSERT_TRUE(pack::WrapLauncher(request, ignored, &wrapped).ok()) << c.compress;
        RecordingSink listed, verified, extracted;
        std::ostringstream listing;
        pack::Verified v;
        pack::Extracted x;
        ASSERT_TRUE(pack::ListFile({launcher, false}, listed, listing).ok());
        ASSERT_TRUE(pack::VerifyFile({launcher}, verified, &v).ok());
        ASSERT_TRUE(pack::ExtractFile({launcher, At(c.compress), false}, extracted, &x).ok());
        const std::pair<const RecordingSink*, const std::vector<std::string>*> told[] = {
            {&listed, &c.list}, {&verified, &c.verify}, {&extracted, &c.extract}};
        for (const auto& t : told) {
            const RecordingSink& sink = *t.first;
            EXPECT_EQ(*t.second, sink.runs) << c.compress;
            EXPECT_EQ(int(sink.runs.size()), sink.ended) << c.compress;
            uint64_t total = 0;
            for (size_t i = 0; i < sink.begun.size(); ++i) {
                // Decoding passes count every byte decoded, extracting the entries' data, the
                // checksum the whole file's bytes.
                bool extracting = sink.runs[i] == launcher + ": extracting";
                bool summing = sink.runs[i] == launcher + ": checking its checksum";
                uint64_t expected = extracting ? x.bytes
                                    : summing  ? uint64_t(fs::file_size(launcher))
                                               : wrapped.payloadBytes;
                EXPECT_EQ(expected, sink.begun[i]) << sink.runs[i];
                total += sink.begun[i];
            }
            EXPECT_EQ(total, sink.added) << c.compress;
        }
    }
}

TEST_F(Work, CreateCountsItsProgressAndRefusesByKind) {
    RecordingSink sink;
    pack::Created created;
    std::vector<std::string> files = {At("pkg/data.cab"), At("pkg/setup.exe")};
    ASSERT_TRUE(pack::CreatePayload({At("p.bin"), files}, sink, &created).ok());
    EXPECT_EQ(2u, created.entries);
    EXPECT_EQ(fs::file_size(At("p.bin")), created.bytes);
    // Without a launcher around it the payload is the whole file, so the total announced is the
    // file's size.
    ASSERT_EQ(std::vector<uint64_t>{created.bytes}, sink.begun);
    EXPECT_EQ(created.bytes, sink.added);
    EXPECT_EQ(1, sink.ended);
    pe::Result refused = pack::CreatePayload({"", files}, sink, &created);
    EXPECT_EQ(pe::Refusal::MISUSE, refused.kind);
    // The output name is good this time, but the list lacks setup.exe: the fault lies in the
    // input, not in how the request was made.
    refused = pack::CreatePayload({At("q.bin"), {At("pkg/data.cab")}}, sink, &created);
    EXPECT_EQ(pe::Refusal::BAD_INPUT, refused.kind);
    EXPECT_EQ("the package is refused: no entry is named setup.exe", refused.text);
    EXPECT_FALSE(fs::exists(At("q.bin")));
}

// Each refusal of wrap by its kind and its text, and nothing written.
TEST_F(Work, WrapRefusesEachRequestByItsKind) {
    // One row breaks one thing in a request that is otherwise good, so the refusal can come from
    // nothing else.
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the test's folder
        // is passed as an argument.
        void (*change)(pack::WrapRequest*, const std::string& dir);
        pe::Refusal kind;
        // Searched for as a part of the text, because the folder before it and the system's reason
        // after it vary.
        const char* text;
    };
    const Case cases[] = {
        {"no output", [](pack::WrapRequest* r, const std::string&) { r->output = ""; },
         pe::Refusal::MISUSE, "no output given"},
        {"a level without compression",
         [](pack::WrapRequest* r, const std::string&) {
             r->settings = {{"compress-level", "5", ""}};
         },
         pe::Refusal::MISUSE, "--compress-level '5': a level or a dictionary needs compression"},
        {"a bad title",
         [](pack::WrapRequest* r, const std::string&) {
             r->settings = {{"title", "a\x1b", ""}};
         },
         pe::Refusal::REFUSED, "--title: it holds a control character (U+001B)"},
        {"a stub that is missing",
         [](pack::WrapRequest* r, const std::string& dir) { r->stub = dir + "/none.exe"; },
         pe::Refusal::BAD_INPUT, "/none.exe: cannot be read: "},
        {"a settings file that is missing",
         [](pack::WrapRequest* r, const std::string& dir) { r->settingsFile = dir + "/none"; },
         pe::Refusal::BAD_INPUT, "/none: cannot be read: "},
        {"a package without setup.exe",
         [](pack::WrapRequest* r, const std::string& dir) { r->package = {dir + "/pkg/data.cab"}; },
         pe::Refusal::BAD_INPUT, "the package is refused: no entry is named setup.exe"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that one case's change does not carry over to the next.
        pack::WrapRequest request = Wrap();
        c.change(&request, dir_.string());
        RecordingSink sink;
        pack::Wrapped wrapped;
        pe::Result result = pack::WrapLauncher(request, sink, &wrapped);
        EXPECT_EQ(int(c.kind), int(result.kind)) << c.what << ": " << result.text;
        EXPECT_NE(std::string::npos, result.text.find(c.text)) << c.what << ": " << result.text;
        // In five of the six cases the package still has the setup.exe that a finished wrap warns
        // about; a refused wrap must not give that warning.
        EXPECT_TRUE(sink.warnings.empty()) << c.what;
        EXPECT_FALSE(fs::exists(At("out.exe"))) << c.what;
    }
}

TEST_F(Work, VerifyRefusesWhatIsNoLauncherNamingTheFile) {
    std::ofstream(At("junk.exe")) << "#!/bin/sh\n";
    RecordingSink sink;
    pack::Verified verified;
    pe::Result result = pack::VerifyFile({At("junk.exe")}, sink, &verified);
    EXPECT_EQ(pe::Refusal::BAD_INPUT, result.kind);
    // Position 0 means that the text begins with the file's name.
    EXPECT_EQ(0u, result.text.find(At("junk.exe") + ": neither a launcher nor a payload"))
        << result.text;
}

}  // namespace
