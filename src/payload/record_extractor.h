// Entries written from a payload's records fed in pieces, in the classic layout or the
// container's: the walk's checks, then each entry through the one entry writer, its checksum
// compared once it is whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "payload/entry_name.h"
#include "payload/entry_writer.h"
#include "payload/payload_parser.h"

class RunLog;

namespace payload {

// Where the entries go and where their paths are kept for the clean-up.
struct RunFiles {
    const wchar_t* folder;  // ends in a backslash
    int folderLength;
    // The list of paths written: files, and folders made (ending in a backslash), in the order
    // made. The container's road moves it to a larger one on the heap as it fills; `fixed` is
    // the first, which is never freed.
    wchar_t*** slots;
    wchar_t** fixed;
    int* count;  // slots filled; each path is kept before its file is opened
    int* capacity;
    RunLog* log;            // told of each file written
    RunProgress* progress;  // counts the bytes written; read between pieces for a stop
};

// The classic layout's checksums (resource FILE 3), or none.
struct ClassicChecksums {
    const unsigned char* crcs;  // little-endian CRC-32s, one per record in order
    uint32_t count;
};

enum FeedResult {
    FEED_MORE,    // every piece so far taken: feed the next
    FEED_END,     // the end marker; later pieces are not looked at
    FEED_FAILED,  // a record refused or an entry not written, the entry being written deleted
};

class RecordExtractor {
  public:
    // `container`: the records are the container's (folders, UTF-8 names, a checksum each);
    // else the classic layout's, checked against `sums` when it holds any.
    RecordExtractor(uint64_t payloadBytes, bool container, const RunFiles& files,
                    RunFailure* failure, ClassicChecksums sums);

    FeedResult Feed(const void* bytes, size_t size);
    // The payload ended early: the entry being written holds only part of its bytes.
    void Abandon() { m_writer.Abandon(); }
    // Exactly one installer, and as many entries as the classic checksums name; false noted.
    bool Complete();
    const lzma::Crc32Table& CrcTable() const { return m_writer.CrcTable(); }

  private:
    bool BeginEntry();
    bool EndEntry();
    // Keeps `path` (or null) in the next slot, the list grown where the layout lets it.
    bool Keep(wchar_t* path);
    // Makes the folders of the container entry's `path` that are not there yet.
    bool MakeFolders(wchar_t* path);
    // The refusal of the package for `reason`, about the record being read and `path` (or
    // none); the package's as a whole at its end.
    bool Refuse(PayloadReason reason, const wchar_t* path = nullptr) {
        return NoteRefusal(m_failure, reason, m_entries + 1, path);
    }

    RunFiles m_files;
    RunFailure* m_failure;
    ClassicChecksums m_sums;
    bool m_container;
    int m_installers;
    uint32_t m_entries;
    CodePage m_page;
    // The parser, with its name buffer, and the writer, with its table, last: the others then
    // lie within a short offset.
    Parser m_parser;
    EntryWriter m_writer;
};

}  // namespace payload
