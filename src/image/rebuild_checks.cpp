// The checks of a stub before its resources are rebuilt: every directory, every relocation,
// every section's file data, the symbol table and the signature, against what moves.
#include "image/rebuild_checks.h"

#include "pe/pe_bytes.h"
#include "pe/pe_references.h"

namespace pe {

namespace {

enum : uint32_t {
    RELOCATION_BLOCK_BYTES = 8,
    RELOCATION_PAGE_MASK = 0xFFF,
    RELOCATION_DIR64 = 10,
};

const char* const kDirectoryNames[] = {"export",
                                       "import",
                                       "resource",
                                       "exception",
                                       "security",
                                       "base relocation",
                                       "debug",
                                       "architecture",
                                       "global pointer",
                                       "TLS",
                                       "load configuration",
                                       "bound import",
                                       "import address table",
                                       "delay import",
                                       "runtime header",
                                       "reserved"};

std::string DirectoryName(size_t index) {
    return index < 16 ? kDirectoryNames[index] : "data directory " + std::to_string(index);
}

// What the rebuild rewrites or moves: from the resources' first byte on, in memory and in the
// file (from where the new resources begin, when that is before the old ones: the bytes between
// are dropped), up to where the resources end when nothing after them moves.
struct Reach {
    uint64_t memoryFrom, memoryTo, fileFrom, fileTo;

