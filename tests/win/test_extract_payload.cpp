// ExtractPayload on real files in a real temporary directory under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include "platform/os.h"
#include "run_state.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"

using namespace test_support;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One extraction: the dialog's run state afterwards, what its run folder held, and what was
// left in the temporary directory once the run's files were removed as a failed run removes
// them.
struct Outcome {
    bool tempOk = false;
    int result = -1;
    std::string runFolder;  // empty when none was made
    std::vector<std::string> recorded;
    std::vector<std::pair<std::string, Bytes>> disk;  // the run folder's files, lower-case
    std::vector<std::string> leftInTemp;              // the temporary directory afterwards
    payload::RunStep failedStep = payload::STEP_NONE;
};

std::vector<std::pair<std::string, Bytes>> DiskOf(const std::string& directory) {
    std::vector<std::pair<std::string, Bytes>> disk;
    for (const std::string& name : ListDirectory(directory))
        disk.push_back({Lower(name), ReadFileBytes(directory + name)});
    std::sort(disk.begin(), disk.end());
    return disk;
}

std::string TempPath() {
    char path[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof path, path);
    return std::string(path, length < sizeof path ? length : 0);
}

// Runs the temporary-directory step and ExtractPayload on the resource handle in force.
Outcome ExtractHere() {
    std::string temp = TempPath();
    std::vector<std::string> before = ListDirectory(temp);
    CLauncherDlg dlg;
    Outcome outcome;
    outcome.tempOk = dlg.GetTempDirectory();
    outcome.runFolder = RunFolderOf(dlg);
    // As the "Yes" sequence: no extraction without a run folder.
    outcome.result = outcome.tempOk ? dlg.ExtractPayload() : 0;
    for (int i = 0; i < dlg.m_nExtracted; ++i)
        outcome.recorded.push_back(dlg.m_extracted[i] ? Narrow(dlg.m_extracted[i]) : "<none>");
    for (int i = dlg.m_nExtracted; i < CLauncherDlg::MAX_EXTRACTED; ++i)
        EXPECT_EQ(nullptr, dlg.m_extracted[i]) << "slot " << i;
    if (!outcome.runFolder.empty()) outcome.disk = DiskOf(outcome.runFolder);
    outcome.failedStep = dlg.m_failure.step;
    dlg.RemoveRunFiles();
    outcome.leftInTemp = ListDirectory(temp);
    EXPECT_EQ(before, outcome.leftInTemp) << "the run's clean-up left something";
    return outcome;
}

Outcome Extract(const Bytes& payload) {
    PayloadModule module(payload);
    EXPECT_TRUE(module.ok());
    return ExtractHere();
}

// Refuses to create the entry file named `refused`, as a system that denies it would.
class RefusingOs : public platform::Os {
  public:
    explicit RefusingOs(const std::string& refused) : m_refused(Widen(refused)) {}
    HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile) override {
        std::wstring text = path;
        if (text.size() >= m_refused.size() &&
            text.compare(text.size() - m_refused.size(), m_refused.size(), m_refused) == 0) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return Os::CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }

  private:
    std::wstring m_refused;
};

std::vector<std::pair<std::string, Bytes>> DiskOf(const std::vector<PackEntry>& entries) {
    std::vector<std::pair<std::string, Bytes>> disk;
    for (const PackEntry& e : entries) disk.push_back({Lower(e.name), e.data});
    std::sort(disk.begin(), disk.end());
    return disk;
}

std::vector<std::string> PathsOf(const std::string& folder, const std::vector<PackEntry>& entries) {
    std::vector<std::string> paths;
    for (const PackEntry& e : entries) paths.push_back(folder + e.name);
    return paths;
}

const PackEntry kAlpha = {"alpha.txt", BytesOf("alpha\n")};
const PackEntry kSetup = {"setup.exe", BytesOf("MZ setup")};
const PackEntry kGamma = {"gamma.dat", BytesOf("gamma")};
const PackEntry kDelta = {"delta.dat", BytesOf("delta")};

}  // namespace

