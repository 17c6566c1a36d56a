// Extraction where the system fails on cue, through the platform seam: the temporary path,
// short writes, the writes of each entry, the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "payload/run_folder.h"
#include "payload/system_code_page.h"
#include "payload/write_pieces.h"
#include "run_state.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"

using namespace test_support;

namespace {

// GetTempPathW answers with a fixed text and return value.
class TempPathOs : public platform::Os {
  public:
    TempPathOs(const std::string* text, DWORD result) : m_result(result) {
        if (text) m_text = Widen(*text);
        m_hasText = text != nullptr;
    }
    DWORD GetTempPathW(DWORD length, LPWSTR buffer) override {
        if (m_hasText) lstrcpynW(buffer, m_text.c_str(), int(length));
        return m_result;
    }

  private:
    std::wstring m_text;
    bool m_hasText;
    DWORD m_result;
};

// Every name the run folder's creation tries already exists; the names tried are kept.
class ExistingNamesOs : public platform::Os {
  public:
    BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) override {
        tried.push_back(Narrow(path));
        ::SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    std::vector<std::string> tried;
};

// A clock that stands still, so that the run folder's first name is known beforehand.
class StillClockOs : public platform::Os {
  public:
    DWORD GetTickCount() override { return 0x12345; }
};

// WriteFile writes for real, but from write number `shortAt` on accepts only half the
// bytes (or fails outright); every call and close is counted.
class RecordingOs : public platform::Os {
  public:
    struct Write {
        const void* data;
        DWORD size;
    };
    explicit RecordingOs(size_t shortAt = SIZE_MAX, bool fail = false)
        : m_shortAt(shortAt), m_fail(fail) {}

    BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                   LPOVERLAPPED overlapped) override {
        writes.push_back({data, size});
        if (writes.size() - 1 < m_shortAt)
            return Os::WriteFile(file, data, size, written, overlapped);
        if (m_fail) return FALSE;
        return Os::WriteFile(file, data, size / 2, written, overlapped);
    }
    BOOL CloseHandle(HANDLE handle) override {
        ++closes;
        return Os::CloseHandle(handle);
    }

    std::vector<Write> writes;
    int closes = 0;

  private:
    size_t m_shortAt;
    bool m_fail;
};

// A system whose ANSI code page is 932, Japanese; what it says of that page stays real.
class JapaneseOs : public platform::Os {
  public:
    UINT GetACP() override { return 932; }
};

const PackEntry kAlpha = {"alpha.txt", Bytes(5000, 'a')};
const PackEntry kSetup = {"setup.exe", BytesOf("MZ setup")};
const PackEntry kGamma = {"gamma.dat", BytesOf("gamma")};

}  // namespace

TEST(TemporaryDirectory, FailsOnNoPathAndTakesOneBackslash) {
    ScopedTempDir dir;
    std::string bare = dir.path().substr(0, dir.path().size() - 1);
    DWORD length = DWORD(dir.path().size());
    struct Case {
        const std::string* text;
        DWORD result;
        bool ok;
    } cases[] = {
        {&dir.path(), 0, false},    // the call failed
        {nullptr, 1500, false},     // too long: the length it needs, nothing filled
        {nullptr, 1020, false},     // one character too long for the 1020 it was given
        {&bare, length - 1, true},  // no trailing backslash: one is added
        {&dir.path(), length, true},
    };
    for (const Case& c : cases) {
        TempPathOs fake(c.text, c.result);
        ScopedOs seam(&fake);
        CLauncherDlg dlg;
        EXPECT_EQ(c.ok, dlg.GetTempDirectory()) << c.result;
        std::string folder = RunFolderOf(dlg);
        EXPECT_EQ(c.ok ? dir.path() : "", folder.substr(0, c.ok ? dir.path().size() : 0));
        EXPECT_EQ(c.ok ? dir.path().size() + 9 : 0u, folder.size()) << c.result;
        EXPECT_EQ(c.ok ? payload::STEP_NONE : payload::STEP_TEMP_PATH, dlg.m_failure.step);
        dlg.RemoveRunFiles();
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

// A name that exists is never used: 100 names are tried, all different, then the step fails.
TEST(TemporaryDirectory, GivesUpAfterAHundredNamesThatExist) {
    ScopedTempDir dir;
    ExistingNamesOs fake;
    ScopedOs seam(&fake);
    CLauncherDlg dlg;
    EXPECT_FALSE(dlg.GetTempDirectory());
    ASSERT_EQ(size_t(payload::RUN_FOLDER_TRIES), fake.tried.size());
    std::vector<std::string> sorted = fake.tried;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
    EXPECT_EQ(payload::STEP_RUN_FOLDER, dlg.m_failure.step);
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), dlg.m_failure.error);
    EXPECT_EQ(0, dlg.m_nRunDirLength);
    EXPECT_EQ(fake.tried.back(), Narrow(dlg.m_failure.path));
}

