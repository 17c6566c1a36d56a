// The texts and wait classes of a launcher, checked and written into its templates and strings,
// for the base language and for each language of a section.
#include <algorithm>

#include "image/brand_resources.h"
#include "image/dialog_growth.h"
#include "image/launcher_brand.h"
#include "image/languages.h"
#include "image/text_fit.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

// Whose texts are branded: the base's (tag "") or a section's; refusals name its settings.
struct Scope {
    const Branding& branding;
    std::string tag;

    pe::Result Refuse(const char* key, const std::string& reason) const {
        std::string id = SettingName(tag, key);
        return pe::Refused(branding.Refusal(id, id, reason));
    }
};

// A text setting on its way into a dialog: its key, its value, the control that shows it (none
// for the title, which the caption shows), and whether it is a button's label.
struct Placed {
    const char* key;
    const std::optional<std::string>& utf8;
    pe::DialogItem* item;
    bool label;
    std::u16string text;  // as given, once converted
};

TextFont FontOf(const Placed& p) { return p.item ? TextFont::DIALOG : TextFont::CAPTION; }

int WidthOf(const Placed& p, const pe::DialogTemplate& d) {
    if (!p.item) return d.cx - CAPTION_RESERVED;
    return p.item->cx - (p.label ? BUTTON_RESERVED : 0);
}

int HeightOf(const Placed& p) { return p.item ? p.item->cy : 8; }

// What the control shows of the text: a button takes "&" as the mark of its access key.
std::u16string Shown(const Placed& p) { return p.label ? ShownByStatic(p.text, 0) : p.text; }

// The setting converted, and checked to be showable in the largest box its dialog may grow to.
pe::Result Convert(const Scope& s, Placed* p, const pe::DialogTemplate& d) {
    int growth = MostDialogWidth(d.cx) - d.cx;
    bool grows = !p->label;
    int width = WidthOf(*p, d) + (grows ? growth : 0);
    int height = p->item && grows ? MostBoxHeight(p->item->cy) : HeightOf(*p);
    pe::Result checked = CheckTextBytesFit(p->utf8->size(), width, height, FontOf(*p));
    if (checked.ok() && !pe::Utf8ToUtf16(*p->utf8, &p->text))
        checked = pe::Refused("it is not valid UTF-8");
    if (checked.ok()) checked = CheckTextShowable(Shown(*p));
    return checked.ok() ? checked : s.Refuse(p->key, checked.text);
}

// Grows `d` (of the stub's width `stubWidth`) for the texts: wider for the widest, the text box
// taller for the most lines; a label keeps its button.
void Grow(std::vector<Placed>& placed, int stubWidth, pe::DialogTemplate* d) {
    int width = d->cx, lines = 1;
    pe::DialogItem* box = nullptr;
    for (const Placed& p : placed) {
        if (!p.utf8 || p.label) continue;
        int needed = WidthNeeded(p.text, FontOf(p));
        width = std::max(width, needed + d->cx - WidthOf(p, *d));
        if (p.item) box = p.item, lines = std::max(lines, LinesOf(p.text));
    }
    WidenTo(d, stubWidth, width);
    if (box) MakeRoomForLines(d, box, lines);
}

// Every given text converted, the dialog grown for them, and each checked in its box.
pe::Result Place(const Scope& s, std::vector<Placed>& placed, pe::DialogTemplate* d) {
    int stubWidth = d->cx;
    for (Placed& p : placed) {
        pe::Result converted = p.utf8 ? Convert(s, &p, *d) : pe::Done();
        if (!converted.ok()) return converted;
    }
    Grow(placed, stubWidth, d);
    for (const Placed& p : placed) {
        if (!p.utf8) continue;
        pe::Result fits = CheckTextFits(Shown(p), WidthOf(p, *d), HeightOf(p), FontOf(p));
        if (!fits.ok()) return s.Refuse(p.key, fits.text);
    }
    return pe::Done();
}

// The placed texts written into the template: the caption, the statics' and the labels'.
void Store(const std::vector<Placed>& placed, pe::DialogTemplate* d, const char* skipped) {
    for (const Placed& p : placed) {
        if (!p.utf8 || (skipped && std::string(p.key) == skipped)) continue;
        std::u16string stored = p.label || !p.item ? p.text : AsStaticText(p.text, p.item->style);
        (p.item ? p.item->title : d->title) = pe::DialogName{false, 0, stored};
    }
}

