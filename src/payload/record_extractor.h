// Entries written from a payload's records fed in pieces: the stored walk's checks, then each
// entry through the one entry writer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "payload/entry_name.h"
#include "payload/entry_writer.h"
#include "payload/payload_parser.h"
#include "payload/run_progress.h"

class RunLog;

namespace payload {

// Where the entries go and where their paths are kept for the clean-up.
struct RunFiles {
    const wchar_t* folder;  // ends in a backslash
    int folderLength;
    wchar_t** slots;
    int* count;  // slots filled; each path is counted before its file is opened
    int capacity;
    RunLog* log;            // told of each file written
    RunProgress* progress;  // counts the bytes written; read between pieces for a stop
    const char* program;    // the entry to run, of which there must be exactly one
    // Only the paths recorded, nothing written: every check of the road, no file made.
    bool namesOnly;
};

enum FeedResult {
    FEED_MORE,    // every piece so far taken: feed the next
    FEED_END,     // the end marker; later pieces are not looked at
    FEED_FAILED,  // a record refused or an entry not written, the entry being written deleted
};

class RecordExtractor {
  public:
    RecordExtractor(uint64_t payloadBytes, const RunFiles& files, RunFailure* failure);

    FeedResult Feed(const void* bytes, size_t size);
    // The payload ended early: the entry being written holds only part of its bytes.
    void Abandon() { m_writer.Abandon(); }
    bool OneInstaller() const { return m_installers == 1; }

  private:
    bool BeginEntry();

    // The parser, with its name buffer, last: the others then lie within a short offset.
    EntryWriter m_writer;
    RunFiles m_files;
    int m_installers;
    CodePage m_page;
    Parser m_parser;
};

}  // namespace payload
