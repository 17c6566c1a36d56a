// Measures compression of a package by liblzma and its decoding by liblzma and by our decoder.
// Usage: lzma_measure LEVEL DICT_MIB X86(0|1) FILE...; prints one tab-separated line.
#include <lzma.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "compress/payload_compressor.h"
#include "compress/reference_decoder.h"
#include "lzma/lzma_decoder.h"
#include "lzma/lzma_header.h"

using Bytes = std::vector<unsigned char>;

namespace {

// Seconds on the monotonic clock, which a change of the system's time cannot move. Its zero point
// is arbitrary, so only the difference of two calls means anything.
double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Appends the least significant byte first, whatever the byte order of the machine: 0x0102 goes in
// as 02 01 00 00.
void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back((unsigned char)(v >> 8 * i));
}

// The package's records, as wrap stores them.
Bytes Payload(int count, char** files) {
    Bytes payload;
    for (int i = 0; i < count; ++i) {
        FILE* f = fopen(files[i], "rb");
        if (!f) exit(1);
        Bytes data;
        unsigned char buffer[1 << 16];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            data.insert(data.end(), buffer, buffer + n);
        fclose(f);
        // Only the part after the last slash is stored, so the folders a file came from leave no
        // trace in the payload.
        const char* name = strrchr(files[i], '/') ? strrchr(files[i], '/') + 1 : files[i];
        Put32(&payload, uint32_t(data.size()));
        // The + 1 takes in the terminating zero, which marks where the name stops. A 3-byte file
        // given as dir/a.txt becomes 4 bytes of size, 6 of name and 3 of data, 13 in all.
        payload.insert(payload.end(), name, name + strlen(name) + 1);
        payload.insert(payload.end(), data.begin(), data.end());
    }
    // A zero size with no name after it closes the payload.
    Put32(&payload, 0);
    return payload;
}

// liblzma's own raw decoder, the reference.
double ReferenceSeconds(const Bytes& container, const lzma::Header& header, Bytes* out) {
    out->clear();
    // Room is made before the clock starts, so that regrowing the vector is not timed as decoding.
    out->reserve(header.decodedBytes);
    std::string why;
    double start = Now();
    compress::Sink append = [out](const unsigned char* bytes, size_t size) {
        out->insert(out->end(), bytes, bytes + size);
        return true;
    };
    if (!compress::ReferenceDecode(header, container.data() + lzma::HEADER_BYTES,
                                   container.size() - lzma::HEADER_BYTES, append, &why))
        exit(1);
    return Now() - start;
}

// Ours, into a dictionary of the header's size, handing out pieces of 1 MiB.
double OurSeconds(const Bytes& container, const lzma::Header& header, Bytes* out) {
    Bytes dictionary(lzma::DictionaryToAllocate(header));
    std::unique_ptr<lzma::Decoder> decoder(new lzma::Decoder);
    // Sized and filled before the clock starts, like the dictionary above; Decode then writes
    // straight into it through out->data().
    out->assign(header.decodedBytes, 0);
    double start = Now();
    lzma::Setup setup = {header.lc,           header.lp,
                         header.pb,           header.filter == lzma::FILTER_X86,
                         header.decodedBytes, uint32_t(container.size() - lzma::HEADER_BYTES),
                         dictionary.data(),   uint32_t(dictionary.size())};
    lzma::DecoderInit(decoder.get(), setup);
    // Both positions live outside the loop because Decode moves them on: each call gets the same
    // two base pointers and carries on where the last one stopped.
    size_t inPos = 0, outPos = 0;
    lzma::DecodeResult result = lzma::DECODE_MORE;
    while (result == lzma::DECODE_MORE) {
        // The limit is one piece further or the end of the output, whichever comes first. For 2.5
        // MiB, with each piece filled, the limits are 1, 2 and 2.5 MiB.
        size_t end = outPos + (1 << 20) < out->size() ? outPos + (1 << 20) : out->size();
        if (end - outPos < lzma::OUTPUT_SPACE_MIN) end = out->size();
        result = lzma::Decode(decoder.get(), container.data() + lzma::HEADER_BYTES, &inPos,
                              container.size() - lzma::HEADER_BYTES, out->data(), &outPos, end);
    }
    double seconds = Now() - start;
    if (result != lzma::DECODE_END) exit(2);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    compress::Settings settings;
    settings.level = unsigned(atoi(argv[1]));
    settings.dictionaryBytes = uint32_t(atoi(argv[2])) << 20;
    int x86 = atoi(argv[3]);  // 2: let the compressor decide from samples
    // 0 switches the filter off, 2 leaves it to the compressor, and any other number switches it
    // on.
    settings.x86 = x86 == 2 ? compress::X86_AUTO : x86 ? compress::X86_ON : compress::X86_OFF;
    Bytes payload = Payload(argc - 4, argv + 4);
    Bytes container;
    std::string error;
    double start = Now();
    if (!compress::CompressPayload(payload.data(), payload.size(), settings, &container, &error))
        return 1;
    double compressSeconds = Now() - start;
    lzma::Header header;
    // The header is read back from the container, so the dictionary and filter printed below are
    // the ones stored there, which need not equal the settings asked for.
    lzma::ReadHeader(container.data(), container.size(), &header);
    Bytes reference, ours;
    double referenceSeconds = ReferenceSeconds(container, header, &reference);
    double ourSeconds = OurSeconds(container, header, &ours);
    // Speeds are printed only when both decoders gave back the payload byte for byte; otherwise
    // the status is 3 and there is no line.
    if (reference != payload || ours != payload) return 3;
    // Both speeds count decoded bytes, not compressed ones: 64 MiB of payload decoded in 0.5 s is
    // 128 MiB/s, however small the stream.
    double mib = double(payload.size()) / 1048576;
    printf(
        "level %u\tdict %u KiB\tx86 %d\tpayload %zu\tstream %zu\tratio %.4f\tcompress %.1f s\t"
        "liblzma %.1f MiB/s\tours %.1f MiB/s\n",
        settings.level, header.dictionaryBytes >> 10, header.filter, payload.size(),
        container.size(), double(container.size()) / double(payload.size()), compressSeconds,
        mib / referenceSeconds, mib / ourSeconds);
    return 0;
}
