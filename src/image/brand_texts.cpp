// The texts and wait classes of a launcher, checked and written into its templates and strings.
#include <algorithm>

#include "image/brand_resources.h"
#include "image/launcher_brand.h"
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

// The setting's text as UTF-16, checked to be showable in a box of `width` by `height`.
bool TextFor(const Branding& b, const std::string& key, const std::string& utf8, int width,
             int height, std::u16string* text, std::string* why) {
    // The title is shown in the captions, in the system's caption font.
    TextFont font = key == "title" ? TextFont::CAPTION : TextFont::DIALOG;
    std::string reason = WhyTextBytesCannotFit(utf8.size(), width, height, font);
    if (reason.empty() && !pe::Utf8ToUtf16(utf8, text)) reason = "it is not valid UTF-8";
    if (reason.empty()) reason = WhyTextIsUnfit(*text);
    if (reason.empty()) reason = WhyTextDoesNotFit(*text, width, height, font);
    return reason.empty() || Fail(why, b.Refusal(key, key, reason));
}

bool ReadTemplate(const pe::Launcher& l, const pe::ResourceLeaf& leaf, uint16_t id,
                  pe::DialogTemplate* dialog, std::string* why) {
    if (pe::ReadDialog(LeafBytes(l, leaf), dialog, why)) return true;
    return Fail(why, "dialog " + std::to_string(id) + " of the stub: " + *why);
}

// Dialog 102: the caption and the question; the working text is shown in the question's place.
bool BrandQuestion(const Branding& b, pe::DialogTemplate* d, std::string* why) {
    pe::DialogItem* message = pe::FindItem(*d, IDC_MESSAGE);
    if (!message) return Fail(why, "dialog 102 of the stub has no control 1001");
    std::u16string text;
    if (b.title && !TextFor(b, "title", *b.title, d->cx - CAPTION_RESERVED, 8, &text, why))
        return false;
    if (b.title) d->title = pe::DialogName{false, 0, text};
    if (b.working && !TextFor(b, "working", *b.working, message->cx, message->cy, &text, why))
        return false;
    if (!b.prompt) return true;
    if (!TextFor(b, "prompt", *b.prompt, message->cx, message->cy, &text, why)) return false;
    message->title = pe::DialogName{false, 0, AsStaticText(text, message->style)};
    return true;
}

// Dialog 132: the caption and the static's text.
bool BrandFailure(const Branding& b, pe::DialogTemplate* d, std::string* why) {
    std::u16string text;
    if (b.title && !TextFor(b, "title", *b.title, d->cx - CAPTION_RESERVED, 8, &text, why))
        return false;
    if (b.title) d->title = pe::DialogName{false, 0, text};
    if (!b.failure) return true;
    pe::DialogItem* message = FailureStatic(*d);
    if (!message) return Fail(why, "dialog 132 of the stub does not hold exactly one static");
    if (!TextFor(b, "failure", *b.failure, message->cx, message->cy, &text, why)) return false;
    message->title = pe::DialogName{false, 0, AsStaticText(text, message->style)};
    return true;
}

bool BrandDialog(const Branding& b, pe::Launcher* l, uint16_t id, std::string* why) {
    pe::ResourceName* name = pe::FindNumbered(l->resources, pe::TYPE_DIALOG, id);
    if (!name) return Fail(why, "the stub has no dialog " + std::to_string(id));
    for (pe::ResourceLeaf& leaf : name->languages) {
        pe::DialogTemplate d;
        if (!ReadTemplate(*l, leaf, id, &d, why)) return false;
        bool done =
            id == IDD_LAUNCHER_DIALOG ? BrandQuestion(b, &d, why) : BrandFailure(b, &d, why);
        if (!done) return false;
        pe::SetLeafData(&leaf, pe::WriteDialog(d));
    }
    return true;
}

