// The built launcher.exe's icon: one group, 128, of one 32 x 32 image in 16 colours.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "launcher_driver.h"

namespace {

// The layout of an icon group resource: a header, then one entry per image.
#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Packing to 2 keeps the entry at 14 bytes: bytesInRes starts at offset 8 and id at 12. Default
// alignment would pad it to 16, and the size check of 6 + 14 = 20 would fail.
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

class LauncherIcon : public ::testing::Test {
  protected:
    void SetUp() override {
        m_module = LoadLibraryExA(driver::WindowsPath(LAUNCHER_EXE).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp fails, so the handle can still be null
        // here.
        if (m_module) FreeLibrary(m_module);
    }

    // The bytes of resource `id` of `type`, or null.
    const BYTE* Resource(LPCSTR type, LPCSTR id, DWORD* size) {
        // FindResourceA takes the name before the type, the reverse of this helper. A missing
        // resource gives size 0 and null; a returned pointer holds only until TearDown frees the
        // module.
        HRSRC found = FindResourceA(m_module, id, type);
        *size = found ? SizeofResource(m_module, found) : 0;
        HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
        return loaded ? (const BYTE*)LockResource(loaded) : nullptr;
    }

    HMODULE m_module = nullptr;
};

// A group named by a string is recorded as 0, so it still counts as an extra group and breaks the
// comparison with {128}. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    ((std::vector<ULONG_PTR>*)names)->push_back(IS_INTRESOURCE(name) ? (ULONG_PTR)name : 0);
    return TRUE;
}

TEST_F(LauncherIcon, IsTheOnlyGroupAndHoldsOneImageOf32By32In16Colours) {
    std::vector<ULONG_PTR> groups;
    EnumResourceNamesA(m_module, (LPCSTR)RT_GROUP_ICON, CollectName, (LONG_PTR)&groups);
    EXPECT_EQ(groups, std::vector<ULONG_PTR>{128});

    DWORD size = 0;
    const BYTE* group = Resource((LPCSTR)RT_GROUP_ICON, MAKEINTRESOURCEA(128), &size);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(size, sizeof(GroupHeader) + sizeof(GroupEntry));
    const GroupHeader* header = (const GroupHeader*)group;
    const GroupEntry* entry = (const GroupEntry*)(group + sizeof(GroupHeader));
    EXPECT_EQ(header->type, 1);
    EXPECT_EQ(header->count, 1);
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    EXPECT_EQ(entry->colorCount, 16);
    EXPECT_EQ(entry->bitCount, 4);

    // The image itself says the same: colour and mask rows together are twice as high.
    const BYTE* image = Resource((LPCSTR)RT_ICON, MAKEINTRESOURCEA(entry->id), &size);
    ASSERT_NE(image, nullptr);
    ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER* bitmap = (const BITMAPINFOHEADER*)image;
    EXPECT_EQ(bitmap->biWidth, 32);
    EXPECT_EQ(bitmap->biHeight, 64);
    EXPECT_EQ(bitmap->biBitCount, 4);
    // By now size has been overwritten with the RT_ICON resource's length, which the group entry
    // must state exactly.
    EXPECT_EQ(size, entry->bytesInRes);
}

TEST_F(LauncherIcon, LoadsAsTheSystemIconSize) {
    HICON icon = LoadIconA(m_module, MAKEINTRESOURCEA(128));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, GetSystemMetrics(SM_CXICON));
    // GetIconInfo hands the caller copies of both bitmaps to delete; hbmColor is null for a black
    // and white icon. The icon itself is shared by LoadIconA and is not destroyed.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

}  // namespace
