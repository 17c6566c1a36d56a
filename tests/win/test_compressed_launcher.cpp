// Compressed launchers: the compressed road of extraction in this process, with the system
// failing on cue through the seam; then end to end, a real package decoded by the stub itself
// and installed byte for byte, asked and under /S; a stream altered or cut short failing with
// nothing started and nothing left; a payload past 2 GiB installed (the large test).
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>

#include "launcher_driver.h"
#include "lzma/crc32.h"
#include "lzma/lzma_header.h"
#include "run_state.h"
#include "test_installer.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"

namespace {

using test_support::Bytes;
using test_support::ListDirectory;
using test_support::ReportValue;
using Names = std::vector<std::string>;

const DWORD FAILED = 1;
const char WIZARD_CLASS[] = "Tamberlochvin_Win";

// The compressed launchers of one package that the build made: wrapped by launcher-pack wrap
// --compress, and two containers written with liblzma's options set, the x86 filter with a
// dictionary far smaller than the package (so that it wraps many times) and no filter.
struct Made {
    const char* path;
    bool wrapped;  // a launcher; else a container for the stub
};
const Made kMade[] = {{COMPRESSED_DIR "/package_wrapped.exe", true},
                      {COMPRESSED_DIR "/package_x86.lpkz", false},
                      {COMPRESSED_DIR "/package_plain.lpkz", false}};

// Size and CRC-32 as the test installer reports them, of bytes that `next` hands out in pieces.
std::string SizeAndCrc(const std::function<size_t(const unsigned char**)>& next) {
    static lzma::Crc32Table table;
    lzma::Crc32Init(&table);
    unsigned long long size = 0;
    uint32_t crc = 0;
    const unsigned char* piece = nullptr;
    for (size_t got; (got = next(&piece)) != 0; size += got)
        crc = lzma::Crc32Update(table, crc, piece, got);
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%08x", size, crc);
    return text;
}

std::string SizeAndCrc(const Bytes& bytes) {
    bool given = false;
    return SizeAndCrc([&](const unsigned char** piece) -> size_t {
        *piece = bytes.data();
        if (given) return 0;
        given = true;
        return bytes.size();
    });
}

// Of `size` bytes repeating `block` from its start (whose length the repeat divides).
std::string SizeAndCrcOfRepeats(const Bytes& block, unsigned long long size) {
    return SizeAndCrc([&](const unsigned char** piece) -> size_t {
        *piece = block.data();
        size_t got = size < block.size() ? size_t(size) : block.size();
        size -= got;
        return got;
    });
}

std::string PackageFolder() { return driver::WindowsPath(COMPRESSED_DIR "/package/"); }

// What each file of the package is, as the build compressed it.
std::vector<std::pair<std::string, Bytes>> PackageFiles() {
    return {{"setup.exe", test_support::TestInstallerBytes()},
            {"setup.cfg", test_support::ReadFileBytes(PackageFolder() + "setup.cfg")},
            {"readme.txt", test_support::ReadFileBytes(PackageFolder() + "readme.txt")},
            {"big.dat", test_support::PatternBytes(1500000)},
            {"zeros.bin", Bytes(300000, 0)}};
}

// The header and stream: a wrapped launcher's resource FILE 2, or the container's file.
std::map<std::string, Bytes> PackageFileMap() {
    std::vector<std::pair<std::string, Bytes>> files = PackageFiles();
    return std::map<std::string, Bytes>(files.begin(), files.end());
}

Bytes Container(const Made& made) {
    std::string path = driver::WindowsPath(made.path);
    Bytes bytes;
    if (made.wrapped) {
        driver::ResourceModule launcher(path);
        bytes = driver::ResourceBytes(launcher.module,
                                      {"FILE", "#2", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)});
    } else {
        bytes = test_support::ReadFileBytes(path);
    }
    EXPECT_GT(bytes.size(), size_t(lzma::HEADER_BYTES)) << made.path;
    return bytes;
}

// The block of the compressed road, real, with each allocation and release counted; or
// refused, as on a machine without the memory.
class BlockOs : public platform::Os {
  public:
    explicit BlockOs(bool refuse = false) : m_refuse(refuse) {}
    LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) override {
        sizes.push_back(size);
        if (!m_refuse) return Os::VirtualAlloc(address, size, type, protect);
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) override {
        ++frees;
        return Os::VirtualFree(address, size, type);
    }
    std::vector<SIZE_T> sizes;
    int frees = 0;

  private:
    bool m_refuse;
};

