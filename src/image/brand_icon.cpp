// The icon group 128 replaced by a .ico file's images, and the version resource written anew.
#include <algorithm>
#include <set>

#include "image/brand_resources.h"
#include "image/launcher_brand.h"
#include "image/text_fit.h"
#include "pe/pe_edit.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

// The icon ids that the groups other than `except` list: those icons must stay.
std::set<uint16_t> IconsOfOtherGroups(const pe::Launcher& l, uint16_t except) {
    std::set<uint16_t> kept;
    const pe::ResourceType* groups = pe::FindType(l.resources, pe::TYPE_GROUP_ICON);
    if (!groups) return kept;
    for (const pe::ResourceName& n : groups->names) {
        if (!n.key.isText && n.key.id == except) continue;
        for (const pe::ResourceLeaf& leaf : n.languages) {
            std::vector<pe::IconImage> entries;
            if (!pe::ReadIconGroup(LeafBytes(l, leaf), &entries).ok()) continue;
            for (const pe::IconImage& e : entries) kept.insert(e.id);
        }
    }
    return kept;
}

// Removes group `id`'s own icons and the group itself; returns the group's language.
uint32_t RemoveGroup(pe::Launcher* l, uint16_t id) {
    const pe::ResourceName* group = pe::FindNumbered(l->resources, pe::TYPE_GROUP_ICON, id);
    if (!group) return pe::LANGUAGE_EN_US;
    uint32_t language = group->languages[0].language;
    std::set<uint16_t> kept = IconsOfOtherGroups(*l, id);
    for (const pe::ResourceLeaf& leaf : group->languages) {
        std::vector<pe::IconImage> entries;
        if (!pe::ReadIconGroup(LeafBytes(*l, leaf), &entries).ok()) continue;
        for (const pe::IconImage& e : entries) {
            if (!kept.count(e.id)) pe::RemoveResource(&l->resources, pe::TYPE_ICON, e.id);
        }
    }
    pe::RemoveResource(&l->resources, pe::TYPE_GROUP_ICON, id);
    return language;
}

// The icon ids in use, one flag per id: a lookup each, whatever the number of icons.
std::vector<bool> IconIdsTaken(const pe::Launcher& l) {
    // One flag for each value of a 16-bit id, so any numeric key can be an index without a range
    // check.
    std::vector<bool> taken(0x10000, false);
    taken[0] = true;  // an id of 0 names no resource
    const pe::ResourceType* icons = pe::FindType(l.resources, pe::TYPE_ICON);
    if (!icons) return taken;
    for (const pe::ResourceName& n : icons->names) {
        if (!n.key.isText) taken[n.key.id] = true;
    }
    return taken;
}

// Ids for `count` new icons, the lowest that no icon resource has; false when too few are free.
bool FreeIconIds(const pe::Launcher& l, size_t count, std::vector<uint16_t>* ids) {
    std::vector<bool> taken = IconIdsTaken(l);
    // The counter is wider than an id: a 16-bit one would wrap to 0 after 65535 and never reach
    // the table's size. With 1, 2 and 4 taken, a count of 3 gives 3, 5 and 6.
    for (uint32_t id = 1; id < taken.size() && ids->size() < count; ++id) {
        if (!taken[id]) ids->push_back(uint16_t(id));
    }
    // On false `ids` still holds the free ids that were found, and ApplyIcon puts their number in
    // its message.
    return ids->size() == count;
}

// A version field's value as it is stored in `text`; refused, with why, when it cannot be.
pe::Result ReadVersionText(const std::string& key, const std::string& value, std::u16string* text) {
    pe::Result checked = CheckVersionFieldName(key);
    if (checked.ok()) checked = CheckValueBytes("version-info", value.size());
    if (!checked.ok()) return checked;
    if (!pe::Utf8ToUtf16(value, text)) return pe::Refused("it is not valid UTF-8");
    pe::Result showable = CheckTextShowable(*text);
    if (!showable.ok()) return showable;
    if (text->find(u'\n') != std::u16string::npos) return pe::Refused("it has a line break");
    if (text->size() > pe::VERSION_TEXT_LIMIT)
        return pe::Refused(std::to_string(text->size()) + " characters; at most " +
                           std::to_string(pe::VERSION_TEXT_LIMIT) + " fit");
    bool numbered = key == "FileVersion" || key == "ProductVersion";
    uint32_t halves[2];
    if (numbered && !pe::ParseDottedVersion(value, halves))
        return pe::Refused(pe::Quoted(value) +
                           " is not a version of one to four numbers of 0 to 65535, such as "
                           "2.0.3.41");
    return pe::Done();
}

}  // namespace

pe::Result CheckVersionFieldName(const std::string& field) {
    const std::vector<std::string>& keys = pe::VersionKeys();
    if (std::find(keys.begin(), keys.end(), field) != keys.end()) return pe::Done();
    std::string known;
    for (const std::string& key : keys) known += (known.empty() ? "" : ", ") + key;
    return pe::Refused("not a version field (the fields are " + known + ")");
}

pe::Result ApplyIcon(const Branding& b, pe::Launcher* l) {
    if (!b.iconPath) return pe::Done();
    std::vector<pe::IconImage> images;
    pe::Result read = pe::ReadIcoFile(b.icon, &images);
    if (!read.ok())
        return pe::Refused(b.Refusal("icon", "icon " + pe::ClippedPath(*b.iconPath),
                                     "not a valid .ico file: " + read.text));
    uint32_t language = RemoveGroup(l, IDR_MAINFRAME);
    std::vector<uint16_t> ids;
    if (!FreeIconIds(*l, images.size(), &ids))
        return pe::Refused(b.Refusal("icon", "icon " + pe::ClippedPath(*b.iconPath),
                                     std::to_string(images.size()) + " images; only " +
                                         std::to_string(ids.size()) +
                                         " icon ids are free in the stub (65535 at most)"));
    for (size_t i = 0; i < images.size(); ++i) {
        images[i].id = ids[i];
        pe::PutResource(&l->resources, pe::TYPE_ICON, ids[i], language, images[i].data);
    }
    pe::PutResource(&l->resources, pe::TYPE_GROUP_ICON, IDR_MAINFRAME, language,
                    pe::WriteIconGroup(images));
    return pe::Done();
}

pe::Result ApplyVersion(const Branding& b, pe::Launcher* l) {
    if (b.versionInfo.empty()) return pe::Done();
    pe::VersionInfo info;
    for (const auto& field : b.versionInfo) {
        std::u16string text;
        std::string id = "version-info " + field.first;
        pe::Result read = ReadVersionText(field.first, field.second, &text);
        for (const auto& earlier : info.strings) {
            if (earlier.first == std::u16string(field.first.begin(), field.first.end()))
                read = pe::Refused("given twice");
        }
        if (!read.ok()) return pe::Refused(b.Refusal(id, id, read.text));
        info.strings.push_back({std::u16string(field.first.begin(), field.first.end()), text});
        if (field.first == "FileVersion") pe::ParseDottedVersion(field.second, info.fileVersion);
        if (field.first == "ProductVersion")
            pe::ParseDottedVersion(field.second, info.productVersion);
    }
    // A version resource of the stub's own is replaced, whatever its names and languages.
    pe::RemoveType(&l->resources, pe::TYPE_VERSION);
    pe::PutResource(&l->resources, pe::TYPE_VERSION, 1, pe::LANGUAGE_EN_US,
                    pe::WriteVersionInfo(info));
    return pe::Done();
}

}  // namespace pack
