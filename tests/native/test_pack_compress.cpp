// wrap --compress on real files: round trips through extract, its options and settings keys,
// list and verify of compressed launchers, and their refusal of broken ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "compress/payload_compressor.h"
#include "image/launcher_image.h"
#include "lzma/lzma_header.h"
#include "memory_wrap.h"
#include "pack/launcher_file.h"
#include "pack_files.h"

using namespace pack_test;

namespace {

// Checks compression from the outside: a test runs the tool's commands on the six files that SetUp
// leaves under pkg/ and judges exit status, messages and files on disk. Wrap makes a launcher,
// PayloadOf takes the payload out of it, and list, verify and extract read it back. For broken
// input the container's bytes are altered and put into the stub in memory, so that wrap has no
// part in them. The last test needs no files and checks only the arithmetic of the sample ranges.
const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

// Bytes that look like x86 code: CALLs and JMPs with relative targets among other opcodes.
Bytes CodeLike(size_t size) {
    Bytes code(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        // Offsets 0, 7, 14 and so on get 0xE8, the CALL with a 32-bit relative target; bits 16 to
        // 18 of the state pick the bytes between from the eight listed. The eighth is a
        // written-out zero, so the literal's own terminator at index 8 is never reached.
        code[i] =
            i % 7 == 0 ? 0xE8 : uint8_t("\x55\x8B\xEC\x83\xC4\x50\x6A\x00"[(state >> 16) % 8]);
    }
    return code;
}

// Gives data that hardly compresses, the same for the same seed. Each byte is the top eight bits
// of the new state, as the low bits of such a generator repeat after short periods.
Bytes Random(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (unsigned char& b : bytes) b = uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
    return bytes;
}

// Keeps the package's contents in files_ as the expected result of an extract, so a test that
// changes pkg/ has to change files_ with it.
class Compress : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        Bytes setup = ProgramHeaders();
        // Brings the program to exactly 3000 bytes whatever the headers take, filled with NOPs.
        setup.resize(3000, 0x90);
        Bytes text;
        for (int i = 0; i < 4000; ++i) {
            const char* line = "a line of text that repeats, with a number: ";
            text.insert(text.end(), line, line + std::strlen(line));
            text.push_back('0' + i % 10);
            text.push_back('\n');
        }
        // setup.exe stays first, as the list test takes its size from files_[0]. Six entries also
        // make the end record number 7, which the table of broken containers names. Together they
        // hold 677001 bytes, 184000 of them the text: 4000 lines of 46.
        files_ = {{"setup.exe", setup},         {"code.dll", CodeLike(150000)},
                  {"readme.txt", text},         {"random.bin", Random(40000, 7)},
                  {"zeros.dat", Bytes(300000)}, {"one.txt", Text("x")}};
        for (const auto& [name, data] : files_) File("pkg/" + name, data);
    }

    // The folder goes last, so an options list may end in an operand of its own: {"--compress",
    // "lzma"} passes lzma as one more path before pkg.
    PackRun Wrap(const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> args = {"wrap", "-o", PathOf(out), "--stub", kStub};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(PathOf("pkg"));
        return Pack(args);
    }

    // The payload resource's id and bytes of a launcher file.
    uint16_t PayloadOf(const std::string& name, Bytes* payload) {
        Bytes file = ReadAll(PathOf(name));
        pe::Launcher launcher;
        std::string why;
        EXPECT_EQ("", pe::ReadLauncher(file.data(), file.size(), &launcher).text);
        const pe::ResourceLeaf& leaf = *launcher.payload;
        // The leaf's offset counts from the start of the file, so it indexes the bytes just read.
        // A compressed payload comes out with its header in front.
        payload->assign(file.begin() + leaf.fileOffset,
                        file.begin() + leaf.fileOffset + leaf.dataSize);
        return launcher.payloadId;
    }

    // The launcher of the stub with `container` as its compressed payload, written to `name`.
    void WriteCompressedLauncher(const std::string& name, const Bytes& container) {
        Bytes stub = ReadAll(kStub);
        pe::Launcher launcher;
        std::string why;
        // A failed ASSERT leaves only this helper and the calling test goes on, so it may then
        // find no file, or the one of its previous case.
        ASSERT_EQ("", pe::ReadLauncher(stub.data(), stub.size(), &launcher).text);
        Bytes out = WrapLauncherInMemory(launcher, container, &why, pe::PAYLOAD_COMPRESSED_ID);
        ASSERT_FALSE(out.empty()) << why;
        WriteAll(PathOf(name), out);
    }

    void ExpectExtractedWhole(const std::string& launcher, const std::string& folder) {
        PackRun run = Pack({"extract", "-o", PathOf(folder), PathOf(launcher)});
        ASSERT_EQ(0, run.status) << run.err;
        for (const auto& [name, data] : files_)
            EXPECT_EQ(data, ReadAll(PathOf(folder + "/" + name))) << launcher << ": " << name;
    }

    std::vector<std::pair<std::string, Bytes>> files_;
};

}  // namespace

