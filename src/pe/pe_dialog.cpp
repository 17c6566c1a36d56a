// The two template layouts: header, then DWORD-aligned items, each with class, title and data.
#include "pe/pe_dialog.h"

#include "pe/pe_bytes.h"

namespace pe {

namespace {

// ITEMS_LIMIT caps the 16-bit item count that ReadDialog accepts, so a count taken from damaged
// bytes is refused before an item is added.
enum : uint32_t { DS_SETFONT = 0x40, EXTENDED_SIGNATURE = 0xFFFF, ITEMS_LIMIT = 255 };

// The first word picks the form: 0xFFFF announces an ordinal in the next word, 0 is an empty name,
// and anything else is already the first character of a text. Words 0xFFFF, 0x0082 give ordinal
// 0x82.
DialogName ReadName(ByteReader& r) {
    DialogName name;
    uint16_t first = r.U16();
    if (first == 0xFFFF) {
        name.isOrdinal = true;
        name.ordinal = r.U16();
    } else if (first != 0) {
        // This character is already consumed, so it goes in front of what Text() reads next.
        name.text.push_back(char16_t(first));
        name.text += r.Text();
    }
    return name;
}

void WriteName(ByteWriter& w, const DialogName& name) {
    if (name.isOrdinal) {
        w.U16(0xFFFF);
        w.U16(name.ordinal);
    } else {
        w.Text(name.text);
    }
}

// The style fields, in the order each form keeps them (a DIALOG has no help id).
void ReadStyles(ByteReader& r, bool extended, uint32_t* helpId, uint32_t* exStyle,
                uint32_t* style) {
    // A DIALOG has no such field in its bytes, so nothing is read and the caller's value stands.
    if (extended) *helpId = r.U32();
    // The two reads happen in this order, left to right. A DIALOGEX stores the extended style
    // first, a DIALOG the plain style first.
    uint32_t first = r.U32(), second = r.U32();
    *exStyle = extended ? first : second;
    *style = extended ? second : first;
}

void WriteStyles(ByteWriter& w, bool extended, uint32_t helpId, uint32_t exStyle, uint32_t style) {
    if (extended) w.U32(helpId);
    w.U32(extended ? exStyle : style);
    w.U32(extended ? style : exStyle);
}

void ReadBox(ByteReader& r, int16_t* x, int16_t* y, int16_t* cx, int16_t* cy) {
    // The list follows the stored order. Positions are signed, so a stored 0xFFFF becomes -1.
    for (int16_t* v : {x, y, cx, cy}) *v = int16_t(r.U16());
}

void WriteBox(ByteWriter& w, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    for (int16_t v : {x, y, cx, cy}) w.U16(uint16_t(v));
}

void ReadItem(ByteReader& r, bool extended, DialogItem* item) {
    r.AlignTo4();
    ReadStyles(r, extended, &item->helpId, &item->exStyle, &item->style);
    ReadBox(r, &item->x, &item->y, &item->cx, &item->cy);
    // The 16-bit id is widened without its sign: a control id of -1 reads as 0xFFFF from a DIALOG
    // but as 0xFFFFFFFF from a DIALOGEX.
    item->id = extended ? r.U32() : r.U16();
    item->windowClass = ReadName(r);
    item->title = ReadName(r);
    uint16_t extra = r.U16();
    // A DIALOG counts the size field itself in its creation data; a DIALOGEX does not.
    if (!extended && extra >= 2) extra -= 2;
    r.Take(extra, &item->creationData);
}

void WriteItem(ByteWriter& w, bool extended, const DialogItem& item) {
    w.AlignTo4();
    WriteStyles(w, extended, item.helpId, item.exStyle, item.style);
    WriteBox(w, item.x, item.y, item.cx, item.cy);
    if (extended) {
        w.U32(item.id);
    } else {
        w.U16(uint16_t(item.id));
    }
    WriteName(w, item.windowClass);
    WriteName(w, item.title);
    size_t extra = item.creationData.size();
    // This undoes ReadItem's subtraction: 4 bytes of data are stored as 6 in a DIALOG and as 4 in
    // a DIALOGEX. Zero stays 0 in both forms.
    w.U16(uint16_t(extended || extra == 0 ? extra : extra + 2));
    w.bytes.insert(w.bytes.end(), item.creationData.begin(), item.creationData.end());
}

void ReadFont(ByteReader& r, DialogTemplate* d) {
    // WriteDialog goes by hasFont and not by the style bit, so code that changes one must change
    // the other, or the written fields will not match the style.
    d->hasFont = (d->style & DS_SETFONT) != 0;
    if (!d->hasFont) return;
    d->pointSize = r.U16();
    if (d->extended) {
        d->weight = r.U16();
        d->italic = r.U8();
        d->charset = r.U8();
    }
    d->typeface = r.Text();
}

// The header up to the item count; the count in `count`.
void ReadHeader(ByteReader& r, DialogTemplate* d, uint16_t* count) {
    uint16_t version = r.U16();
    // A DIALOGEX opens with the words 1 and 0xFFFF. The second word is read before the version is
    // compared, so four bytes are consumed whichever form it is.
    d->extended = r.U16() == EXTENDED_SIGNATURE && version == 1;
    if (d->extended) {
        d->version = version;
    } else {
        // In a DIALOG those four bytes were the style itself, so reading starts over at offset 0
        // for ReadStyles.
        r.SkipTo(0);
    }
    ReadStyles(r, d->extended, &d->helpId, &d->exStyle, &d->style);
    *count = r.U16();
}

}  // namespace

Result ReadDialog(const std::vector<unsigned char>& bytes, DialogTemplate* d) {
    *d = DialogTemplate();
    ByteReader r(bytes.data(), bytes.size());
    uint16_t count = 0;
    ReadHeader(r, d, &count);
    ReadBox(r, &d->x, &d->y, &d->cx, &d->cy);
    d->menu = ReadName(r);
    d->windowClass = ReadName(r);
    d->title = ReadName(r);
    ReadFont(r, d);
    if (count > ITEMS_LIMIT)
        return BadInput("the dialog template claims " + std::to_string(count) + " controls");
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        d->items.emplace_back();
        ReadItem(r, d->extended, &d->items.back());
    }
    return r.ok() ? Done() : BadInput("the dialog template is cut short");
}

std::vector<unsigned char> WriteDialog(const DialogTemplate& d) {
    ByteWriter w;
    if (d.extended) {
        w.U16(d.version);
        w.U16(EXTENDED_SIGNATURE);
    }
    WriteStyles(w, d.extended, d.helpId, d.exStyle, d.style);
    // The count comes from the list itself, so adding or removing items needs no other field
    // changed.
    w.U16(uint16_t(d.items.size()));
    WriteBox(w, d.x, d.y, d.cx, d.cy);
    WriteName(w, d.menu);
    WriteName(w, d.windowClass);
    WriteName(w, d.title);
    if (d.hasFont) {
        w.U16(d.pointSize);
        if (d.extended) {
            w.U16(d.weight);
            w.U8(d.italic);
            w.U8(d.charset);
        }
        w.Text(d.typeface);
    }
    for (const DialogItem& item : d.items) WriteItem(w, d.extended, item);
    return w.bytes;
}

// The first match wins when several controls share an id. The pointer leads into `items` and is
// lost once that vector grows.
DialogItem* FindItem(DialogTemplate& dialog, uint32_t id) {
    for (DialogItem& item : dialog.items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

const DialogItem* FindItem(const DialogTemplate& dialog, uint32_t id) {
    return FindItem(const_cast<DialogTemplate&>(dialog), id);
}

}  // namespace pe
