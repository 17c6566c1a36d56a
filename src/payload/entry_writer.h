// The one writer of an entry's file: its path in the run folder, its bytes in pieces, and its
// deletion when it cannot be written whole. Every way of extracting writes through it.
#pragma once

#include <windows.h>

#include "payload/run_failure.h"
#include "payload/run_progress.h"

namespace payload {

// `folder` (ending in a backslash, `folderLength` characters) followed by `name`, bytes in the
// system's ANSI code page; a new heap text, or null when it cannot be made.
wchar_t* JoinEntryPath(const wchar_t* folder, int folderLength, const char* name);

// The entry's path under `folder`, as JoinEntryPath makes it, checked by the name rule under
// that folder: null when it cannot be made, or (with *refused set) when the rule refuses it.
wchar_t* CheckedEntryPath(const wchar_t* folder, int folderLength, const char* name, bool* refused);

class EntryWriter {
  public:
    EntryWriter(RunFailure* failure, RunProgress* progress)
        : m_file(INVALID_HANDLE_VALUE), m_path(nullptr), m_failure(failure), m_progress(progress) {}

    // Builds the path into *slot, which the caller keeps for the clean-up, then creates the
    // file; false, with the failure noted, when either fails, and false with nothing noted nor
    // kept when the name breaks the entry-name rule for this folder.
    bool Open(const wchar_t* folder, int folderLength, const char* name, wchar_t** slot);
    // Writes the next `size` bytes of the entry, in pieces, each counted; false, noted, when
    // any fails or the work is asked to stop.
    bool Append(const void* data, DWORD size);
    // Closes the file, now whole.
    void Finish();
    // Closes the file and deletes it: it holds only part of its entry.
    void Abandon();

  private:
    HANDLE m_file;
    const wchar_t* m_path;
    RunFailure* m_failure;
    RunProgress* m_progress;
};

}  // namespace payload
