// The built launcher's log (/LOG=FILE) of real runs: each step of a run in its lines, appended
// in UTF-8 in each spelling of the option, the failing step with the system's own message, and
// a log that cannot be opened leaving the run as it is.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include <windows.h>

#include "launcher_driver.h"
#include "test_installer.h"
#include "test_support.h"
#include "ui/run_log.h"

namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::ListDirectory;
using test_support::PackEntry;
using Names = std::vector<std::string>;

struct LogLine {
    std::string pid, step, detail;
};

// ANSI text of this process as UTF-8, as the log writes it.
std::string Utf8(const std::string& ansi) {
    std::wstring wide = test_support::Widen(ansi);
    std::string utf8(wide.size() * 3 + 1, '\0');
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), (int)wide.size(), &utf8[0],
                                    (int)utf8.size(), nullptr, nullptr);
    utf8.resize(bytes);
    return utf8;
}

// The system's message for `code`, as FormatMessageW gives it, without its line break.
std::string SystemMessage(DWORD code) {
    wchar_t message[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, message, 512, nullptr);
    while (length && (message[length - 1] == '\r' || message[length - 1] == '\n')) --length;
    return Utf8(test_support::Narrow(std::wstring(message, length)));
}

// The log at `path`, line by line; each must be "YYYY-MM-DD hh:mm:ss.mmm PID STEP: detail"
// ended by CR LF, with no byte-order mark before the first.
std::vector<LogLine> ReadLog(const std::string& path) {
    Bytes bytes = test_support::ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(0, text.compare(0, 3, "\xEF\xBB\xBF"));
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    static const std::regex form(
        "20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} "
        "([0-9]+) ([a-z-]+): ([^\r\n]*)");
    std::vector<LogLine> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string line = text.substr(start, end - start);
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(line, parts, form)) << line;
        if (parts.size() == 4) lines.push_back({parts[1], parts[2], parts[3]});
    }
    return lines;
}

Names StepsOf(const std::vector<LogLine>& lines) {
    Names steps;
    for (const LogLine& line : lines) steps.push_back(line.step);
    return steps;
}

class RunLog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
    }

    std::string Launcher(const std::vector<PackEntry>& entries) {
        std::string exe = m_work.PathOf("launcher.exe");
        EXPECT_TRUE(driver::MakeLauncher(driver::WindowsPath(LAUNCHER_STUB_EXE), exe,
                                         test_support::BuildPayload(entries)));
        return exe;
    }

    // A package whose installer runs briefly, reports what it was handed and exits with 3010.
    std::vector<PackEntry> ReportingPackage() {
        return {
            {"setup.exe", test_support::TestInstallerBytes()},
            {"readme.txt", BytesOf("hi")},
            {"setup.cfg", test_support::SettingsFile(
                              {{"run_ms", "300"}, {"exit_code", "3010"}, {"report", Report()}})}};
    }

    std::string Report() const { return m_work.PathOf("report.txt"); }

    // Runs `exe` with `arguments` (ANSI, as the paths here are) to its end, with exit status
    // `status` and no window shown.
    void Run(const std::string& exe, const std::string& arguments, DWORD status) {
        driver::LauncherProcess run(exe, Utf8(arguments));
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(status, code);
        EXPECT_EQ(0, run.visibleWindowsSeen());
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
};

