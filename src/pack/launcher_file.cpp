// Telling a launcher from a raw payload, and finding the payload inside a launcher.
#include "pack/launcher_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "image/launcher_brand.h"
#include "image/launcher_image.h"
#include "image/loadable.h"
#include "pack/payload_builder.h"
#include "pack/payload_listing.h"
#include "pack/work_sink.h"
#include "payload/payload_walk.h"
#include "pe/pe_authenticode.h"
#include "pe/pe_bytes.h"
#include "pe/pe_checksum.h"

namespace pack {

namespace {

// Done when the bytes begin with the end marker or a whole record, else refused with why not.
pe::Result CheckFirstRecord(const unsigned char* bytes, uint64_t size) {
    // The walk's offsets are 32-bit; a larger file is refused later as more than a launcher holds.
    payload::Walker walker(bytes, uint32_t(std::min<uint64_t>(size, UINT32_MAX)));
    payload::Record record;
    payload::WalkResult result = walker.Next(&record);
    bool whole = result == payload::WALK_END || result == payload::WALK_RECORD;
    return whole ? pe::Done() : pe::BadInput(payload::DescribeWalkResult(result));
}

}  // namespace

bool LooksLikeLauncher(const unsigned char* bytes, uint64_t size) {
    // The size test has to come first: the field at 0x3C ends at byte 64, so a shorter file, or an
    // empty one with null data, is never read.
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    pe::ByteReader file(bytes, size_t(std::min<uint64_t>(size, SIZE_MAX)));
    // Held in 64 bits so that adding 4 cannot wrap: an offset of 0xFFFFFFFE gives 0x100000002, and
    // a smaller file is turned down before the signature is read.
    uint64_t pe = file.U32At(0x3C);
    return pe + 4 <= size && file.U32At(size_t(pe)) == 0x00004550;
}

pe::Result FindPayload(const unsigned char* bytes, uint64_t size, PayloadPlace* place) {
    *place = {0, size, false};
    if (!LooksLikeLauncher(bytes, size)) {
        pe::Result first = CheckFirstRecord(bytes, size);
        if (first.ok()) return first;
        return pe::BadInput(
            "neither a launcher nor a payload (as a payload, record 1 at offset 0: " + first.text +
            ")");
    }
    pe::Launcher launcher;
    pe::Result read = size > SIZE_MAX ? pe::Refuse(pe::Refusal::TOO_LARGE, "too large to be read")
                                      : pe::ReadLauncher(bytes, size_t(size), &launcher);
    if (!read.ok()) return pe::Refuse(read.kind, "broken launcher: " + read.text);
    place->compressed = launcher.payloadId == pe::PAYLOAD_COMPRESSED_ID;
    place->offset = launcher.payload->fileOffset;
    place->length = launcher.payload->dataSize;
    // A branding that cannot be read is verify's to refuse; the listing keeps to setup.exe then.
    BrandingView branding;
    if (ReadBranding(launcher, &branding).ok()) place->program = branding.Program();
    return pe::Done();
}

pe::Result CheckLoads(const PayloadFile& file) {
    pe::Launcher launcher;
    pe::Result read = pe::ReadLauncher(file.m_file.data(), size_t(file.m_file.size()), &launcher);
    return read.ok() ? pe::CheckLoadable(launcher) : read;
}

namespace {

pe::Result ReadHeaders(const PayloadFile& file, const MappedFile& mapped, pe::Image* image) {
    if (!file.isLauncher() || mapped.size() > SIZE_MAX)
        return pe::Refuse(pe::Refusal::BAD_INPUT, "not a launcher");
    return pe::ReadImage(mapped.data(), size_t(mapped.size()), image);
}

}  // namespace

pe::Result CheckSignatureVouches(const signature::FileSignature& s) {
    if (!s.present) return pe::Done();
    if (!s.read.ok()) return pe::Within("its signature cannot be read: ", s.read);
    if (!s.digestMatches)
        return pe::BadInput("changed after it was signed: its " + s.digestAlgorithm +
                            " digest is not the one signed");
    if (!s.signerHolds.ok())
        return pe::Within("changed after it was signed: its signer's signature does not hold: ",
                          s.signerHolds);
    return pe::Done();
}

namespace {

// A pass through the whole file: each piece let go once read, so only its pages stay, and
// told as progress, whose run begins with the first piece (a pass that is not made tells
// nothing).
class FilePass {
  public:
    FilePass(const MappedFile& file, WorkSink& sink, const std::string& subject, std::string what,
             uint64_t total)
        : m_file(file), m_sink(sink), m_subject(subject), m_what(std::move(what)), m_total(total) {}

    pe::PieceRead Reader() {
        return [this](const unsigned char* piece, uint64_t size) {
            if (!m_progress) m_progress.emplace(m_sink, m_subject, m_what, m_total);
            m_progress->Add(size);
            m_file.Release(piece, size);
        };
    }