// WriteFile fails from call `failAt` on (counting from 0).
class FailingWriteOs : public platform::Os {
  public:
    explicit FailingWriteOs(int failAt) : m_failAt(failAt) {}
    BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                   LPOVERLAPPED overlapped) override {
        if (m_calls++ >= m_failAt) return FALSE;
        return Os::WriteFile(file, data, size, written, overlapped);
    }

  private:
    int m_calls = 0;
    int m_failAt;
};

// After a failure: every recorded entry but the last is in the run folder whole, and the last,
// the one being written, is gone.
void ExpectOnlyWholeEntriesBeforeTheLast(const CLauncherDlg& dlg) {
    std::map<std::string, Bytes> expected = PackageFileMap();
    ASSERT_GT(dlg.m_nExtracted, 0);
    Names left = ListDirectory(test_support::RunFolderOf(dlg));
    EXPECT_EQ(size_t(dlg.m_nExtracted - 1), left.size());
    for (const std::string& name : left)
        EXPECT_EQ(expected[name],
                  test_support::ReadFileBytes(test_support::RunFolderOf(dlg) + name))
            << name;
    EXPECT_FALSE(
        test_support::FileExists(test_support::Narrow(dlg.m_extracted[dlg.m_nExtracted - 1])));
}

// A private TMP, and the report and product folder that the package's setup.cfg names
// through the environment the launcher hands on.
class CompressedLauncher : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
        SetEnvironmentVariableA("COMPRESSED_TEST_REPORT", Report().c_str());
        SetEnvironmentVariableA("COMPRESSED_TEST_PRODUCT", m_work.PathOf("product").c_str());
    }

    std::string Report() const { return m_work.PathOf("report.txt"); }

    // The launcher as made: a copy of a wrapped one, or the stub with the container.
    std::string Launcher(const Made& made) {
        if (!made.wrapped) return Launcher(Container(made));
        std::string exe = m_work.PathOf("launcher.exe");
        EXPECT_TRUE(CopyFileA(driver::WindowsPath(made.path).c_str(), exe.c_str(), FALSE));
        return exe;
    }

    std::string Launcher(const Bytes& container) {
        std::string exe = m_work.PathOf("launcher.exe");
        EXPECT_TRUE(
            driver::MakeCompressedLauncher(driver::WindowsPath(LAUNCHER_STUB_EXE), exe, container));
        return exe;
    }

    void ExpectEnded(driver::LauncherProcess& run, DWORD status, int failures) {
        DWORD code = 0xDEAD;
        ASSERT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(status, code);
        EXPECT_EQ(failures, run.failureDialogsSeen());
        EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
};

}  // namespace

TEST(ExtractCompressed, OneBlockOfTheDictionaryAndLittleMoreFreedBeforeTheInstaller) {
    std::map<std::string, Bytes> expected = PackageFileMap();
    for (const Made& made : kMade) {
        SCOPED_TRACE(made.path);
        test_support::ScopedTempDir dir;
        Bytes container = Container(made);
        lzma::Header header;
        ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(container.data(), container.size(), &header));
        test_support::PayloadModule module(container, 2);
        ASSERT_TRUE(module.ok());
        BlockOs blocks;
        test_support::ScopedOs seam(&blocks);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(1, dlg.ExtractPayload());
        // The dictionary and the decoder's own state: below the dictionary and 2 MiB.
        ASSERT_EQ(1u, blocks.sizes.size());
        EXPECT_GE(blocks.sizes[0], lzma::DictionaryToAllocate(header));
        EXPECT_LE(blocks.sizes[0], lzma::DictionaryToAllocate(header) + (2u << 20));
        EXPECT_EQ(1, blocks.frees);
        EXPECT_EQ(5, dlg.m_nExtracted);
        for (const auto& file : expected)
            EXPECT_EQ(file.second,
                      test_support::ReadFileBytes(test_support::RunFolderOf(dlg) + file.first))
                << file.first;
        dlg.RemoveRunFiles();
        EXPECT_EQ(Names(), ListDirectory(dir.path()));
    }
}

TEST(ExtractCompressed, NoMemoryFailsWithNothingWritten) {
    test_support::ScopedTempDir dir;
    test_support::PayloadModule module(Container(kMade[0]), 2);
    BlockOs refusing(true);
    test_support::ScopedOs seam(&refusing);
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    EXPECT_EQ(0, dlg.ExtractPayload());
    EXPECT_EQ(0, dlg.m_nExtracted);
    // The system's failure, not a fault of the package.
    EXPECT_EQ(payload::STEP_DECODE_MEMORY, dlg.m_failure.step);
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), dlg.m_failure.error);
    EXPECT_EQ(Names(), ListDirectory(test_support::RunFolderOf(dlg)));
    dlg.RemoveRunFiles();
    EXPECT_EQ(Names(), ListDirectory(dir.path()));
}

