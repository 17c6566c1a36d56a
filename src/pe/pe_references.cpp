// Following the import, delay-import, TLS, load-configuration and export directories as the
// loader does: each table read through one checked reader, the reading budgeted by the file.
#include "pe/pe_references.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "pe/pe_bytes.h"

namespace pe {

namespace {

// Collects the address ranges that five data directories lead to, as a flat list of named
// references. FollowDirectories builds one Follower and hands it to a function per directory; they
// share its list, error text and reading budget, and the first failure ends the run. Reading
// starts with At, which charges the budget and turns an address into a file offset, while Add
// notes a range without checking it. Addresses are carried in 64 bits so that a table's start plus
// an index does not wrap.
enum : uint32_t {
    TLS_DIRECTORY_FIELDS = 6,
    EXPORT_DIRECTORY_FIELDS = 10,
    ORDINAL_FLAG = 0x80000000u,
    DELAY_ADDRESSES_RELATIVE = 1,
    GUARD_STRIDE_SHIFT = 28,
};

struct Follower {
    const Image& image;
    ByteReader file;
    uint64_t budget;  // bytes left to read: tables shared by many entries are read once each
    std::vector<Reference>* out;

    static Result Fail(const std::string& what, const char* problem) {
        return BadInput("inconsistent headers: " + what + problem);
    }
    void Add(const std::string& what, uint64_t rva, uint64_t size) {
        out->push_back({what, rva, size});
    }
    Result Spend(uint64_t bytes) {
        if (bytes > budget)
            return BadInput("inconsistent headers: the directories' tables are shared or loop");
        budget -= bytes;
        return Done();
    }
    // The file offset of `size` bytes at `rva`, paid for from the budget.
    Result At(const std::string& what, uint64_t rva, uint32_t size, uint32_t* offset) {
        Result spent = Spend(size);
        if (!spent.ok()) return spent;
        if (rva > UINT32_MAX || !RvaToOffset(image, uint32_t(rva), size, offset))
            return Fail(what, " lies outside the file");
        return Done();
    }
    Result U32(const std::string& what, uint64_t rva, uint32_t* value) {
        uint32_t at;
        Result found = At(what, rva, 4, &at);
        if (!found.ok()) return found;
        *value = file.U32At(at);
        return file.ok() ? Done() : Fail(what, " lies outside the file");
    }
    // `count` 32-bit fields at `rva`, noted as `what`.
    Result Fields(const std::string& what, uint64_t rva, uint32_t count,
                  std::vector<uint32_t>* field) {
        uint32_t at;
        Result found = At(what, rva, 4 * count, &at);
        if (!found.ok()) return found;
        field->resize(count);
        for (uint32_t i = 0; i < count; ++i) (*field)[i] = file.U32At(at + 4 * i);
        Add(what, rva, 4 * count);
        return Done();
    }
    // A NUL-terminated name, noted with its NUL.
    Result Name(const std::string& what, uint64_t rva) {
        uint32_t at;
        Result found = At(what, rva, 1, &at);
        if (!found.ok()) return found;
        const Section& s = image.sections[SectionAt(image, uint32_t(rva))];
        uint64_t end = uint64_t(s.rawOffset) + std::min(s.rawSize, s.virtualSize);
        const void* nul = std::memchr(image.bytes + at, 0, size_t(end - at));
        if (!nul) return Fail(what, " has no end in the file");
        uint64_t length = uint64_t(static_cast<const unsigned char*>(nul) - (image.bytes + at)) + 1;
        Add(what, rva, length);
        return Spend(length);
    }
    // A table of 4-byte entries ended by 0, noted with its end; `entry` follows each value.
    template <typename Entry>
    Result Table(const std::string& what, uint64_t rva, Entry entry, uint64_t* count) {
        for (uint64_t i = 0;; ++i) {
            uint32_t value;
            Result read = U32(what, rva + 4 * i, &value);
            if (!read.ok()) return read;
            if (value == 0) {
                Add(what, rva, 4 * (i + 1));
                *count = i;
                return Done();
            }
            if (!(read = entry(value)).ok()) return read;
        }
    }
    // An address that counts from the image base; one below it lies nowhere in the image.
    uint64_t Relative(uint32_t address, uint32_t base) const {
        return address >= base ? address - base : UINT64_MAX / 2;
    }
    const Directory* Present(size_t index) const {
        if (index >= image.directories.size() || image.directories[index].address == 0)
            return nullptr;
        return &image.directories[index];
    }
};

// A lookup table (ordinals, or hint/name entries) and the address table that the loader fills.
Result FollowThunks(Follower& f, const std::string& kind, uint64_t lookup, uint64_t addresses,
                    uint32_t base, uint64_t* count) {
    auto entry = [&](uint32_t value) {
        if (value & ORDINAL_FLAG) return Done();
        uint64_t hint = f.Relative(value, base);
        f.Add("the " + kind + " hint", hint, 2);
        return f.Name("the " + kind + " name", hint + 2);
    };
    Result read = f.Table("the " + kind + " lookup table", lookup, entry, count);
    if (!read.ok()) return read;
    if (addresses != lookup) f.Add("the " + kind + " address table", addresses, 4 * (*count + 1));
    return Done();
}

// Each descriptor of the array that directory `index` begins, read as 32-bit fields, up to the
// one whose `key` fields are all 0.
template <typename Visit>
Result ForEachDescriptor(Follower& f, size_t index, const char* what, uint32_t fields,
                         std::initializer_list<uint32_t> key, Visit visit) {
    const Directory* d = f.Present(index);
    for (uint64_t rva = d ? d->address : 0; d; rva += 4 * fields) {
        std::vector<uint32_t> field;
        Result read = f.Fields(what, rva, fields, &field);
        if (!read.ok()) return read;
        if (std::all_of(key.begin(), key.end(), [&](uint32_t k) { return field[k] == 0; }))
            return Done();
        if (!(read = visit(field)).ok()) return read;
    }
    return Done();
}

Result FollowImports(Follower& f) {
    return ForEachDescriptor(f, DIRECTORY_IMPORT, "the import directory", 5, {0, 3, 4},
                             [&](const std::vector<uint32_t>& field) {
                                 uint32_t lookup = field[0], name = field[3], addresses = field[4];
                                 uint64_t count;
                                 Result read = f.Name("the import directory's DLL name", name);
                                 if (!read.ok()) return read;
                                 return FollowThunks(f, "import", lookup ? lookup : addresses,
                                                     addresses, 0, &count);
                             });
}

Result FollowDelayImports(Follower& f) {
    return ForEachDescriptor(
        f, DIRECTORY_DELAY_IMPORT, "the delay import directory", 8, {1, 3, 4},
        [&](const std::vector<uint32_t>& field) {
            // Old descriptors hold addresses, new ones (attribute bit 0) relative addresses.
            uint32_t base = field[0] & DELAY_ADDRESSES_RELATIVE ? 0 : f.image.imageBase;
            uint64_t count;
            Result read =
                f.Name("the delay import directory's DLL name", f.Relative(field[1], base));
            if (read.ok())
                read = FollowThunks(f, "delay import", f.Relative(field[4], base),
                                    f.Relative(field[3], base), base, &count);
            if (!read.ok()) return read;
            if (field[2]) f.Add("the delay import's module handle", f.Relative(field[2], base), 4);
            if (field[5])
                f.Add("the delay import's bound address table", f.Relative(field[5], base),
                      4 * (count + 1));
            if (field[6])
                f.Add("the delay import's unload address table", f.Relative(field[6], base),
                      4 * (count + 1));
            return Done();
        });
}

Result FollowTls(Follower& f) {
    const Directory* d = f.Present(DIRECTORY_TLS);
    if (!d) return Done();
    std::vector<uint32_t> field;
    Result read = f.Fields("the TLS directory", d->address, TLS_DIRECTORY_FIELDS, &field);
    if (!read.ok()) return read;
    uint32_t start = field[0], end = field[1], index = field[2], callbacks = field[3];
    uint32_t base = f.image.imageBase;
    if (start != 0 && end > start) f.Add("the TLS data", f.Relative(start, base), end - start);
    if (index != 0) f.Add("the TLS index", f.Relative(index, base), 4);
    if (callbacks == 0) return Done();
    uint64_t count;
    return f.Table(
        "the TLS callbacks", f.Relative(callbacks, base),
        [&](uint32_t callback) {
            f.Add("a TLS callback", f.Relative(callback, base), 0);
            return Done();
        },
        &count);
}

// An address of the load configuration (an offset in its 32-bit layout), what it leads to and,
// for a table, where its count stands; tables of the guard count entries of `entryBytes` and
// the extra bytes that the guard flags give.
struct ConfigField {
    uint32_t offset;
    // 0 can stand for "no count" because that offset holds the structure's size field.
    uint32_t countOffset;  // 0: no count
    uint32_t entryBytes;   // 0: an address whose extent the format does not give
    bool guardStride;
    const char* what;
};

// Ordered by offset, which FollowLoadConfiguration relies on: it stops at the first field past the
// structure's stated size.
const ConfigField kConfigFields[] = {
    {32, 0, 0, false, "the load configuration's lock prefix table"},
    {56, 0, 0, false, "the load configuration's edit list"},
    {60, 0, 4, false, "the load configuration's security cookie"},
    {64, 68, 4, false, "the load configuration's exception handler table"},
    {72, 0, 4, false, "the load configuration's guard check pointer"},
    {76, 0, 4, false, "the load configuration's guard dispatch pointer"},
    {80, 84, 4, true, "the load configuration's guard function table"},
    {104, 108, 4, true, "the load configuration's guard address-taken table"},
    {112, 116, 4, true, "the load configuration's guard long-jump table"},
    {120, 0, 0, false, "the load configuration's dynamic relocation table"},
    {124, 0, 0, false, "the load configuration's hybrid metadata"},
    {128, 0, 0, false, "the load configuration's guard failure routine"},
    {132, 0, 4, false, "the load configuration's guard failure pointer"},
    {144, 0, 4, false, "the load configuration's guard stack check pointer"},
    {156, 0, 0, false, "the load configuration's enclave configuration"},
    {160, 0, 0, false, "the load configuration's volatile metadata"},
    {164, 168, 4, true, "the load configuration's guard continuation table"},
};

enum : uint32_t { CONFIG_GUARD_FLAGS = 88 };

Result FollowLoadConfiguration(Follower& f) {
    const Directory* d = f.Present(DIRECTORY_LOAD_CONFIGURATION);
    if (!d) return Done();
    const char* what = "the load configuration";
    uint32_t size = 0, value = 0, count = 1, flags = 0;
    Result read = f.U32(what, d->address, &size);
    if (!read.ok()) return read;
    f.Add(what, d->address, size);
    if (CONFIG_GUARD_FLAGS + 4 <= size) read = f.U32(what, d->address + CONFIG_GUARD_FLAGS, &flags);
    for (const ConfigField& field : kConfigFields) {
        if (!read.ok()) return read;
        if (field.offset + 4 > size || (field.countOffset && field.countOffset + 4 > size)) break;
        read = f.U32(what, d->address + field.offset, &value);
        if (read.ok() && field.countOffset)
            read = f.U32(what, d->address + field.countOffset, &count);
        if (!read.ok() || value == 0) continue;
        uint64_t entry = field.entryBytes + (field.guardStride ? flags >> GUARD_STRIDE_SHIFT : 0);
        f.Add(field.what, f.Relative(value, f.image.imageBase),
              entry * (field.countOffset ? count : 1));
    }
    return read;
}

Result FollowExports(Follower& f) {
    const Directory* d = f.Present(DIRECTORY_EXPORT);
    if (!d) return Done();
    std::vector<uint32_t> field;
    Result read = f.Fields("the export directory", d->address, EXPORT_DIRECTORY_FIELDS, &field);
    if (!read.ok()) return read;
    uint32_t name = field[3], functions = field[5], names = field[6], addresses = field[7];
    uint32_t nameTable = field[8], ordinals = field[9];
    if (name != 0 && !(read = f.Name("the export directory's name", name)).ok()) return read;
    f.Add("the export address table", addresses, 4 * uint64_t(functions));
    f.Add("the export name table", nameTable, 4 * uint64_t(names));
    f.Add("the export ordinal table", ordinals, 2 * uint64_t(names));
    for (uint64_t i = 0; i < names && read.ok(); ++i) {
        uint32_t exported = 0;
        read = f.U32("the export name table", nameTable + 4 * i, &exported);
        if (read.ok()) read = f.Name("an exported name", exported);
    }
    for (uint64_t i = 0; i < functions && read.ok(); ++i) {
        uint32_t function = 0;
        read = f.U32("the export address table", addresses + 4 * i, &function);
        if (read.ok() && function != 0) f.Add("an exported address", function, 0);
    }
    return read;
}

}  // namespace

Result FollowDirectories(const Image& image, std::vector<Reference>* references) {
    references->clear();
    Follower f{image, ByteReader(image.bytes, image.size), 4 * uint64_t(image.size), references};
    Result followed = FollowImports(f);
    for (Result (*next)(Follower&) :
         {FollowDelayImports, FollowTls, FollowLoadConfiguration, FollowExports})
        if (followed.ok()) followed = next(f);
    return followed;
}

}  // namespace pe
