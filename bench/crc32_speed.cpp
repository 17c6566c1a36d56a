// Times the CRC-32 as the launcher builds it, under Wine: both roads over the same pieces of
// 512 KiB, as the piece loop hands them over, in MiB/s.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "lzma/crc32.h"

// Fills one buffer with reproducible pseudo-random bytes and times Crc32Update over it with two
// tables, both set up by Crc32Init, one of them then kept from folding. The timing helper carries
// the running CRC through its pointer, so successive pieces chain. At the end both roads compute
// one piece again from 0, and the exit status tells whether they agree.
static lzma::Crc32Table chosen, table;

static double MibPerSecond(const lzma::Crc32Table& road, const unsigned char* piece, size_t size,
                           int pieces, uint32_t* crc) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < pieces; ++i) *crc = lzma::Crc32Update(road, *crc, piece, size);
    QueryPerformanceCounter(&end);
    double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    return double(size) * pieces / (1 << 20) / seconds;
}

int main() {
    enum { PIECE = 1 << 19, PIECES = 512 };
    unsigned char* piece = (unsigned char*)malloc(PIECE);
    if (!piece) return 2;
    uint32_t seed = 1;
    for (size_t i = 0; i < PIECE; ++i)
        piece[i] = (unsigned char)((seed = seed * 1103515245 + 12345) >> 16);
    lzma::Crc32Init(&chosen);
    lzma::Crc32Init(&table);
    // No piece is SIZE_MAX bytes long, so this table never folds; the check for `folds` below
    // reads the same value in the other table.
    table.foldsFrom = SIZE_MAX;
    uint32_t folded = 0, byTable = 0;
    MibPerSecond(chosen, piece, PIECE, PIECES / 8, &folded);  // the processor's clock up first
    double tableSpeed = MibPerSecond(table, piece, PIECE, PIECES / 8, &byTable);
    double foldedSpeed = MibPerSecond(chosen, piece, PIECE, PIECES, &folded);
    bool folds = chosen.foldsFrom != SIZE_MAX;
    // The running CRCs cannot be compared: `folded` has gone through 64 + 512 pieces, `byTable`
    // through 64.
    bool same =
        lzma::Crc32Update(chosen, 0, piece, PIECE) == lzma::Crc32Update(table, 0, piece, PIECE);
    printf(
        "CRC-32 under Wine, the launcher's build, pieces of 512 KiB: table %.0f MiB/s, "
        "%s %.0f MiB/s; the same CRC: %s\n",
        tableSpeed, folds ? "folded" : "(no carry-less multiply: table again)", foldedSpeed,
        same ? "yes" : "NO");
    return same ? 0 : 1;
}
