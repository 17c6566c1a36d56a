// Rebuilding a launcher: the stub's bytes before the resources, a new resource section from a
// page boundary of the file with the payload streamed into it, and everything after moved on.
#include "image/launcher_image.h"

#include <algorithm>

#include "image/loadable.h"
#include "pe/pe_bytes.h"
#include "image/rebuild_checks.h"
#include "pe/pe_checksum.h"
#include "pe/pe_edit.h"
#include "pe/pe_layout.h"

namespace pe {

namespace {

// Parses a launcher and rebuilds it around a new payload. ReadLauncher finds the one payload
// resource; PlanWrap lays out the resource section again, works out how far the parts behind it
// move, and prepares the patched bytes that go before and after the payload. WriteWrapped then
// streams head, resources, payload, padding and tail in that order, and patches the checksum into
// the header last. The plan holds the payload's size but not its bytes, so the source must deliver
// exactly that many. The launcher keeps a pointer into its resource tree, which FindPayloadAgain
// renews after the tree has changed.
enum : uint32_t { PAGE_BYTES = 4096 };

// The refusal of a package that would take the launcher to `memory` bytes, or more.
Result TooLarge(uint64_t memory) {
    return Refuse(Refusal::TOO_LARGE, "the package is too large (the launcher would take " +
                                          std::to_string(MiBOf(memory)) +
                                          " MiB in memory): " + MemoryLimitText());
}

// Where the rebuilt resources begin in the file: the first page boundary after the headers and
// the sections before them, as Wine maps a section from the file only from a page boundary.
uint64_t NewResourceOffset(const Launcher& stub) {
    const Image& image = stub.image;
    uint64_t end = image.sizeOfHeaders;
    for (int i = 0; i < stub.resources.section; ++i) {
        const Section& s = image.sections[i];
        // Sections without bytes in the file are passed over, and the furthest end is kept, so the
        // table need not be in file order.
        if (s.rawSize != 0 && uint64_t(s.rawOffset) + s.rawSize > end)
            end = uint64_t(s.rawOffset) + s.rawSize;
    }
    // The larger of two powers of two satisfies both: with a file alignment of 512, an end at
    // 0x1600 gives 0x2000.
    return AlignUp(end, image.fileAlignment > PAGE_BYTES ? image.fileAlignment : PAGE_BYTES);
}

// The amounts by which everything after the resources moves, in memory and in the file.
struct Moves {
    // Both moves are signed, since a smaller payload can pull the later parts back.
    int64_t memory;
    int64_t file;
    uint64_t resourceOffset;  // the rebuilt resource section's first byte in the file
    uint32_t newVirtualSize;
    uint32_t newRawSize;
};

void PatchSections(const Launcher& stub, const Moves& m, std::vector<unsigned char>* head) {
    const Image& image = stub.image;
    int k = stub.resources.section;
    unsigned char* h = head->data();
    Write32(h + image.sections[k].headerOffset + SECTION_VIRTUAL_SIZE, m.newVirtualSize);
    Write32(h + image.sections[k].headerOffset + SECTION_RAW_SIZE, m.newRawSize);
    Write32(h + image.sections[k].headerOffset + SECTION_RAW_OFFSET, uint32_t(m.resourceOffset));
    // If the resource section is the last one, the loop does not run and this end alone decides
    // the size of the image.
    uint64_t lastEnd = image.sections[k].virtualAddress + uint64_t(m.newVirtualSize);
    for (size_t i = k + 1; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        Write32(h + s.headerOffset + SECTION_VIRTUAL_ADDRESS,
                uint32_t(s.virtualAddress + m.memory));
        // A section with no bytes in the file keeps its offset as it was, though its address still
        // moves.
        if (s.rawSize != 0)
            Write32(h + s.headerOffset + SECTION_RAW_OFFSET, uint32_t(s.rawOffset + m.file));
        lastEnd = s.virtualAddress + m.memory + s.virtualSize;
    }
    unsigned char* o = h + image.optionalOffset;
    Write32(o + OPTIONAL_SIZE_OF_IMAGE, uint32_t(AlignUp(lastEnd, image.sectionAlignment)));
    // Signed, so the total falls when the section shrinks: from 0x3000 to 0x1000 adds -0x2000.
    int64_t grown = int64_t(m.newRawSize) - image.sections[k].rawSize;
    uint32_t initialized = ByteReader(head->data(), head->size())
                               .U32At(image.optionalOffset + OPTIONAL_INITIALIZED_DATA);
    Write32(o + OPTIONAL_INITIALIZED_DATA, uint32_t(initialized + grown));
    // The checksum is computed with its own field as zero; WriteWrapped fills in the value once
    // the other bytes have gone by.
    Write32(o + OPTIONAL_CHECKSUM, 0);
}

void PatchDirectories(const Launcher& stub, const Moves& m, std::vector<unsigned char>* head) {
    const Image& image = stub.image;
    unsigned char* d = head->data() + image.optionalOffset + OPTIONAL_DIRECTORIES;
    // An entry is an address followed by a size, so + 4 is the size. The address stays, as the
    // rebuilt section starts where the old one did in memory.
    Write32(d + DIRECTORY_RESOURCE * DATA_DIRECTORY_BYTES + 4, m.newVirtualSize);
    // PlanWrap leaves the signature out of the tail, so the entry that points to it is cleared.
    Write32(d + DIRECTORY_SECURITY * DATA_DIRECTORY_BYTES, 0);
    Write32(d + DIRECTORY_SECURITY * DATA_DIRECTORY_BYTES + 4, 0);
    const Directory& relocations = image.directories[DIRECTORY_BASERELOC];
    // The relocation table moves only when its section comes after the resources; before them, its
    // address still holds.
    if (relocations.size != 0 && SectionAt(image, relocations.address) > stub.resources.section)
        Write32(d + DIRECTORY_BASERELOC * DATA_DIRECTORY_BYTES,
                uint32_t(relocations.address + m.memory));
    // This is a file offset, so it follows the move in the file, not in memory. An offset of 0,
    // meaning no symbols, lies before the resources' end and is left alone.
    if (image.symbolTableOffset >= ResourceFileEnd(stub))
        Write32(head->data() + image.coffOffset + COFF_SYMBOL_TABLE,
                uint32_t(image.symbolTableOffset + m.file));
}

Result CheckSizes(const Launcher& stub, const Moves& m, uint64_t signatureBytes) {
    const Image& image = stub.image;
    const Section& last = image.sections.back();
    uint64_t imageEnd = uint64_t(last.virtualAddress) + last.virtualSize + m.memory;
    // With the resources last, nothing moves behind them, so the end comes from their new size
    // instead of the old size and a move.
    if (stub.resources.section + 1 == int(image.sections.size()))
        imageEnd = uint64_t(last.virtualAddress) + m.newVirtualSize;
    uint64_t fileSize = image.size - signatureBytes + m.file;
    uint64_t memory = AlignUp(imageEnd, image.sectionAlignment);
    if (memory > MAX_LAUNCHER_MEMORY) return TooLarge(memory);
    if (fileSize > MAX_IMAGE_BYTES)
        return Refuse(Refusal::TOO_LARGE,
                      "the package is too large: the launcher's file would take 2 GiB or more");
    return Done();
}

// Counts and checksums the bytes on their way to the sink.
class CountingSink : public ByteSink {
  public:
    explicit CountingSink(ByteSink& sink) : m_sink(sink) {}
    Result Write(const unsigned char* bytes, size_t size) override {
        checksum.Add(bytes, size);
        written += size;
        return m_sink.Write(bytes, size);
    }
    Result Patch(uint64_t offset, const unsigned char* bytes, size_t size) override {
        return m_sink.Patch(offset, bytes, size);
    }
    Checksum checksum;
    uint64_t written = 0;

