// The x86 filter's inverse against liblzma's x86 filter, byte for byte: random bytes, bytes thick
// with opcodes, real DLLs (Wine's), each as it is and as liblzma's filter encodes it, from start
// positions on both sides of 2^32, handed over whole and in pieces of every size from 1 to 64.
#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lzma/lzma_decoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What liblzma's raw coder set up by `init` with `filters` makes of `in`, whole.
Bytes Code(lzma_ret (*init)(lzma_stream*, const lzma_filter*), const lzma_filter* filters,
           const Bytes& in) {
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(LZMA_OK, init(&stream, filters));
    Bytes out(in.size() + (1 << 16));
    stream.next_in = in.data();
    stream.avail_in = in.size();
    lzma_ret result;
    do {
        if (stream.total_out == out.size()) out.resize(out.size() * 2);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = out.size() - stream.total_out;
        result = lzma_code(&stream, LZMA_FINISH);
    } while (result == LZMA_OK);
    EXPECT_EQ(LZMA_STREAM_END, result);
    out.resize(stream.total_out);
    lzma_end(&stream);
    return out;
}

lzma_ret RawEncoder(lzma_stream* s, const lzma_filter* f) { return lzma_raw_encoder(s, f); }
lzma_ret RawDecoder(lzma_stream* s, const lzma_filter* f) { return lzma_raw_decoder(s, f); }

// `bytes` as LZMA2 chunks stored uncompressed, so that decoding them costs nothing but the copy.
Bytes StoredChunks(const Bytes& bytes) {
    Bytes chunks;
    for (size_t at = 0; at < bytes.size(); at += 1 << 16) {
        size_t n = std::min<size_t>(1 << 16, bytes.size() - at);
        Bytes head = {uint8_t(at ? 2 : 1), uint8_t((n - 1) >> 8), uint8_t(n - 1)};
        chunks.insert(chunks.end(), head.begin(), head.end());
        chunks.insert(chunks.end(), bytes.begin() + at, bytes.begin() + at + n);
    }
    chunks.push_back(0);
    return chunks;
}

// liblzma's x86 filter from position `start`: its encoder, or its decoder (the one compared).
Bytes Liblzma(const Bytes& bytes, uint32_t start, bool encode) {
    lzma_options_lzma lzma2;
    lzma_lzma_preset(&lzma2, 0);
    lzma_options_bcj bcj = {start};
    const lzma_filter x86[] = {
        {LZMA_FILTER_X86, &bcj}, {LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_filter plain[] = {{LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (encode) return Code(RawDecoder, plain, Code(RawEncoder, x86, bytes));
    return Code(RawDecoder, x86, StoredChunks(bytes));
}

// Ours from position `start`, handed `piece` bytes at a time; what it cannot judge yet is handed
// again before the next piece, as the decoder does.
Bytes Ours(const Bytes& bytes, uint32_t start, size_t piece) {
    lzma::X86State state = {};
    state.position = start;
    Bytes out(bytes.size()), buffer(piece + lzma::OUTPUT_SPACE_MIN);
    size_t waiting = 0, made = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t n = std::min(piece, bytes.size() - at);
        std::memcpy(buffer.data() + waiting, bytes.data() + at, n);
        at += n;
        waiting += n;
        uint32_t done =
            lzma::X86Decode(&state, buffer.data(), uint32_t(waiting), at == bytes.size());
        std::memcpy(out.data() + made, buffer.data(), done);
        made += done;
        waiting -= done;
        std::memmove(buffer.data(), buffer.data() + done, waiting);
    }
    return out;
}

Bytes RandomBytes(size_t size, uint32_t seed, bool opcodes) {
    static const unsigned char kThick[] = {0xE8, 0xE9, 0x00, 0xFF, 0x01, 0x80, 0xFE, 0x7F};
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (unsigned char& b : bytes)
        b = opcodes && random() % 3 ? kThick[random() % sizeof kThick] : uint8_t(random());
    return bytes;
}

// Wine's DLLs for 32-bit Windows, real PE files full of calls and jumps.
Bytes WineDll(const std::string& name) {
    const std::string path = "/usr/lib/i386-linux-gnu/wine/i386-windows/" + name;
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    EXPECT_FALSE(error) << path << ": " << error.message() << " (scripts/deps.sh installs wine32)";
    Bytes bytes(error ? 0 : size_t(size));
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(std::streamsize(bytes.size()), file.gcount()) << path;
    return bytes;
}

struct Sample {
    std::string name;
    Bytes bytes;
};

std::vector<Sample> Samples() {
    std::vector<Sample> samples = {{"random bytes", RandomBytes(1 << 17, 1, false)},
                                   {"bytes thick with opcodes", RandomBytes(1 << 17, 2, true)}};
    for (const char* dll : {"kernel32.dll", "ntdll.dll", "user32.dll"})
        samples.push_back({dll, WineDll(dll)});
    return samples;
}

const uint32_t kStarts[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFB, 0xFFFF8000};

// Pieces of every size are handed over the first bytes of each input: enough for every case of
// an instruction across two pieces, at every start.
const size_t kPiecedBytes = 1 << 14;

}  // namespace

TEST(X86Filter, DecodesAsLiblzmaDoesWholeAndInEveryPieceSize) {
    for (const Sample& sample : Samples()) {
        ASSERT_FALSE(sample.bytes.empty()) << sample.name;
        for (uint32_t start : kStarts) {
            const Bytes encoded = Liblzma(sample.bytes, start, true);
            for (const Bytes* input : {&sample.bytes, &encoded}) {
                std::string what = sample.name + (input == &encoded ? " encoded" : "") + " from " +
                                   std::to_string(start);
                Bytes expected = Liblzma(*input, start, false);
                ASSERT_TRUE(expected == Ours(*input, start, input->size())) << what;
                Bytes first(input->begin(), input->begin() + std::min(input->size(), kPiecedBytes));
                expected = Liblzma(first, start, false);
                for (size_t piece = 1; piece <= 64; ++piece)
                    ASSERT_TRUE(expected == Ours(first, start, piece)) << what << " by " << piece;
            }
            // The filter undoes liblzma's: the round trip gives the bytes back.
            EXPECT_TRUE(sample.bytes == Ours(encoded, start, 4099)) << sample.name << start;
        }
    }
}
