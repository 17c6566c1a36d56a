// Launchers of the container under the real system: a tree of three levels, with names in four
// scripts and two empty files, installed under /S stored and compressed, byte for byte at exact
// names, and cleaned up, folders too, on code page 1252 and (JAPANESE_SYSTEM) 932; a folder the
// installer left a file in kept; one changed byte of an entry's data refused on the stored roads
// (the container's and the classic layout's checksums), nothing started and nothing left.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <map>

#include "launcher_driver.h"
#include "pe/pe_checksum.h"
#include "run_pack.h"
#include "test_installer.h"
#include "test_support.h"

namespace {

using test_support::Bytes;
using Tree = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// The image's checksum made again over a change, as a linker would: what catches the change
// is then the entry's own checksum.
void Restamp(std::vector<unsigned char>* image) {
    std::vector<unsigned char>& b = *image;
    size_t pe = b[0x3C] | b[0x3D] << 8 | b[0x3E] << 16 | size_t(b[0x3F]) << 24;
    size_t field = pe + 4 + 20 + 64;
    uint32_t sum = pe::ImageChecksum(b.data(), b.size(), field);
    for (int i = 0; i < 4; ++i) b[field + i] = (unsigned char)(sum >> 8 * i);
}

std::string Made(const std::string& name) { return driver::WindowsPath(TREE_DIR "/" + name); }

// The lines of a file, without their ends.
std::vector<std::string> Lines(const std::string& path) {
    Bytes bytes = test_support::ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += char(c);
        }
    }
    return lines;
}

// Each entry's path and SIZE:CRC, as the build made the package.
Tree Manifest() {
    Tree tree;
    for (const std::string& line : Lines(Made("manifest.txt")))
        tree[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    return tree;
}

// What the installer found beside itself: its "tree PATH=SIZE:CRC" lines.
Tree Reported(const std::string& report) {
    Tree tree;
    for (const std::string& line : Lines(report)) {
        if (line.compare(0, 5, "tree ") != 0) continue;
        size_t equals = line.rfind('=');
        tree[line.substr(5, equals - 5)] = line.substr(equals + 1);
    }
    return tree;
}

// The bytes of entry `index` of the made packages, as make_tree_package.py writes them.
Bytes Content(int index) {
    char head[64];
    snprintf(head, sizeof head, "entry %03d of the tree package\r\n", index);
    Bytes bytes = test_support::BytesOf(head);
    for (int k = 0; k < 97 * index % 3001; ++k) bytes.push_back((unsigned char)((index * 7 + k) % 251));
    return bytes;
}

class ContainerLauncher : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_work.ok());
        ASSERT_TRUE(m_temp.ok());
        bool japanese = std::getenv("JAPANESE_SYSTEM") != nullptr;
        ASSERT_EQ(japanese ? 932u : 1252u, GetACP());
    }
    void TearDown() override { SetEnvironmentVariableA("TEST_INSTALLER_SETTINGS", nullptr); }

    // The installer's settings, outside the package: its report, the tree, `more`.
    void Settings(const test_support::Settings& more = {}) {
        test_support::Settings settings = {{"report", Report()}, {"crc_tree", "1"}};
        settings.insert(settings.end(), more.begin(), more.end());
        std::string path = m_work.PathOf("settings.cfg");
        ASSERT_TRUE(test_support::WriteFileBytes(path, test_support::SettingsFile(settings)));
        SetEnvironmentVariableA("TEST_INSTALLER_SETTINGS", path.c_str());
    }
    std::string Report() const { return m_work.PathOf("report.txt"); }
    std::string Log() const { return m_work.PathOf("run.log"); }

    std::string Launcher(const Bytes& bytes) {
        std::string exe = m_work.PathOf("launcher.exe");
        EXPECT_TRUE(test_support::WriteFileBytes(exe, bytes));
        return exe;
    }

    // Runs the launcher unattended, logging; its exit code.
    DWORD Run(const std::string& exe) {
        DeleteFileA(Report().c_str());
        DeleteFileA(Log().c_str());
        driver::LauncherProcess run(exe, "/S /LOG=" + Log());
        DWORD code = 0xDEAD;
        EXPECT_TRUE(run.WaitForExit(&code));
        EXPECT_EQ(0, run.failureDialogsSeen());
        return code;
    }

    test_support::ScopedTempDir m_work;
    test_support::ScopedTempDir m_temp;  // made second, so it is the TMP in force
};

}  // namespace

TEST_F(ContainerLauncher, ATreeArrivesByteForByteAtExactNamesAndGoesWhole) {
    Tree expected = Manifest();
    ASSERT_EQ(100u, expected.size());
    Settings();
    for (const char* made : {"tree_stored.exe", "tree_compressed.exe"}) {
        EXPECT_EQ(0u, Run(Launcher(test_support::ReadFileBytes(Made(made))))) << made;
        EXPECT_EQ(expected, Reported(Report())) << made;
        EXPECT_EQ(Names(), test_support::ListDirectory(m_temp.path())) << made;
    }
}

TEST_F(ContainerLauncher, AFolderTheInstallerLeftAFileInIsKept) {
    Settings({{"leave_file", "redist\\left.txt"}});
    EXPECT_EQ(0u, Run(Launcher(test_support::ReadFileBytes(Made("tree_stored.exe")))));
    std::string run = test_support::RunFolderIn(m_temp.path());
    ASSERT_NE("", run);
    EXPECT_EQ(Names({"redist"}), test_support::ListDirectory(run));
    EXPECT_EQ(Names({"left.txt"}), test_support::ListDirectory(run + "redist"));
    test_support::RemoveTree(run);
}

// The first, middle and last byte of an entry's data changed: the launcher checks each entry
// as it writes it, so the run fails before the installer starts, the entry named in the log,
// and verify refuses the launcher too.
TEST_F(ContainerLauncher, AChangedByteOfAnEntryFailsTheRunWithNothingStartedNorLeft) {
    Settings();
    const struct {
        const char* made;
        int entry;
    } roads[] = {{"tree_stored.exe", 40}, {"flat_classic.exe", 3}};
    for (const auto& road : roads) {
        Bytes good = test_support::ReadFileBytes(Made(road.made));
        Bytes data = Content(road.entry);
        auto found = std::search(good.begin(), good.end(), data.begin(), data.end());
        ASSERT_NE(good.end(), found) << road.made;
        size_t at = size_t(found - good.begin());
        for (size_t offset : {size_t(0), data.size() / 2, data.size() - 1}) {
            Bytes bad = good;
            bad[at + offset] ^= 0x20;
            Restamp(&bad);
            std::string exe = Launcher(bad);
            EXPECT_EQ(1u, Run(exe)) << road.made << " " << offset;
            EXPECT_FALSE(test_support::FileExists(Report())) << road.made << " " << offset;
            EXPECT_EQ(Names(), test_support::ListDirectory(m_temp.path())) << road.made;
            Bytes logged = test_support::ReadFileBytes(Log());
            std::string log(logged.begin(), logged.end());
            EXPECT_NE(std::string::npos, log.find("its bytes differ from its checksum")) << log;
            std::string errors;
            EXPECT_EQ(1, RunPack({"launcher-pack", "verify", exe}, &errors)) << road.made;
            EXPECT_NE(std::string::npos, errors.find("its bytes differ from its checksum"))
                << errors;
        }
    }
}
