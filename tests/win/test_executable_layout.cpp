// The layout of launchers that carry a payload: the built launcher.exe and one that wrap writes
// from the stub have the resource section at a page boundary of the file, so that Wine maps
// the payload instead of copying it, and a checksum that still holds after the move.
#include <gtest/gtest.h>
#include <windows.h>

#include <imagehlp.h>

#include <sstream>
#include <string>

#include "cli/cli.h"
#include "launcher_driver.h"
#include "test_support.h"

namespace {

const DWORD PAGE = 4096;

struct Built {
    std::string name;
    std::string path;
};

// The file offset of the resource section's raw data; 0 when there is none.
DWORD ResourceFileOffset(const test_support::Bytes& file) {
    if (file.size() < sizeof(IMAGE_DOS_HEADER)) return 0;
    PIMAGE_NT_HEADERS nt = ImageNtHeader(const_cast<unsigned char*>(file.data()));
    if (!nt) return 0;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::string((const char*)section->Name, 5) == ".rsrc") return section->PointerToRawData;
    }
    return 0;
}

// A launcher that wrap writes from the stub, carrying a package of one installer.
std::string WrapTheStub(const test_support::ScopedTempDir& dir) {
    std::string setup = dir.PathOf("setup.exe");
    EXPECT_TRUE(test_support::WriteFileBytes(setup, test_support::BytesOf("MZ installer")));
    std::string out = dir.PathOf("wrapped.exe");
    std::string stub = driver::WindowsPath(LAUNCHER_STUB_EXE);
    const char* args[] = {"launcher-pack", "wrap",       "-o",         out.c_str(),
                          "--stub",        stub.c_str(), setup.c_str()};
    std::ostringstream output, errors;
    EXPECT_EQ(0, pack::RunCli(7, args, output, errors)) << errors.str();
    return out;
}

TEST(ExecutableLayout, ResourcesBeginAtAPageOfTheFileAndTheChecksumHolds) {
    test_support::ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    const Built built[] = {{"launcher.exe", driver::WindowsPath(LAUNCHER_EXE)},
                           {"the stub wrapped", WrapTheStub(dir)}};
    for (const Built& b : built) {
        DWORD offset = ResourceFileOffset(test_support::ReadFileBytes(b.path));
        EXPECT_NE(0u, offset) << b.name;
        EXPECT_EQ(0u, offset % PAGE) << b.name << " at " << offset;
        DWORD header = 0, computed = 0;
        ASSERT_EQ(DWORD(CHECKSUM_SUCCESS), MapFileAndCheckSumA(b.path.c_str(), &header, &computed))
            << b.name;
        EXPECT_EQ(computed, header) << b.name;
    }
}

}  // namespace
