// The record extractor: parser events turned into entries opened, appended and finished.
#include "payload/record_extractor.h"

#include "payload/system_code_page.h"
#include "ui/run_log.h"

namespace payload {

RecordExtractor::RecordExtractor(uint64_t payloadBytes, const RunFiles& files, RunFailure* failure)
    : m_writer(failure, files.progress), m_files(files), m_installers(0), m_parser(payloadBytes) {
    LoadSystemCodePage(&m_page);
}

bool RecordExtractor::BeginEntry() {
    const char* name = m_parser.Entry().name;
    // A name with a directory part would write outside the run folder.
    if (!StaysInDirectory(name, m_page) || *m_files.count >= m_files.capacity) return false;
    if (EqualNoCase(name, m_files.program, m_page)) ++m_installers;
    wchar_t** slot = &m_files.slots[*m_files.count];
    bool refused;
    bool opened = m_files.namesOnly
                      ? (*slot = CheckedEntryPath(m_files.folder, m_files.folderLength, name,
                                                  &refused)) != nullptr
                      : m_writer.Open(m_files.folder, m_files.folderLength, name, slot);
    // Counted once its path is kept, before its file is made; a name refused is not.
    if (*slot) ++*m_files.count;
    return opened;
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
                if (m_files.namesOnly) break;
                m_writer.Finish();
                m_files.log->Line("write: %s, %u bytes", m_files.slots[*m_files.count - 1],
                                  m_parser.Entry().dataSize);
                break;
            case PARSE_END:
                return FEED_END;
            case PARSE_ERROR:
                return FEED_FAILED;
        }
    }
}

}  // namespace payload