// Refused, naming the first, when a control of `dialog` that `d` must hold is absent: each
// control's id, and whether it is needed.
pe::Result NeedItems(const pe::DialogTemplate& d, uint16_t dialog,
                     std::initializer_list<std::pair<uint32_t, bool>> controls) {
    for (const auto& control : controls) {
        if (control.second && !pe::FindItem(d, control.first))
            return pe::Refused("dialog " + std::to_string(dialog) + " of the stub has no control " +
                               std::to_string(control.first));
    }
    return pe::Done();
}

// Dialog 102: the caption, the question and the buttons; the working text is shown in the
// question's place, so its box fits it too.
pe::Result BrandQuestion(const Scope& s, const BrandTexts& t, pe::DialogTemplate* d) {
    pe::Result found =
        NeedItems(*d, IDD_LAUNCHER_DIALOG,
                  {{IDC_MESSAGE, true}, {COMMAND_OK, bool(t.yes)}, {COMMAND_CANCEL, bool(t.no)}});
    if (!found.ok()) return found;
    pe::DialogItem* message = pe::FindItem(*d, IDC_MESSAGE);
    std::vector<Placed> placed = {{"title", t.title, nullptr, false, {}},
                                  {"prompt", t.prompt, message, false, {}},
                                  {"working", t.working, message, false, {}},
                                  {"yes", t.yes, pe::FindItem(*d, COMMAND_OK), true, {}},
                                  {"no", t.no, pe::FindItem(*d, COMMAND_CANCEL), true, {}}};
    pe::Result placedAll = Place(s, placed, d);
    if (placedAll.ok()) Store(placed, d, "working");
    return placedAll;
}

// Dialog 132: the caption, the static's text and the button.
pe::Result BrandFailure(const Scope& s, const BrandTexts& t, pe::DialogTemplate* d) {
    pe::DialogItem* message = FailureStatic(*d);
    if (!message) return pe::Refused("dialog 132 of the stub does not hold exactly one static");
    pe::Result found = NeedItems(*d, IDD_FAILURE_DIALOG, {{COMMAND_CANCEL, bool(t.cancel)}});
    if (!found.ok()) return found;
    std::vector<Placed> placed = {{"title", t.title, nullptr, false, {}},
                                  {"failure", t.failure, message, false, {}},
                                  {"cancel", t.cancel, pe::FindItem(*d, COMMAND_CANCEL), true, {}}};
    pe::Result placedAll = Place(s, placed, d);
    if (placedAll.ok()) Store(placed, d, nullptr);
    return placedAll;
}

// The stub's template `leaf` of dialog `id` with `t` in it, as bytes.
pe::Result BrandedTemplate(const Scope& s, const BrandTexts& t, const pe::Launcher& l,
                           const pe::ResourceLeaf& leaf, uint16_t id,
                           std::vector<unsigned char>* out) {
    pe::DialogTemplate d;
    pe::Result read = pe::ReadDialog(LeafBytes(l, leaf), &d);
    if (!read.ok())
        return pe::Refused("dialog " + std::to_string(id) + " of the stub: " + read.text);
    pe::Result done = id == IDD_LAUNCHER_DIALOG ? BrandQuestion(s, t, &d) : BrandFailure(s, t, &d);
    if (done.ok()) *out = pe::WriteDialog(d);
    return done;
}

