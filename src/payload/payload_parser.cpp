// The push parser of records: each check of the stored walk, in its order, across pieces.
#include "payload/payload_parser.h"

namespace payload {

Parser::Parser(uint64_t length)
    : m_at(nullptr),
      m_end(nullptr),
      m_length(length),
      m_recordOffset(0),
      m_phase(PHASE_SIZE),
      m_stopped(PARSE_END),
      m_fault(WALK_END),
      m_have(0),
      m_dataLeft(0) {}

void Parser::Feed(const void* bytes, size_t size) {
    m_at = static_cast<const unsigned char*>(bytes);
    m_end = m_at + size;
}

ParseKind Parser::Stop(ParseKind kind, WalkResult fault, ParseEvent* event) {
    m_phase = PHASE_DONE;
    m_stopped = kind;
    m_fault = fault;
    event->kind = kind;
    event->fault = fault;
    return kind;
}

bool Parser::ReadSize(ParseEvent* event) {
    if (m_length - m_recordOffset < SIZE_FIELD_BYTES) {
        Stop(PARSE_ERROR, WALK_SIZE_PAST_END, event);
        return false;
    }
    while (m_have < SIZE_FIELD_BYTES) {
        if (m_at == m_end) return false;
        m_sizeBytes[m_have++] = *m_at++;
    }
    m_entry.sizeOffset = m_recordOffset;
    m_entry.dataSize = ReadLittleEndian32(m_sizeBytes);
    if (m_entry.dataSize == 0) {
        Stop(PARSE_END, WALK_END, event);
        return false;
    }
    m_have = 0;
    m_phase = PHASE_NAME;
    return true;
}

ParseKind Parser::ReadName(ParseEvent* event) {
    uint64_t left = m_length - m_recordOffset - SIZE_FIELD_BYTES;
    uint32_t scan = left < NAME_BUFFER_BYTES ? uint32_t(left) : uint32_t(NAME_BUFFER_BYTES);
    for (;;) {
        if (m_have == scan)
            return Stop(PARSE_ERROR, scan == left ? WALK_NAME_PAST_END : WALK_NAME_TOO_LONG, event);
        if (m_at == m_end) return PARSE_NEED_MORE;
        char c = char(*m_at++);
        m_entry.name[m_have] = c;
        if (c == 0) break;
        ++m_have;
    }
    m_entry.nameLength = m_have;
    if (m_entry.dataSize > left - m_have - 1) return Stop(PARSE_ERROR, WALK_DATA_PAST_END, event);
    m_dataLeft = m_entry.dataSize;
    m_phase = PHASE_DATA;
    event->kind = PARSE_ENTRY_BEGIN;
    return PARSE_ENTRY_BEGIN;
}

ParseKind Parser::HandData(ParseEvent* event) {
    if (m_dataLeft == 0) {
        m_recordOffset += SIZE_FIELD_BYTES + m_entry.nameLength + 1 + m_entry.dataSize;
        m_have = 0;
        m_phase = PHASE_SIZE;
        event->kind = PARSE_ENTRY_END;
        return PARSE_ENTRY_END;
    }
    if (m_at == m_end) return PARSE_NEED_MORE;
    size_t piece = size_t(m_end - m_at);
    uint32_t n = piece < m_dataLeft ? uint32_t(piece) : m_dataLeft;
    event->kind = PARSE_DATA;
    event->chunk = m_at;
    event->chunkSize = n;
    m_at += n;
    m_dataLeft -= n;
    return PARSE_DATA;
}

ParseKind Parser::Next(ParseEvent* event) {
    event->kind = PARSE_NEED_MORE;
    switch (m_phase) {
        case PHASE_SIZE:
            if (!ReadSize(event)) return event->kind;
            return ReadName(event);  // the name follows the size at once
        case PHASE_NAME:
            return ReadName(event);
        case PHASE_DATA:
            return HandData(event);
        default:
            return Stop(m_stopped, m_fault, event);
    }
}

}  // namespace payload