    bool HitsMemory(uint64_t at, uint64_t size) const {
        return size != 0 && at < memoryTo && at + size > memoryFrom;
    }
    // The loader reads some directories by their address alone, whatever their size says.
    bool HitsPoint(uint64_t at) const { return at >= memoryFrom && at < memoryTo; }
    bool HitsFile(uint64_t at, uint64_t size) const {
        return size != 0 && at < fileTo && at + size > fileFrom;
    }
};

Reach ReachOf(const Launcher& stub, const Rebuild& rebuild) {
    const Section& rs = ResourceSection(stub);
    Reach r;
    r.memoryFrom = rs.virtualAddress;
    r.memoryTo = rebuild.moving
                     ? UINT64_MAX
                     : rs.virtualAddress + AlignUp(rs.virtualSize, stub.image.sectionAlignment);
    r.fileFrom = rebuild.resourceOffset < rs.rawOffset ? rebuild.resourceOffset : rs.rawOffset;
    r.fileTo = rebuild.moving ? UINT64_MAX : ResourceFileEnd(stub);
    return r;
}

// The directories that the loader finds by their address, even when their size is 0.
bool ReadByAddress(size_t index) {
    return index == DIRECTORY_IMPORT || index == DIRECTORY_TLS ||
           index == DIRECTORY_LOAD_CONFIGURATION || index == DIRECTORY_DELAY_IMPORT;
}

bool Hits(const Reach& r, size_t index, const Directory& d) {
    if (d.size == 0 && d.address != 0 && ReadByAddress(index)) return r.HitsPoint(d.address);
    return r.HitsMemory(d.address, d.size);
}

// The base relocations may follow the resources, wholly inside a later section: they are moved
// with it and their directory entry is patched.
bool RelocationsMoveWhole(const Launcher& stub, const Directory& d) {
    int section = SectionAt(stub.image, d.address);
    if (section <= stub.resources.section) return false;
    const Section& s = stub.image.sections[section];
    return uint64_t(d.address) + d.size <= uint64_t(s.virtualAddress) + s.virtualSize;
}

// Every directory but the resources' own and the signature (a file range, checked apart).
Result CheckDirectories(const Launcher& stub, const Rebuild& rebuild) {
    const Image& image = stub.image;
    Reach inResources = ReachOf(stub, {false, rebuild.resourceOffset});
    Reach rebuilt = ReachOf(stub, rebuild);
    for (size_t i = 0; i < image.directories.size(); ++i) {
        const Directory& d = image.directories[i];
        if (i == DIRECTORY_RESOURCE || i == DIRECTORY_SECURITY) continue;
        if (Hits(inResources, i, d))
            return Refused("cannot rebuild: the " + DirectoryName(i) +
                           " directory lies in the resource section");
        if (!Hits(rebuilt, i, d)) continue;
        if (i == DIRECTORY_BASERELOC && RelocationsMoveWhole(stub, d)) continue;
        return Refused("cannot rebuild: the " + DirectoryName(i) +
                       " directory lies after the resources");
    }
    return Done();
}

// What the directories lead to, followed as the loader follows it: a name or a table in the
// resources, or in what moves after them, would be read from bytes that are no longer there.
Result CheckReferences(const Launcher& stub, const Rebuild& rebuild) {
    std::vector<Reference> references;
    Result followed = FollowDirectories(stub.image, &references);
    if (!followed.ok()) return Refused(followed.text);
    Reach inResources = ReachOf(stub, {false, rebuild.resourceOffset});
    Reach rebuilt = ReachOf(stub, rebuild);
    auto hits = [](const Reach& reach, const Reference& r) {
        return r.size == 0 ? reach.HitsPoint(r.rva) : reach.HitsMemory(r.rva, r.size);
    };
    for (const Reference& r : references) {
        if (hits(inResources, r))
            return Refused("cannot rebuild: " + r.what + " lies in the resource section");
        if (hits(rebuilt, r))
            return Refused("cannot rebuild: " + r.what + " lies after the resources");
    }
    return Done();
}

// Debug entries point at their data by address and by file offset; neither may be moved or
// dropped with the signature.
Result CheckDebugData(const Launcher& stub, const Rebuild& rebuild) {
    const Image& image = stub.image;
    if (image.directories.size() <= DIRECTORY_DEBUG) return Done();
    const Directory& d = image.directories[DIRECTORY_DEBUG];
    uint32_t at;
    if (d.size == 0) return Done();
    if (!RvaToOffset(image, d.address, d.size, &at))
        return Refused("inconsistent headers: the debug directory lies outside the file");
    Reach r = ReachOf(stub, rebuild);
    const Directory& signature = image.directories[DIRECTORY_SECURITY];
    ByteReader file(image.bytes, image.size);
    for (uint32_t done = 0; d.size - done >= DEBUG_ENTRY_BYTES; done += DEBUG_ENTRY_BYTES) {
        size_t e = size_t(at) + done;
        uint32_t size = file.U32At(e + 16), address = file.U32At(e + 20);
        uint32_t offset = file.U32At(e + 24);
        bool inSignature = signature.size != 0 &&
                           offset < uint64_t(signature.address) + signature.size &&
                           uint64_t(offset) + size > signature.address;
        if ((address != 0 && r.HitsMemory(address, size)) ||
            (offset != 0 && size != 0 && (r.HitsFile(offset, size) || inSignature)))
            return Refused(
                "cannot rebuild: debug data lies in the resources, before them in "
                "bytes that are dropped, or after them");
    }
    return Done();
}

// Checks each fixup, not only its block's page: with a section alignment under 4 KiB a block
// of an earlier page can reach into the resources.
Result CheckRelocationBlock(ByteReader block, uint32_t firstMoved) {
    uint64_t page = block.U32At(0);
    for (uint32_t i = RELOCATION_BLOCK_BYTES; i + 2 <= block.size(); i += 2) {
        uint16_t entry = block.U16At(i);
        if (entry >> 12 == 0) continue;  // padding, which fixes nothing
        uint32_t width = entry >> 12 == RELOCATION_DIR64 ? 8 : 4;
        if (page + (entry & RELOCATION_PAGE_MASK) + width > firstMoved)
            return Refused(
                "cannot rebuild: base relocations point into the resources or past them");
    }
    return Done();
}

// Base relocations fix addresses the program holds; none may lie in what is rebuilt or moved.
Result CheckRelocations(const Image& image, uint32_t firstMoved) {
    const Directory& d = image.directories[DIRECTORY_BASERELOC];
    if (d.size == 0) return Done();
    uint32_t at;
    if (!RvaToOffset(image, d.address, d.size, &at))
        return Refused("inconsistent headers: the base relocations lie outside the file");
    for (uint32_t done = 0; done + RELOCATION_BLOCK_BYTES <= d.size;) {
        uint32_t blockSize = ByteReader(image.bytes, image.size).U32At(size_t(at) + done + 4);
        if (blockSize < RELOCATION_BLOCK_BYTES || blockSize > d.size - done)
            return Refused("inconsistent headers: a block of base relocations is malformed");
        Result block =
            CheckRelocationBlock(ByteReader(image.bytes + at + done, blockSize), firstMoved);
        if (!block.ok()) return block;
        done += blockSize;
    }
    return Done();
}

// The head is copied up to the resources (or the new resources' offset, when that comes first)
// and the tail from their end: each section's data must lie wholly on the side that its place
// in the table says, or it would be cut or overwritten.
Result CheckSectionData(const Launcher& stub, const Rebuild& rebuild) {
    const Image& image = stub.image;
    int k = stub.resources.section;
    uint64_t head = ReachOf(stub, rebuild).fileFrom, tail = ResourceFileEnd(stub);
    for (size_t i = 0; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        if (int(i) == k || s.rawSize == 0) continue;
        bool before = int(i) < k;
        if (before ? uint64_t(s.rawOffset) + s.rawSize > head : s.rawOffset < tail)
            return Refused("cannot rebuild: section '" + s.name +
                           "' stores its data out of order in the file");
    }
    uint64_t symbols = image.symbolTableOffset;
    if (symbols != 0 && symbols >= head && symbols < tail)
        return Refused(
            "cannot rebuild: the symbol table lies in the resource section or "
            "in the bytes before it that are dropped");
    return Done();
}

// Sections after the resources move in memory: only discardable ones, found by no code.
Result CheckMovableSections(const Launcher& stub) {
    const Image& image = stub.image;
    for (size_t i = stub.resources.section + 1; i < image.sections.size(); ++i) {
        if (!(image.sections[i].characteristics & SECTION_DISCARDABLE))
            return Refused("cannot rebuild: section '" + image.sections[i].name +
                           "' after the resources holds code or data that cannot move");
    }
    return Done();
}

}  // namespace

const Section& ResourceSection(const Launcher& stub) {
    return stub.image.sections[stub.resources.section];
}

uint64_t ResourceFileEnd(const Launcher& stub) {
    const Section& rs = ResourceSection(stub);
    uint64_t end = uint64_t(rs.rawOffset) + rs.rawSize;
    uint64_t padded = AlignUp(end, stub.image.fileAlignment);
    if (padded > stub.image.size) padded = stub.image.size;
    const Directory& signature = stub.image.directories[DIRECTORY_SECURITY];
    if (signature.size != 0 && signature.address >= end && signature.address < padded)
        padded = signature.address;
    return padded;
}

Result CheckRebuild(const Launcher& stub, const Rebuild& rebuild) {
    if (stub.image.directories[DIRECTORY_RESOURCE].address != ResourceSection(stub).virtualAddress)
        return Refused("cannot rebuild: the resources do not begin their own section");
    Result checked = CheckDirectories(stub, rebuild);
    if (checked.ok()) checked = CheckReferences(stub, rebuild);
    if (checked.ok()) checked = CheckDebugData(stub, rebuild);
    if (checked.ok()) checked = CheckSectionData(stub, rebuild);
    if (checked.ok() && rebuild.moving) checked = CheckMovableSections(stub);
    if (checked.ok()) checked = CheckRelocations(stub.image, ResourceSection(stub).virtualAddress);
    return checked;
}

Result CheckSignature(const Launcher& stub, uint64_t* from, uint64_t* to) {
    const Directory& d = stub.image.directories[DIRECTORY_SECURITY];
    const Section& rs = ResourceSection(stub);
    *from = *to = stub.image.size;
    if (d.size == 0) return Done();
    if (d.address < uint64_t(rs.rawOffset) + rs.rawSize ||
        uint64_t(d.address) + d.size > stub.image.size)
        return Refused("inconsistent headers: the signature does not lie after the sections");
    for (const Section& s : stub.image.sections) {
        if (s.rawSize == 0 || d.address >= uint64_t(s.rawOffset) + s.rawSize) continue;
        if (uint64_t(d.address) + d.size > s.rawOffset)
            return Refused("inconsistent headers: the signature overlaps section '" + s.name + "'");
        return Refused("cannot rebuild: the signature lies before the data of section '" + s.name +
                       "', not at the end of the file");
    }
    if (d.address < stub.image.symbolTableOffset)
        return Refused(
            "cannot rebuild: the signature lies before the symbol table, not at "
            "the end of the file");
    *from = d.address;
    *to = uint64_t(d.address) + d.size;
    return Done();
}

}  // namespace pe