// The folder's other failures: no user to grant it to, or a refusal that another name would
// not change, fail the step at once, with nothing made.
class FolderRefusingOs : public platform::Os {
  public:
    BOOL tokenRead = TRUE;
    DWORD createError = ERROR_SUCCESS;
    int creations = 0;
    BOOL GetTokenUser(LPVOID buffer, DWORD length) override {
        if (!tokenRead) ::SetLastError(ERROR_ACCESS_DENIED);
        return tokenRead ? Os::GetTokenUser(buffer, length) : FALSE;
    }
    BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) override {
        ++creations;
        if (createError == ERROR_SUCCESS) return Os::CreateDirectoryW(path, security);
        ::SetLastError(createError);
        return FALSE;
    }
};

TEST(TemporaryDirectory, OtherFolderFailuresFailTheStepAtOnce) {
    const struct {
        const char* what;
        BOOL tokenRead;
        DWORD createError;
        int creations;
        DWORD error;
    } cases[] = {
        {"the user cannot be read", FALSE, ERROR_SUCCESS, 0, ERROR_ACCESS_DENIED},
        {"creation refused", TRUE, ERROR_ACCESS_DENIED, 1, ERROR_ACCESS_DENIED},
        {"disk full", TRUE, ERROR_DISK_FULL, 1, ERROR_DISK_FULL},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        FolderRefusingOs fake;
        fake.tokenRead = c.tokenRead;
        fake.createError = c.createError;
        ScopedOs seam(&fake);
        CLauncherDlg dlg;
        EXPECT_FALSE(dlg.GetTempDirectory()) << c.what;
        EXPECT_EQ(c.creations, fake.creations) << c.what;
        EXPECT_EQ(payload::STEP_RUN_FOLDER, dlg.m_failure.step) << c.what;
        EXPECT_EQ(c.error, dlg.m_failure.error) << c.what;
        EXPECT_TRUE(ListDirectory(dir.path()).empty()) << c.what;
    }
}

// For real: a folder (or a file) of the first name is already there, and the run takes the
// next name, leaving what was there untouched.
TEST(TemporaryDirectory, AFolderOrFileOfTheNameIsPassedOver) {
    for (bool asFile : {false, true}) {
        ScopedTempDir dir;
        StillClockOs clock;
        ScopedOs seam(&clock);
        std::string first;
        {
            CLauncherDlg probe;
            ASSERT_TRUE(probe.GetTempDirectory());
            first = RunFolderOf(probe);
            probe.RemoveRunFiles();
        }
        std::string taken = first.substr(0, first.size() - 1);
        if (asFile)
            ASSERT_TRUE(WriteFileBytes(taken, BytesOf("someone else's")));
        else
            ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_NE(first, RunFolderOf(dlg));
        dlg.RemoveRunFiles();
        EXPECT_EQ(std::vector<std::string>{taken.substr(dir.path().size())},
                  ListDirectory(dir.path()));
        if (asFile) {
            EXPECT_EQ(BytesOf("someone else's"), ReadFileBytes(taken));
        }
    }
}

TEST(ExtractPayload, EachEntryIsOneWriteStraightFromTheResource) {
    ScopedTempDir dir;
    std::vector<PackEntry> entries = ShippedLayoutEntries();
    PayloadModule module(BuildPayload(entries));
    ASSERT_TRUE(module.ok());
    RecordingOs recording;
    ScopedOs seam(&recording);
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    recording.closes = 0;  // the user's token, read for the folder's access list
    EXPECT_EQ(1, dlg.ExtractPayload());

    HRSRC found = FindResourceA(module.module(), "#1", "FILE");
    auto* payload =
        static_cast<const unsigned char*>(LockResource(LoadResource(module.module(), found)));
    ASSERT_EQ(entries.size(), recording.writes.size());
    size_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        offset += 4 + entries[i].name.size() + 1;
        EXPECT_EQ(payload + offset, recording.writes[i].data) << entries[i].name;
        EXPECT_EQ(entries[i].data.size(), recording.writes[i].size) << entries[i].name;
        offset += entries[i].data.size();
    }
    EXPECT_EQ(int(entries.size()), recording.closes);
}

