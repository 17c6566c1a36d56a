// The shared test helpers themselves: a payload module and a private temporary directory.
#include <gtest/gtest.h>

#include "framework/winapp.h"
#include "test_support.h"

using namespace test_support;

TEST(TestSupport, ModuleCarriesThePayloadAsResourceFileOne) {
    Bytes payload = BuildPayload({{"setup.exe", BytesOf("MZ\r\n\x1a")}});
    PayloadModule module(payload);
    ASSERT_TRUE(module.ok());
    EXPECT_EQ(module.module(), AfxGetResourceHandle());
    HRSRC found = FindResourceA(AfxGetResourceHandle(), "#1", "FILE");
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(payload.size(), SizeofResource(module.module(), found));
    auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module.module(), found)));
    EXPECT_EQ(payload, Bytes(bytes, bytes + payload.size()));
}

TEST(TestSupport, DefaultModuleHasNoPayload) {
    PayloadModule module;
    ASSERT_TRUE(module.ok());
    EXPECT_EQ(nullptr, FindResourceA(AfxGetResourceHandle(), "#1", "FILE"));
}

TEST(TestSupport, TempDirIsTheTempPathAndIsRemovedAfter) {
    std::string path;
    {
        ScopedTempDir dir;
        ASSERT_TRUE(dir.ok());
        path = dir.path();
        char buffer[MAX_PATH + 1];
        ASSERT_NE(0u, GetTempPathA(sizeof buffer, buffer));
        EXPECT_STREQ(path.c_str(), buffer);
        ASSERT_TRUE(WriteFileBytes(dir.PathOf("a.txt"), BytesOf("abc")));
        SetFileAttributesA(dir.PathOf("a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(BytesOf("abc"), ReadFileBytes(dir.PathOf("a.txt")));
    }
    EXPECT_FALSE(FileExists(path));
    char buffer[MAX_PATH + 1];
    GetTempPathA(sizeof buffer, buffer);
    EXPECT_STRNE(path.c_str(), buffer);
}
