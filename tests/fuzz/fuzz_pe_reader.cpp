// Fuzzes the PE reader and the rebuild: any bytes read safely, and every stub it accepts
// rebuilds into a launcher that verify accepts, whose new payload reads back and whose other
// resources, sections' bytes, directories' targets, debug data found by file offset and symbols
// are what they were in the stub; its dialog templates, string blocks, icon groups and version
// resource read safely too, and a template read is written back to bytes that read as the same
// template.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/launcher_brand.h"
#include "image/launcher_image.h"
#include "image/loadable.h"
#include "memory_wrap.h"
#include "pack/launcher_file.h"
#include "pack/payload_builder.h"
#include "pack/payload_listing.h"
#include "pe/pe_bytes.h"
#include "pe/pe_checksum.h"
#include "pe/pe_dialog.h"
#include "pe/pe_edit.h"
#include "pe/pe_icon.h"
#include "pe/pe_strings.h"
#include "pe/pe_version.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Require(bool holds) {
    if (!holds) std::abort();
}

Bytes At(const pe::Image& image, uint64_t offset, uint64_t size) {
    return Bytes(image.bytes + offset, image.bytes + offset + size);
}

// Every leaf but the payload, in tree order: its keys, language, code page and data.
std::vector<std::pair<std::u16string, Bytes>> OtherResources(const pe::Launcher& l) {
    std::vector<std::pair<std::u16string, Bytes>> found;
    auto key = [](const pe::ResourceKey& k) {
        return k.isText ? u"'" + k.text : std::u16string(1, char16_t(k.id));
    };
    for (const pe::ResourceType& t : l.resources.types) {
        for (const pe::ResourceName& n : t.names) {
            for (const pe::ResourceLeaf& leaf : n.languages) {
                if (&leaf == l.payload) continue;
                std::u16string id = key(t.key) + u"/" + key(n.key) + u"/" +
                                    char16_t(leaf.language) + char16_t(leaf.codePage);
                found.push_back({id, At(l.image, leaf.fileOffset, leaf.dataSize)});
            }
        }
    }
    return found;
}

void CheckSections(const pe::Launcher& before, const pe::Launcher& after) {
    const std::vector<pe::Section>& b = before.image.sections;
    const std::vector<pe::Section>& a = after.image.sections;
    Require(b.size() == a.size() && before.resources.section == after.resources.section);
    for (size_t i = 0; i < b.size(); ++i) {
        Require(b[i].name == a[i].name && b[i].characteristics == a[i].characteristics);
        if (int(i) == before.resources.section) continue;
        Require(b[i].rawSize == a[i].rawSize && b[i].virtualSize == a[i].virtualSize);
        Require(At(before.image, b[i].rawOffset, b[i].rawSize) ==
                At(after.image, a[i].rawOffset, a[i].rawSize));
    }
}

// Each directory but the resources' and the signature's points at the same bytes as before.
void CheckDirectories(const pe::Launcher& before, const pe::Launcher& after) {
    const pe::Image& b = before.image;
    const pe::Image& a = after.image;
    Require(b.directories.size() == a.directories.size());
    Require(a.directories[pe::DIRECTORY_SECURITY].size == 0);
    for (size_t i = 0; i < b.directories.size(); ++i) {
        const pe::Directory& was = b.directories[i];
        const pe::Directory& is = a.directories[i];
        if (i == pe::DIRECTORY_RESOURCE || i == pe::DIRECTORY_SECURITY) continue;
        Require(was.size == is.size);
        uint32_t from, to;
        if (!pe::RvaToOffset(b, was.address, was.size, &from)) {
            Require(was.address == is.address);
            continue;
        }
        Require(pe::RvaToOffset(a, is.address, is.size, &to));
        Require(At(b, from, was.size) == At(a, to, is.size));
    }
}

