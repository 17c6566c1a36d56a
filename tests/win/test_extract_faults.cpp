// Extraction where the system fails on cue, through the platform seam: the temporary path,
// short writes, the writes of each entry, a stop between pieces, the code page; the log's writes
// and their lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "payload/entry_writer.h"
#include "payload/run_folder.h"
#include "payload/system_code_page.h"
#include "payload/write_pieces.h"
#include "run_state.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"
#include "ui/run_log.h"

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
        texts.emplace_back(static_cast<const char*>(data), size);
        if (writes.size() - 1 < m_shortAt) {
            BOOL done = Os::WriteFile(file, data, size, written, overlapped);
            if (onWrite) onWrite();
            return done;
        }
        if (m_fail) return FALSE;
        return Os::WriteFile(file, data, size / 2, written, overlapped);
    }
    BOOL CloseHandle(HANDLE handle) override {
        ++closes;
        return Os::CloseHandle(handle);
    }

    std::vector<Write> writes;
    int closes = 0;
    std::vector<std::string> texts;  // each write's bytes, which may not outlive it
    std::function<void()> onWrite;   // after each whole write

  private:
    size_t m_shortAt;
    bool m_fail;
};

// A system whose ANSI code page is 932, Japanese; what it says of that page stays real.
class JapaneseOs : public platform::Os {
  public:
    UINT GetACP() override { return 932; }
};

// The installer needs elevation, and the shell starts it but hands back no process.
class ShellWithoutProcessOs : public platform::Os {
  public:
    BOOL CreateProcessW(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                        LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) override {
        ::SetLastError(740);
        return FALSE;
    }
    BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) override {
        ++shellStarts;
        info->hProcess = nullptr;
        return TRUE;
    }
    int shellStarts = 0;
};

