// A 300 MiB package through liblzma and back through our decoder: too slow for make test, run by
// make test-large.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "lzma_round_trip.h"

using test_support::Bytes;

namespace {

// Long runs of zeros, text, x86-like code, random bytes and copies of earlier parts far back,
// so that matches reach across the dictionary's end again and again.
Bytes Package(size_t size) {
    std::mt19937 generator(19);
    Bytes bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        size_t run = 1 + generator() % (1 << 20);
        switch (generator() % 5) {
            case 0:
                bytes.insert(bytes.end(), run, 0);
                break;
            case 1:
                for (size_t i = 0; i < run; ++i)
                    bytes.push_back("setup writes every entry "[i % 25]);
                break;
            case 2:
                for (size_t i = 0; i < run; ++i)
                    bytes.push_back(i % 7 == 0 ? 0xE8 : i % 7 == 4 ? 0 : (unsigned char)(i >> 3));
                break;
            case 3:
                for (size_t i = 0; i < run / 64; ++i) bytes.push_back((unsigned char)generator());
                break;
            default:
                if (bytes.size() > run) {
                    size_t from = generator() % (bytes.size() - run);
                    for (size_t i = 0; i < run; ++i) bytes.push_back(bytes[from + i]);
                }
        }
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(LzmaLarge, ThreeHundredMebibytesRoundTripInPieces) {
    Bytes data = Package(size_t(300) << 20);
    Bytes container = test_support::Compress(data, 1, true, 1 << 20);
    lzma::Header header;
    ASSERT_EQ(lzma::HEADER_OK, lzma::ReadHeader(container.data(), container.size(), &header));
    Bytes dictionary(lzma::DictionaryToAllocate(header));
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    lzma::Setup setup = {header.lc,           header.lp,
                         header.pb,           true,
                         header.decodedBytes, uint32_t(container.size() - lzma::HEADER_BYTES),
                         dictionary.data(),   uint32_t(dictionary.size())};
    ASSERT_TRUE(lzma::DecoderInit(decoder.get(), setup));
    Bytes out(3 << 19);  // pieces that end nowhere near the dictionary's end
    size_t inPos = 0, inEnd = 0, done = 0;
    lzma::DecodeResult result = lzma::DECODE_MORE;
    while (result == lzma::DECODE_MORE) {
        inEnd = std::min(inEnd + 65521, container.size() - lzma::HEADER_BYTES);
        size_t outPos = 0;
        result = lzma::Decode(decoder.get(), container.data() + lzma::HEADER_BYTES, &inPos, inEnd,
                              out.data(), &outPos, out.size());
        ASSERT_LE(done + outPos, data.size());
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + outPos, data.begin() + done)) << done;
        done += outPos;
    }
    EXPECT_EQ(lzma::DECODE_END, result);
    EXPECT_EQ(data.size(), done);
}
