// Reading the resource directory: three levels of tables, names, and data entries.
#include "pe/pe_resources.h"

#include <algorithm>
#include <set>

#include "pe/pe_bytes.h"

namespace pe {

namespace {

// The resource directory's bytes, and budgets that bound the reader's work by the input: the
// entries by the directory's size, and the names and data copied by the file's size.
struct Reader {
    const Image& image;
    ByteReader in;  // the directory's bytes
    uint32_t size;
    uint32_t entriesLeft;
    uint64_t copiesLeft;
    std::set<uint32_t> tables;  // where the tables read so far begin

    static Result Fail(const std::string& reason) {
        return BadInput("malformed resources: " + reason);
    }
    bool Has(uint32_t offset, uint64_t bytes) const { return offset + bytes <= size; }
    // Names and data shared by many entries would be copied once per entry.
    Result Spend(uint64_t bytes) {
        if (bytes > copiesLeft)
            return Fail("names or data shared by many entries add up to more than the file holds");
        copiesLeft -= bytes;
        return Done();
    }
};

Result ReadKey(Reader& r, uint32_t nameField, ResourceKey* key) {
    key->isText = (nameField & RESOURCE_HIGH_BIT) != 0;
    if (!key->isText) {
        if (nameField > 0xFFFF) return r.Fail("an identifier above 65535");
        key->id = uint16_t(nameField);
        return Done();
    }
    uint32_t at = nameField & ~RESOURCE_HIGH_BIT;
    if (!r.Has(at, 2)) return r.Fail("a name lies outside the resource section");
    uint32_t length = r.in.U16At(at);
    if (!r.Has(at + 2, uint64_t(length) * 2)) return r.Fail("a name runs out of the section");
    Result spent = r.Spend(2 + uint64_t(length) * 2);
    if (!spent.ok()) return spent;
    for (uint32_t i = 0; i < length; ++i) key->text.push_back(char16_t(r.in.U16At(at + 2 + i * 2)));
    return Done();
}

Result ReadLeaf(Reader& r, uint32_t at, ResourceLeaf* leaf) {
    if (!r.Has(at, RESOURCE_DATA_ENTRY_BYTES))
        return r.Fail("a data entry lies outside the section");
    leaf->dataRva = r.in.U32At(at);
    leaf->dataSize = r.in.U32At(at + 4);
    leaf->codePage = r.in.U32At(at + 8);
    leaf->reserved = r.in.U32At(at + 12);
    if (!RvaToOffset(r.image, leaf->dataRva, leaf->dataSize, &leaf->fileOffset))
        return r.Fail("a resource's data lies outside the file");
    return r.Spend(leaf->dataSize);
}

// Reads the table at `at`: its header and each entry, handing each entry to `visit`.
template <typename Visit>
Result ReadTable(Reader& r, uint32_t at, TableHeader* header, Visit visit) {
    if (!r.Has(at, RESOURCE_TABLE_BYTES)) return r.Fail("a table lies outside the section");
    if (!r.tables.insert(at).second) return r.Fail("tables are shared or loop");
    header->characteristics = r.in.U32At(at);
    header->timeDateStamp = r.in.U32At(at + 4);
    header->majorVersion = r.in.U16At(at + 8);
    header->minorVersion = r.in.U16At(at + 10);
    uint32_t named = r.in.U16At(at + 12), count = named + r.in.U16At(at + 14);
    if (!r.Has(at + RESOURCE_TABLE_BYTES, uint64_t(count) * RESOURCE_ENTRY_BYTES))
        return r.Fail("a table's entries run out of the section");
    if (count > r.entriesLeft) return r.Fail("tables are shared or loop");
    r.entriesLeft -= count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t e = at + RESOURCE_TABLE_BYTES + i * RESOURCE_ENTRY_BYTES;
        // Its counts say how many of each kind a rebuilt table holds, so they must be true.
        if (((r.in.U32At(e) & RESOURCE_HIGH_BIT) != 0) != (i < named))
            return r.Fail("a table's named entries do not come first, as its counts say");
        Result visited = visit(r.in.U32At(e), r.in.U32At(e + 4));
        if (!visited.ok()) return visited;
    }
    return Done();
}

// A level whose entries point to tables (types, names) must not point to data, and back.
Result Subtable(Reader& r, uint32_t target, bool wantTable, uint32_t* at) {
    if (((target & RESOURCE_HIGH_BIT) != 0) != wantTable)
        return r.Fail(wantTable ? "data where a table belongs" : "a table where data belongs");
    *at = target & ~RESOURCE_HIGH_BIT;
    return Done();
}

Result ReadName(Reader& r, uint32_t nameField, uint32_t target, ResourceName* name) {
    uint32_t at;
    Result read = ReadKey(r, nameField, &name->key);
    if (read.ok()) read = Subtable(r, target, true, &at);
    if (!read.ok()) return read;
    return ReadTable(r, at, &name->table, [&](uint32_t language, uint32_t data) {
        if (language & RESOURCE_HIGH_BIT) return r.Fail("a language given by name");
        ResourceLeaf leaf;
        leaf.language = language;
        uint32_t dataAt;
        Result entry = Subtable(r, data, false, &dataAt);
        if (entry.ok()) entry = ReadLeaf(r, dataAt, &leaf);
        if (entry.ok()) name->languages.push_back(leaf);
        return entry;
    });
}

Result ReadType(Reader& r, uint32_t nameField, uint32_t target, ResourceType* type) {
    uint32_t at;
    Result read = ReadKey(r, nameField, &type->key);
    if (read.ok()) read = Subtable(r, target, true, &at);
    if (!read.ok()) return read;
    return ReadTable(r, at, &type->table, [&](uint32_t field, uint32_t next) {
        type->names.emplace_back();
        return ReadName(r, field, next, &type->names.back());
    });
}

// Whether every entry comes before the next, so that no key stands twice either.
template <typename Entry, typename Less>
bool InOrder(const std::vector<Entry>& entries, Less less) {
    // Not being less covers equal keys too: in 1, 3, 3 the second pair is reported.
    auto unordered = [&](const Entry& a, const Entry& b) { return !less(a, b); };
    return std::adjacent_find(entries.begin(), entries.end(), unordered) == entries.end();
}

bool ByKey(const ResourceType& a, const ResourceType& b) { return KeyLess(a.key, b.key); }
bool ByKey(const ResourceName& a, const ResourceName& b) { return KeyLess(a.key, b.key); }
bool ByKey(const ResourceLeaf& a, const ResourceLeaf& b) { return a.language < b.language; }

// Puts a table's entries in the system's order; false when two of them have one key.
template <typename Entry>
bool SortTable(std::vector<Entry>* entries, bool* wasInOrder) {
    // The pointer's type selects the ByKey overload for this kind of entry; the bare name could
    // not be passed to a template.
    bool (*less)(const Entry&, const Entry&) = ByKey;
    if (InOrder(*entries, less)) return true;
    *wasInOrder = false;
    std::stable_sort(entries->begin(), entries->end(), less);
    // Sorting puts equal keys side by side, so a table still out of order after it must hold a
    // duplicate.
    return InOrder(*entries, less);
}

Result SortTree(ResourceTree* tree) {
    bool ok = SortTable(&tree->types, &tree->inFileOrder);
    for (ResourceType& t : tree->types) {
        ok = ok && SortTable(&t.names, &tree->inFileOrder);
        for (ResourceName& n : t.names) ok = ok && SortTable(&n.languages, &tree->inFileOrder);
    }
    return ok ? Done() : Reader::Fail("a table holds one name twice");
}

bool KeyIs(const ResourceKey& key, const std::u16string& text) {
    // The comparison is exact, with no folding of case.
    return key.isText && key.text == text;
}

}  // namespace

