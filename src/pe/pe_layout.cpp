// The resource section's layout: tables breadth first, data entries, names, data (8-aligned).
#include "pe/pe_layout.h"

namespace pe {

namespace {

// Turns a resource tree into the leading bytes of a resource section, leaving one resource's data
// to be streamed after them. LayOutResources first checks the tables' counts and order;
// AssignOffsets then fixes where tables, data entries and names go, and a sizing pass adds up the
// data before anything is allocated. PutTables and PutDataEntry fill those places while the data
// is appended. The passes agree because they walk the tree in the same order, so a change to one
// walk must be made in the others.
enum : uint32_t { DATA_ALIGNMENT = 8 };

// Calls visit(name, leaf, index) for every leaf, in the order of the tree.
template <typename Visit>
void ForEachLeaf(const ResourceTree& tree, Visit visit) {
    // Counts across the whole tree, not per table, so it can be used directly as an index into
    // Offsets::dataEntries.
    size_t index = 0;
    for (const ResourceType& t : tree.types) {
        for (const ResourceName& n : t.names) {
            for (const ResourceLeaf& l : n.languages) visit(n, l, index++);
        }
    }
}

uint64_t TableSize(size_t entries) {
    // With a 16-byte header and 8-byte entries, a table of three entries takes 16 + 3 * 8 = 40
    // bytes.
    return RESOURCE_TABLE_BYTES + uint64_t(entries) * RESOURCE_ENTRY_BYTES;
}

uint64_t KeySize(const ResourceKey& key) {
    // Text is stored as a 16-bit length and then its UTF-16 units without a NUL, so "DATA" takes 2
    // + 4 * 2 = 10 bytes. A number sits in the table entry itself and needs no bytes here.
    return key.isText ? 2 + uint64_t(key.text.size()) * 2 : 0;
}

// Offsets of everything but the data, assigned in the order the bytes are written. `end` is
// summed in 64 bits; the offsets are used only once it is known to fit the section.
struct Offsets {
    // Flat lists in tree order: nameTables and nameKeys run on across the types, and dataEntries
    // across all names.
    std::vector<uint32_t> typeTables, nameTables, dataEntries;
    std::vector<uint32_t> typeKeys, nameKeys;
    uint64_t end = 0;
};

Offsets AssignOffsets(const ResourceTree& tree) {
    Offsets o;
    // For one type "DATA" with one numbered name in one language: the root is at 0, the type's
    // table at 24, the name's table at 48, the data entry at 72, the type's text at 88, and the
    // end is 98.
    o.end = TableSize(tree.types.size());
    for (const ResourceType& t : tree.types) {
        o.typeTables.push_back(uint32_t(o.end));
        o.end += TableSize(t.names.size());
    }
    for (const ResourceType& t : tree.types) {
        for (const ResourceName& n : t.names) {
            o.nameTables.push_back(uint32_t(o.end));
            o.end += TableSize(n.languages.size());
        }
    }
    ForEachLeaf(tree, [&](const ResourceName&, const ResourceLeaf&, size_t) {
        o.dataEntries.push_back(uint32_t(o.end));
        o.end += RESOURCE_DATA_ENTRY_BYTES;
    });
    for (const ResourceType& t : tree.types) {
        // An offset is recorded for a numeric key too, although it takes no bytes, so that the
        // lists keep the same indexes as the tree. The texts come after all tables and data
        // entries, whose alignment their odd lengths would otherwise upset.
        o.typeKeys.push_back(uint32_t(o.end));
        o.end += KeySize(t.key);
        for (const ResourceName& n : t.names) {
            o.nameKeys.push_back(uint32_t(o.end));
            o.end += KeySize(n.key);
        }
    }
    return o;
}

void Put32(std::vector<unsigned char>* out, uint32_t at, uint32_t value) {
    Write32(out->data() + at, value);
}

template <typename Entry>
size_t CountNamed(const std::vector<Entry>& entries) {
    size_t named = 0;
    for (const Entry& e : entries) named += e.key.isText ? 1 : 0;
    return named;
}

// Languages are always identifiers.
size_t CountNamed(const std::vector<ResourceLeaf>&) { return 0; }

// A table counts its named entries and its identified ones in 16 bits each.
template <typename Entry>
bool FitsTable(const std::vector<Entry>& entries) {
    // For languages this picks the plain overload above, which is preferred to the template; a
    // leaf has no key to look at.
    size_t named = CountNamed(entries);
    return named <= 0xFFFF && entries.size() - named <= 0xFFFF;
}

bool TablesFit(const ResourceTree& tree) {
    if (!FitsTable(tree.types)) return false;
    for (const ResourceType& t : tree.types) {
        if (!FitsTable(t.names)) return false;
        for (const ResourceName& n : t.names) {
            if (!FitsTable(n.languages)) return false;
        }
    }
    return true;
}

template <typename Entry>
void PutTable(std::vector<unsigned char>* out, uint32_t at, const TableHeader& header,
              const std::vector<Entry>& entries) {
    Put32(out, at, header.characteristics);
    Put32(out, at + 4, header.timeDateStamp);
    Write16(out->data() + at + 8, header.majorVersion);
    Write16(out->data() + at + 10, header.minorVersion);
    size_t named = CountNamed(entries);
    Write16(out->data() + at + 12, uint16_t(named));
    Write16(out->data() + at + 14, uint16_t(entries.size() - named));
}

void PutKey(std::vector<unsigned char>* out, uint32_t entryAt, const ResourceKey& key,
            uint32_t keyAt) {
    if (!key.isText) {
        Put32(out, entryAt, key.id);
        return;
    }
    // The high bit tells a text's offset from a number. The offset counts from the section's
    // start.
    Put32(out, entryAt, RESOURCE_HIGH_BIT | keyAt);
    Write16(out->data() + keyAt, uint16_t(key.text.size()));
    for (size_t i = 0; i < key.text.size(); ++i)
        Write16(out->data() + keyAt + 2 + i * 2, uint16_t(key.text[i]));
}

void PutEntry(std::vector<unsigned char>* out, uint32_t tableAt, size_t index,
              const ResourceKey& key, uint32_t keyAt, uint32_t target) {
    uint32_t at = tableAt + RESOURCE_TABLE_BYTES + uint32_t(index) * RESOURCE_ENTRY_BYTES;
    PutKey(out, at, key, keyAt);
    Put32(out, at + 4, target);
}

// Writes the three levels of tables; the language entries point at the data entries.
void PutTables(std::vector<unsigned char>* out, const ResourceTree& tree, const Offsets& o) {
    PutTable(out, 0, tree.root, tree.types);
    // Neither is reset between types, since the offset lists they index are flat.
    size_t name = 0, leaf = 0;
    for (size_t t = 0; t < tree.types.size(); ++t) {
        const ResourceType& type = tree.types[t];
        PutEntry(out, 0, t, type.key, o.typeKeys[t], RESOURCE_HIGH_BIT | o.typeTables[t]);
        PutTable(out, o.typeTables[t], type.table, type.names);
        for (size_t n = 0; n < type.names.size(); ++n, ++name) {
            const ResourceName& rn = type.names[n];
            PutEntry(out, o.typeTables[t], n, rn.key, o.nameKeys[name],
                     RESOURCE_HIGH_BIT | o.nameTables[name]);
            PutTable(out, o.nameTables[name], rn.table, rn.languages);
            for (size_t l = 0; l < rn.languages.size(); ++l, ++leaf) {
                uint32_t at =
                    o.nameTables[name] + RESOURCE_TABLE_BYTES + uint32_t(l) * RESOURCE_ENTRY_BYTES;
                Put32(out, at, rn.languages[l].language);
                // The high bit stays clear here, which marks the target as a data entry and not
                // another table.
                Put32(out, at + 4, o.dataEntries[leaf]);
            }
        }
    }
}

void PutDataEntry(std::vector<unsigned char>* out, uint32_t at, const ResourceLeaf& leaf,
                  uint32_t rva, uint32_t size) {
    Put32(out, at, rva);
    Put32(out, at + 4, size);
    Put32(out, at + 8, leaf.codePage);
    Put32(out, at + 12, leaf.reserved);
}

}  // namespace

Result LayOutResources(const Image& image, const ResourceTree& tree, const ResourceName& streamed,
                       uint64_t streamedSize, uint32_t sectionRva, ResourceLayout* layout) {
    if (!TablesFit(tree))
        return Refuse(Refusal::REFUSED,
                      "cannot rebuild: a resource table holds more than 65535 named or numbered "
                      "entries");
    if (!TreeInOrder(tree))
        return Refuse(Refusal::REFUSED,
                      "cannot rebuild: a resource table is not in the order the system searches");
    Offsets o = AssignOffsets(tree);
    uint64_t headSize = o.end;
    ForEachLeaf(tree, [&](const ResourceName& n, const ResourceLeaf& l, size_t) {
        if (&n != &streamed) headSize = AlignUp(headSize, DATA_ALIGNMENT) + l.dataSize;
    });
    if (sectionRva + AlignUp(headSize, DATA_ALIGNMENT) > MAX_IMAGE_BYTES)
        return Refuse(Refusal::REFUSED,
                      "cannot rebuild: the resources besides the streamed one take 2 GiB or more");
    std::vector<unsigned char>& head = layout->head;
    head.assign(size_t(o.end), 0);
    PutTables(&head, tree, o);
    ForEachLeaf(tree, [&](const ResourceName& n, const ResourceLeaf& l, size_t index) {
        if (&n == &streamed) return;  // its data comes last, below
        head.resize(AlignUp(head.size(), DATA_ALIGNMENT), 0);
        PutDataEntry(&head, o.dataEntries[index], l, sectionRva + uint32_t(head.size()),
                     l.dataSize);
        const unsigned char* data = LeafData(image, l);
        head.insert(head.end(), data, data + l.dataSize);
    });
    head.resize(AlignUp(head.size(), DATA_ALIGNMENT), 0);
    layout->streamedSize = streamedSize;
    layout->size = head.size() + streamedSize;
    ForEachLeaf(tree, [&](const ResourceName& n, const ResourceLeaf& l, size_t index) {
        if (&n != &streamed) return;
        PutDataEntry(&head, o.dataEntries[index], l, sectionRva + uint32_t(head.size()),
                     uint32_t(streamedSize));
    });
    return Done();
}

}  // namespace pe
