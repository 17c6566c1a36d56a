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

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// The icon ids that the groups other than `except` list: those icons must stay.
std::set<uint16_t> IconsOfOtherGroups(const pe::Launcher& l, uint16_t except) {
    std::set<uint16_t> kept;
    const pe::ResourceType* groups = pe::FindType(l.resources, pe::TYPE_GROUP_ICON);
    if (!groups) return kept;
    for (const pe::ResourceName& n : groups->names) {
        if (!n.key.isText && n.key.id == except) continue;
        for (const pe::ResourceLeaf& leaf : n.languages) {
            std::vector<pe::IconImage> entries;
            std::string ignored;
            if (!pe::ReadIconGroup(LeafBytes(l, leaf), &entries, &ignored)) continue;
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
        std::string ignored;
        if (!pe::ReadIconGroup(LeafBytes(*l, leaf), &entries, &ignored)) continue;
        for (const pe::IconImage& e : entries) {
            if (!kept.count(e.id)) pe::RemoveResource(&l->resources, pe::TYPE_ICON, e.id);
        }
    }
    pe::RemoveResource(&l->resources, pe::TYPE_GROUP_ICON, id);
    return language;
}

// The lowest icon id that no icon resource has.
uint16_t FreeIconId(const pe::Launcher& l, uint16_t from) {
    for (uint16_t id = from;; ++id) {
        if (!pe::FindNumbered(l.resources, pe::TYPE_ICON, id)) return id;
    }
}

// Why a version field's value cannot be stored, or "" when it can.
std::string WhyVersionTextIsBad(const std::string& key, const std::string& value,
                                std::u16string* text) {
    if (std::find(pe::VersionKeys().begin(), pe::VersionKeys().end(), key) ==
        pe::VersionKeys().end())
        return "not a version field (the fields are Comments, CompanyName, "
               "FileDescription, FileVersion, InternalName, LegalCopyright, "
               "LegalTrademarks, OriginalFilename, PrivateBuild, ProductName, "
               "ProductVersion, SpecialBuild)";
    if (!pe::Utf8ToUtf16(value, text)) return "it is not valid UTF-8";
    std::string reason = WhyTextIsUnfit(*text);
    if (reason.empty() && text->find(u'\n') != std::u16string::npos) reason = "it has a line break";
    if (reason.empty() && text->size() > pe::VERSION_TEXT_LIMIT)
        reason = "it is longer than " + std::to_string(pe::VERSION_TEXT_LIMIT) + " characters";
    return reason;
}

}  // namespace

bool ApplyIcon(const Branding& b, pe::Launcher* l, std::string* why) {
    if (!b.iconPath) return true;
    std::vector<pe::IconImage> images;
    if (!pe::ReadIcoFile(b.icon, &images, why))
        return Fail(why,
                    b.Refusal("icon", "icon " + *b.iconPath, "not a valid .ico file: " + *why));
    uint32_t language = RemoveGroup(l, IDR_MAINFRAME);
    uint16_t id = 1;
    for (pe::IconImage& image : images) {
        image.id = id = FreeIconId(*l, id);
        pe::PutResource(&l->resources, pe::TYPE_ICON, id, language, image.data);
    }
    pe::PutResource(&l->resources, pe::TYPE_GROUP_ICON, IDR_MAINFRAME, language,
                    pe::WriteIconGroup(images));
    return true;
}

bool ApplyVersion(const Branding& b, pe::Launcher* l, std::string* why) {
    if (b.versionInfo.empty()) return true;
    pe::VersionInfo info;
    for (const auto& field : b.versionInfo) {
        std::u16string text;
        std::string id = "version-info " + field.first;
        std::string reason = WhyVersionTextIsBad(field.first, field.second, &text);
        for (const auto& earlier : info.strings) {
            if (earlier.first == std::u16string(field.first.begin(), field.first.end()))
                reason = "given twice";
        }
        if (!reason.empty()) return Fail(why, b.Refusal(id, id, reason));
        info.strings.push_back({std::u16string(field.first.begin(), field.first.end()), text});
        if (field.first == "FileVersion") pe::ParseDottedVersion(field.second, info.fileVersion);
        if (field.first == "ProductVersion")
            pe::ParseDottedVersion(field.second, info.productVersion);
    }
    // A version resource of the stub's own is replaced, whatever its names and languages.
    pe::RemoveType(&l->resources, pe::TYPE_VERSION);
    pe::PutResource(&l->resources, pe::TYPE_VERSION, 1, pe::LANGUAGE_EN_US,
                    pe::WriteVersionInfo(info));
    return true;
}

}  // namespace pack