// The message control's style, which decides how "&" in the working text is stored.
uint32_t MessageStyle(const pe::Launcher& l) {
    const pe::ResourceName* name =
        pe::FindNumbered(l.resources, pe::TYPE_DIALOG, IDD_LAUNCHER_DIALOG);
    pe::DialogTemplate d;
    std::string ignored;
    if (!name || !pe::ReadDialog(LeafBytes(l, name->languages[0]), &d, &ignored)) return 0;
    const pe::DialogItem* message = pe::FindItem(d, IDC_MESSAGE);
    return message ? message->style : 0;
}

// A string block with the /? box's caption, the working text and the wait classes set in it.
void SetStrings(const Branding& b, uint32_t messageStyle, std::vector<std::u16string>* strings) {
    std::u16string text;
    // The caption of the /? box, which shows it as it is.
    if (b.title) pe::Utf8ToUtf16(*b.title, &(*strings)[pe::StringIndexOf(IDS_USAGE_CAPTION)]);
    if (b.working) {
        pe::Utf8ToUtf16(*b.working, &text);
        (*strings)[pe::StringIndexOf(IDS_WORKING)] = AsStaticText(text, messageStyle);
    }
    if (b.silentArguments) {
        const std::string& a = *b.silentArguments;
        (*strings)[pe::StringIndexOf(IDS_SILENT_ARGUMENTS)] = std::u16string(a.begin(), a.end());
    }
    if (b.run)
        (*strings)[pe::StringIndexOf(IDS_RUN_PROGRAM)] =
            std::u16string(b.run->begin(), b.run->end());
    if (b.waitClasses.empty()) return;
    for (uint32_t i = 0; i < MAX_WAIT_CLASSES; ++i) {
        std::string c = i < b.waitClasses.size() ? b.waitClasses[i] : "";
        (*strings)[pe::StringIndexOf(IDS_WAIT_CLASS_FIRST + i)] =
            std::u16string(c.begin(), c.end());
    }
}

// Strings 30000, 30002, 30003 and 30005 and the wait classes beside them, in every language of the
// block that holds them.
bool BrandStrings(const Branding& b, pe::Launcher* l, std::string* why) {
    if (!b.title && !b.working && b.waitClasses.empty() && !b.silentArguments && !b.run)
        return true;
    uint16_t block = pe::StringBlockOf(IDS_WORKING);
    uint32_t style = MessageStyle(*l);
    pe::ResourceName* name = pe::FindNumbered(l->resources, pe::TYPE_STRING, block);
    if (!name) {
        std::vector<std::u16string> strings(pe::STRINGS_PER_BLOCK);
        SetStrings(b, style, &strings);
        pe::PutResource(&l->resources, pe::TYPE_STRING, block, pe::LANGUAGE_EN_US,
                        pe::WriteStringBlock(strings));
        return true;
    }
    for (pe::ResourceLeaf& leaf : name->languages) {
        std::vector<std::u16string> strings;
        if (!pe::ReadStringBlock(LeafBytes(*l, leaf), &strings, why))
            return Fail(why, "the stub's string table: " + *why);
        SetStrings(b, style, &strings);
        pe::SetLeafData(&leaf, pe::WriteStringBlock(strings));
    }
    return true;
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

}  // namespace

pe::Result ApplyTexts(const Branding& b, pe::Launcher* l) {
    std::string why;
    // The failure dialog first: its caption is the narrower, so a long title is refused
    // with the limit that binds.
    bool applied =
        (!(b.title || b.failure) || BrandDialog(b, l, IDD_FAILURE_DIALOG, &why)) &&
        (!(b.title || b.prompt || b.working) || BrandDialog(b, l, IDD_LAUNCHER_DIALOG, &why)) &&
        CheckSilentArguments(b, &why) && CheckWaitClasses(b, &why) && BrandStrings(b, l, &why);
    return applied ? pe::Done() : pe::Refuse(pe::Refusal::REFUSED, why);
}

}  // namespace pack