bool KeyLess(const ResourceKey& a, const ResourceKey& b) {
    // Texts come before numbers, as the table format demands. Texts compare by UTF-16 unit, so
    // case matters.
    if (a.isText != b.isText) return a.isText;
    return a.isText ? a.text < b.text : a.id < b.id;
}

ResourceKey TextKey(const char* text) {
    ResourceKey key;
    key.isText = true;
    for (; *text; ++text) {
        char c = *text;
        // Only ASCII letters are raised, so "png" becomes "PNG".
        key.text.push_back(char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    return key;
}

Result ReadResources(const Image& image, ResourceTree* tree) {
    *tree = ResourceTree();
    const Directory& directory = image.directories[DIRECTORY_RESOURCE];
    tree->section = SectionAt(image, directory.address);
    if (directory.size == 0 || tree->section < 0) return BadInput("the image has no resources");
    const Section& s = image.sections[tree->section];
    uint32_t inside = directory.address - s.virtualAddress;
    uint32_t size = inside < s.rawSize ? s.rawSize - inside : 0;
    if (size > s.virtualSize - inside) size = s.virtualSize - inside;
    if (size == 0)
        return BadInput("malformed resources: the resource directory lies outside the file");
    Reader r{image,      ByteReader(image.bytes + s.rawOffset + inside, size),
             size,       size / RESOURCE_ENTRY_BYTES,
             image.size, {}};
    Result read = ReadTable(r, 0, &tree->root, [&](uint32_t field, uint32_t next) {
        tree->types.emplace_back();
        return ReadType(r, field, next, &tree->types.back());
    });
    return read.ok() ? SortTree(tree) : read;
}

bool TreeInOrder(const ResourceTree& tree) {
    // Typed pointers pick the overloads, since InOrder's template parameter cannot be deduced from
    // an overloaded name.
    bool (*types)(const ResourceType&, const ResourceType&) = ByKey;
    bool (*names)(const ResourceName&, const ResourceName&) = ByKey;
    bool (*languages)(const ResourceLeaf&, const ResourceLeaf&) = ByKey;
    bool ok = InOrder(tree.types, types);
    for (const ResourceType& t : tree.types) {
        ok = ok && InOrder(t.names, names);
        for (const ResourceName& n : t.names) ok = ok && InOrder(n.languages, languages);
    }
    return ok;
}

const unsigned char* LeafData(const Image& image, const ResourceLeaf& leaf) {
    // The pointer belongs to the leaf or to the image's bytes, so it lasts only while that owner
    // is alive and unchanged.
    return leaf.hasOwnData ? leaf.ownData.data() : image.bytes + leaf.fileOffset;
}

ResourceName* FindResource(ResourceTree& tree, const char* type, uint16_t id) {
    // Raised to capitals by TextKey, so a type that the file spells in small letters is not found.
    std::u16string wanted = TextKey(type).text;
    for (ResourceType& t : tree.types) {
        if (!KeyIs(t.key, wanted)) continue;
        for (ResourceName& n : t.names) {
            // The result points into the tree and is lost when the vectors around it grow or are
            // sorted. Its address is what LayOutResources compares to find the streamed resource.
            if (!n.key.isText && n.key.id == id) return &n;
        }
    }
    return nullptr;
}

const ResourceName* FindResource(const ResourceTree& tree, const char* type, uint16_t id) {
    // The cast only shares the search, which changes nothing in the tree; the result is const
    // again.
    return FindResource(const_cast<ResourceTree&>(tree), type, id);
}

}  // namespace pe