TEST(ExtractPayload, ShippedLayoutIsWrittenByteExactIntoANewFolderOfTheRun) {
    ScopedTempDir dir;
    std::vector<PackEntry> entries = ShippedLayoutEntries();
    Outcome outcome = Extract(BuildPayload(entries));
    EXPECT_TRUE(outcome.tempOk);
    EXPECT_TRUE(IsRunFolderIn(dir.path(), outcome.runFolder)) << outcome.runFolder;
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(PathsOf(outcome.runFolder, entries), outcome.recorded);
    EXPECT_EQ(DiskOf(entries), outcome.disk);
    EXPECT_EQ(payload::STEP_NONE, outcome.failedStep);
}

TEST(ExtractPayload, LineEndAndEndOfFileBytesAreWrittenUnchanged) {
    ScopedTempDir dir;
    std::vector<PackEntry> entries = {
        kSetup, {"text.txt", BytesOf("a\nb\r\nc\rd\x1a\x1a")}, {"eof.bin", BytesOf("\x1a")}};
    Outcome outcome = Extract(BuildPayload(entries));
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(DiskOf(entries), outcome.disk);
}

// Files already in the temporary directory, a foreign readme.txt and a stray DLL, are neither
// replaced, nor beside the installer, nor deleted.
TEST(ExtractPayload, FilesAlreadyInTheTemporaryDirectoryAreLeftAlone) {
    ScopedTempDir dir;
    const PackEntry readme = {"readme.txt", BytesOf("ours")};
    ASSERT_TRUE(WriteFileBytes(dir.PathOf("readme.txt"), BytesOf("foreign")));
    ASSERT_TRUE(WriteFileBytes(dir.PathOf("version.dll"), BytesOf("MZ stray")));
    std::vector<PackEntry> entries = {kSetup, readme};
    Outcome outcome = Extract(BuildPayload(entries));
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(DiskOf(entries), outcome.disk);
    EXPECT_EQ(BytesOf("foreign"), ReadFileBytes(dir.PathOf("readme.txt")));
    EXPECT_EQ(BytesOf("MZ stray"), ReadFileBytes(dir.PathOf("version.dll")));
}

// A temporary path from TMP, with or without its trailing backslash, gets exactly one, and
// the run folder goes inside it.
TEST(TemporaryDirectory, TheRunFolderIsNewAndInsideItAndEndsInOneBackslash) {
    ScopedTempDir dir;
    std::string bare = dir.path().substr(0, dir.path().size() - 1);
    for (const std::string& tmp : {bare, dir.path()}) {
        ScopedTempEnvironment environment(tmp);
        CLauncherDlg dlg;
        EXPECT_TRUE(dlg.GetTempDirectory()) << tmp;
        std::string folder = RunFolderOf(dlg);
        EXPECT_TRUE(IsRunFolderIn(dir.path(), folder)) << folder;
        DWORD attributes = GetFileAttributesA(folder.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY))
            << folder;
        dlg.RemoveRunFiles();
        EXPECT_FALSE(FileExists(folder)) << folder;
    }
}

TEST(TemporaryDirectory, APathThatDoesNotFitFailsTheStep) {
    ScopedTempEnvironment environment("C:\\" + std::string(1100, 'd'));
    CLauncherDlg dlg;
    EXPECT_FALSE(dlg.GetTempDirectory());
    EXPECT_EQ(payload::STEP_TEMP_PATH, dlg.m_failure.step);
}

