// Version blocks: length, value length, type, key, then the value and the child blocks, each
// on a 4-byte boundary from the resource's start.
#include "pe/pe_version.h"

#include "pe/pe_bytes.h"

namespace pe {

namespace {

// FIXED_BYTES is the size of the thirteen 32-bit values that WriteFixed emits, and the reader
// takes it as the least length of a usable fixed part; change them together.
enum : uint32_t {
    FIXED_SIGNATURE = 0xFEEF04BD,
    FIXED_STRUCTURE_VERSION = 0x00010000,
    FIXED_BYTES = 52,
    FILE_FLAGS_MASK = 0x3F,
    FILE_OS_WINDOWS32 = 0x00040004,  // VOS_NT_WINDOWS32
    FILE_TYPE_APPLICATION = 1,
    TRANSLATION = 0x04B00409,  // English (United States), code page 1200 (UTF-16)
};

// The same language and code page as TRANSLATION, in hexadecimal with the language first. The two
// must agree, because readers build the table's name from the translation value.
const char16_t kTableKey[] = u"040904b0";

// Begins a block; its length is set by End once its children are written.
size_t Begin(ByteWriter& w, const std::u16string& key, uint16_t valueLength, uint16_t type) {
    // Aligned before `at` is taken, so the padding counts towards the parent's length and not this
    // block's.
    w.AlignTo4();
    size_t at = w.bytes.size();
    // A placeholder for the length, which End overwrites at this same offset.
    w.U16(0);
    w.U16(valueLength);
    w.U16(type);
    w.Text(key);
    w.AlignTo4();
    return at;
}

// Inner blocks must be ended before outer ones, so that each length spans its children and the
// padding between them. The field has 16 bits, so a block must stay within 65535 bytes.
void End(ByteWriter& w, size_t at) { w.Put16At(at, uint16_t(w.bytes.size() - at)); }

void WriteFixed(ByteWriter& w, const VersionInfo& info) {
    // The casts give the list one element type, which the loop over a braced list needs. The order
    // is that of the system's VS_FIXEDFILEINFO.
    for (uint32_t v : {uint32_t(FIXED_SIGNATURE), uint32_t(FIXED_STRUCTURE_VERSION),
                       info.fileVersion[0], info.fileVersion[1], info.productVersion[0],
                       info.productVersion[1], uint32_t(FILE_FLAGS_MASK), 0u,
                       uint32_t(FILE_OS_WINDOWS32), uint32_t(FILE_TYPE_APPLICATION), 0u, 0u, 0u})
        w.U32(v);
}

void WriteStrings(ByteWriter& w, const VersionInfo& info) {
    size_t fileInfo = Begin(w, u"StringFileInfo", 0, 1);
    size_t table = Begin(w, kTableKey, 0, 1);
    for (const auto& s : info.strings) {
        // Type 1 marks text, whose value length counts UTF-16 units including the closing zero:
        // "1.0" gives 4.
        size_t one = Begin(w, s.first, uint16_t(s.second.size() + 1), 1);
        w.Text(s.second);
        End(w, one);
    }
    End(w, table);
    End(w, fileInfo);
}

void WriteTranslation(ByteWriter& w) {
    size_t varInfo = Begin(w, u"VarFileInfo", 0, 1);
    // Type 0 marks binary data, so the 4 counts bytes here, not units.
    size_t var = Begin(w, u"Translation", 4, 0);
    w.U32(TRANSLATION);
    End(w, var);
    End(w, varInfo);
}

// One block read: where its value and its children lie.
struct Block {
    // Offsets from the start of the resource; `end` is the first byte past the block.
    size_t start = 0, end = 0;
    uint16_t valueLength = 0, type = 0;
    std::u16string key;
    size_t value = 0;  // the value's first byte
};

// `limit` is the parent's end, or the size of the whole resource for the root. The fields are all
// read first and judged together at the end; a length below 6 could not even cover the three
// 16-bit header fields.
bool ReadBlock(ByteReader& r, size_t limit, Block* b) {
    r.AlignTo4();
    b->start = r.offset();
    uint16_t length = r.U16();
    b->valueLength = r.U16();
    b->type = r.U16();
    b->key = r.Text();
    r.AlignTo4();
    b->value = r.offset();
    b->end = b->start + length;
    return r.ok() && length >= 6 && b->end <= limit && b->value <= b->end;
}

// The children of `parent` after a value of `valueBytes`, each handed to `visit`.
template <typename Visit>
bool ReadChildren(ByteReader& r, const Block& parent, size_t valueBytes, Visit visit) {
    // Cannot wrap, because ReadBlock accepts a block only when its value starts no later than its
    // end.
    if (valueBytes > parent.end - parent.value) return false;
    r.SkipTo(parent.value + valueBytes);
    for (;;) {
        r.AlignTo4();
        // Alignment may step past the parent's end when its last child ends off a boundary; that
        // is the normal end of the list.
        if (!r.ok() || r.offset() >= parent.end) return r.ok();
        Block child;
        // Each child must fit inside its parent. The next one is sought from `child.end`, however
        // much of this one `visit` read, and the minimum length of 6 keeps the loop moving.
        if (!ReadBlock(r, parent.end, &child) || !visit(child)) return false;
        r.SkipTo(child.end);
    }
}

bool ReadTable(ByteReader& r, const Block& table, VersionInfo* info) {
    return ReadChildren(r, table, 0, [&](const Block& s) {
        // Text counts its value in units, binary data in bytes, hence the halving.
        size_t units = s.type == 1 ? s.valueLength : s.valueLength / 2;
        if (units > (s.end - s.value) / 2) return false;
        ByteReader value(nullptr, 0);
        std::u16string text;
        r.SkipTo(s.value);
        // The count usually includes the closing zero, so "1.0" reads four units and the loop
        // below drops the last.
        for (size_t i = 0; i < units; ++i) text.push_back(char16_t(r.U16()));
        while (!text.empty() && text.back() == 0) text.pop_back();
        // Names are not checked against VersionKeys, and repeated ones are all kept, in file
        // order.
        info->strings.push_back({s.key, text});
        return r.ok();
    });
}

}  // namespace

const std::vector<std::string>& VersionKeys() {
    static const std::vector<std::string> keys = {
        "Comments",     "CompanyName",    "FileDescription", "FileVersion",
        "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
        "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};
    return keys;
}

bool ParseDottedVersion(const std::string& text, uint32_t halves[2]) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t count = 0, digits = 0;
    // Runs one step past the last character, so that the end of the text closes the final part
    // just as a dot does.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            // Refuses an empty part ("", "1.", "1..2") and a dot after the fourth part, which also
            // keeps `count` within `parts`.
            if (digits == 0 || (++count == 4 && i < text.size())) return false;
            digits = 0;
        } else if (text[i] >= '0' && text[i] <= '9' && digits < 5) {
            parts[count] = parts[count] * 10 + uint32_t(text[i] - '0');
            // Five digits reach at most 99999, so the sum cannot overflow before this test; a
            // sixth digit is refused even when the leading ones are zeros.
            if (parts[count] > 0xFFFF) return false;
            ++digits;
        } else {
            return false;
        }
    }
    // Written only on success. Parts not given stay 0: "1.2" yields 0x00010002 and 0.
    halves[0] = parts[0] << 16 | parts[1];
    halves[1] = parts[2] << 16 | parts[3];
    return true;
}

