// ExtractPayload on real files in a real temporary directory under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/os.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"

using namespace test_support;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One extraction: the dialog's run state afterwards.
struct Outcome {
    bool tempOk = false;
    int result = -1;
    std::string tempDir;
    std::vector<std::string> recorded;
};

// Runs the temporary-directory step and ExtractPayload on the resource handle in force.
Outcome ExtractHere() {
    CLauncherDlg dlg;
    Outcome outcome;
    outcome.tempOk = dlg.GetTempDirectory();
    outcome.tempDir = (LPCSTR)dlg.m_strTempDir;
    outcome.result = dlg.ExtractPayload();
    for (int i = 0; i < dlg.m_nExtracted; ++i)
        outcome.recorded.push_back(LPCSTR(dlg.m_extracted[i]));
    for (int i = dlg.m_nExtracted; i < CLauncherDlg::MAX_EXTRACTED; ++i)
        EXPECT_TRUE(dlg.m_extracted[i].IsEmpty()) << "slot " << i;
    return outcome;
}

Outcome Extract(const Bytes& payload) {
    PayloadModule module(payload);
    EXPECT_TRUE(module.ok());
    return ExtractHere();
}

// Windows refuses to replace a read-only, hidden or system file; Wine run as root replaces
// them all the same, so there this stands in for the system's refusal.
class AttributeHonouringOs : public platform::Os {
  public:
    HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile) override {
        DWORD attributes = ::GetFileAttributesA(path);
        DWORD guarded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & guarded) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY) && disposition == CREATE_ALWAYS) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return Os::CreateFileA(path, access, share, security, disposition, flags, templateFile);
    }
};

// Whether this system replaces a file of these attributes when asked to (root under Wine).
bool SystemReplaces(const ScopedTempDir& dir, DWORD attributes) {
    std::string probe = dir.PathOf("probe.tmp");
    WriteFileBytes(probe, BytesOf("probe"));
    SetFileAttributesA(probe.c_str(), attributes);
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(probe.c_str());
    return file != INVALID_HANDLE_VALUE;
}

// The files in `dir` by lower-case name, with their content.
std::vector<std::pair<std::string, Bytes>> DiskOf(const ScopedTempDir& dir) {
    std::vector<std::pair<std::string, Bytes>> disk;
    for (const std::string& name : ListDirectory(dir.path()))
        disk.push_back({Lower(name), ReadFileBytes(dir.PathOf(name))});
    std::sort(disk.begin(), disk.end());
    return disk;
}

std::vector<std::pair<std::string, Bytes>> DiskOf(const std::vector<PackEntry>& entries) {
    std::vector<std::pair<std::string, Bytes>> disk;
    for (const PackEntry& e : entries) disk.push_back({Lower(e.name), e.data});
    std::sort(disk.begin(), disk.end());
    return disk;
}

std::vector<std::string> PathsOf(const ScopedTempDir& dir, const std::vector<PackEntry>& entries) {
    std::vector<std::string> paths;
    for (const PackEntry& e : entries) paths.push_back(dir.PathOf(e.name));
    return paths;
}

const PackEntry kAlpha = {"alpha.txt", BytesOf("alpha\n")};
const PackEntry kSetup = {"setup.exe", BytesOf("MZ setup")};
const PackEntry kGamma = {"gamma.dat", BytesOf("gamma")};
const PackEntry kDelta = {"delta.dat", BytesOf("delta")};

}  // namespace

TEST(ExtractPayload, ShippedLayoutIsWrittenByteExact) {
    ScopedTempDir dir;
    std::vector<PackEntry> entries = ShippedLayoutEntries();
    Outcome outcome = Extract(BuildPayload(entries));
    EXPECT_TRUE(outcome.tempOk);
    EXPECT_EQ(dir.path(), outcome.tempDir);
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(PathsOf(dir, entries), outcome.recorded);
    EXPECT_EQ(DiskOf(entries), DiskOf(dir));
}

TEST(ExtractPayload, LineEndAndEndOfFileBytesAreWrittenUnchanged) {
    ScopedTempDir dir;
    std::vector<PackEntry> entries = {
        kSetup, {"text.txt", BytesOf("a\nb\r\nc\rd\x1a\x1a")}, {"eof.bin", BytesOf("\x1a")}};
    EXPECT_EQ(1, Extract(BuildPayload(entries)).result);
    EXPECT_EQ(DiskOf(entries), DiskOf(dir));
}

TEST(ExtractPayload, AnExistingFileIsReplacedByExactlyTheEntry) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.PathOf("gamma.dat"), Bytes(10000, 'x')));
    std::vector<PackEntry> entries = {kSetup, kGamma};
    EXPECT_EQ(1, Extract(BuildPayload(entries)).result);
    EXPECT_EQ(DiskOf(entries), DiskOf(dir));
}