// Stored and compressed at several settings give back the same files; the compressed launcher
// holds FILE 2 and no FILE 1, and is smaller.
TEST_F(Compress, RoundTripsThroughExtractByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        uint16_t payloadId;
    } cases[] = {
        {"stored.exe", {}, pe::PAYLOAD_STORED_ID},
        {"none.exe", {"--compress=none"}, pe::PAYLOAD_STORED_ID},
        {"default.exe", {"--compress"}, pe::PAYLOAD_COMPRESSED_ID},
        {"level0.exe", {"--compress=lzma", "--compress-level=0"}, pe::PAYLOAD_COMPRESSED_ID},
        {"small-dict.exe", {"--compress", "--dictionary=4KiB"}, pe::PAYLOAD_COMPRESSED_ID},
        {"bytes-dict.exe", {"--compress", "--dictionary", "65536"}, pe::PAYLOAD_COMPRESSED_ID},
    };
    // Filled by the stored cases, which must therefore stand first in the table: the compressed
    // ones are measured against its size, and with nothing stored the limit would be 0 and each of
    // them would fail.
    Bytes stored;
    for (const Case& c : cases) {
        PackRun run = Wrap(c.name, c.options);
        ASSERT_EQ(0, run.status) << c.name << ": " << run.err;
        Bytes payload;
        EXPECT_EQ(c.payloadId, PayloadOf(c.name, &payload)) << c.name;
        if (c.payloadId == pe::PAYLOAD_STORED_ID) {
            if (!stored.empty()) EXPECT_EQ(stored, payload) << c.name;
            stored = payload;
        } else {
            // Half has to be enough at level 0 and with a 4 KiB dictionary too, header included.
            // The zeros and the repeating text make up 484000 of the 677001 bytes, which leaves
            // room for the random file.
            EXPECT_LT(payload.size(), stored.size() / 2) << c.name;
            EXPECT_NE(std::string::npos, run.out.find(", compressed to ")) << run.out;
        }
        ExpectExtractedWhole(c.name, std::string("out-") + c.name);
    }
}

// A compressed launcher given as the stub is rewrapped either way.
TEST_F(Compress, ACompressedLauncherServesAsTheStub) {
    ASSERT_EQ(0, Wrap("first.exe", {"--compress"}).status);
    Bytes payload;
    // Both rounds start from a stub that already holds a compressed payload. The old one has to
    // give way under either id, since a launcher left with both would be refused.
    for (const char* option : {"--compress=none", "--compress"}) {
        PackRun run = Pack({"wrap", "-o", PathOf("again.exe"), "--stub", PathOf("first.exe"),
                            option, PathOf("pkg")});
        ASSERT_EQ(0, run.status) << run.err;
        uint16_t expected =
            std::string(option) == "--compress" ? pe::PAYLOAD_COMPRESSED_ID : pe::PAYLOAD_STORED_ID;
        EXPECT_EQ(expected, PayloadOf("again.exe", &payload));
        // The option's text is part of the folder's name, out--compress=none and out--compress, so
        // neither round can pass on files that the other extracted.
        ExpectExtractedWhole("again.exe", std::string("out") + option);
    }
}