// Every row of the failure table: what the run folder held when extraction stopped, and
// nothing of the run in the temporary directory once the failed run has been cleaned up.
TEST(ExtractPayload, FailuresStopAtTheirEntryAndLeaveNothingOnceCleanedUp) {
    enum Stage { NOTHING, REFUSED, DIRECTORY_MISSING, NO_RESOURCE };
    struct Row {
        const char* what;
        Stage stage;
        std::vector<PackEntry> entries;
        size_t recorded;                   // paths recorded, a prefix of the entries
        std::vector<PackEntry> remaining;  // what the run folder holds when extraction stops
        payload::RunStep step;
    } rows[] = {
        {"the third entry refused by the system",
         REFUSED,
         {kAlpha, kSetup, kGamma, kDelta},
         3,
         {kAlpha, kSetup},
         payload::STEP_OPEN_ENTRY},
        {"temporary directory missing",
         DIRECTORY_MISSING,
         {kAlpha, kSetup},
         0,
         {},
         payload::STEP_RUN_FOLDER},
        {"no installer entry",
         NOTHING,
         {kAlpha, kGamma},
         2,
         {kAlpha, kGamma},
         payload::STEP_PAYLOAD},
        // The file system takes the second for the first, which it does not replace.
        {"two installers in different case",
         NOTHING,
         {kAlpha, {"SETUP.EXE", BytesOf("first")}, {"Setup.exe", BytesOf("second")}},
         3,
         {kAlpha, {"setup.exe", BytesOf("first")}},
         payload::STEP_OPEN_ENTRY},
        // The entry-name rule refuses it before its path is kept.
        {"an empty name",
         NOTHING,
         {kAlpha, {"", BytesOf("x")}, kSetup},
         1,
         {kAlpha},
         payload::STEP_PAYLOAD},
        {"only the end marker", NOTHING, {}, 0, {}, payload::STEP_PAYLOAD},
        {"no payload resource", NO_RESOURCE, {}, 0, {}, payload::STEP_PAYLOAD},
    };
    for (const Row& row : rows) {
        ScopedTempDir dir;
        // Updating a module's resources needs the temporary directory, so this comes first.
        PayloadModule module =
            row.stage == NO_RESOURCE ? PayloadModule() : PayloadModule(BuildPayload(row.entries));
        ASSERT_TRUE(module.ok()) << row.what;
        RefusingOs refusing(kGamma.name);
        if (row.stage == REFUSED) platform::SetOs(&refusing);
        std::string base = row.stage == DIRECTORY_MISSING ? dir.PathOf("missing\\") : dir.path();
        ScopedTempEnvironment environment(base);

        Outcome outcome = ExtractHere();
        platform::SetOs(nullptr);

        EXPECT_EQ(row.stage != DIRECTORY_MISSING, outcome.tempOk) << row.what;
        EXPECT_EQ(0, outcome.result) << row.what;
        std::vector<std::string> recorded =
            PathsOf(outcome.runFolder, std::vector<PackEntry>(row.entries.begin(),
                                                              row.entries.begin() + row.recorded));
        // An entry whose file could not be made new keeps no path: what stands there is not ours.
        if (row.step == payload::STEP_OPEN_ENTRY) recorded.back() = "<none>";
        EXPECT_EQ(recorded, outcome.recorded) << row.what;
        EXPECT_EQ(DiskOf(row.remaining), outcome.disk) << row.what;
        EXPECT_EQ(row.step, outcome.failedStep) << row.what;
        EXPECT_TRUE(ListDirectory(dir.path()).empty()) << row.what;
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
        EXPECT_EQ(PathsOf(outcome.runFolder, reached), outcome.recorded) << row.what;
        EXPECT_EQ(DiskOf(row.remaining), outcome.disk) << row.what;
        EXPECT_EQ(payload::STEP_PAYLOAD, outcome.failedStep) << row.what;
        EXPECT_FALSE(FileExists(dir.PathOf("up.txt"))) << row.what;
        EXPECT_TRUE(ListDirectory(dir.path()).empty()) << row.what;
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
        EXPECT_EQ(PathsOf(outcome.runFolder, used), outcome.recorded) << count;
        EXPECT_EQ(DiskOf(used), outcome.disk) << count;
    }
}

