// The launcher's resources as branding sees them.
#include "image/brand_resources.h"

#include "pe/pe_edit.h"

namespace pack {

namespace {

enum : uint32_t { SS_NOPREFIX = 0x80, SS_TYPE_MASK = 0x1F, SS_OWNERDRAW = 0x0D };

bool Inside(int from, int size, int limit) { return from >= 0 && size > 0 && from + size <= limit; }

}  // namespace

const pe::ResourceLeaf* BaseLeaf(const pe::ResourceName& name) {
    for (const pe::ResourceLeaf& leaf : name.languages) {
        if (leaf.language == pe::LANGUAGE_EN_US) return &leaf;
    }
    return &name.languages[0];
}

std::vector<unsigned char> LeafBytes(const pe::Launcher& launcher, const pe::ResourceLeaf& leaf) {
    const unsigned char* data = pe::LeafData(launcher.image, leaf);
    return std::vector<unsigned char>(data, data + leaf.dataSize);
}

pe::DialogItem* FailureStatic(pe::DialogTemplate& dialog) {
    pe::DialogItem* found = nullptr;
    for (pe::DialogItem& item : dialog.items) {
        if (!item.windowClass.isOrdinal || item.windowClass.ordinal != pe::CLASS_STATIC) continue;
        if (found) return nullptr;
        found = &item;
    }
    return found;
}

pe::Result CheckBarPlace(const pe::DialogTemplate& question) {
    const pe::DialogItem* bar = pe::FindItem(question, IDC_PROGRESS);
    const pe::DialogItem* message = pe::FindItem(question, IDC_MESSAGE);
    if (!bar) return pe::Done();
    bool drawn = bar->windowClass.isOrdinal && bar->windowClass.ordinal == pe::CLASS_STATIC &&
                 (bar->style & SS_TYPE_MASK) == SS_OWNERDRAW;
    if (!drawn) return pe::Refused("control 1002, the progress bar, is not an owner-drawn static");
    if (!Inside(bar->x, bar->cx, question.cx) || !Inside(bar->y, bar->cy, question.cy))
        return pe::Refused("control 1002, the progress bar, does not lie inside the dialog");
    if (bar->y < message->y + message->cy)
        return pe::Refused("control 1002, the progress bar, does not lie below the message's box");
    return pe::Done();
}

std::u16string AsStaticText(const std::u16string& text, uint32_t style) {
    if (style & SS_NOPREFIX) return text;
    std::u16string stored;
    for (char16_t c : text) {
        stored.push_back(c);
        if (c == '&') stored.push_back(c);
    }
    return stored;
}

std::u16string ShownByStatic(const std::u16string& stored, uint32_t style) {
    if (style & SS_NOPREFIX) return stored;
    std::u16string shown;
    for (size_t i = 0; i < stored.size(); ++i) {
        // "&&" shows one "&"; "&x" shows an underlined "x"; a last "&" shows nothing.
        if (stored[i] == '&' && ++i == stored.size()) break;
        // After a "&" the index already stands on the next unit, so "R&&D" gives "R&D" and "&Yes"
        // gives "Yes".
        shown.push_back(stored[i]);
    }
    return shown;
}

}  // namespace pack