// A temporary path from TMP, with or without its trailing backslash, gets exactly one.
TEST(TemporaryDirectory, EndsInOneBackslash) {
    ScopedTempDir dir;
    std::string bare = dir.path().substr(0, dir.path().size() - 1);
    for (const std::string& tmp : {bare, dir.path()}) {
        ScopedTempEnvironment environment(tmp);
        CLauncherDlg dlg;
        EXPECT_TRUE(dlg.GetTempDirectory()) << tmp;
        EXPECT_EQ(dir.path(), std::string(dlg.m_strTempDir)) << tmp;
    }
}

TEST(TemporaryDirectory, APathThatDoesNotFitFailsTheStep) {
    ScopedTempEnvironment environment("C:\\" + std::string(1100, 'd'));
    CLauncherDlg dlg;
    EXPECT_FALSE(dlg.GetTempDirectory());
}

// Every row of the failure table, with exactly what remains on disk.
TEST(ExtractPayload, FailuresLeaveWhatWasWrittenBeforeThem) {
    enum Stage { NOTHING, READ_ONLY, HIDDEN, HELD_OPEN, DIRECTORY_MISSING, NO_RESOURCE };
    const PackEntry old = {"gamma.dat", BytesOf("old")};
    struct Row {
        const char* what;
        Stage stage;
        std::vector<PackEntry> entries;
        size_t recorded;                   // paths recorded, a prefix of the entries
        std::vector<PackEntry> remaining;  // what the directory holds afterwards
    } rows[] = {
        {"read-only file at the third entry",
         READ_ONLY,
         {kAlpha, kSetup, kGamma, kDelta},
         3,
         {kAlpha, kSetup, old}},
        {"hidden file at the third entry",
         HIDDEN,
         {kAlpha, kSetup, kGamma, kDelta},
         3,
         {kAlpha, kSetup, old}},
        {"file held open without write sharing",
         HELD_OPEN,
         {kAlpha, kSetup, kGamma, kDelta},
         3,
         {kAlpha, kSetup, old}},
        {"temporary directory missing", DIRECTORY_MISSING, {kAlpha, kSetup}, 1, {}},
        {"no installer entry", NOTHING, {kAlpha, kGamma}, 2, {kAlpha, kGamma}},
        {"two installers in different case",
         NOTHING,
         {kAlpha, {"SETUP.EXE", BytesOf("first")}, {"Setup.exe", BytesOf("second")}},
         3,
         {kAlpha, {"setup.exe", BytesOf("second")}}},
        {"an empty name", NOTHING, {kAlpha, {"", BytesOf("x")}, kSetup}, 2, {kAlpha}},
        {"only the end marker", NOTHING, {}, 0, {}},
        {"no payload resource", NO_RESOURCE, {}, 0, {}},
    };
    for (const Row& row : rows) {
        ScopedTempDir dir;
        // Updating a module's resources needs the temporary directory, so this comes first.
        PayloadModule module =
            row.stage == NO_RESOURCE ? PayloadModule() : PayloadModule(BuildPayload(row.entries));
        ASSERT_TRUE(module.ok()) << row.what;
        AttributeHonouringOs honouring;
        if (row.stage == READ_ONLY || row.stage == HIDDEN || row.stage == HELD_OPEN) {
            ASSERT_TRUE(WriteFileBytes(dir.PathOf(old.name), old.data));
        }
        DWORD attributes = row.stage == READ_ONLY ? FILE_ATTRIBUTE_READONLY
                           : row.stage == HIDDEN  ? FILE_ATTRIBUTE_HIDDEN
                                                  : 0;
        if (attributes && SystemReplaces(dir, attributes)) platform::SetOs(&honouring);
        if (attributes) SetFileAttributesA(dir.PathOf(old.name).c_str(), attributes);
        HANDLE held = row.stage != HELD_OPEN
                          ? INVALID_HANDLE_VALUE
                          : CreateFileA(dir.PathOf(old.name).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        std::string base = row.stage == DIRECTORY_MISSING ? dir.PathOf("missing\\") : dir.path();
        ScopedTempEnvironment environment(base);

        Outcome outcome = ExtractHere();
        platform::SetOs(nullptr);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

        std::vector<std::string> expected;
        for (size_t i = 0; i < row.recorded; ++i) expected.push_back(base + row.entries[i].name);
        EXPECT_TRUE(outcome.tempOk) << row.what;
        EXPECT_EQ(0, outcome.result) << row.what;
        EXPECT_EQ(expected, outcome.recorded) << row.what;
        EXPECT_EQ(DiskOf(row.remaining), DiskOf(dir)) << row.what;
    }
}

// Records the launcher must refuse: extraction stops there, with nothing written for them.
TEST(ExtractPayload, RefusedRecordsStopExtractionUnwritten) {
    Bytes good = BuildPayload({kAlpha, kSetup});
    Bytes cutData(good.begin(), good.end() - 6);
    Bytes noEndMarker(good.begin(), good.end() - 4);
    Bytes hugeSize = BuildPayload({kAlpha, {"big.dat", BytesOf("x")}, kSetup});
    hugeSize[4 + 10 + 6 + 3] = 0x7F;  // the second size field's top byte
    struct Row {
        const char* what;
        Bytes payload;
        size_t recorded;  // a prefix of alpha.txt, setup.exe
        std::vector<PackEntry> remaining;
    } rows[] = {
        {"parent directory", BuildPayload({kAlpha, {"..", BytesOf("x")}, kSetup}), 1, {kAlpha}},
        {"current directory", BuildPayload({kAlpha, {".", BytesOf("x")}, kSetup}), 1, {kAlpha}},
        {"backslash", BuildPayload({kAlpha, {"..\\up.txt", BytesOf("x")}, kSetup}), 1, {kAlpha}},
        {"slash", BuildPayload({kAlpha, {"sub/x.txt", BytesOf("x")}, kSetup}), 1, {kAlpha}},
        {"drive", BuildPayload({kAlpha, {"C:x.txt", BytesOf("x")}, kSetup}), 1, {kAlpha}},
        {"100-byte name",
         BuildPayload({kAlpha, {std::string(100, 'n'), BytesOf("x")}, kSetup}),
         1,
         {kAlpha}},
        {"data cut short", cutData, 1, {kAlpha}},
        {"no end marker", noEndMarker, 2, {kAlpha, kSetup}},
        {"size past the end", hugeSize, 1, {kAlpha}},
        {"name without NUL", Bytes{5, 0, 0, 0, 'a', 'b', 'c'}, 0, {}},
        {"empty resource", Bytes{}, 0, {}},
    };
    for (const Row& row : rows) {
        ScopedTempDir dir;
        Outcome outcome = Extract(row.payload);
        std::vector<PackEntry> reached = {kAlpha, kSetup};
        reached.resize(row.recorded);
        EXPECT_EQ(0, outcome.result) << row.what;
        EXPECT_EQ(PathsOf(dir, reached), outcome.recorded) << row.what;
        EXPECT_EQ(DiskOf(row.remaining), DiskOf(dir)) << row.what;
        std::string parent = dir.path().substr(0, dir.path().rfind('\\', dir.path().size() - 2));
        EXPECT_FALSE(FileExists(parent + "\\up.txt")) << row.what;
    }
}

TEST(ExtractPayload, ThirtyTwoEntriesFitAndA33rdIsNotWritten) {
    std::vector<PackEntry> entries = {kSetup};
    for (int i = 2; i <= 33; ++i) entries.push_back({"f" + std::to_string(i), BytesOf("x")});
    for (size_t count : {32u, 33u}) {
        ScopedTempDir dir;
        std::vector<PackEntry> used(entries.begin(), entries.begin() + count);
        Outcome outcome = Extract(BuildPayload(used));
        used.resize(32);
        EXPECT_EQ(count == 32 ? 1 : 0, outcome.result) << count;
        EXPECT_EQ(PathsOf(dir, used), outcome.recorded) << count;
        EXPECT_EQ(DiskOf(used), DiskOf(dir)) << count;
    }
}

// A disk that fills for real: a 64 KiB tmpfs that on_small_disk.sh mounts (as root).
TEST(ExtractPayload, AFullDiskFailsAtTheEntryThatDoesNotFit) {
    char disk[MAX_PATH];
    if (!GetEnvironmentVariableA("LAUNCHER_SMALL_DISK", disk, sizeof disk))
        GTEST_SKIP() << "no small disk here (on_small_disk.sh mounts one as root)";
    PackEntry big = {"big.dat", Bytes(200 * 1024, 'b')};
    PayloadModule module(BuildPayload({kSetup, big, kGamma}));  // before TMP moves there
    ASSERT_TRUE(module.ok());
    ScopedTempDir dir(disk);
    ASSERT_TRUE(dir.ok());
    Outcome outcome = ExtractHere();
    EXPECT_EQ(0, outcome.result);
    EXPECT_EQ(PathsOf(dir, {kSetup, big}), outcome.recorded);
    EXPECT_EQ(kSetup.data, ReadFileBytes(dir.PathOf(kSetup.name)));
    EXPECT_LT(ReadFileBytes(dir.PathOf(big.name)).size(), big.data.size());
    EXPECT_FALSE(FileExists(dir.PathOf(kGamma.name)));
}