// A disk that fills for real: a 64 KiB tmpfs that on_small_disk.sh mounts (as root). The
// entry that does not fit is deleted at once, and the clean-up of the failed run takes the
// rest and the folder: the disk is as empty as before.
TEST(ExtractPayload, AFullDiskFailsAtTheEntryThatDoesNotFitAndKeepsNoneOfIt) {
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
    EXPECT_EQ(PathsOf(outcome.runFolder, {kSetup, big}), outcome.recorded);
    EXPECT_EQ(DiskOf({kSetup}), outcome.disk);
    EXPECT_EQ(payload::STEP_WRITE_ENTRY, outcome.failedStep);
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

namespace {

// An access list's protection and ACEs as "SID:mask:type/flags" texts, inheritance marks left
// out, sorted.
struct AccessList {
    bool isProtected = false;
    std::vector<std::string> aces;
};

AccessList Describe(PSECURITY_DESCRIPTOR descriptor) {
    AccessList list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    for (DWORD i = 0; present && acl && i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, (void**)&ace)) continue;
        char* sid = nullptr;
        ConvertSidToStringSidA(&ace->SidStart, &sid);
        list.aces.push_back(std::string(sid ? sid : "?") + ":" + std::to_string(ace->Mask) + ":" +
                            std::to_string(ace->Header.AceType) + "/" +
                            std::to_string(ace->Header.AceFlags & ~INHERITED_ACE));
        LocalFree(sid);
    }
    std::sort(list.aces.begin(), list.aces.end());
    return list;
}

// The access list that the file system keeps for `path`.
AccessList StoredAccessList(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return AccessList();
    AccessList list = Describe(descriptor);
    LocalFree(descriptor);
    return list;
}

std::string OwnUserSid() {
    HANDLE token;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD buffer[64];
    DWORD needed;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed);
    CloseHandle(token);
    char* sid = nullptr;
    ConvertSidToStringSidA(((TOKEN_USER*)buffer)->User.Sid, &sid);
    std::string text = sid ? sid : "";
    LocalFree(sid);
    return text;
}

// The real system, with the access list handed to each folder's creation kept as described.
class DescriptorOs : public platform::Os {
  public:
    BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) override {
        valid = security && IsValidSecurityDescriptor(security->lpSecurityDescriptor);
        if (valid) given = Describe(security->lpSecurityDescriptor);
        inheritable = security && security->bInheritHandle;
        return Os::CreateDirectoryW(path, security);
    }
    bool valid = false, inheritable = true;
    AccessList given;
};

}  // namespace

// The run folder's access list is its own: protected from the temporary folder's, open to the
// user, SYSTEM and Administrators only, each ACE handed on to what is made inside. Wine keeps
// of it only what its Unix modes can hold, so the list is read where the system is handed it,
// and what the file system keeps for the folder is checked to name no one else.
TEST(TemporaryDirectory, TheRunFolderIsOpenToTheUserSystemAndAdministratorsOnly) {
    ScopedTempDir dir;
    PayloadModule module(BuildPayload({kSetup}));
    ASSERT_TRUE(module.ok());
    DescriptorOs recording;
    ScopedOs seam(&recording);
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    ASSERT_EQ(1, dlg.ExtractPayload());
    std::string full = ":" + std::to_string(FILE_ALL_ACCESS) + ":0/" +
                       std::to_string(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    std::vector<std::string> expected = {OwnUserSid() + full, "S-1-5-18" + full,
                                         "S-1-5-32-544" + full};
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(recording.valid);
    EXPECT_FALSE(recording.inheritable);
    EXPECT_TRUE(recording.given.isProtected);
    EXPECT_EQ(expected, recording.given.aces);
    std::vector<std::string> sids = {OwnUserSid(), "S-1-5-18", "S-1-5-32-544"};
    // Wine gives a file the list of its Unix mode whatever it inherits, so only the folder's.
    AccessList stored = StoredAccessList(RunFolderOf(dlg));
    EXPECT_FALSE(stored.aces.empty());
    for (const std::string& ace : stored.aces)
        EXPECT_NE(sids.end(), std::find(sids.begin(), sids.end(), ace.substr(0, ace.find(':'))))
            << ace;
    dlg.RemoveRunFiles();
}