TEST_F(RunLog, EveryStepOfARunInItsLinesAppendedInEachSpelling) {
    std::vector<PackEntry> package = ReportingPackage();
    std::string exe = Launcher(package);
    // A folder outside the ASCII range: its name comes out in UTF-8.
    std::string logs = m_work.PathOf("logs M\xFCller");
    ASSERT_TRUE(CreateDirectoryA(logs.c_str(), nullptr));
    std::string log = logs + "\\run.log";
    std::string arguments = "/S \"/LOG=" + log + "\"";
    Run(exe, arguments, 3010);
    std::vector<LogLine> lines = ReadLog(log);
    Names steps = {"launcher",    "answer",      "run-folder",   "write", "write",
                   "write",       "arguments",   "command-line", "start", "end",
                   "window-wait", "window-wait", "clean-up",     "exit"};
    ASSERT_EQ(steps, StepsOf(lines));
    for (const LogLine& line : lines) EXPECT_EQ(lines[0].pid, line.pid);
    EXPECT_EQ(Utf8("\"" + exe + "\" " + arguments), lines[0].detail);
    // Unattended, and no silent switch stored.
    EXPECT_EQ("none asked, /S", lines[1].detail);
    EXPECT_EQ("/S, but none are stored; command line: ", lines[6].detail);
    // The run folder: a new one in TMP, gone afterwards; the log lies elsewhere.
    std::string folder = lines[2].detail;
    EXPECT_EQ(m_temp.path(), folder.substr(0, m_temp.path().size()));
    EXPECT_EQ('\\', folder.back());
    EXPECT_FALSE(test_support::FileExists(folder));
    EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
    for (size_t i = 0; i < package.size(); ++i)
        EXPECT_EQ(
            folder + package[i].name + ", " + std::to_string(package[i].data.size()) + " bytes",
            lines[3 + i].detail);
    EXPECT_EQ(test_support::ReportValue(Report(), "command_line"), lines[7].detail);
    EXPECT_EQ(folder + "setup.exe runs", lines[8].detail);
    EXPECT_EQ("exit code 3010", lines[9].detail);
    EXPECT_EQ("begun", lines[10].detail);
    EXPECT_EQ("none is left", lines[11].detail);
    EXPECT_EQ("3 of 3 files deleted, the run folder removed", lines[12].detail);
    EXPECT_EQ("status 3010", lines[13].detail);
    // The other spellings append to the same file: the first run's lines stay as they were.
    Bytes first = test_support::ReadFileBytes(log);
    Run(exe, "/log=\"" + log + "\" /S", 3010);
    Run(exe, "/S /Log=" + m_work.PathOf("bare.log"), 3010);
    Bytes both = test_support::ReadFileBytes(log);
    ASSERT_LT(first.size(), both.size());
    EXPECT_EQ(first, Bytes(both.begin(), both.begin() + first.size()));
    EXPECT_EQ(2 * steps.size(), ReadLog(log).size());
    EXPECT_EQ(steps, StepsOf(ReadLog(m_work.PathOf("bare.log"))));
    // A relative name is taken from the current directory; an empty one gives no log.
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    ASSERT_TRUE(SetCurrentDirectoryA(logs.c_str()));
    Run(exe, "/S /LOG=relative.log /LOG=", 3010);
    Run(exe, "/S /LOG=relative.log", 3010);
    SetCurrentDirectoryA(current);
    EXPECT_EQ(steps, StepsOf(ReadLog(logs + "\\relative.log")));
    EXPECT_EQ((Names{"relative.log", "run.log"}), ListDirectory(logs + "\\"));
    // Beside the run folder, in TMP itself: the clean-up leaves it alone.
    Run(exe, "/S /LOG=" + m_temp.PathOf("setup.log"), 3010);
    EXPECT_EQ(Names{"setup.log"}, ListDirectory(m_temp.path()));
    EXPECT_EQ(steps, StepsOf(ReadLog(m_temp.PathOf("setup.log"))));
}

// A third writer of a shared log: appends numbered lines of the log's form as fast as it can,
// holding the launcher's append lock for each, until told to stop or `LIMIT` are written.
class LockingWriter {
  public:
    enum { LIMIT = 20000 };

