// The one writer of an entry's file: its path in the run folder, its bytes in pieces with their
// checksum, and its deletion when it cannot be written whole. Every way of extracting writes
// through it.
#pragma once

#include <windows.h>

#include "lzma/crc32.h"
#include "payload/payload_records.h"
#include "payload/run_failure.h"
#include "payload/run_progress.h"

namespace payload {

// `folder` (ending in a backslash, `folderLength` characters) followed by `name` converted from
// `codePage` (0: the system's ANSI page; CP_UTF8 refuses bytes that are not UTF-8), with room
// for `nameChars` characters and the NUL; a new heap text, or null when it cannot be made.
wchar_t* JoinEntryPath(const wchar_t* folder, int folderLength, const char* name,
                       UINT codePage = 0, int nameChars = NAME_BUFFER_BYTES);

class EntryWriter {
  public:
    EntryWriter(RunFailure* failure, RunProgress* progress);

    // Creates the file at `path` (null: its path could not be made, and no call is made), its
    // checksum begun with the `nameLength` bytes of the entry's stored name; false, with the
    // failure noted, when it cannot be created.
    bool Open(const wchar_t* path, const char* name, uint32_t nameLength);
    // Writes the next `size` bytes of the entry, in pieces, each counted; false, noted, when
    // any fails or the work is asked to stop.
    bool Append(const void* data, DWORD size);
    // Closes the file, now whole.
    void Finish();
    // Closes the file and deletes it: it holds only part of its entry.
    void Abandon();
    // The CRC-32 of the entry's name and of the bytes written so far.
    uint32_t Crc() const { return m_crc; }
    const lzma::Crc32Table& CrcTable() const { return m_table; }

  private:
    HANDLE m_file;
    const wchar_t* m_path;
    RunFailure* m_failure;
    RunProgress* m_progress;
    uint32_t m_crc;
    lzma::Crc32Table m_table;  // last: the others then lie within a short offset
};

}  // namespace payload
