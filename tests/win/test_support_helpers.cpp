// The shared test helpers themselves: a payload module, a private temporary directory, and
// the guards that end helper programs.
#include <gtest/gtest.h>

#include "framework/winapp.h"
#include "test_installer.h"
#include "test_support.h"

using namespace test_support;

TEST(TestSupport, ModuleCarriesThePayloadAsResourceFileOne) {
    // The data holds CR LF and 0x1A, bytes a text-mode copy could alter. The payload comes to 23
    // bytes: 4, then 4 + 10 ("setup.exe" and its null) + 5 for the entry.
    Bytes payload = BuildPayload({{"setup.exe", BytesOf("MZ\r\n\x1a")}});
    PayloadModule module(payload);
    ASSERT_TRUE(module.ok());
    EXPECT_EQ(module.module(), AfxGetResourceHandle());
    HRSRC found = FindResourceA(AfxGetResourceHandle(), "#1", "FILE");
    ASSERT_NE(nullptr, found);
    // A mismatch must stop the test here, since the copy below reads payload.size() bytes straight
    // from the resource's memory.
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
        // GetTempPathA ends its answer with a backslash, so the match also holds path() to that
        // form.
        ASSERT_NE(0u, GetTempPathA(sizeof buffer, buffer));
        EXPECT_STREQ(path.c_str(), buffer);
        ASSERT_TRUE(WriteFileBytes(dir.PathOf("a.txt"), BytesOf("abc")));
        // Windows refuses to delete a read-only file, so the removal checked below has to clear
        // this attribute first.
        SetFileAttributesA(dir.PathOf("a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(BytesOf("abc"), ReadFileBytes(dir.PathOf("a.txt")));
    }
    EXPECT_FALSE(FileExists(path));
    char buffer[MAX_PATH + 1];
    GetTempPathA(sizeof buffer, buffer);
    EXPECT_STRNE(path.c_str(), buffer);
}

// What guards a test that dies half-way: closing the job (as the system does for a process
// that ends) ends the program in it, window and all.
TEST(TestSupport, ClosingTheJobEndsItsProgram) {
    std::string line = "\"" + TestInstallerPath() + "\" /linger 60000 TestSupportJobHolder";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    CloseHandle(info.hThread);
    HANDLE job = KillOnCloseJob(info.hProcess);
    EXPECT_NE(nullptr, job);
    // Zero means the program has started and waits for input, so its window is looked up without
    // polling.
    EXPECT_EQ(0u, WaitForInputIdle(info.hProcess, 30000));
    EXPECT_NE(nullptr, FindWindowA("TestSupportJobHolder", nullptr));
    if (job) CloseHandle(job);
    bool ended = WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    // Reached only when closing the job did not end the program, so that a failing test leaves no
    // process behind.
    if (!ended) TerminateProcess(info.hProcess, 0);
    CloseHandle(info.hProcess);
}

TEST(TestSupport, WindowHolderHoldsItsWindowForItsLifeOnly) {
    {
        WindowHolder holder("TestSupportHolder", 60000);
        ASSERT_TRUE(holder.running());
        EXPECT_NE(nullptr, FindWindowA("TestSupportHolder", nullptr));
    }
    // No wait precedes either lookup: the constructor must return after the window exists, the
    // destructor after it is gone.
    EXPECT_EQ(nullptr, FindWindowA("TestSupportHolder", nullptr));
}