// A stream cut short, or a write that fails, in the middle: the entry being written is deleted
// at once, the whole ones stay for the clean-up.
TEST(ExtractCompressed, AStreamCutShortOrAFailedWriteDeletesTheEntryBeingWritten) {
    const struct {
        const char* name;
        double kept;  // of the stream
        int failAt;   // the first WriteFile that fails, or -1
    } cases[] = {
        {"a third of the stream", 1 / 3.0, -1},
        {"two thirds of the stream", 2 / 3.0, -1},
        {"all but the last 20 bytes", -20, -1},
        {"the fourth write fails", 1, 3},
    };
    for (const Made& made : kMade) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(made.path) + ": " + c.name);
            test_support::ScopedTempDir dir;
            Bytes container = Container(made);
            size_t stream = container.size() - lzma::HEADER_BYTES;
            container.resize(c.kept < 0 ? container.size() + int(c.kept)
                                        : lzma::HEADER_BYTES + size_t(stream * c.kept));
            test_support::PayloadModule module(container, 2);
            FailingWriteOs writes(c.failAt < 0 ? INT_MAX : c.failAt);
            test_support::ScopedOs seam(&writes);
            CLauncherDlg dlg;
            ASSERT_TRUE(dlg.GetTempDirectory());
            EXPECT_EQ(0, dlg.ExtractPayload());
            ExpectOnlyWholeEntriesBeforeTheLast(dlg);
            dlg.RemoveRunFiles();
            EXPECT_EQ(Names(), ListDirectory(dir.path()));
        }
    }
}

// A CRC that does not match is known only at the end: every entry was written, and the run
// fails so that the clean-up deletes them all.
TEST(ExtractCompressed, AWrongCrcFailsTheRunAfterTheLastEntry) {
    test_support::ScopedTempDir dir;
    Bytes container = Container(kMade[1]);
    container[24] ^= 0x01;
    test_support::PayloadModule module(container, 2);
    CLauncherDlg dlg;
    ASSERT_TRUE(dlg.GetTempDirectory());
    EXPECT_EQ(0, dlg.ExtractPayload());
    EXPECT_EQ(5, dlg.m_nExtracted);
    EXPECT_EQ(payload::STEP_PAYLOAD, dlg.m_failure.step);
    dlg.RemoveRunFiles();
    EXPECT_EQ(Names(), ListDirectory(dir.path()));
}

TEST_F(CompressedLauncher, APackageInstallsByteForByteAskedAndUnattended) {
    for (const Made& made : kMade) {
        for (bool unattended : {false, true}) {
            SCOPED_TRACE(std::string(made.path) + (unattended ? " /S" : " asked"));
            DeleteFileA(Report().c_str());
            driver::LauncherProcess run(Launcher(made), unattended ? "/S" : "");
            if (!unattended) {
                HWND dialog = run.WaitForLauncherDialog();
                ASSERT_NE(nullptr, dialog);
                driver::Activate(dialog);
                driver::ClickCentre(GetDlgItem(dialog, IDOK));
            }
            ASSERT_TRUE(driver::FinishWizard(WIZARD_CLASS));
            ExpectEnded(run, 0, 0);
            for (const auto& file : PackageFiles())
                EXPECT_EQ(SizeAndCrc(file.second), ReportValue(Report(), "crc_" + file.first))
                    << file.first;
            EXPECT_EQ(test_support::ReadFileBytes(PackageFolder() + "readme.txt"),
                      test_support::ReadFileBytes(m_work.PathOf("product\\readme.txt")));
        }
    }
}

// An altered or cut download: a decode error, a short stream or a CRC that does not match.
struct Damage {
    const char* name;
    std::function<void(Bytes*)> apply;
};