// A level or dictionary without compression is bad usage (2) on the command line and bad input
// (1) in a settings file, as every bad line of it; a bad value is bad input; nothing is written.
TEST_F(Compress, MisuseAndBadValuesAreRefused) {
    struct Case {
        std::vector<std::string> options;
        std::string settings;  // the settings file, when not empty
        // Follows where the stray level or dictionary came from, not where compression was turned
        // off: --compress-level=3 over a file with compress = none gives 2, a level in the file
        // itself gives 1.
        int status;
        // Sizes stand just outside the range, 4095 against 4096 bytes and 65 MiB against 64.
        // 99999999999999MiB is about 1.05e20 bytes, more than 64 bits hold, so a product that
        // wrapped round could pass for some other size.
        const char* message;
    } cases[] = {
        {{"--compress-level=3"}, "", 2, "--compress-level '3': a level or a dictionary needs"},
        {{"--dictionary=1MiB"}, "", 2, "--dictionary '1MiB': a level or a dictionary needs"},
        {{"--compress=none", "--compress-level=3"}, "", 2, "needs compression"},
        {{}, "compress-level = 3\n", 1, "settings.conf:1: compress-level: a level"},
        {{}, "compress = none\ndictionary = 8MiB\n", 1, "settings.conf:2: dictionary: a level"},
        {{"--compress-level=3"}, "compress = none\n", 2, "--compress-level '3': a level"},
        {{"--compress=zip"}, "", 1, "--compress 'zip': it is neither lzma nor none"},
        {{"--compress", "--compress-level=10"}, "", 1, "'10': it is not one of 0 to 9"},
        {{"--compress", "--compress-level=x"}, "", 1, "'x': it is not one of 0 to 9"},
        {{"--compress", "--dictionary=4095"}, "", 1, "'4095': it is not 4 KiB to 64 MiB"},
        {{"--compress", "--dictionary=65MiB"}, "", 1, "'65MiB': it is not 4 KiB to 64 MiB"},
        {{"--compress", "--dictionary=8M"}, "", 1, "'8M': it is not 4 KiB to 64 MiB"},
        {{"--compress", "--dictionary=99999999999999MiB"}, "", 1, "it is not 4 KiB"},
        {{}, "compress = gzip\n", 1, "settings.conf:1: compress: it is neither lzma nor none"},
        {{"--compress", "lzma"}, "", 1, "lzma: cannot be read"},  // an operand, as GNU reads it
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        // Rows without settings run without --settings, though the settings.conf of an earlier row
        // may still lie in the folder.
        if (!c.settings.empty()) {
            File("settings.conf", Text(c.settings));
            options.push_back("--settings=" + PathOf("settings.conf"));
        }
        PackRun run = Wrap("out.exe", options);
        EXPECT_EQ(c.status, run.status) << c.message << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(fs::exists(PathOf("out.exe"))) << c.message;
    }
}

// The settings file's keys, and the command line over them.
TEST_F(Compress, SettingsKeysAndTheCommandLineOverThem) {
    struct Case {
        std::string settings;
        std::vector<std::string> options;
        uint16_t payloadId;
        // An empty string marks a stored payload, for which list must show no compression block. A
        // bare "dictionary\t" leaves the default size open, while 64KiB and 128KiB must come out
        // as 65536 and 131072.
        const char* dictionary;  // as list shows it, for a compressed payload
    } cases[] = {
        {"compress = lzma\n", {}, pe::PAYLOAD_COMPRESSED_ID, "dictionary\t"},
        {"compress = lzma\ndictionary = 64KiB\ncompress-level = 1\n",
         {},
         pe::PAYLOAD_COMPRESSED_ID,
         "dictionary\t65536\n"},
        {"compress = lzma\ndictionary = 64KiB\n",
         {"--dictionary=128KiB"},
         pe::PAYLOAD_COMPRESSED_ID,
         "dictionary\t131072\n"},
        {"compress = lzma\ncompress-level = 2\n", {"--compress=none"}, pe::PAYLOAD_STORED_ID, ""},
        {"compress = none\n", {"--compress"}, pe::PAYLOAD_COMPRESSED_ID, "dictionary\t"},
        {"# packing\ncompress = none\n", {}, pe::PAYLOAD_STORED_ID, ""},
    };
    for (const Case& c : cases) {
        File("settings.conf", Text(c.settings));
        std::vector<std::string> options = c.options;
        // Comes after the row's own options and these still win, so precedence goes by source and
        // not by position. A level in the file is also no misuse when only the command line turns
        // compression off.
        options.push_back("--settings=" + PathOf("settings.conf"));
        PackRun run = Wrap("out.exe", options);
        ASSERT_EQ(0, run.status) << c.settings << run.err;
        Bytes payload;
        EXPECT_EQ(c.payloadId, PayloadOf("out.exe", &payload)) << c.settings;
        run = Pack({"list", PathOf("out.exe")});
        ASSERT_EQ(0, run.status) << run.err;
        if (*c.dictionary)
            EXPECT_NE(std::string::npos, run.out.find(c.dictionary)) << c.settings << run.out;
        else
            EXPECT_EQ(std::string::npos, run.out.find("compression:")) << run.out;
    }
}