// A full disk: the entry that does not fit fails extraction and is deleted.
TEST(ExtractPayload, AShortOrFailedWriteFailsAtThatEntry) {
    for (bool fail : {false, true}) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kSetup, kAlpha, kGamma}));
        RecordingOs recording(1, fail);
        ScopedOs seam(&recording);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        recording.closes = 0;  // the user's token, read for the folder's access list
        EXPECT_EQ(0, dlg.ExtractPayload()) << fail;
        EXPECT_EQ(2, dlg.m_nExtracted) << fail;
        EXPECT_EQ(2, recording.closes) << fail;
        // The entry that could not be written whole is deleted at once.
        EXPECT_EQ(std::vector<std::string>({"setup.exe"}), ListDirectory(RunFolderOf(dlg)));
        EXPECT_EQ(payload::STEP_WRITE_ENTRY, dlg.m_failure.step) << fail;
        EXPECT_EQ(RunFolderOf(dlg) + "alpha.txt", Narrow(dlg.m_failure.path)) << fail;
        dlg.RemoveRunFiles();
        EXPECT_TRUE(ListDirectory(dir.path()).empty()) << fail;
    }
}

// An entry larger than a piece: consecutive pieces straight from the resource, the last one
// the rest; a short or failed second piece fails there, and the file is deleted.
TEST(ExtractPayload, AnEntryLargerThanAPieceIsWrittenInPiecesUntilOneFails) {
    const DWORD piece = payload::EXTRACT_PIECE_BYTES;
    const PackEntry big = {"big.dat", PatternBytes(2 * piece + piece / 2)};
    struct Case {
        size_t shortAt;
        bool fail;
        size_t writes;  // calls to WriteFile in all
    } cases[] = {
        {SIZE_MAX, false, 5},
        {2, false, 3},
        {2, true, 3},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kSetup, big, kGamma}));
        ASSERT_TRUE(module.ok());
        RecordingOs recording(c.shortAt, c.fail);
        ScopedOs seam(&recording);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        recording.closes = 0;  // the user's token, read for the folder's access list
        bool whole = c.shortAt == SIZE_MAX;
        EXPECT_EQ(whole ? 1 : 0, dlg.ExtractPayload()) << c.shortAt << c.fail;
        EXPECT_EQ(whole ? 3 : 2, dlg.m_nExtracted);
        EXPECT_EQ(whole ? 3 : 2, recording.closes);
        ASSERT_EQ(c.writes, recording.writes.size());
        const unsigned char* first = static_cast<const unsigned char*>(recording.writes[1].data);
        for (size_t i = 1; i < c.writes && i < 4; ++i) {
            EXPECT_EQ(first + (i - 1) * piece, recording.writes[i].data) << i;
            EXPECT_EQ(i < 3 ? piece : piece / 2, recording.writes[i].size) << i;
        }
        std::string folder = RunFolderOf(dlg);
        EXPECT_EQ(whole, ReadFileBytes(folder + big.name) == big.data) << c.shortAt;
        EXPECT_EQ(whole, FileExists(folder + big.name)) << c.shortAt;
        EXPECT_EQ(whole, ReadFileBytes(folder + kGamma.name) == kGamma.data);
    }
}

// The installer name is judged in the system's code page: "setup.exe" followed by a lead
// byte matches in code page 932 and not in a single-byte page.
TEST(ExtractPayload, TheInstallerNameFollowsTheSystemCodePage) {
    CPINFO real;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &real));
    bool realIsDoubleByte = real.MaxCharSize == 2;
    for (bool japanese : {false, true}) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kAlpha, {"setup.exe\x81", BytesOf("MZ")}}));
        JapaneseOs fake;
        ScopedOs seam(japanese ? &fake : nullptr);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        bool matches = japanese || (realIsDoubleByte && IsDBCSLeadByte(0x81));
        EXPECT_EQ(matches ? 1 : 0, dlg.ExtractPayload()) << japanese;
        EXPECT_EQ(2, dlg.m_nExtracted);
    }
}

// The lead bytes come from the system: the real ANSI page, and the real tables of page 932.
TEST(SystemCodePage, LeadBytesAreTheSystems) {
    JapaneseOs japanese;
    for (platform::Os* os :
         {static_cast<platform::Os*>(nullptr), static_cast<platform::Os*>(&japanese)}) {
        ScopedOs seam(os);
        UINT number = platform::os().GetACP();
        payload::CodePage page;
        payload::LoadSystemCodePage(&page);
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(IsDBCSLeadByteEx(number, BYTE(b)) != FALSE, page.isLeadByte[b])
                << number << " " << b;
        if (number != 932) continue;
        EXPECT_TRUE(page.isLeadByte[0x81] && page.isLeadByte[0xFC] && !page.isLeadByte['A']);
        EXPECT_EQ(1, page.capitalCount);
    }
}
