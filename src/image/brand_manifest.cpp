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

// Where the level's value lies in `text`: its offset and length; refused, with the reason,
// unless the manifest holds exactly one element of that name with one quoted level attribute.
pe::Result FindLevel(const std::string& text, size_t* at, size_t* length) {
    size_t element = text.find(kElement);
    if (element == std::string::npos)
        return pe::BadInput("the manifest has no requestedExecutionLevel");
    if (text.find(kElement, element + 1) != std::string::npos)
        return pe::BadInput("the manifest has more than one requestedExecutionLevel");
    size_t end = text.find('>', element);
    size_t attribute = text.find(" level=", element);
    if (end == std::string::npos || attribute == std::string::npos || attribute > end)
        return pe::BadInput("the manifest's requestedExecutionLevel has no level");
    size_t quote = attribute + 7;
    char mark = text[quote];
    size_t close = text.find(mark, quote + 1);
    if ((mark != '"' && mark != '\'') || close == std::string::npos || close > end)
        return pe::BadInput("the manifest's requestedExecutionLevel has no quoted level");
    *at = quote + 1;
    *length = close - *at;
    return pe::Done();
}

}  // namespace

pe::Result CheckExecutionLevelName(const std::string& level) {
    for (const char* known : kLevels)
        if (level == known) return pe::Done();
    return pe::Refused("not asInvoker, highestAvailable or requireAdministrator");
}

pe::Result ApplyExecutionLevel(const Branding& b, pe::Launcher* l) {
    if (!b.executionLevel) return pe::Done();
    pe::Result level = CheckExecutionLevelName(*b.executionLevel);
    if (!level.ok())
        return pe::Refused(
            b.Refusal("execution-level", "execution-level " + *b.executionLevel, level.text));
    pe::ResourceName* name = pe::FindNumbered(l->resources, TYPE_MANIFEST, MANIFEST_ID);
    if (!name) return pe::Refused("the stub has no manifest");
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<unsigned char> bytes = LeafBytes(*l, leaf);
        std::string text(bytes.begin(), bytes.end());
        size_t at, length;
        pe::Result found = FindLevel(text, &at, &length);
        if (!found.ok()) return pe::Refused("the stub's manifest: " + found.text);
        text.replace(at, length, *b.executionLevel);
        pe::SetLeafData(&leaf, std::vector<unsigned char>(text.begin(), text.end()));
    }
    return pe::Done();
}

pe::Result ReadExecutionLevel(const pe::Launcher& l, std::string* level) {
    level->clear();
    // Without a manifest, or a level in it, the system asks for none.
    const pe::ResourceName* name = pe::FindNumbered(l.resources, TYPE_MANIFEST, MANIFEST_ID);
    if (!name) return pe::Done();
    // Every language checked, the first one's shown.
    for (size_t i = name->languages.size(); i-- > 0;) {
        std::vector<unsigned char> bytes = LeafBytes(l, name->languages[i]);
        std::string text(bytes.begin(), bytes.end());
        size_t at, length;
        if (text.find(kElement) == std::string::npos) continue;
        pe::Result found = FindLevel(text, &at, &length);
        if (!found.ok()) return found;
        *level = text.substr(at, length);
        // The system would refuse to start the launcher at all.
        pe::Result known = CheckExecutionLevelName(*level);
        if (!known.ok())
            return pe::BadInput("the manifest's execution level '" + *level + "': " + known.text);
    }
    return pe::Done();
}

}  // namespace pack