// Dialog `id` branded: the base's texts in each of the stub's own languages, and a copy of its
// base language's template with each section's texts (over the base's) in that language.
pe::Result BrandDialog(const Branding& b, pe::Launcher* l, uint16_t id) {
    pe::ResourceName* name = pe::FindNumbered(l->resources, pe::TYPE_DIALOG, id);
    if (!name) return pe::Refused("the stub has no dialog " + std::to_string(id));
    const pe::ResourceLeaf& base = *BaseLeaf(*name);
    std::vector<std::vector<unsigned char>> copies(b.languages.size());
    for (size_t i = 0; i < b.languages.size(); ++i) {
        const LanguageTexts& language = b.languages[i];
        pe::Result branded = BrandedTemplate({b, language.tag}, b.texts.With(language.texts), *l,
                                             base, id, &copies[i]);
        if (!branded.ok()) return branded;
    }
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<unsigned char> bytes;
        pe::Result branded = BrandedTemplate({b, ""}, b.texts, *l, leaf, id, &bytes);
        if (!branded.ok()) return branded;
        pe::SetLeafData(&leaf, std::move(bytes));
    }
    for (size_t i = 0; i < copies.size(); ++i)
        pe::PutResource(&l->resources, pe::TYPE_DIALOG, id, b.languages[i].id,
                        std::move(copies[i]));
    return pe::Done();
}

// The message control's style, which decides how "&" in the working text is stored.
uint32_t MessageStyle(const pe::Launcher& l) {
    const pe::ResourceName* name =
        pe::FindNumbered(l.resources, pe::TYPE_DIALOG, IDD_LAUNCHER_DIALOG);
    pe::DialogTemplate d;
    if (!name || !pe::ReadDialog(LeafBytes(l, *BaseLeaf(*name)), &d).ok()) return 0;
    const pe::DialogItem* message = pe::FindItem(d, IDC_MESSAGE);
    return message ? message->style : 0;
}

void SetString(std::vector<std::u16string>* strings, uint32_t id, const std::u16string& text) {
    (*strings)[pe::StringIndexOf(id)] = text;
}

// The texts of a string block: the /? box's caption and text, and the working text.
void SetTextStrings(const BrandTexts& t, uint32_t messageStyle,
                    std::vector<std::u16string>* strings) {
    std::u16string text;
    // The caption of the /? box, which shows it as it is.
    if (t.title && pe::Utf8ToUtf16(*t.title, &text)) SetString(strings, IDS_USAGE_CAPTION, text);
    if (t.usage && pe::Utf8ToUtf16(*t.usage, &text)) SetString(strings, IDS_USAGE, text);
    if (t.working && pe::Utf8ToUtf16(*t.working, &text))
        SetString(strings, IDS_WORKING, AsStaticText(text, messageStyle));
}

// What the run reads beside the texts: the silent arguments, the program and the wait classes.
void SetRunStrings(const Branding& b, std::vector<std::u16string>* strings) {
    if (b.silentArguments) {
        const std::string& a = *b.silentArguments;
        SetString(strings, IDS_SILENT_ARGUMENTS, std::u16string(a.begin(), a.end()));
    }
    if (b.run) SetString(strings, IDS_RUN_PROGRAM, std::u16string(b.run->begin(), b.run->end()));
    if (b.waitClasses.empty()) return;
    for (uint32_t i = 0; i < MAX_WAIT_CLASSES; ++i) {
        std::string c = i < b.waitClasses.size() ? b.waitClasses[i] : "";
        SetString(strings, IDS_WAIT_CLASS_FIRST + i, std::u16string(c.begin(), c.end()));
    }
}

pe::Result ReadBlock(const pe::Launcher& l, const pe::ResourceLeaf& leaf,
                     std::vector<std::u16string>* strings) {
    pe::Result read = pe::ReadStringBlock(LeafBytes(l, leaf), strings);
    return read.ok() ? read : pe::Refused("the stub's string table: " + read.text);
}

// The block of strings 30000 on: the base's settings in every language the stub has it in
// (made in English when it has none), and a copy of the base's with each section's texts.
pe::Result BrandStrings(const Branding& b, pe::Launcher* l) {
    uint16_t block = pe::StringBlockOf(IDS_WORKING);
    uint32_t style = MessageStyle(*l);
    if (!pe::FindNumbered(l->resources, pe::TYPE_STRING, block))
        pe::PutResource(&l->resources, pe::TYPE_STRING, block, pe::LANGUAGE_EN_US,
                        pe::WriteStringBlock(std::vector<std::u16string>(pe::STRINGS_PER_BLOCK)));
    pe::ResourceName* name = pe::FindNumbered(l->resources, pe::TYPE_STRING, block);
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<std::u16string> strings;
        pe::Result read = ReadBlock(*l, leaf, &strings);
        if (!read.ok()) return read;
        SetTextStrings(b.texts, style, &strings);
        SetRunStrings(b, &strings);
        pe::SetLeafData(&leaf, pe::WriteStringBlock(strings));
    }
    std::vector<std::u16string> base;
    pe::Result read = ReadBlock(*l, *BaseLeaf(*name), &base);
    if (!read.ok()) return read;
    for (const LanguageTexts& language : b.languages) {
        std::vector<std::u16string> strings = base;
        SetTextStrings(language.texts, style, &strings);
        pe::PutResource(&l->resources, pe::TYPE_STRING, block, language.id,
                        pe::WriteStringBlock(strings));
    }
    return pe::Done();
}