// The expected numbers are read from the launcher itself, the container's length and the decoded
// size in its header, and both formats of list must show them.
TEST_F(Compress, ListAndVerifyShowWhatTheyRead) {
    ASSERT_EQ(0, Wrap("out.exe", {"--compress", "--dictionary=64KiB"}).status);
    Bytes container;
    ASSERT_EQ(pe::PAYLOAD_COMPRESSED_ID, PayloadOf("out.exe", &container));
    uint64_t decoded = lzma::HEADER_BYTES;
    lzma::Header header;
    ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(container.data(), container.size(), &header));
    decoded = header.decodedBytes;

    PackRun run = Pack({"list", PathOf("out.exe")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("\t" + std::to_string(files_[0].second.size()) + "\t"))
        << run.out;
    // Stops before the filter's name, because the x86 filter is chosen by judging samples of the
    // payload.
    std::string block = "compression:\nmethod\tlzma\nfilter\t";
    EXPECT_NE(std::string::npos, run.out.find(block)) << run.out;
    EXPECT_NE(std::string::npos,
              run.out.find("\ndictionary\t65536\nproperties\tlc 3, lp 0, pb 2\n"
                           "compressed-bytes\t" +
                           std::to_string(container.size()) + "\ndecompressed-bytes\t" +
                           std::to_string(decoded) + "\nratio\t0."))
        << run.out;
    // The end record takes 14 bytes and stands last, so it begins 14 before the decoded size.
    // Offsets count within the decompressed payload, not within the container.
    EXPECT_NE(std::string::npos,
              run.out.find("end marker at offset " + std::to_string(decoded - 14) + "; " +
                           std::to_string(decoded) + " bytes\n"));

    run = Pack({"list", "--format=json", PathOf("out.exe")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("\"payload_bytes\": " + std::to_string(decoded)));
    EXPECT_NE(std::string::npos,
              run.out.find("\"compression\": {\"method\": \"lzma\", \"filter\": \""))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("\"dictionary_bytes\": 65536, \"lc\": 3, \"lp\": 0, "
                                              "\"pb\": 2, \"compressed_bytes\": " +
                                              std::to_string(container.size())))
        << run.out;

    run = Pack({"verify", PathOf("out.exe")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("ok (a launcher that the launcher accepts; compressed, decoded by "
                           "liblzma and by our own decoder)"))
        << run.out;
}

// A broken container: verify refuses it with the reason, list and extract fail cleanly and
// extract leaves nothing behind.
TEST_F(Compress, BrokenContainersAreRefused) {
    ASSERT_EQ(0, Wrap("good.exe", {"--compress"}).status);
    Bytes good;
    ASSERT_EQ(pe::PAYLOAD_COMPRESSED_ID, PayloadOf("good.exe", &good));
    // The coded stream begins where the header ends. The table changes header fields by offset:
    // magic at 0, version at 4, filter at 5, lc at 6, pb at 8, method at 9, a reserved byte at 10,
    // dictionary at 12 to 15, decoded size at 16 to 23, CRC-32 at 24. Numbers are little-endian: 8
    // in byte 15 is 8 << 24, or 128 MiB, and 4 in byte 13 is 4 << 8, or 1 KiB.
    size_t stream = lzma::HEADER_BYTES;
    const std::string kCorrupt = "the compressed payload is corrupt";
    const std::string kRefused = "the compressed payload is refused: ";
    // One flipped bit surely changes the byte: version 1 becomes 0x41 and 2 becomes 0x42, both
    // unknown. The inner lambda holds the offset by value because it runs after flip has returned.
    auto flip = [](size_t at) { return [at](Bytes* b) { (*b)[at] ^= 0x40; }; };
    // A flipped first byte decodes, by our decoder (list's), to records that the walk refuses;
    // liblzma (verify's first) finds the stream corrupt before it hands on any byte.
    struct Case {
        const char* what;
        std::function<void(Bytes*)> change;
        std::string message;      // after "refused: " or "malformed: "
        std::string listed = "";  // list's, where it differs
    } cases[] = {
        {"a flipped byte amid the stream", flip(stream + (good.size() - stream) / 2), kCorrupt},
        {"a flipped first byte of the stream", flip(stream + 1), kCorrupt,
         "record 1 at offset 0: "},
        {"a flipped last byte", flip(good.size() - 1), kCorrupt},
        {"a truncated stream", [](Bytes* b) { b->resize(b->size() - 50); }, kCorrupt},
        {"the header alone", [stream](Bytes* b) { b->resize(stream); }, kCorrupt},
        {"a header cut short", [](Bytes* b) { b->resize(20); },
         kRefused + "it is shorter than its header"},
        {"bytes after the stream", [](Bytes* b) { b->push_back(0); }, kCorrupt},
        {"another magic", flip(0), kRefused + "its header does not begin with LPKZ"},
        {"another version", flip(4), kRefused + "its header's version is neither 1 nor 2"},
        {"a method neither stored nor LZMA", [](Bytes* b) { (*b)[9] = 2; },
         kRefused + "its header's method is neither stored nor LZMA"},
        {"the stored method with LZMA's fields", [](Bytes* b) { (*b)[9] = 0; },
         kRefused + "its header's method is neither stored nor LZMA"},
        {"another filter", [](Bytes* b) { (*b)[5] = 2; },
         kRefused + "its header names a filter other than"},
        {"lc 5", [](Bytes* b) { (*b)[6] = 5; }, kRefused + "its header's lc, lp and pb"},
        {"pb 5", [](Bytes* b) { (*b)[8] = 5; }, kRefused + "its header's lc, lp and pb"},
        {"a reserved byte", [](Bytes* b) { (*b)[10] = 1; },
         kRefused + "its header's lc, lp and pb"},
        {"a dictionary of 128 MiB", [](Bytes* b) { (*b)[15] = 8; },
         kRefused + "its header's dictionary is not 4 KiB"},
        {"a dictionary of 1 KiB",
         [](Bytes* b) { (*b)[12] = 0, (*b)[13] = 4, (*b)[14] = 0, (*b)[15] = 0; },
         kRefused + "its header's dictionary is not 4 KiB"},
        {"a decompressed size one more", [](Bytes* b) { ++(*b)[16]; }, "record 7 at offset "},
        {"a decompressed size of 2",
         [](Bytes* b) { std::fill(b->begin() + 16, b->begin() + 24, 0), (*b)[16] = 2; },
         kRefused + "its header's body size is below an end marker"},
        {"an altered CRC", flip(24), kCorrupt + ": the CRC-32"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so changes do not add up. The launcher is then built around
        // the altered bytes, which leaves the container as the thing to refuse, not a launcher
        // damaged afterwards.
        Bytes container = good;
        c.change(&container);
        WriteCompressedLauncher("bad.exe", container);
        PackRun run = Pack({"verify", PathOf("bad.exe")});
        EXPECT_EQ(1, run.status) << c.what << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find("refused: " + c.message))
            << c.what << ": " << run.err;
        run = Pack({"list", PathOf("bad.exe")});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos,
                  run.err.find("malformed: " + (c.listed.empty() ? c.message : c.listed)))
            << c.what << ": " << run.err;
        run = Pack({"extract", "-o", PathOf("out"), PathOf("bad.exe")});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_FALSE(fs::exists(PathOf("out"))) << c.what;
    }
}

