// The manifest's requested execution level: the one attribute of the stub's manifest that
// wrap sets, found and rewritten in place, everything around it kept byte for byte.
#include "image/brand_resources.h"
#include "image/launcher_brand.h"
#include "pe/pe_edit.h"

namespace pack {

namespace {

enum : uint16_t { TYPE_MANIFEST = 24, MANIFEST_ID = 1 };

const char kElement[] = "<requestedExecutionLevel";
const char kLevels[][21] = {"asInvoker", "highestAvailable", "requireAdministrator"};

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// Where the level's value lies in `text`: its offset and length; false, with the reason, unless
// the manifest holds exactly one element of that name with one quoted level attribute.
bool FindLevel(const std::string& text, size_t* at, size_t* length, std::string* why) {
    size_t element = text.find(kElement);
    if (element == std::string::npos)
        return Fail(why, "the manifest has no requestedExecutionLevel");
    if (text.find(kElement, element + 1) != std::string::npos)
        return Fail(why, "the manifest has more than one requestedExecutionLevel");
    size_t end = text.find('>', element);
    size_t attribute = text.find(" level=", element);
    if (end == std::string::npos || attribute == std::string::npos || attribute > end)
        return Fail(why, "the manifest's requestedExecutionLevel has no level");
    size_t quote = attribute + 7;
    char mark = text[quote];
    size_t close = text.find(mark, quote + 1);
    if ((mark != '"' && mark != '\'') || close == std::string::npos || close > end)
        return Fail(why, "the manifest's requestedExecutionLevel has no quoted level");
    *at = quote + 1;
    *length = close - *at;
    return true;
}

}  // namespace

std::string WhyExecutionLevelIsBad(const std::string& level) {
    for (const char* known : kLevels)
        if (level == known) return "";
    return "not asInvoker, highestAvailable or requireAdministrator";
}

pe::Result ApplyExecutionLevel(const Branding& b, pe::Launcher* l) {
    if (!b.executionLevel) return pe::Done();
    std::string reason = WhyExecutionLevelIsBad(*b.executionLevel);
    if (!reason.empty())
        return pe::Refuse(
            pe::Refusal::REFUSED,
            b.Refusal("execution-level", "execution-level " + *b.executionLevel, reason));
    pe::ResourceName* name = pe::FindNumbered(l->resources, TYPE_MANIFEST, MANIFEST_ID);
    if (!name) return pe::Refuse(pe::Refusal::REFUSED, "the stub has no manifest");
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<unsigned char> bytes = LeafBytes(*l, leaf);
        std::string text(bytes.begin(), bytes.end()), why;
        size_t at, length;
        if (!FindLevel(text, &at, &length, &why))
            return pe::Refuse(pe::Refusal::REFUSED, "the stub's manifest: " + why);
        text.replace(at, length, *b.executionLevel);
        pe::SetLeafData(&leaf, std::vector<unsigned char>(text.begin(), text.end()));
    }
    return pe::Done();
}

bool ReadExecutionLevel(const pe::Launcher& l, std::string* level, std::string* why) {
    level->clear();
    // Without a manifest, or a level in it, the system asks for none.
    const pe::ResourceName* name = pe::FindNumbered(l.resources, TYPE_MANIFEST, MANIFEST_ID);
    if (!name) return true;
    // Every language checked, the first one's shown.
    for (size_t i = name->languages.size(); i-- > 0;) {
        std::vector<unsigned char> bytes = LeafBytes(l, name->languages[i]);
        std::string text(bytes.begin(), bytes.end());
        size_t at, length;
        if (text.find(kElement) == std::string::npos) continue;
        if (!FindLevel(text, &at, &length, why)) return false;
        *level = text.substr(at, length);
        std::string reason = WhyExecutionLevelIsBad(*level);
        // The system would refuse to start the launcher at all.
        if (!reason.empty())
            return Fail(why, "the manifest's execution level '" + *level + "': " + reason);
    }
    return true;
}

}  // namespace pack