pe::Result CheckUsage(const Scope& s, const BrandTexts& t) {
    pe::Result checked = t.usage ? CheckUsageText(*t.usage) : pe::Done();
    return checked.ok() ? checked : s.Refuse("usage", checked.text);
}

pe::Result CheckWaitClasses(const Branding& b) {
    pe::Result count = CheckWaitClassCount(b.waitClasses.size());
    if (!count.ok())
        return pe::Refused(b.Refusal("wait-window " + std::to_string(MAX_WAIT_CLASSES),
                                     "wait-window", count.text));
    for (size_t i = 0; i < b.waitClasses.size(); ++i) {
        const std::string& c = b.waitClasses[i];
        pe::Result checked = CheckWaitClassName(c);
        if (!checked.ok())
            return pe::Refused(b.Refusal("wait-window " + std::to_string(i),
                                         "wait-window " + pe::Quoted(c), checked.text));
    }
    return pe::Done();
}

pe::Result CheckSilentArguments(const Branding& b) {
    pe::Result checked =
        b.silentArguments ? CheckSilentArgumentsText(*b.silentArguments) : pe::Done();
    if (!checked.ok())
        return pe::Refused(b.Refusal("silent-arguments", "silent-arguments", checked.text));
    checked = b.run ? CheckRunProgramName(*b.run) : pe::Done();
    if (!checked.ok())
        return pe::Refused(b.Refusal("run", "run " + pe::Quoted(*b.run), checked.text));
    return pe::Done();
}

pe::Result CheckRunSettings(const Branding& b) {
    pe::Result checked = CheckUsage({b, ""}, b.texts);
    for (size_t i = 0; i < b.languages.size() && checked.ok(); ++i)
        checked = CheckUsage({b, b.languages[i].tag}, b.languages[i].texts);
    if (checked.ok()) checked = CheckSilentArguments(b);
    if (checked.ok()) checked = CheckWaitClasses(b);
    return checked;
}

// Whether anything of dialog 102 or 132 is branded, in any language.
bool Brands(const Branding& b, bool (*of)(const BrandTexts&)) {
    if (of(b.texts)) return true;
    for (const LanguageTexts& language : b.languages) {
        if (of(language.texts)) return true;
    }
    return !b.languages.empty();
}

bool OfQuestion(const BrandTexts& t) { return t.title || t.prompt || t.working || t.yes || t.no; }

bool OfFailure(const BrandTexts& t) { return t.title || t.failure || t.cancel; }

bool OfStrings(const BrandTexts& t) { return t.title || t.working || t.usage; }

}  // namespace

std::string SettingName(const std::string& tag, const std::string& key) {
    return tag.empty() ? key : "[" + tag + "] " + key;
}

pe::Result ApplyTexts(const Branding& b, pe::Launcher* l) {
    bool strings = Brands(b, OfStrings) || !b.waitClasses.empty() || b.silentArguments || b.run;
    // The failure dialog first: its caption is the narrower, so a long title is refused
    // with the limit that binds.
    pe::Result applied = Brands(b, OfFailure) ? BrandDialog(b, l, IDD_FAILURE_DIALOG) : pe::Done();
    if (applied.ok() && Brands(b, OfQuestion)) applied = BrandDialog(b, l, IDD_LAUNCHER_DIALOG);
    if (applied.ok()) applied = CheckRunSettings(b);
    if (applied.ok() && strings) applied = BrandStrings(b, l);
    return applied;
}

}  // namespace pack
