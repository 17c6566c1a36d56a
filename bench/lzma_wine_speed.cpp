// Times our LZMA decoder as the launcher builds it, under Wine: a container file decoded into a
// dictionary of its header's size, in pieces of 512 KiB, with its CRC checked.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include "lzma/crc32.h"
#include "lzma/lzma_decoder.h"
#include "lzma/lzma_header.h"

// Static, so that neither takes room on main's stack. main sets both up before it decodes the
// first piece.
static lzma::Decoder decoder;
static lzma::Crc32Table table;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 2;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* container = (unsigned char*)malloc(size_t(size));
    if (fread(container, 1, size_t(size), f) != size_t(size)) return 2;
    fclose(f);
    lzma::Header header;
    if (lzma::ReadHeader(container, uint64_t(size), &header) != lzma::HEADER_OK) return 3;
    enum { PIECE = 1 << 19 };
    unsigned char* out = (unsigned char*)malloc(PIECE);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // The clock takes in the dictionary's allocation, the set-up of decoder and table and the CRC
    // of each piece, but not the reading of the file, which is in memory by now.
    QueryPerformanceCounter(&start);
    uint32_t dictionaryBytes = lzma::DictionaryToAllocate(header);
    unsigned char* dictionary =
        (unsigned char*)VirtualAlloc(nullptr, dictionaryBytes, MEM_COMMIT, PAGE_READWRITE);
    lzma::Setup setup = {header.lc,           header.lp,
                         header.pb,           header.filter == lzma::FILTER_X86,
                         header.decodedBytes, uint32_t(size - lzma::HEADER_BYTES),
                         dictionary,          dictionaryBytes};
    if (!lzma::DecoderInit(&decoder, setup)) return 4;
    lzma::Crc32Init(&table);
    // The CRC starts from 0 and each piece continues it, so after the last one it covers the whole
    // output and can be held against header.decodedCrc.
    uint32_t crc = 0;
    size_t inPos = 0;
    uint64_t total = 0;
    lzma::DecodeResult result = lzma::DECODE_MORE;
    while (result == lzma::DECODE_MORE) {
        // The same buffer serves each piece, so the output position starts again at 0 while inPos
        // runs on. After the call outPos is the number of bytes in this piece, which may be less
        // than PIECE.
        size_t outPos = 0;
        result = lzma::Decode(&decoder, container + lzma::HEADER_BYTES, &inPos,
                              size_t(size) - lzma::HEADER_BYTES, out, &outPos, PIECE);
        crc = lzma::Crc32Update(table, crc, out, outPos);
        total += outPos;
    }
    QueryPerformanceCounter(&end);
    double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    printf("%s: %s, %llu bytes, crc %s, %.2f s, %.1f MiB/s\n", argv[1],
           result == lzma::DECODE_END ? "end" : "error", (unsigned long long)total,
           crc == header.decodedCrc ? "ok" : "BAD", seconds, double(total) / 1048576 / seconds);
    // Success needs both a proper end of the stream and a matching CRC; the line above is printed
    // in either case.
    return result == lzma::DECODE_END && crc == header.decodedCrc ? 0 : 1;
}
