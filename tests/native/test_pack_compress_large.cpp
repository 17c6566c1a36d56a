// wrap --compress of a package that decompresses past 4 GiB, far beyond what a launcher can
// hold: the launcher stays small, and list, verify and extract follow its 64-bit offsets.
// Labelled large: make test-large runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "pack_files.h"

using namespace pack_test;

namespace {

const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";
const uint64_t kEntryBytes = (uint64_t(21) << 30) / 10;  // 2.1 GiB of zeros, twice

class CompressLarge : public FilesTest {};

// Whether the file at `path` holds `size` zero bytes, read in pieces.
bool HoldsZeros(const std::string& path, uint64_t size) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return false;
    std::vector<unsigned char> piece(1 << 20);
    uint64_t total = 0;
    for (size_t got; (got = std::fread(piece.data(), 1, piece.size(), file.get())) > 0;) {
        for (size_t i = 0; i < got; ++i)
            if (piece[i]) return false;
        total += got;
    }
    return total == size;
}

}  // namespace

TEST_F(CompressLarge, APayloadPastFourGiBRoundTrips) {
    File("pkg/setup.exe", ProgramHeaders());
    for (const char* name : {"pkg/a.bin", "pkg/b.bin"}) {
        std::FILE* f = std::fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fclose(f);
        fs::resize_file(PathOf(name), kEntryBytes);  // sparse: no disk for the package itself
    }
    PackRun run = Pack({"wrap", "-o", PathOf("big.exe"), "--stub", kStub, "--compress",
                        "--compress-level=0", PathOf("pkg")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_LT(fs::file_size(PathOf("big.exe")), uint64_t(16) << 20);

    run = Pack({"list", PathOf("big.exe")});
    ASSERT_EQ(0, run.status) << run.err;
    uint64_t second = 4 + 6 + kEntryBytes;  // a.bin's record, then b.bin's
    uint64_t end = 2 * second + 4 + 10 + ProgramHeaders().size();
    EXPECT_NE(std::string::npos, run.out.find("2\tb.bin\t" + std::to_string(kEntryBytes) + "\t" +
                                              std::to_string(second) + "\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("end marker at offset " + std::to_string(end) + "; " +
                                              std::to_string(end + 4) + " bytes\n"))
        << run.out;

    run = Pack({"verify", PathOf("big.exe")});
    ASSERT_EQ(0, run.status) << run.err;

    run = Pack({"extract", "-o", PathOf("out"), PathOf("big.exe")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(HoldsZeros(PathOf("out/a.bin"), kEntryBytes));
    EXPECT_TRUE(HoldsZeros(PathOf("out/b.bin"), kEntryBytes));
    EXPECT_EQ(ProgramHeaders(), ReadAll(PathOf("out/setup.exe")));
}