std::vector<unsigned char> WriteVersionInfo(const VersionInfo& info) {
    ByteWriter w;
    // The root stays open until all children are written, as its length covers the whole resource.
    size_t root = Begin(w, u"VS_VERSION_INFO", FIXED_BYTES, 0);
    WriteFixed(w, info);
    WriteStrings(w, info);
    WriteTranslation(w);
    End(w, root);
    return w.bytes;
}

Result ReadVersionInfo(const std::vector<unsigned char>& bytes, VersionInfo* info) {
    *info = VersionInfo();
    ByteReader r(bytes.data(), bytes.size());
    Block root;
    bool ok = ReadBlock(r, bytes.size(), &root) && root.key == u"VS_VERSION_INFO";
    if (ok && root.valueLength >= FIXED_BYTES) {
        ok = r.U32() == FIXED_SIGNATURE;
        r.U32();
        for (uint32_t* v : {&info->fileVersion[0], &info->fileVersion[1], &info->productVersion[0],
                            &info->productVersion[1]})
            *v = r.U32();
    }
    bool tableRead = false;
    ok = ok && ReadChildren(r, root, root.valueLength, [&](const Block& child) {
             if (child.key != u"StringFileInfo") return true;
             return ReadChildren(r, child, 0, [&](const Block& table) {
                 if (tableRead) return true;
                 tableRead = true;
                 return ReadTable(r, table, info);
             });
         });
    return ok ? Done() : BadInput("the version resource is malformed");
}

}  // namespace pe