  private:
    const MappedFile& m_file;
    WorkSink& m_sink;
    const std::string& m_subject;
    std::string m_what;
    uint64_t m_total;
    std::optional<ProgressRun> m_progress;
};

// The bytes that a signature's digest covers.
uint64_t SignedBytes(const pe::Image& image) {
    uint64_t total = 0;
    for (const pe::FileRange& range : pe::SignedRanges(image)) total += range.size;
    return total;
}

signature::FileSignature ReadSignatureOf(const pe::Image& image, const MappedFile& file,
                                         const std::string& subject, WorkSink& sink) {
    FilePass pass(file, sink, subject, "checking its signature's digest", SignedBytes(image));
    return signature::ReadFileSignature(image, pass.Reader());
}

}  // namespace

pe::Result CheckUndamaged(const PayloadFile& file, const std::string& subject, WorkSink& sink,
                          signature::FileSignature* signature) {
    pe::Image image;
    pe::Result read = ReadHeaders(file, file.m_file, &image);
    if (!read.ok()) return read;
    *signature = ReadSignatureOf(image, file.m_file, subject, sink);
    pe::Result vouched = CheckSignatureVouches(*signature);
    if (!vouched.ok()) return vouched;
    FilePass pass(file.m_file, sink, subject, "checking its checksum", image.size);
    return pe::Within("the file is damaged: ", pe::CheckChecksum(image, pass.Reader()));
}

signature::FileSignature ReadSignature(const PayloadFile& file, const std::string& subject,
                                       WorkSink& sink) {
    pe::Image image;
    if (!ReadHeaders(file, file.m_file, &image).ok()) return {};
    return ReadSignatureOf(image, file.m_file, subject, sink);
}

pe::Result ReadPayloadFile(const std::string& path, PayloadFile* payload) {
    pe::Result opened = payload->m_file.Open(path);
    if (!opened.ok()) return RefuseAbout(path, "cannot be read: " + opened.text);
    const unsigned char* bytes = payload->m_file.data();
    uint64_t size = payload->m_file.size();
    payload->m_launcher = LooksLikeLauncher(bytes, size);
    PayloadPlace place;
    pe::Result found = FindPayload(bytes, size, &place);
    payload->m_offset = place.offset;
    payload->m_size = place.length;
    payload->m_compressed = place.compressed;
    payload->m_program = place.program;
    if (found.ok() && payload->m_launcher) {
        pe::Launcher launcher;
        if (pe::ReadLauncher(bytes, size_t(size), &launcher).ok()) {
            const pe::ResourceName* sums =
                pe::FindResource(launcher.resources, "FILE", pe::CHECKSUMS_ID);
            if (sums && !sums->languages.empty()) {
                const pe::ResourceLeaf& leaf = sums->languages[0];
                const unsigned char* at = pe::LeafData(launcher.image, leaf);
                payload->m_checksums.assign(at, at + leaf.dataSize);
                payload->m_hasChecksums = true;
            }
        }
    }
    return About(path, found);
}

EntryChecks EntryChecksums(const PayloadFile& payload, const PayloadListing& listing) {
    return listing.container || payload.isCompressed() || payload.checksums() ? PER_ENTRY
                                                                              : NO_CHECKSUMS;
}

const char* EntryChecksName(EntryChecks checks) {
    return checks == PER_ENTRY ? "per-entry" : "none";
}

// The classic layout's checksum resource (FILE 3), when the launcher holds one: its form, and
// each entry's name and data against its checksum.
pe::Result CheckClassicChecksums(const PayloadFile& payload, const PayloadListing& listing) {
    const std::vector<unsigned char>* sums = payload.checksums();
    if (!sums) return pe::Done();
    const std::vector<unsigned char>& b = *sums;
    auto get32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    bool formed = b.size() >= 12 && std::equal(b.begin(), b.begin() + 8, "LPKS\1\0\0\0") &&
                  get32(8) == listing.entries.size() && b.size() == 12 + 4 * size_t(get32(8));
    if (!formed)
        return pe::BadInput("its checksums (resource FILE 3) are damaged or not of its " +
                            std::to_string(listing.entries.size()) + " entries");
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        uint32_t crc = ChecksumUpdate(ChecksumUpdate(0, e.name.data(), e.name.size()),
                                      payload.data() + e.dataOffset, e.size);
        if (crc != get32(12 + 4 * i))
            return pe::BadInput("record " + std::to_string(i + 1) + " at offset " +
                                std::to_string(e.sizeOffset) + ": '" + e.name +
                                "': its bytes differ from its checksum (the launcher is damaged)");
    }
    return pe::Done();
}

}  // namespace pack