// The bytes that a debug entry's file offset finds, and the symbol table, are where they were.
void CheckFileOffsets(const pe::Launcher& before, const pe::Launcher& after) {
    const pe::Image& b = before.image;
    const pe::Image& a = after.image;
    const uint32_t debug = pe::DIRECTORY_DEBUG, entryBytes = pe::DEBUG_ENTRY_BYTES,
                   symbolBytes = 18;
    const pe::Directory& d = b.directories.size() > debug ? b.directories[debug] : pe::Directory{};
    uint32_t from, to;
    if (d.size != 0 && pe::RvaToOffset(b, d.address, d.size, &from) &&
        pe::RvaToOffset(a, a.directories[debug].address, d.size, &to)) {
        pe::ByteReader was(b.bytes, b.size), is(a.bytes, a.size);
        for (uint32_t done = 0; d.size - done >= entryBytes; done += entryBytes) {
            uint32_t size = was.U32At(size_t(from) + done + 16);
            uint32_t wasAt = was.U32At(size_t(from) + done + 24);
            uint32_t isAt = is.U32At(size_t(to) + done + 24);
            if (wasAt == 0 || size == 0 || uint64_t(wasAt) + size > b.size) continue;
            Require(uint64_t(isAt) + size <= a.size && At(b, wasAt, size) == At(a, isAt, size));
        }
    }
    uint64_t symbols =
        uint64_t(pe::ByteReader(b.bytes, b.size).U32At(b.coffOffset + 12)) * symbolBytes;
    if (b.symbolTableOffset == 0 || b.symbolTableOffset + symbols > b.size) return;
    Require(a.symbolTableOffset + symbols <= a.size &&
            At(b, b.symbolTableOffset, symbols) == At(a, a.symbolTableOffset, symbols));
}

// What verify does with the output: find its payload and walk it by the launcher's rules.
void CheckVerifyAccepts(const Bytes& out, const Bytes& payload) {
    pack::PayloadPlace place;
    Require(pack::FindPayload(out.data(), out.size(), &place).ok() && !place.compressed);
    Require(Bytes(out.begin() + place.offset, out.begin() + place.offset + place.length) ==
            payload);
    Require(pack::ListPayload(out.data() + place.offset, place.length).fault.ok());
    pe::Launcher launcher;
    Require(pe::ReadLauncher(out.data(), out.size(), &launcher).ok() &&
            pe::CheckLoadable(launcher).ok());
}

// Reads every leaf of the branded types with its reader; a template must survive a rewrite.
void ReadBrandingResources(const pe::Launcher& l) {
    for (const pe::ResourceType& t : l.resources.types) {
        for (const pe::ResourceName& n : t.names) {
            for (const pe::ResourceLeaf& leaf : n.languages) {
                const unsigned char* at = l.image.bytes + leaf.fileOffset;
                std::vector<unsigned char> data(at, at + leaf.dataSize);
                uint16_t type = t.key.isText ? 0 : t.key.id;
                pe::DialogTemplate d, again;
                std::vector<std::u16string> strings;
                std::vector<pe::IconImage> icons;
                pe::VersionInfo version;
                if (type == pe::TYPE_DIALOG && pe::ReadDialog(data, &d).ok()) {
                    std::vector<unsigned char> written = pe::WriteDialog(d);
                    Require(pe::ReadDialog(written, &again).ok() &&
                            pe::WriteDialog(again) == written);
                }
                // Any answer will do: these must only end, within bounds.
                if (type == pe::TYPE_STRING) (void)pe::ReadStringBlock(data, &strings);
                if (type == pe::TYPE_GROUP_ICON) (void)pe::ReadIconGroup(data, &icons);
                if (type == pe::TYPE_VERSION) (void)pe::ReadVersionInfo(data, &version);
                if (type == pe::TYPE_ICON) (void)pe::ReadIcoFile(data, &icons);
            }
        }
    }
    pack::BrandingView view;
    (void)pack::ReadBranding(l, &view);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes stub(data, data + size);
    pe::Launcher before;
    std::string why;
    if (!pe::ReadLauncher(stub.data(), stub.size(), &before).ok()) return 0;
    ReadBrandingResources(before);
    // A payload whose size follows the input's, so that some rebuilds move what follows.
    Bytes cabinet(size % 9000 + 1, 0x41);
    Bytes payload = pack::BuildPayload({{"data.cab", cabinet}, {"setup.exe", {'M', 'Z'}}});
    Bytes out = pack_test::WrapInMemory(stub, payload, &why);
    if (out.empty()) return 0;
    pe::Launcher after;
    Require(pe::ReadLauncher(out.data(), out.size(), &after).ok());
    Require(At(after.image, after.payload->fileOffset, after.payload->dataSize) == payload);
    Require(OtherResources(before) == OtherResources(after));
    CheckSections(before, after);
    CheckDirectories(before, after);
    CheckFileOffsets(before, after);
    CheckVerifyAccepts(out, payload);
    uint32_t checksumAt = after.image.optionalOffset + pe::OPTIONAL_CHECKSUM;
    Require(pe::ImageChecksum(out.data(), out.size(), checksumAt) ==
            pe::ByteReader(out.data(), out.size()).U32At(checksumAt));
    return 0;
}