// A launcher dialog whose end code can be read.
class EndingDialog : public CLauncherDlg {
  public:
    int ModalResult() const { return m_nModalResult; }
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

// A second call takes a new folder into the buffer of the first, which is not lost.
TEST(TemporaryDirectory, ASecondCallReusesTheBuffer) {
    ScopedTempDir dir;
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    const wchar_t* first = dlg.m_pszRunDir;
    std::string firstFolder = RunFolderOf(dlg);
    ASSERT_TRUE(dlg.GetTempDirectory());
    EXPECT_EQ(first, dlg.m_pszRunDir);
    EXPECT_NE(firstFolder, RunFolderOf(dlg));
    dlg.RemoveRunFiles();
    RemoveDirectoryA(firstFolder.c_str());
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
        // The temporary path alone when no name was written yet, terminated either way.
        std::string failed = Narrow(dlg.m_failure.path);
        EXPECT_EQ(dir.path(), failed.substr(0, dir.path().size())) << c.what;
        EXPECT_EQ(dir.path().size() + (c.creations ? 9 : 0), failed.size()) << c.what;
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
    recording.closes = 0;  // the entries' files alone: the token is closed outside the seam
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

// The shell may have started the installer: the run ends as if closed, its files kept.
TEST(StartSetup, AShellStartWithoutAProcessKeepsTheFilesAndEndsAsIfClosed) {
    ScopedTempDir dir;
    PayloadModule module(BuildPayload({kSetup, kAlpha}));
    ASSERT_TRUE(module.ok());
    ShellWithoutProcessOs fake;
    ScopedOs seam(&fake);
    EndingDialog dlg;
    dlg.m_bSilent = true;
    dlg.StartSetup();
    // The work's end, then what its posted message has the dialog do.
    ASSERT_NE(nullptr, dlg.m_hWorker);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(dlg.m_hWorker, 30000));
    dlg.OnWorkDone();
    EXPECT_EQ(1, fake.shellStarts);
    EXPECT_EQ(IDCANCEL, dlg.ModalResult());
    EXPECT_EQ(nullptr, dlg.m_hSetupProcess);
    EXPECT_TRUE(dlg.m_bUnfollowed);
    EXPECT_EQ(1, dlg.ExitStatus(dlg.ModalResult()));
    EXPECT_EQ(payload::STEP_NONE, dlg.m_failure.step);
    EXPECT_EQ(std::vector<std::string>({"alpha.txt", "setup.exe"}),
              ListDirectory(RunFolderOf(dlg)));
    dlg.RemoveRunFiles();
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

// A second call of the step that fails keeps nothing of the first: its clean-up removes no
// folder, the first run's folder (no longer the run's) stays where it is.
TEST(GetTempDirectory, ASecondCallThatFailsForgetsTheFirstFolder) {
    ScopedTempDir dir;
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    std::string first = RunFolderOf(dlg);
    TempPathOs failing(nullptr, 0);
    {
        ScopedOs seam(&failing);
        EXPECT_FALSE(dlg.GetTempDirectory());
    }
    EXPECT_EQ(0, dlg.m_nRunDirLength);
    dlg.RemoveRunFiles();
    EXPECT_TRUE(test_support::FileExists(first));
    RemoveDirectoryA(first.c_str());
}

// The entry a failed write abandoned is deleted at once; the clean-up counts it as deleted, as
// it is gone.
TEST(ExtractPayload, TheCleanUpCountsAnAbandonedEntryAsDeleted) {
    ScopedTempDir dir;
    std::string log = dir.PathOf("run.log");
    PayloadModule module(BuildPayload({kSetup, kAlpha}));
    // The log's writes go through the seam too: write 0 is its run-folder line, 1 setup.exe's.
    RecordingOs recording(1, true);
    CLauncherDlg dlg;
    std::wstring name = Widen(log);
    dlg.m_log.Open(name.c_str(), int(name.size()));
    {
        ScopedOs seam(&recording);
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(0, dlg.ExtractPayload());
    }
    dlg.RemoveRunFiles();
    Bytes text = test_support::ReadFileBytes(log);
    std::string lines(text.begin(), text.end());
    EXPECT_NE(std::string::npos,
              lines.find("clean-up: 1 of 1 files deleted, the run folder removed"))
        << lines;
}

// A file that stands where an entry goes before the entry is opened (another program's, made
// between /EXTRACT's check and its write) fails that entry, and the clean-up leaves it.
TEST(ExtractPayload, AFileThatWasThereBeforeItsEntryIsNeverDeleted) {
    class ForeignFileOs : public platform::Os {
      public:
        HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE templateFile) override {
            std::wstring name(path);
            if (name.size() > 9 && name.compare(name.size() - 9, 9, L"alpha.txt") == 0)
                WriteFileBytes(Narrow(path), BytesOf("theirs"));
            return Os::CreateFileW(path, access, share, security, disposition, flags, templateFile);
        }
    } foreign;
    ScopedTempDir dir;
    PayloadModule module(BuildPayload({kSetup, kAlpha, kGamma}));
    CLauncherDlg dlg;
    {
        ScopedOs seam(&foreign);
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(0, dlg.ExtractPayload());
    }
    EXPECT_EQ(payload::STEP_OPEN_ENTRY, dlg.m_failure.step);
    EXPECT_EQ(RunFolderOf(dlg) + "alpha.txt", Narrow(dlg.m_failure.path));
    std::string folder = RunFolderOf(dlg);
    dlg.RemoveRunFiles();
    EXPECT_EQ(std::vector<std::string>({"alpha.txt"}), ListDirectory(folder));
    EXPECT_EQ(BytesOf("theirs"), ReadFileBytes(folder + "alpha.txt"));
    RemoveTree(folder);
}

// /EXTRACT's check of the names: only "not found" frees a name; any other failure to read its
// attributes refuses the run before anything is written, and the log gives the system's reason.
TEST(ExtractTo, ANameWhoseAttributesCannotBeReadRefusesTheRunUnwritten) {
    class UnreadableNameOs : public platform::Os {
      public:
        explicit UnreadableNameOs(DWORD error) : m_error(error) {}
        DWORD GetFileAttributesW(LPCWSTR path) override {
            std::wstring name(path);
            if (name.size() < 9 || name.compare(name.size() - 9, 9, L"alpha.txt") != 0)
                return Os::GetFileAttributesW(path);
            ::SetLastError(m_error);
            return INVALID_FILE_ATTRIBUTES;
        }

      private:
        DWORD m_error;
    };
    const struct {
        DWORD error;
        bool written;
    } cases[] = {{ERROR_FILE_NOT_FOUND, true}, {ERROR_PATH_NOT_FOUND, true},
                 {ERROR_ACCESS_DENIED, false}, {ERROR_SHARING_VIOLATION, false},
                 {ERROR_NOT_READY, false},     {ERROR_BAD_NETPATH, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kSetup, kAlpha, kGamma}));
        std::string out = dir.PathOf("out"), log = dir.PathOf("run.log");
        CLauncherDlg dlg;
        std::wstring logName = Widen(log), folder = Widen(out);
        dlg.m_log.Open(logName.c_str(), int(logName.size()));
        UnreadableNameOs unreadable(c.error);
        {
            ScopedOs seam(&unreadable);
            EXPECT_EQ(c.written, dlg.ExtractTo(folder.c_str(), int(folder.size())));
        }
        if (c.written) {
            EXPECT_EQ(std::vector<std::string>({"alpha.txt", "gamma.dat", "setup.exe"}),
                      ListDirectory(out + "\\"));
            EXPECT_EQ(payload::STEP_NONE, dlg.m_failure.step);
            continue;
        }
        EXPECT_TRUE(ListDirectory(out + "\\").empty());
        EXPECT_EQ(payload::STEP_EXTRACT, dlg.m_failure.step);
        EXPECT_EQ(c.error, dlg.m_failure.error);
        // Reported as a run does, unattended: the folder, the system's message and its code.
        dlg.m_bSilent = true;
        dlg.ReportFailure();
        EXPECT_FALSE(FileExists(out));
        Bytes text = ReadFileBytes(log);
        std::string lines(text.begin(), text.end());
        std::string failed = "extract: failed: " + out + "\\: ";
        size_t at = lines.find(failed);
        ASSERT_NE(std::string::npos, at) << lines;
        std::string line = lines.substr(at, lines.find("\r\n", at) - at);
        EXPECT_NE(std::string::npos, line.find("(error " + std::to_string(c.error) + ")")) << line;
        EXPECT_GT(line.size(), failed.size() + 12) << "no message: " << line;
    }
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
        recording.closes = 0;  // the entries' files alone: the token is closed outside the seam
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
        recording.closes = 0;  // the entries' files alone: the token is closed outside the seam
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

