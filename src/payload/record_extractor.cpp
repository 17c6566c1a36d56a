// The record extractor: parser events turned into folders made and entries opened, appended,
// checked and finished.
#include "payload/record_extractor.h"

#include <stdlib.h>
#include <string.h>

#include "payload/system_code_page.h"
#include "platform/os.h"
#include "ui/run_log.h"

namespace payload {

RecordExtractor::RecordExtractor(uint64_t payloadBytes, bool container, const RunFiles& files,
                                 RunFailure* failure, ClassicChecksums sums)
    : m_files(files),
      m_failure(failure),
      m_sums(sums),
      m_container(container),
      m_installers(0),
      m_entries(0),
      m_parser(payloadBytes, container),
      m_writer(failure, files.progress) {
    LoadSystemCodePage(&m_page);
}

bool RecordExtractor::Keep(wchar_t* path) {
    // No path (no memory, or a name not converted) is no slot: nothing of it is made.
    if (!path) return true;
    int count = *m_files.count;
    if (count == *m_files.capacity) {
        // Only the container's road comes here: the classic one stops at its slots' number.
        wchar_t** grown = (wchar_t**)malloc(2 * count * sizeof(wchar_t*));
        if (!grown) {
            NoteFailure(m_failure, STEP_OPEN_ENTRY, nullptr);
            free(path);
            return false;
        }
        memcpy(grown, *m_files.slots, count * sizeof(wchar_t*));
        if (*m_files.slots != m_files.fixed) free(*m_files.slots);
        *m_files.slots = grown;
        *m_files.capacity = 2 * count;
    }
    (*m_files.slots)[(*m_files.count)++] = path;
    return true;
}

bool RecordExtractor::MakeFolders(wchar_t* path) {
    platform::Os& os = platform::os();
    for (wchar_t* at = path + m_files.folderLength; *at; ++at) {
        if (*at != L'\\') continue;
        // The folder's path, with its backslash, which marks it a folder for the clean-up.
        wchar_t after = at[1];
        at[1] = 0;
        bool made = os.CreateDirectoryW(path, nullptr) != FALSE;
        at[1] = after;
        // A folder made for an entry before: the run folder was new, so no one else made it.
        if (!made && os.GetLastError() == ERROR_ALREADY_EXISTS) continue;
        size_t bytes = (at + 2 - path) * sizeof(wchar_t);
        wchar_t* folder = made ? (wchar_t*)malloc(bytes) : nullptr;
        if (!folder) {
            NoteFailure(m_failure, STEP_OPEN_ENTRY, path);
            return false;
        }
        memcpy(folder, path, bytes);
        folder[at + 1 - path] = 0;
        if (!Keep(folder)) return false;
    }
    return true;
}

bool RecordExtractor::BeginEntry() {
    const char* name = m_parser.Entry().name;
    uint32_t length = m_parser.Entry().nameLength;
    wchar_t* path;
    if (m_container) {
        path =
            JoinEntryPath(m_files.folder, m_files.folderLength, name, CP_UTF8, CONTAINER_NAME_MAX);
    } else {
        // A name with a directory part would write outside the run folder.
        if (!StaysInDirectory(name, m_page)) return Refuse(REASON_NAME);
        if (*m_files.count >= *m_files.capacity) return Refuse(REASON_ENTRIES);
        path = JoinEntryPath(m_files.folder, m_files.folderLength, name);
    }
    // The one rule, on the wide path under this run folder. A refused name's path is never
    // kept: the clean-up would delete where it points.
    if (path && CheckEntryPath(path + m_files.folderLength, m_files.folderLength) != NAME_OK) {
        free(path);
        return Refuse(REASON_NAME);
    }
    if (EqualNoCase(name, m_files.program, m_page)) ++m_installers;
    if (m_files.namesOnly) return Keep(path);
    if (path && m_container && !MakeFolders(path)) {
        Keep(path);
        return false;
    }
    if (!Keep(path)) return false;
    if (m_writer.Open(path, name, length)) return true;
    // A file made new failed: what stands at that path was there before and is not ours to
    // delete (the path stays alive for the failure's log line).
    (*m_files.slots)[*m_files.count - 1] = nullptr;
    return false;
}

bool RecordExtractor::EndEntry() {
    m_writer.Finish();
    const wchar_t* path = (*m_files.slots)[*m_files.count - 1];
    const EntryHeader& entry = m_parser.Entry();
    uint32_t expected = m_container ? entry.crc : m_writer.Crc();
    if (!m_container && m_sums.crcs) {
        if (m_entries >= m_sums.count) return Refuse(REASON_CHECKSUMS);
        expected = ReadLittleEndian32(m_sums.crcs + 4 * m_entries);
    }
    if (m_writer.Crc() != expected) return Refuse(REASON_CHECKSUM, path);
    ++m_entries;
    m_files.log->Line("write: %s, %u bytes", path, entry.dataSize);
    return true;
}

bool RecordExtractor::Complete() {
    if (m_sums.crcs && m_entries != m_sums.count)
        return NoteRefusal(m_failure, REASON_CHECKSUMS, 0, nullptr);
    return m_installers == 1 || NoteRefusal(m_failure, REASON_INSTALLER, 0, nullptr);
}

FeedResult RecordExtractor::Feed(const void* bytes, size_t size) {
    m_parser.Feed(bytes, size);
    ParseEvent event;
    for (;;) {
        switch (m_parser.Next(&event)) {
            case PARSE_NEED_MORE:
                return FEED_MORE;
            case PARSE_ENTRY_BEGIN:
                if (!BeginEntry()) return FEED_FAILED;
                break;
            case PARSE_DATA:
                if (m_files.namesOnly || m_writer.Append(event.chunk, event.chunkSize)) break;
                m_writer.Abandon();
                return FEED_FAILED;
            case PARSE_ENTRY_END:
                // Without its bytes an entry's checksum is not checked: the write's pass does.
                if (m_files.namesOnly)
                    ++m_entries;
                else if (!EndEntry())
                    return FEED_FAILED;
                break;
            case PARSE_END:
                return FEED_END;
            case PARSE_ERROR:
                Refuse(REASON_WALK);
                return FEED_FAILED;
        }
    }
}

}  // namespace payload