// A stub with both a stored and a compressed payload is no launcher: wrap, list and verify say so.
TEST_F(Compress, AStubWithBothPayloadsIsRefused) {
    std::string both = std::string(PE_STUB_DIR) + "/stub_two_payloads.exe";
    for (std::vector<std::string> args :
         {std::vector<std::string>{"wrap", "-o", PathOf("out.exe"), "--stub", both, "--compress",
                                   PathOf("pkg")},
          {"list", both},
          {"verify", both}}) {
        PackRun run = Pack(args);
        EXPECT_EQ(1, run.status) << args[0];
        EXPECT_NE(std::string::npos, run.err.find("holds both \"FILE\" 1 and \"FILE\" 2"))
            << run.err;
    }
    EXPECT_FALSE(fs::exists(PathOf("out.exe")));
}

// The slices the x86 filter is judged on: the whole of a small payload, else 16 spread over it
// from its first byte to its last.
TEST(CompressSamples, SpreadOverThePayload) {
    const uint64_t sample = compress::X86_SAMPLE_BYTES;
    std::vector<compress::SampleRange> whole = compress::SampleRanges(1000, sample);
    ASSERT_EQ(1u, whole.size());
    EXPECT_EQ(0u, whole[0].offset);
    EXPECT_EQ(1000u, whole[0].size);
    // One byte over the limit is the smallest payload that gets split. The casts make the shifts
    // 64-bit; 100 << 30 would overflow an int.
    for (uint64_t size : {sample + 1, uint64_t(300) << 20, uint64_t(100) << 30}) {
        std::vector<compress::SampleRange> r = compress::SampleRanges(size, sample);
        ASSERT_EQ(16u, r.size());
        EXPECT_EQ(0u, r[0].offset);
        // Sixteen slices of sample / 16 bytes have 15 steps between their starts, and a step is
        // rounded down, so the last slice may end up to 14 bytes early. With slices of 100 in 2000
        // bytes the step is 1900 / 15 = 126, the last slice starts at 1890 and ends at 1990, and
        // the missing 10 is 1900 % 15.
        EXPECT_EQ(size, r.back().offset + r.back().size + (size - sample / 16) % 15);
        for (size_t i = 1; i < r.size(); ++i)
            EXPECT_LE(r[i - 1].offset + r[i - 1].size, r[i].offset);
    }
}
