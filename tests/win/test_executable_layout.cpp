// The launcher executables as built: the resource section at a page boundary of the file, so
// that Wine maps the payload instead of copying it, and a checksum that still holds after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <imagehlp.h>

#include <string>

#include "launcher_driver.h"
#include "test_support.h"

namespace {

const DWORD PAGE = 4096;

struct Built {
    const char* name;
    const char* path;
};

const Built BUILT[] = {
    {"launcher-stub.exe", LAUNCHER_STUB_EXE},
    {"launcher.exe", LAUNCHER_EXE},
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

TEST(ExecutableLayout, ResourcesBeginAtAPageOfTheFileAndTheChecksumHolds) {
    for (const Built& built : BUILT) {
        std::string path = driver::WindowsPath(built.path);
        DWORD offset = ResourceFileOffset(test_support::ReadFileBytes(path));
        EXPECT_NE(0u, offset) << built.name;
        EXPECT_EQ(0u, offset % PAGE) << built.name << " at " << offset;
        DWORD header = 0, computed = 0;
        ASSERT_EQ(DWORD(CHECKSUM_SUCCESS), MapFileAndCheckSumA(path.c_str(), &header, &computed))
            << built.name;
        EXPECT_EQ(computed, header) << built.name;
    }
}

}  // namespace