// The dialog's stop, asked for while the writes of an entry larger than a piece go on: no piece
// after the one being written, that entry's file deleted at once, nothing after it begun; the
// count is the bytes written of the payload's total.
TEST(ExtractPayload, AStopEndsTheWorkAtTheNextPieceAndTheCountIsWhatWasWritten) {
    const DWORD piece = payload::EXTRACT_PIECE_BYTES;
    const PackEntry big = {"big.dat", PatternBytes(3 * piece)};
    for (size_t stopAt : {1, 2, 3}) {  // the write after which the stop comes: setup.exe's, big's
        ScopedTempDir dir;
        Bytes payload = BuildPayload({kSetup, big, kGamma});
        PayloadModule module(payload);
        ASSERT_TRUE(module.ok());
        RecordingOs recording;
        ScopedOs seam(&recording);
        CLauncherDlg dlg;
        recording.onWrite = [&] {
            if (recording.writes.size() == stopAt) dlg.m_progress.stop = TRUE;
        };
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(0, dlg.ExtractPayload()) << stopAt;
        EXPECT_EQ(stopAt, recording.writes.size());
        DWORD written = 0;
        for (const auto& write : recording.writes) written += write.size;
        EXPECT_EQ(LONG(written >> 10), dlg.m_progress.doneKiB) << stopAt;
        EXPECT_EQ(LONG((payload.size() + 1023) >> 10), dlg.m_progress.totalKiB);
        // The entry being written goes at once: setup.exe itself when the stop came in it.
        std::vector<std::string> kept;
        if (stopAt > 1) kept.push_back(kSetup.name);
        EXPECT_EQ(kept, ListDirectory(RunFolderOf(dlg))) << stopAt;
        EXPECT_EQ(stopAt > 1 ? 2 : 1, dlg.m_nExtracted) << stopAt;
        dlg.RemoveRunFiles();
        EXPECT_TRUE(ListDirectory(dir.path()).empty());
    }
}

// One line of the log, however long its path, is one write of the whole line with its end, so
// that launchers sharing a log never tear each other's lines.
TEST(RunLogLines, EachLineIsOneWriteOfTheWholeLine) {
    ScopedTempDir dir;
    RecordingOs recording;
    ScopedOs seam(&recording);
    std::wstring log = Widen(dir.PathOf("run.log"));
    std::wstring path(3000, L'p');
    {
        RunLog runLog;
        runLog.Open(log.c_str(), int(log.size()));
        runLog.Line("write: %s, %u bytes", path.c_str(), 12345u);
        runLog.Line("exit: status %u", 1223u);
    }
    ASSERT_EQ(3u, recording.texts.size());
    Bytes whole = ReadFileBytes(dir.PathOf("run.log"));
    size_t at = 0;
    for (const std::string& line : recording.texts) {
        EXPECT_EQ(line.size() - 2, line.find("\r\n")) << line.substr(0, 60);
        EXPECT_EQ(line, std::string(whole.begin() + at, whole.begin() + at + line.size()));
        at += line.size();
    }
    EXPECT_EQ(whole.size(), at);
    EXPECT_NE(std::string::npos,
              recording.texts[1].find(" write: " + std::string(3000, 'p') + ", 12345 bytes\r\n"));
}

// Records the log's locks and writes in order; refuses every lock when `refuse` (as a file
// system without locks does), and writes for real.
class LockRecordingOs : public platform::Os {
  public:
    explicit LockRecordingOs(bool refuse) : m_refuse(refuse) {}

    BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD sizeLow, DWORD sizeHigh,
                    LPOVERLAPPED overlapped) override {
        calls.push_back("lock " + Region(flags, sizeLow, sizeHigh, overlapped));
        if (!m_refuse) return Os::LockFileEx(file, flags, reserved, sizeLow, sizeHigh, overlapped);
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD sizeLow, DWORD sizeHigh,
                      LPOVERLAPPED overlapped) override {
        calls.push_back("unlock " + Region(0, sizeLow, sizeHigh, overlapped));
        return Os::UnlockFileEx(file, reserved, sizeLow, sizeHigh, overlapped);
    }
    BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                   LPOVERLAPPED overlapped) override {
        calls.push_back("write");
        return Os::WriteFile(file, data, size, written, overlapped);
    }

    std::vector<std::string> calls;

  private:
    static std::string Region(DWORD flags, DWORD sizeLow, DWORD sizeHigh, LPOVERLAPPED at) {
        char text[64];
        snprintf(text, sizeof text, "%lx:%lx+%lu%s%s", at->OffsetHigh, at->Offset, sizeLow,
                 sizeHigh ? " and more" : "", flags & LOCKFILE_EXCLUSIVE_LOCK ? " exclusive" : "");
        return text;
    }

    bool m_refuse;
};

// Each line is written while the launcher holds the one byte far past the end that every
// writer of the log locks, and a lock the file system refuses leaves the line written as before.
TEST(RunLogLines, EachWriteIsUnderTheAppendLockOrWithoutOneWhereLocksAreRefused) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        ScopedTempDir dir;
        LockRecordingOs recording(refuse);
        ScopedOs seam(&recording);
        std::wstring log = Widen(dir.PathOf("run.log"));
        {
            RunLog runLog;
            runLog.Open(log.c_str(), int(log.size()));
            runLog.Line("exit: status %u", 0u);
        }
        std::vector<std::string> line = {"lock 7fffffff:0+1 exclusive", "write",
                                         "unlock 7fffffff:0+1"};
        std::vector<std::string> both = line;
        both.insert(both.end(), line.begin(), line.end());
        EXPECT_EQ(both, recording.calls);
        Bytes whole = ReadFileBytes(dir.PathOf("run.log"));
        std::string text(whole.begin(), whole.end());
        EXPECT_NE(std::string::npos, text.find(" launcher: ")) << text;
        EXPECT_EQ(text.size() - 17, text.find(" exit: status 0\r\n")) << text;
    }
}

// A name that cannot be made a path (here: not converted) is no call to create the file, and
// the code noted is the conversion's.
class UnconvertibleOs : public platform::Os {
  public:
    int MultiByteToWideChar(UINT, DWORD, LPCSTR, int, LPWSTR, int) override {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile) override {
        ++creations;
        return Os::CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }
    int creations = 0;
};

TEST(ExtractPayload, AnEntryWithoutAPathIsNoFileCreation) {
    ScopedTempDir dir;
    PayloadModule module(BuildPayload({kAlpha, kSetup}));
    ASSERT_TRUE(module.ok());
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    UnconvertibleOs fake;
    {
        ScopedOs seam(&fake);
        EXPECT_EQ(0, dlg.ExtractPayload());
    }
    // No path, no slot: nothing of the entry was made.
    EXPECT_EQ(0, dlg.m_nExtracted);
    EXPECT_EQ(0, fake.creations);
    EXPECT_EQ(payload::STEP_OPEN_ENTRY, dlg.m_failure.step);
    EXPECT_EQ(nullptr, dlg.m_failure.path);
    EXPECT_EQ(DWORD(ERROR_NO_UNICODE_TRANSLATION), dlg.m_failure.error);
    dlg.RemoveRunFiles();
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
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

// Under a faked code page 932 the names are checked and converted in that page alike: a
// lead byte before '/' or ':' is refused, and 0x955C is the one character U+8868.
TEST(ExtractPayload, NamesAreCheckedAndConvertedInTheSameCodePage) {
    const struct {
        const char* name;
        bool written;
    } cases[] = {
        {"\x81/x.txt", false},
        {"\x81:x.txt", false},
        {"\x95\x5C.txt", true},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kAlpha, {c.name, BytesOf("x")}, kSetup}));
        ASSERT_TRUE(module.ok());
        JapaneseOs fake;
        ScopedOs seam(&fake);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(c.written ? 1 : 0, dlg.ExtractPayload()) << c.name;
        EXPECT_EQ(c.written ? 3 : 1, dlg.m_nExtracted) << c.name;
        if (c.written) {
            EXPECT_EQ(L"\u8868.txt", std::wstring(dlg.m_extracted[1] + dlg.m_nRunDirLength));
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dlg.m_extracted[1]));
        } else {
            EXPECT_EQ(payload::STEP_PAYLOAD, dlg.m_failure.step) << c.name;
        }
        dlg.RemoveRunFiles();
        EXPECT_TRUE(ListDirectory(dir.path()).empty()) << c.name;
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