    explicit LockingWriter(const std::string& path)
        : m_file(CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr)),
          m_stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          m_thread(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}

    ~LockingWriter() {
        if (m_thread) Stop();
        for (HANDLE handle : {m_thread, m_stop, m_file}) CloseHandle(handle);
    }

    bool ok() const { return m_file != INVALID_HANDLE_VALUE && m_stop && m_thread; }

    // Stops the writing and gives the count of lines written.
    unsigned Stop() {
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        return m_written;
    }

  private:
    static DWORD WINAPI Run(void* self) {
        LockingWriter& writer = *static_cast<LockingWriter*>(self);
        while (writer.m_written < LIMIT && WaitForSingleObject(writer.m_stop, 0) == WAIT_TIMEOUT)
            if (!writer.Append(writer.m_written++)) break;
        return 0;
    }

    bool Append(unsigned number) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        char line[96];
        int size =
            snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u.%03u %lu writer: %u\r\n",
                     t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                     GetCurrentProcessId(), number);
        OVERLAPPED lock = {};
        lock.OffsetHigh = ::RunLog::APPEND_LOCK_OFFSET_HIGH;
        DWORD written = 0;
        bool appended = LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock) &&
                        WriteFile(m_file, line, size, &written, nullptr) && written == DWORD(size);
        UnlockFileEx(m_file, 0, 1, 0, &lock);
        return appended;
    }

    HANDLE m_file, m_stop, m_thread;
    unsigned m_written = 0;
};

// Two launchers at once, and a writer of our own, logging to one file: each line whole, each
// writer's lines all there, in its order.
TEST_F(RunLog, TwoLaunchersAtOnceShareOneLogLineByLine) {
    std::string exe = Launcher(ReportingPackage());
    std::string log = m_work.PathOf("shared.log");
    unsigned ours = 0;
    {
        LockingWriter writer(log);
        ASSERT_TRUE(writer.ok());
        driver::LauncherProcess first(exe, "/S /LOG=" + log);
        driver::LauncherProcess second(exe, "/S /LOG=" + log);
        for (driver::LauncherProcess* run : {&first, &second}) {
            DWORD code = 0;
            ASSERT_TRUE(run->WaitForExit(&code));
            EXPECT_EQ(3010u, code);
        }
        ours = writer.Stop();
    }
    std::vector<LogLine> lines = ReadLog(log);
    std::map<std::string, std::vector<LogLine>> writers;
    for (const LogLine& line : lines) writers[line.pid].push_back(line);
    Names steps = {"launcher",    "answer",      "run-folder",   "write", "write",
                   "write",       "arguments",   "command-line", "start", "end",
                   "window-wait", "window-wait", "clean-up",     "exit"};
    std::vector<LogLine> written = writers[std::to_string(GetCurrentProcessId())];
    ASSERT_EQ(ours, written.size());
    for (unsigned i = 0; i < ours; ++i) ASSERT_EQ(std::to_string(i), written[i].detail);
    writers.erase(std::to_string(GetCurrentProcessId()));
    ASSERT_EQ(2u, writers.size());
    for (const auto& run : writers) EXPECT_EQ(steps, StepsOf(run.second)) << run.first;
}

TEST_F(RunLog, AFailureNamesItsStepPathAndTheSystemsMessage) {
    std::string exe = Launcher(ReportingPackage());
    std::string missing = m_temp.PathOf("missing");
    std::string log = m_work.PathOf("failure.log");
    {
        test_support::ScopedTempEnvironment tmp(missing);
        Run(exe, "/S /LOG=" + log, 1);
    }
    std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ((Names{"launcher", "answer", "run-folder", "exit"}), StepsOf(lines));
    // The path of the folder it tried to make in the missing one.
    std::string detail = lines[2].detail;
    std::string reason = ": " + SystemMessage(ERROR_PATH_NOT_FOUND) + " (error 3)";
    EXPECT_EQ("failed: " + missing + "\\", detail.substr(0, 9 + missing.size())) << detail;
    ASSERT_LT(reason.size(), detail.size());
    EXPECT_EQ(reason, detail.substr(detail.size() - reason.size())) << detail;
    EXPECT_EQ("status 1", lines[3].detail);
    EXPECT_FALSE(test_support::FileExists(missing));
}