  private:
    ByteSink& m_sink;
};

Result WriteAll(ByteSink& sink, const std::vector<unsigned char>& bytes) {
    return bytes.empty() ? Done() : sink.Write(bytes.data(), bytes.size());
}

}  // namespace

Result ReadLauncher(const unsigned char* bytes, size_t size, Launcher* launcher) {
    Result read = ReadImage(bytes, size, &launcher->image);
    if (read.ok()) read = ReadResources(launcher->image, &launcher->resources);
    if (!read.ok()) return read;
    const ResourceName* stored = FindResource(launcher->resources, "FILE", PAYLOAD_STORED_ID);
    const ResourceName* compressed =
        FindResource(launcher->resources, "FILE", PAYLOAD_COMPRESSED_ID);
    if (stored && compressed)
        return Refuse(Refusal::BAD_INPUT,
                      "not a launcher: it holds both \"FILE\" 1 and \"FILE\" 2 (a payload "
                      "stored and one compressed)");
    const ResourceName* payload = stored ? stored : compressed;
    if (!payload)
        return Refuse(Refusal::BAD_INPUT, "not a launcher: it has no \"FILE\" 1 resource (nor 2)");
    // The launcher finds each by its language: two leaves could be judged apart from the one run.
    const ResourceName* sums = FindResource(launcher->resources, "FILE", CHECKSUMS_ID);
    for (const ResourceName* one : {payload, sums})
        if (one && one->languages.size() != 1)
            return Refuse(Refusal::BAD_INPUT, "not a launcher: it holds \"FILE\" " +
                                                  std::to_string(one->key.id) +
                                                  " in more than one language");
    launcher->payloadId = payload->key.id;
    launcher->payload = &payload->languages[0];
    return Done();
}

// The tree must still hold the payload under payloadId, as the result of the lookup is used at
// once.
void FindPayloadAgain(Launcher* launcher) {
    launcher->payload =
        &FindResource(launcher->resources, "FILE", launcher->payloadId)->languages[0];
}

// The names of the type that holds the launcher's payload, "FILE".
std::vector<ResourceName>* FileNames(Launcher* launcher) {
    const ResourceName* payload = FindResource(launcher->resources, "FILE", launcher->payloadId);
    for (ResourceType& type : launcher->resources.types) {
        std::vector<ResourceName>& names = type.names;
        if (payload >= names.data() && payload < names.data() + names.size()) return &names;
    }
    return nullptr;
}

void PutFileResource(Launcher* launcher, uint16_t id, std::vector<unsigned char> data) {
    RemoveFileResource(launcher, id);
    ResourceName name;
    name.key.id = id;
    name.languages.emplace_back();
    name.languages[0].language = launcher->payload->language;
    name.languages[0].codePage = launcher->payload->codePage;
    SetLeafData(&name.languages[0], std::move(data));
    std::vector<ResourceName>* names = FileNames(launcher);
    // Numbered names in rising order, after any named ones, as the system's search needs.
    auto at = std::find_if(names->begin(), names->end(), [&](const ResourceName& n) {
        return !n.key.isText && n.key.id >= id;
    });
    names->insert(at, std::move(name));
    FindPayloadAgain(launcher);
}

void RemoveFileResource(Launcher* launcher, uint16_t id) {
    std::vector<ResourceName>* names = FileNames(launcher);
    auto at = std::find_if(names->begin(), names->end(), [&](const ResourceName& n) {
        return !n.key.isText && n.key.id == id;
    });
    if (at == names->end()) return;
    names->erase(at);
    FindPayloadAgain(launcher);
}

Result PlanWrap(const Launcher& stub, uint64_t payloadSize, WrapPlan* plan, uint16_t payloadId) {
    const Image& image = stub.image;
    const Section& rs = ResourceSection(stub);
    if (rs.virtualAddress + payloadSize > MAX_LAUNCHER_MEMORY)
        return TooLarge(rs.virtualAddress + payloadSize);
    // One of FILE 1 and 2 stands in the type's table, so renaming it keeps the table in order.
    ResourceTree tree = stub.resources;
    ResourceName* payload = FindResource(tree, "FILE", stub.payloadId);
    payload->key.id = payloadId;
    ResourceLayout layout;
    Result laidOut =
        LayOutResources(image, tree, *payload, payloadSize, rs.virtualAddress, &layout);
    if (!laidOut.ok()) return laidOut;
    // Checked before any size is narrowed to the headers' 32 bits.
    if (rs.virtualAddress + layout.size > MAX_LAUNCHER_MEMORY)
        return TooLarge(rs.virtualAddress + layout.size);
    Moves m;
    m.newVirtualSize = uint32_t(layout.size);
    m.newRawSize = uint32_t(AlignUp(layout.size, image.fileAlignment));
    m.memory = int64_t(AlignUp(layout.size, image.sectionAlignment)) -
               int64_t(AlignUp(rs.virtualSize, image.sectionAlignment));
    m.resourceOffset = NewResourceOffset(stub);
    m.file = int64_t(m.resourceOffset) + m.newRawSize - int64_t(ResourceFileEnd(stub));
    uint64_t signatureFrom, signatureTo;
    Result checked = CheckRebuild(stub, {m.memory != 0 || m.file != 0, m.resourceOffset});
    if (checked.ok()) checked = CheckSignature(stub, &signatureFrom, &signatureTo);
    if (checked.ok()) checked = CheckSizes(stub, m, signatureTo - signatureFrom);
    if (!checked.ok()) return checked;
    *plan = WrapPlan();
    // The stub's bytes up to its resources, then zeros up to the new section's page boundary.
    plan->head.assign(image.bytes,
                      image.bytes + std::min<uint64_t>(rs.rawOffset, m.resourceOffset));
    plan->head.resize(m.resourceOffset, 0);
    PatchSections(stub, m, &plan->head);
    PatchDirectories(stub, m, &plan->head);
    plan->resources = std::move(layout.head);
    plan->payloadSize = payloadSize;
    plan->resourcePadding = uint32_t(m.newRawSize - layout.size);
    plan->tail.assign(image.bytes + ResourceFileEnd(stub), image.bytes + signatureFrom);
    plan->tail.insert(plan->tail.end(), image.bytes + signatureTo, image.bytes + image.size);
    plan->checksumOffset = image.optionalOffset + OPTIONAL_CHECKSUM;
    plan->signatureDropped = signatureTo != signatureFrom;
    return Done();
}

Result WriteWrapped(const WrapPlan& plan, PayloadSource& payload, ByteSink& sink) {
    CountingSink out(sink);
    Result written = WriteAll(out, plan.head);
    if (written.ok()) written = WriteAll(out, plan.resources);
    uint64_t before = out.written;
    if (written.ok()) written = payload.WriteTo(out);
    if (!written.ok()) return written;
    if (out.written - before != plan.payloadSize)
        return BadInput("the package changed while it was read");
    written = WriteAll(out, std::vector<unsigned char>(plan.resourcePadding, 0));
    if (written.ok()) written = WriteAll(out, plan.tail);
    if (!written.ok()) return written;
    unsigned char value[4];
    Write32(value, out.checksum.Value());
    return out.Patch(plan.checksumOffset, value, 4);
}

}  // namespace pe