TEST_F(CompressedLauncher, ADamagedStreamFailsWithNothingStartedAndNothingLeft) {
    const size_t stream = lzma::HEADER_BYTES;
    const Damage cases[] = {
        {"a byte flipped in the middle",
         [&](Bytes* b) { (*b)[stream + (b->size() - stream) / 2] ^= 0x10; }},
        {"a byte flipped near the start", [&](Bytes* b) { (*b)[stream + 7] ^= 0x01; }},
        {"a byte flipped near the end", [](Bytes* b) { (*b)[b->size() - 3] ^= 0x80; }},
        {"the stream cut to two thirds", [](Bytes* b) { b->resize(b->size() * 2 / 3); }},
        {"the last byte missing", [](Bytes* b) { b->pop_back(); }},
        {"another CRC in the header", [](Bytes* b) { (*b)[24] ^= 0x01; }},
    };
    for (const Made& made : kMade) {
        for (const Damage& damage : cases) {
            SCOPED_TRACE(std::string(made.path) + ": " + damage.name);
            Bytes container = Container(made);
            damage.apply(&container);
            DeleteFileA(Report().c_str());
            driver::LauncherProcess run(Launcher(container), "/S");
            ExpectEnded(run, FAILED, 0);
            EXPECT_EQ(0, run.visibleWindowsSeen());
            EXPECT_FALSE(test_support::FileExists(Report())) << "the installer started";
        }
    }
}

TEST_F(CompressedLauncher, ADamagedStreamAskedShowsSetupFailed) {
    Bytes container = Container(kMade[0]);
    container[container.size() / 2] ^= 0x10;
    driver::LauncherProcess run(Launcher(container));
    HWND dialog = run.WaitForLauncherDialog();
    ASSERT_NE(nullptr, dialog);
    driver::Activate(dialog);
    driver::ClickCentre(GetDlgItem(dialog, IDOK));
    HWND failure = run.WaitForFailureDialog();
    ASSERT_NE(nullptr, failure);
    EXPECT_EQ(Names(), ListDirectory(m_temp.path()));
    driver::Activate(failure);
    driver::PressKey(VK_RETURN);
    ExpectEnded(run, FAILED, 1);
    EXPECT_FALSE(test_support::FileExists(Report()));
}

// Lines of the log at `path` whose step (after the time and the process) is `step`.
Names LogLinesOf(const std::string& path, const std::string& step) {
    Bytes bytes = test_support::ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    Names found;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::string line = text.substr(at, end - at);
        // After the time and the process.
        size_t stepAt = line.find(' ', 24) + 1;
        if (line.compare(stepAt, step.size() + 2, step + ": ") == 0)
            found.push_back(line.substr(stepAt + step.size() + 2));
    }
    return found;
}

TEST_F(CompressedLauncher, TheLogNamesTheCompressedRoadEachFileWrittenAndADamagedStream) {
    std::string log = m_work.PathOf("run.log");
    driver::LauncherProcess run(Launcher(kMade[1]), "/S /LOG=" + log);
    ASSERT_TRUE(driver::FinishWizard(WIZARD_CLASS));
    ExpectEnded(run, 0, 0);
    EXPECT_EQ(Names{"compressed, 65536-byte dictionary"}, LogLinesOf(log, "payload"));
    Names written = LogLinesOf(log, "write");
    EXPECT_EQ(PackageFiles().size(), written.size());
    for (const auto& file : PackageFiles()) {
        std::string tail = file.first + ", " + std::to_string(file.second.size()) + " bytes";
        bool found = false;
        for (const std::string& line : written)
            found = found || (line.size() > tail.size() &&
                              line.compare(line.size() - tail.size(), tail.size(), tail) == 0);
        EXPECT_TRUE(found) << tail;
    }

    Bytes container = Container(kMade[1]);
    container[container.size() / 2] ^= 0x10;
    std::string damaged = m_work.PathOf("damaged.log");
    driver::LauncherProcess failed(Launcher(container), "/S /LOG=" + damaged);
    ExpectEnded(failed, FAILED, 0);
    EXPECT_EQ((Names{"compressed, 65536-byte dictionary",
                     "failed: its stream is damaged or cut short"}),
              LogLinesOf(damaged, "payload"));
    EXPECT_EQ(1u, LogLinesOf(damaged, "clean-up").size());
}

// make test-large: about 2.2 GB decoded from a few hundred KB, each entry below 4 GiB.
TEST_F(CompressedLauncher, LargeAPayloadPastTwoGiBInstalls) {
    Bytes container = Container({COMPRESSED_DIR "/large.lpkz", false});
    driver::LauncherProcess run(Launcher(container), "/S");
    ExpectEnded(run, 0, 0);
    Bytes pattern = test_support::PatternBytes(251 * 4096);
    EXPECT_EQ(SizeAndCrcOfRepeats(Bytes(1 << 20, 0), LARGE_ZEROS),
              ReportValue(Report(), "crc_zeros.bin"));
    EXPECT_EQ(SizeAndCrcOfRepeats(pattern, LARGE_PATTERN),
              ReportValue(Report(), "crc_pattern.bin"));
    EXPECT_EQ(SizeAndCrc(test_support::TestInstallerBytes()),
              ReportValue(Report(), "crc_setup.exe"));
}