// A step of no path of its own: its line names none, only the system's reason and code.
TEST_F(RunLog, ATemporaryPathTooLongFailsWithNoPathInItsLine) {
    std::string exe = Launcher(ReportingPackage());
    std::string log = m_work.PathOf("temp.log");
    {
        test_support::ScopedTempEnvironment tmp("C:\\" + std::string(1100, 'a'));
        Run(exe, "/S /LOG=" + log, 1);
    }
    std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ((Names{"launcher", "answer", "temp-path", "exit"}), StepsOf(lines));
    std::smatch parts;
    const std::string& detail = lines[2].detail;
    ASSERT_TRUE(std::regex_match(detail, parts, std::regex("failed: (.*)\\(error ([0-9]+)\\)")))
        << detail;
    DWORD code = std::stoul(parts[2].str());
    EXPECT_EQ(code ? SystemMessage(code) + " " : std::string("the system gave no reason "),
              parts[1].str());
}

TEST_F(RunLog, ALogThatCannotBeOpenedLeavesTheRunAsItIs) {
    std::string exe = Launcher(ReportingPackage());
    // A folder in the log's place, and a log that another program holds without sharing.
    std::string folder = m_work.PathOf("folder.log");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string held = m_work.PathOf("held.log");
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    for (const std::string& path : {folder, held, m_work.PathOf("no such folder\\x.log")}) {
        SCOPED_TRACE(path);
        DeleteFileA(Report().c_str());
        Run(exe, "/S \"/LOG=" + path + "\" /quiet", 3010);
        EXPECT_EQ(" /quiet", test_support::ReportValue(Report(), "command_line")
                                 .substr(test_support::ReportedArguments(Report())[0].size() + 2));
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
    }
    CloseHandle(holder);
    EXPECT_EQ(Bytes(), test_support::ReadFileBytes(held));
}

// Fills the disk at `path` with one file there, until the system takes not a byte more.
void FillDisk(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    static const char block[4096] = {};
    for (DWORD size = sizeof block; size; size /= 2) {
        DWORD written = 0;
        while (WriteFile(file, block, size, &written, nullptr) && written == size) {
        }
    }
    CloseHandle(file);
}

// Under on_small_disk.sh: the entry that the temporary drive cannot take. A disk full before
// the run refuses the first write with its code; one that fills during a write takes part of
// it, and the system gives no code for that.
TEST_F(RunLog, FullDiskNamesTheEntryThatCouldNotBeWritten) {
    char disk[MAX_PATH];
    if (!GetEnvironmentVariableA("LAUNCHER_SMALL_DISK", disk, sizeof disk))
        GTEST_SKIP() << "no small disk here (on_small_disk.sh mounts one as root)";
    std::string exe = Launcher(
        {{"big.dat", Bytes(200 * 1024, 'b')}, {"setup.exe", test_support::TestInstallerBytes()}});
    std::string filler = std::string(disk) + "\\filler";
    for (bool fullBefore : {true, false}) {
        SCOPED_TRACE(fullBefore);
        if (fullBefore) FillDisk(filler);
        std::string log = m_work.PathOf(fullBefore ? "full.log" : "fills.log");
        {
            test_support::ScopedTempDir small(disk);
            ASSERT_TRUE(small.ok());
            Run(exe, "/S /LOG=" + log, 1);
            EXPECT_EQ(Names(), ListDirectory(small.path()));
        }
        DeleteFileA(filler.c_str());
        std::vector<LogLine> lines = ReadLog(log);
        ASSERT_EQ((Names{"launcher", "answer", "run-folder", "write-entry", "clean-up", "exit"}),
                  StepsOf(lines));
        std::string failed = "failed: " + lines[2].detail + "big.dat: ";
        EXPECT_EQ(failed + (fullBefore ? SystemMessage(ERROR_DISK_FULL) + " (error 112)"
                                       : "the system gave no reason (error 0)"),
                  lines[3].detail);
        EXPECT_EQ("status 1", lines[5].detail);
    }
}

}  // namespace
