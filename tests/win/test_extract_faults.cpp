// Extraction where the system fails on cue, through the platform seam: the temporary path,
// short writes, the writes of each entry, the code page.
#include <gtest/gtest.h>

#include <cstring>

#include "payload/system_code_page.h"
#include "payload/write_pieces.h"
#include "test_support.h"
#include "ui/launcher_dlg.h"

using namespace test_support;

namespace {

// GetTempPathA answers with a fixed text and return value.
class TempPathOs : public platform::Os {
  public:
    TempPathOs(const char* text, DWORD result) : m_text(text), m_result(result) {}
    DWORD GetTempPathA(DWORD length, LPSTR buffer) override {
        if (m_text) lstrcpynA(buffer, m_text, int(length));
        return m_result;
    }

  private:
    const char* m_text;
    DWORD m_result;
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
    struct Case {
        const char* text;
        DWORD result;
        bool ok;
        const char* expected;
    } cases[] = {
        {"C:\\x\\", 0, false, ""},      // the call failed
        {"", 3, false, ""},             // an empty text
        {nullptr, 1500, false, ""},     // too long: the length it needs, nothing filled
        {nullptr, 1020, false, ""},     // one byte too long for the 1020 it was given
        {"C:\\x", 4, true, "C:\\x\\"},  // no trailing backslash: one is added
        {"C:\\x\\", 5, true, "C:\\x\\"},
    };
    for (const Case& c : cases) {
        TempPathOs fake(c.text, c.result);
        ScopedOs seam(&fake);
        CLauncherDlg dlg;
        EXPECT_EQ(c.ok, dlg.GetTempDirectory()) << c.result;
        EXPECT_STREQ(c.expected, dlg.m_strTempDir) << c.result;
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

// A full disk: the entry that does not fit fails extraction once its file is closed.
TEST(ExtractPayload, AShortOrFailedWriteFailsAtThatEntry) {
    for (bool fail : {false, true}) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kSetup, kAlpha, kGamma}));
        RecordingOs recording(1, fail);
        ScopedOs seam(&recording);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
        EXPECT_EQ(0, dlg.ExtractPayload()) << fail;
        EXPECT_EQ(2, dlg.m_nExtracted) << fail;
        EXPECT_EQ(2, recording.closes) << fail;
        EXPECT_EQ(std::vector<std::string>({"alpha.txt", "setup.exe"}), ListDirectory(dir.path()));
        EXPECT_EQ(fail ? 0u : 2500u, ReadFileBytes(dir.PathOf("alpha.txt")).size()) << fail;
    }
}

// An entry larger than a piece: consecutive pieces straight from the resource, the last one
// the rest; a short or failed second piece fails there, the file closed with what reached it.
TEST(ExtractPayload, AnEntryLargerThanAPieceIsWrittenInPiecesUntilOneFails) {
    const DWORD piece = payload::EXTRACT_PIECE_BYTES;
    const PackEntry big = {"big.dat", PatternBytes(2 * piece + piece / 2)};
    struct Case {
        size_t shortAt;
        bool fail;
        size_t writes;    // calls to WriteFile in all
        size_t bigBytes;  // what big.dat holds afterwards
    } cases[] = {
        {SIZE_MAX, false, 5, big.data.size()},
        {2, false, 3, piece + piece / 2},
        {2, true, 3, piece},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        PayloadModule module(BuildPayload({kSetup, big, kGamma}));
        ASSERT_TRUE(module.ok());
        RecordingOs recording(c.shortAt, c.fail);
        ScopedOs seam(&recording);
        CLauncherDlg dlg;
        ASSERT_TRUE(dlg.GetTempDirectory());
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
        Bytes written = ReadFileBytes(dir.PathOf(big.name));
        EXPECT_EQ(c.bigBytes, written.size());
        EXPECT_TRUE(written == Bytes(big.data.begin(), big.data.begin() + c.bigBytes)) << c.shortAt;
        EXPECT_EQ(whole, ReadFileBytes(dir.PathOf(kGamma.name)) == kGamma.data);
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
