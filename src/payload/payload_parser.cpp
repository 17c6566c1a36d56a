// The push parser of records: each check of the stored walk, in its order, across pieces; the
// container's records by the same loop.
#include "payload/payload_parser.h"

namespace payload {

Parser::Parser(uint64_t length, bool container)
    : m_at(nullptr),
      m_end(nullptr),
      m_length(length),
      m_recordOffset(0),
      m_phase(PHASE_HEADER),
      m_fault(WALK_END),
      m_have(0),
      m_dataLeft(0),
      m_entries(0),
      m_container(container) {}

void Parser::Stop(WalkResult fault) {
    m_phase = PHASE_DONE;
    m_fault = fault;
}

// The fixed part whole: the classic size field (0 ends the payload), or the container's fields,
// each bounded by the `left` bytes after it; false when the parser stopped.
bool Parser::FixedPart(uint64_t left) {
    m_entry.sizeOffset = m_recordOffset;
    if (!m_container) {
        m_entry.dataSize = ReadLittleEndian32(m_fixed);
        if (m_entry.dataSize == 0) Stop(WALK_END);
        return m_phase != PHASE_DONE;
    }
    uint32_t sizeHigh = ReadLittleEndian32(m_fixed + CONTAINER_SIZE_AT + 4);
    m_entry.crc = ReadLittleEndian32(m_fixed + CONTAINER_CRC_AT);
    m_entry.dataSize = ReadLittleEndian32(m_fixed + CONTAINER_SIZE_AT);
    uint32_t n = m_fixed[CONTAINER_NAME_LENGTH_AT] | m_fixed[CONTAINER_NAME_LENGTH_AT + 1] << 8;
    m_entry.nameLength = n;
    WalkResult fault = WALK_RECORD;
    if (n == 0)
        fault = (m_entry.crc | m_entry.dataSize | sizeHigh) == 0 && left == 0 ? WALK_END
                                                                                : WALK_END_NOT_LAST;
    else if (n > CONTAINER_NAME_MAX)
        fault = WALK_NAME_TOO_LONG;
    else if (n > left)
        fault = WALK_NAME_PAST_END;
    else if (m_entries == CONTAINER_ENTRIES_MAX)
        fault = WALK_TOO_MANY_ENTRIES;
    else if (sizeHigh)
        fault = WALK_ENTRY_TOO_LARGE;
    else if (m_entry.dataSize > left - n)
        fault = WALK_DATA_PAST_END;
    if (fault != WALK_RECORD) Stop(fault);
    return fault == WALK_RECORD;
}

// The fixed part, then the name (classic: up to its NUL; the container's: of its stated length,
// without a NUL), a byte at a time as the pieces bring them.
void Parser::ReadHeader(ParseEvent* event) {
    uint32_t fixed = m_container ? uint32_t(CONTAINER_FIXED_BYTES) : uint32_t(SIZE_FIELD_BYTES);
    uint64_t left = m_length - m_recordOffset;
    if (left < fixed) return Stop(WALK_SIZE_PAST_END);
    left -= fixed;
    uint32_t scan = left < NAME_BUFFER_BYTES ? uint32_t(left) : uint32_t(NAME_BUFFER_BYTES);
    for (;;) {
        if (m_have == fixed && !FixedPart(left)) return;
        if (m_have >= fixed) {
            uint32_t named = m_have - fixed;
            if (m_container ? named == m_entry.nameLength : named && m_entry.name[named - 1] == 0)
                break;
            if (!m_container && named == scan)
                return Stop(scan == left ? WALK_NAME_PAST_END : WALK_NAME_TOO_LONG);
        }
        if (m_at == m_end) return;
        unsigned char c = *m_at++;
        if (m_have < fixed)
            m_fixed[m_have] = c;
        else if (c || !m_container)
            m_entry.name[m_have - fixed] = char(c);
        else
            return Stop(WALK_NAME_BAD);
        ++m_have;
    }
    if (!m_container) {
        m_entry.nameLength = m_have - SIZE_FIELD_BYTES - 1;
        if (m_entry.dataSize > left - m_entry.nameLength - 1) return Stop(WALK_DATA_PAST_END);
    }
    m_entry.name[m_entry.nameLength] = 0;
    m_dataLeft = m_entry.dataSize;
    m_phase = PHASE_DATA;
    event->kind = PARSE_ENTRY_BEGIN;
}

void Parser::HandData(ParseEvent* event) {
    if (m_dataLeft == 0) {
        // What was read before the data is the record's head in either layout.
        m_recordOffset += m_have + m_entry.dataSize;
        m_have = 0;
        ++m_entries;
        m_phase = PHASE_HEADER;
        event->kind = PARSE_ENTRY_END;
        return;
    }
    if (m_at == m_end) return;
    size_t piece = size_t(m_end - m_at);
    uint32_t n = piece < m_dataLeft ? uint32_t(piece) : m_dataLeft;
    event->kind = PARSE_DATA;
    event->chunk = m_at;
    event->chunkSize = n;
    m_at += n;
    m_dataLeft -= n;
}

ParseKind Parser::Next(ParseEvent* event) {
    event->kind = PARSE_NEED_MORE;
    if (m_phase == PHASE_DATA)
        HandData(event);
    else if (m_phase != PHASE_DONE)
        ReadHeader(event);
    if (m_phase == PHASE_DONE) {
        event->kind = m_fault == WALK_END ? PARSE_END : PARSE_ERROR;
        event->fault = m_fault;
    }
    return event->kind;
}

}  // namespace payload
