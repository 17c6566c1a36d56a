// CRC-32: the folded road against the table's, byte for byte, and its multipliers derived here
// from the polynomial; built for the host and, with the launcher's flags, run under Wine.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lzma/crc32.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (unsigned char& b : bytes) b = (unsigned char)generator();
    return bytes;
}

// The two roads: as Crc32Init chose, and the table alone.
struct Roads {
    lzma::Crc32Table chosen, table;
    Roads() {
        lzma::Crc32Init(&chosen);
        lzma::Crc32Init(&table);
        table.foldsFrom = SIZE_MAX;
    }
};

const Roads& TheRoads() {
    static const Roads roads;
    return roads;
}

// x^n modulo the polynomial, the first coefficient in the lowest bit, one power at a time.
uint32_t PowerOfX(unsigned n) {
    uint64_t r = 1;
    while (n--) {
        r <<= 1;
        if (r >> 32) r ^= 0x104C11DB7u;
    }
    return (uint32_t)r;
}

uint32_t Reflected(uint32_t v) {
    uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) r |= (v >> bit & 1) << (31 - bit);
    return r;
}

// Bit by bit from the polynomial, the oracle that neither road shares code with.
uint32_t BitByBit(const unsigned char* p, size_t size) {
    uint32_t crc = ~0u;
    for (size_t i = 0; i < size; ++i)
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (((crc ^ p[i] >> bit) & 1) ? 0xEDB88320u : 0);
    return ~crc;
}

TEST(Crc32, MultipliersArePowersOfXModuloThePolynomial) {
    const unsigned distance = lzma::kCrc32FoldBytes * 8;
    EXPECT_EQ(lzma::kCrc32FoldBy[0], 0u);
    EXPECT_EQ(lzma::kCrc32FoldBy[1], Reflected(PowerOfX(distance + 63)));
    EXPECT_EQ(lzma::kCrc32FoldBy[2], 0u);
    EXPECT_EQ(lzma::kCrc32FoldBy[3], Reflected(PowerOfX(distance - 1)));
}

TEST(Crc32, FoldsWhereTheProcessorMultipliesWithoutCarry) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    bool multiplies = __builtin_cpu_supports("pclmul");
#else
    bool multiplies = false;
#endif
    EXPECT_EQ(TheRoads().chosen.foldsFrom, multiplies ? lzma::kCrc32FoldBytes + 1 : SIZE_MAX);
    if (!multiplies) std::printf("this processor has no carry-less multiply: one road tested\n");
}

TEST(Crc32, KnownValues) {
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {{"", 0},
                 {"123456789", 0xCBF43926u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
                 {std::string(64, 'a'), 0},
                 {std::string(1000, '\0'), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const unsigned char* p = (const unsigned char*)c.text.data();
        uint32_t expected = c.crc ? c.crc : BitByBit(p, c.text.size());
        EXPECT_EQ(lzma::Crc32Update(TheRoads().chosen, 0, p, c.text.size()), expected);
        EXPECT_EQ(lzma::Crc32Update(TheRoads().table, 0, p, c.text.size()), expected);
    }
}

// Every length to 300 and around the fold's lanes up to 16 of their widths, from every start
// within 16 bytes, fresh and after an earlier CRC.
TEST(Crc32, FoldedEqualsTableForEveryLengthAndStart) {
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 300; ++size) sizes.push_back(size);
    for (size_t lanes = 3; lanes <= 16; ++lanes)
        for (size_t size : {lanes * lzma::kCrc32FoldBytes - 1, lanes * lzma::kCrc32FoldBytes,
                            lanes * lzma::kCrc32FoldBytes + 1})
            sizes.push_back(size);
    const Bytes data = Random(sizes.back() + 16, 1);
    for (uint32_t before : {0u, 0x9E3779B9u})
        for (size_t start = 0; start < 16; ++start)
            for (size_t size : sizes) {
                const unsigned char* p = data.data() + start;
                uint32_t chosen = lzma::Crc32Update(TheRoads().chosen, before, p, size);
                uint32_t table = lzma::Crc32Update(TheRoads().table, before, p, size);
                ASSERT_EQ(chosen, table) << "start " << start << " size " << size;
            }
    EXPECT_EQ(lzma::Crc32Update(TheRoads().chosen, 0, data.data(), 1000),
              BitByBit(data.data(), 1000));
}

// Large buffers whole and in the uneven pieces a caller hands over, every piece continuing the
// CRC before it.
TEST(Crc32, FoldedEqualsTableOnLargeBuffersInPieces) {
    const size_t sizes[] = {(1u << 20) + 3, (3u << 20) + 61, 5u << 20};
    std::mt19937 generator(7);
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const Bytes data = Random(size, (uint32_t)size);
        uint32_t whole = lzma::Crc32Update(TheRoads().table, 0, data.data(), size);
        EXPECT_EQ(lzma::Crc32Update(TheRoads().chosen, 0, data.data(), size), whole);
        uint32_t pieces = 0;
        for (size_t at = 0, part; at < size; at += part) {
            part = std::min<size_t>(size - at, generator() % 200000);
            pieces = lzma::Crc32Update(TheRoads().chosen, pieces, data.data() + at, part);
        }
        EXPECT_EQ(pieces, whole);
    }
}

// One changed bit anywhere in a folded run changes the CRC, as the table's does.
TEST(Crc32, FoldedSeesEveryFlippedBit) {
    Bytes data = Random(3 * lzma::kCrc32FoldBytes + 7, 3);
    uint32_t clean = lzma::Crc32Update(TheRoads().chosen, 0, data.data(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            data[i] ^= (unsigned char)(1 << bit);
            uint32_t chosen = lzma::Crc32Update(TheRoads().chosen, 0, data.data(), data.size());
            ASSERT_NE(chosen, clean) << "byte " << i << " bit " << bit;
            ASSERT_EQ(chosen, lzma::Crc32Update(TheRoads().table, 0, data.data(), data.size()));
            data[i] ^= (unsigned char)(1 << bit);
        }
}

}  // namespace
