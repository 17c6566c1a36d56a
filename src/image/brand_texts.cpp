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

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// Whose texts are branded: the base's (tag "") or a section's; refusals name its settings.
struct Scope {
    const Branding& branding;
    std::string tag;

    std::string Refuse(const char* key, const std::string& reason) const {
        std::string id = SettingName(tag, key);
        return branding.Refusal(id, id, reason);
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
bool Convert(const Scope& s, Placed* p, const pe::DialogTemplate& d, std::string* why) {
    int growth = MostDialogWidth(d.cx) - d.cx;
    bool grows = !p->label;
    int width = WidthOf(*p, d) + (grows ? growth : 0);
    int height = p->item && grows ? MostBoxHeight(p->item->cy) : HeightOf(*p);
    std::string reason = WhyTextBytesCannotFit(p->utf8->size(), width, height, FontOf(*p));
    if (reason.empty() && !pe::Utf8ToUtf16(*p->utf8, &p->text)) reason = "it is not valid UTF-8";
    if (reason.empty()) reason = WhyTextIsUnfit(Shown(*p));
    return reason.empty() || Fail(why, s.Refuse(p->key, reason));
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
bool Place(const Scope& s, std::vector<Placed>& placed, pe::DialogTemplate* d, std::string* why) {
    int stubWidth = d->cx;
    for (Placed& p : placed) {
        if (p.utf8 && !Convert(s, &p, *d, why)) return false;
    }
    Grow(placed, stubWidth, d);
    for (const Placed& p : placed) {
        if (!p.utf8) continue;
        std::string reason = WhyTextDoesNotFit(Shown(p), WidthOf(p, *d), HeightOf(p), FontOf(p));
        if (!reason.empty()) return Fail(why, s.Refuse(p.key, reason));
    }
    return true;
}

// The placed texts written into the template: the caption, the statics' and the labels'.
void Store(const std::vector<Placed>& placed, pe::DialogTemplate* d, const char* skipped) {
    for (const Placed& p : placed) {
        if (!p.utf8 || (skipped && std::string(p.key) == skipped)) continue;
        std::u16string stored = p.label || !p.item ? p.text : AsStaticText(p.text, p.item->style);
        (p.item ? p.item->title : d->title) = pe::DialogName{false, 0, stored};
    }
}

// Control `id` of `d`; when it is `needed` and absent, `*why` says so (once).
pe::DialogItem* NeedItem(pe::DialogTemplate* d, uint32_t id, uint16_t dialog, bool needed,
                         std::string* why) {
    pe::DialogItem* item = pe::FindItem(*d, id);
    if (!item && needed && why->empty())
        *why = "dialog " + std::to_string(dialog) + " of the stub has no control " +
               std::to_string(id);
    return item;
}

// Dialog 102: the caption, the question and the buttons; the working text is shown in the
// question's place, so its box fits it too.
bool BrandQuestion(const Scope& s, const BrandTexts& t, pe::DialogTemplate* d, std::string* why) {
    pe::DialogItem* message = NeedItem(d, IDC_MESSAGE, IDD_LAUNCHER_DIALOG, true, why);
    pe::DialogItem* yes = NeedItem(d, COMMAND_OK, IDD_LAUNCHER_DIALOG, bool(t.yes), why);
    pe::DialogItem* no = NeedItem(d, COMMAND_CANCEL, IDD_LAUNCHER_DIALOG, bool(t.no), why);
    if (!why->empty()) return false;
    std::vector<Placed> placed = {{"title", t.title, nullptr, false, {}},
                                  {"prompt", t.prompt, message, false, {}},
                                  {"working", t.working, message, false, {}},
                                  {"yes", t.yes, yes, true, {}},
                                  {"no", t.no, no, true, {}}};
    if (!Place(s, placed, d, why)) return false;
    Store(placed, d, "working");
    return true;
}

// Dialog 132: the caption, the static's text and the button.
bool BrandFailure(const Scope& s, const BrandTexts& t, pe::DialogTemplate* d, std::string* why) {
    pe::DialogItem* message = FailureStatic(*d);
    if (!message) return Fail(why, "dialog 132 of the stub does not hold exactly one static");
    pe::DialogItem* cancel = NeedItem(d, COMMAND_CANCEL, IDD_FAILURE_DIALOG, bool(t.cancel), why);
    if (!why->empty()) return false;
    std::vector<Placed> placed = {{"title", t.title, nullptr, false, {}},
                                  {"failure", t.failure, message, false, {}},
                                  {"cancel", t.cancel, cancel, true, {}}};
    if (!Place(s, placed, d, why)) return false;
    Store(placed, d, nullptr);
    return true;
}

// The stub's template `leaf` of dialog `id` with `t` in it, as bytes.
bool BrandedTemplate(const Scope& s, const BrandTexts& t, const pe::Launcher& l,
                     const pe::ResourceLeaf& leaf, uint16_t id, std::vector<unsigned char>* out,
                     std::string* why) {
    pe::DialogTemplate d;
    pe::Result read = pe::ReadDialog(LeafBytes(l, leaf), &d);
    if (!read.ok()) return Fail(why, "dialog " + std::to_string(id) + " of the stub: " + read.text);
    bool done =
        id == IDD_LAUNCHER_DIALOG ? BrandQuestion(s, t, &d, why) : BrandFailure(s, t, &d, why);
    if (done) *out = pe::WriteDialog(d);
    return done;
}

// The resource leaves of `type` `id` in the stub; refused when there are none.
pe::ResourceName* Leaves(pe::Launcher* l, uint16_t type, uint16_t id, std::string* why) {
    pe::ResourceName* name = pe::FindNumbered(l->resources, type, id);
    if (!name) *why = "the stub has no dialog " + std::to_string(id);
    return name;
}

// Dialog `id` branded: the base's texts in each of the stub's own languages, and a copy of its
// base language's template with each section's texts (over the base's) in that language.
bool BrandDialog(const Branding& b, pe::Launcher* l, uint16_t id, std::string* why) {
    pe::ResourceName* name = Leaves(l, pe::TYPE_DIALOG, id, why);
    if (!name) return false;
    const pe::ResourceLeaf& base = *BaseLeaf(*name);
    std::vector<std::vector<unsigned char>> copies(b.languages.size());
    for (size_t i = 0; i < b.languages.size(); ++i) {
        const LanguageTexts& language = b.languages[i];
        if (!BrandedTemplate({b, language.tag}, b.texts.With(language.texts), *l, base, id,
                             &copies[i], why))
            return false;
    }
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<unsigned char> branded;
        if (!BrandedTemplate({b, ""}, b.texts, *l, leaf, id, &branded, why)) return false;
        pe::SetLeafData(&leaf, std::move(branded));
    }
    for (size_t i = 0; i < copies.size(); ++i)
        pe::PutResource(&l->resources, pe::TYPE_DIALOG, id, b.languages[i].id,
                        std::move(copies[i]));
    return true;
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

bool ReadBlock(const pe::Launcher& l, const pe::ResourceLeaf& leaf,
               std::vector<std::u16string>* strings, std::string* why) {
    pe::Result read = pe::ReadStringBlock(LeafBytes(l, leaf), strings);
    return read.ok() || Fail(why, "the stub's string table: " + read.text);
}

// The block of strings 30000 on: the base's settings in every language the stub has it in
// (made in English when it has none), and a copy of the base's with each section's texts.
bool BrandStrings(const Branding& b, pe::Launcher* l, std::string* why) {
    uint16_t block = pe::StringBlockOf(IDS_WORKING);
    uint32_t style = MessageStyle(*l);
    if (!pe::FindNumbered(l->resources, pe::TYPE_STRING, block))
        pe::PutResource(&l->resources, pe::TYPE_STRING, block, pe::LANGUAGE_EN_US,
                        pe::WriteStringBlock(std::vector<std::u16string>(pe::STRINGS_PER_BLOCK)));
    pe::ResourceName* name = pe::FindNumbered(l->resources, pe::TYPE_STRING, block);
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<std::u16string> strings;
        if (!ReadBlock(*l, leaf, &strings, why)) return false;
        SetTextStrings(b.texts, style, &strings);
        SetRunStrings(b, &strings);
        pe::SetLeafData(&leaf, pe::WriteStringBlock(strings));
    }
    std::vector<std::u16string> base;
    if (!ReadBlock(*l, *BaseLeaf(*name), &base, why)) return false;
    for (const LanguageTexts& language : b.languages) {
        std::vector<std::u16string> strings = base;
        SetTextStrings(language.texts, style, &strings);
        pe::PutResource(&l->resources, pe::TYPE_STRING, block, language.id,
                        pe::WriteStringBlock(strings));
    }
    return true;
}

bool CheckUsage(const Scope& s, const BrandTexts& t, std::string* why) {
    std::string reason = t.usage ? WhyUsageIsBad(*t.usage) : "";
    return reason.empty() || Fail(why, s.Refuse("usage", reason));
}

bool CheckWaitClasses(const Branding& b, std::string* why) {
    std::string tooMany = WhyWaitClassCountIsBad(b.waitClasses.size());
    if (!tooMany.empty())
        return Fail(why, b.Refusal("wait-window " + std::to_string(MAX_WAIT_CLASSES), "wait-window",
                                   tooMany));
    for (size_t i = 0; i < b.waitClasses.size(); ++i) {
        const std::string& c = b.waitClasses[i];
        std::string reason = WhyWaitClassIsBad(c);
        if (!reason.empty())
            return Fail(why, b.Refusal("wait-window " + std::to_string(i),
                                       "wait-window " + pe::Quoted(c), reason));
    }
    return true;
}

bool CheckSilentArguments(const Branding& b, std::string* why) {
    std::string reason = b.silentArguments ? WhySilentArgumentsAreBad(*b.silentArguments) : "";
    if (!reason.empty())
        return Fail(why, b.Refusal("silent-arguments", "silent-arguments", reason));
    reason = b.run ? WhyRunProgramIsBad(*b.run) : "";
    return reason.empty() || Fail(why, b.Refusal("run", "run " + pe::Quoted(*b.run), reason));
}

bool CheckRunSettings(const Branding& b, std::string* why) {
    if (!CheckUsage({b, ""}, b.texts, why)) return false;
    for (const LanguageTexts& language : b.languages) {
        if (!CheckUsage({b, language.tag}, language.texts, why)) return false;
    }
    return CheckSilentArguments(b, why) && CheckWaitClasses(b, why);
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
    std::string why;
    bool strings = Brands(b, OfStrings) || !b.waitClasses.empty() || b.silentArguments || b.run;
    // The failure dialog first: its caption is the narrower, so a long title is refused
    // with the limit that binds.
    bool applied = (!Brands(b, OfFailure) || BrandDialog(b, l, IDD_FAILURE_DIALOG, &why)) &&
                   (!Brands(b, OfQuestion) || BrandDialog(b, l, IDD_LAUNCHER_DIALOG, &why)) &&
                   CheckRunSettings(b, &why) && (!strings || BrandStrings(b, l, &why));
    return applied ? pe::Done() : pe::Refuse(pe::Refusal::REFUSED, why);
}

}  // namespace pack
