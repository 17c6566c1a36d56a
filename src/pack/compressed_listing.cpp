// The push parser fed with what the decoder hands out, checking each record as the stored walk.
#include "pack/compressed_listing.h"

#include "pack/payload_builder.h"
#include "payload/payload_parser.h"

namespace pack {

namespace {

// Feeds decoded pieces to the parser, lists the records and hands them to the visitor.
class RecordWalk {
  public:
    RecordWalk(uint64_t length, bool container, PayloadListing* listing, EntryVisitor* visitor)
        : m_parser(length, container), m_listing(*listing), m_visitor(visitor) {}

    // False once the walk has stopped at a fault, the end marker aside.
    bool Feed(const unsigned char* bytes, size_t size) {
        m_parser.Feed(bytes, size);
        payload::ParseEvent event;
        for (;;) {
            switch (m_parser.Next(&event)) {
                case payload::PARSE_NEED_MORE:
                    return true;
                case payload::PARSE_ENTRY_BEGIN:
                    if (!Begin()) return false;
                    break;
                case payload::PARSE_DATA:
                    m_crc = ChecksumUpdate(m_crc, event.chunk, event.chunkSize);
                    if (m_visitor && !Visited(m_visitor->Data(event.chunk, event.chunkSize)))
                        return false;
                    break;
                case payload::PARSE_ENTRY_END:
                    if (!End()) return false;
                    if (m_visitor && !Visited(m_visitor->End())) return false;
                    break;
                case payload::PARSE_END:
                    m_listing.reachedEnd = true;
                    m_listing.endOffset = m_parser.Offset();
                    return true;  // what follows the end marker is never read, but decoded
                case payload::PARSE_ERROR:
                    m_listing.fault = pe::BadInput(RecordPlace(m_listing, m_parser.Offset()) +
                                                   payload::DescribeWalkResult(event.fault));
                    return false;
            }
        }
    }

    pe::Result stoppedBy;

  private:
    bool Begin() {
        const payload::EntryHeader& e = m_parser.Entry();
        pe::Result name = m_listing.container ? CheckContainerName(e.name) : CheckEntryName(e.name);
        m_crc = ChecksumUpdate(0, e.name, e.nameLength);
        if (!name.ok()) {
            m_listing.fault = pe::Within(RecordPlace(m_listing, e.sizeOffset), name);
            return false;
        }
        uint64_t dataOffset =
            e.sizeOffset + (m_listing.container ? payload::CONTAINER_FIXED_BYTES + e.nameLength
                                                : payload::SIZE_FIELD_BYTES + e.nameLength + 1);
        m_listing.entries.push_back({e.name, e.dataSize, e.sizeOffset, dataOffset});
        return !m_visitor || Visited(m_visitor->Begin(m_listing.entries.back()));
    }
    // The container's entry whole: its bytes must give its checksum.
    bool End() {
        const payload::EntryHeader& e = m_parser.Entry();
        if (!m_listing.container || m_crc == e.crc) return true;
        m_listing.entries.pop_back();
        m_listing.fault =
            pe::BadInput(RecordPlace(m_listing, e.sizeOffset) + "'" + e.name +
                         "': its bytes differ from its checksum (the launcher is damaged)");
        return false;
    }
    // Whether the walk goes on after what the visitor answered; a refusal is kept.
    bool Visited(const pe::Result& answer) {
        stoppedBy = answer;
        return answer.ok();
    }

    payload::Parser m_parser;
    uint32_t m_crc = 0;
    PayloadListing& m_listing;
    EntryVisitor* m_visitor;
};

}  // namespace

CompressedListing ListCompressed(const unsigned char* container, uint64_t size,
                                 DecoderChoice decoder, EntryVisitor* visitor,
                                 ProgressRun* progress, const std::string& program) {
    CompressedListing c;
    c.containerBytes = size;
    c.listing.fault = CheckContainerHeader(container, size, &c.header);
    if (!c.listing.fault.ok()) return c;
    c.headerRead = true;
    c.listing.bytes = c.header.decodedBytes;
    c.listing.container = c.header.container;
    RecordWalk walk(c.header.decodedBytes, c.header.container, &c.listing, visitor);
    bool stopped;
    pe::Result stream = DecodeContainer(
        container, size, c.header, decoder,
        [&walk, progress](const unsigned char* bytes, size_t n) {
            if (progress) progress->Add(n);
            return walk.Feed(bytes, n);
        },
        &stopped);
    c.stoppedBy = walk.stoppedBy;
    if (stopped) return c;  // at a record's fault, or where the visitor stopped
    c.listing.fault = stream;
    if (!stream.ok()) return c;
    if (!c.listing.reachedEnd)
        c.listing.fault = pe::BadInput(RecordPlace(c.listing, c.listing.bytes) +
                                       payload::DescribeWalkResult(payload::WALK_SIZE_PAST_END));
    else
        c.listing.fault = CheckListedEntries(c.listing, program);
    return c;
}

}  // namespace pack
