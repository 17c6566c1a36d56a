// The texts' boxes read from the stub's two dialog templates.
#include "image/text_boxes.h"

#include <algorithm>

#include "image/brand_resources.h"
#include "image/dialog_growth.h"
#include "pe/pe_edit.h"

namespace pack {

namespace {

pe::Result ReadFirstTemplate(const pe::Launcher& l, uint16_t id, pe::DialogTemplate* dialog) {
    const pe::ResourceName* name = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id);
    if (!name || name->languages.empty())
        return pe::Refuse(pe::Refusal::REFUSED, "the stub has no dialog " + std::to_string(id));
    pe::Result read = pe::ReadDialog(LeafBytes(l, name->languages[0]), dialog);
    if (!read.ok())
        return pe::Refuse(pe::Refusal::REFUSED,
                          "dialog " + std::to_string(id) + " of the stub: " + read.text);
    return pe::Done();
}

}  // namespace

pe::Result ReadTextBoxes(const pe::Launcher& launcher, std::vector<TextBox>* boxes) {
    pe::DialogTemplate question, failure;
    pe::Result read = ReadFirstTemplate(launcher, IDD_LAUNCHER_DIALOG, &question);
    if (read.ok()) read = ReadFirstTemplate(launcher, IDD_FAILURE_DIALOG, &failure);
    if (!read.ok()) return read;
    const pe::DialogItem* message = pe::FindItem(question, IDC_MESSAGE);
    const pe::DialogItem* text = FailureStatic(failure);
    if (!message || !text)
        return pe::Refuse(pe::Refusal::REFUSED, "the stub's dialogs lack their texts' controls");
    // The question's box may not run into the bar below it.
    pe::Result bar = CheckBarPlace(question);
    if (!bar.ok()) return pe::Refused("dialog 102: " + bar.text);
    const pe::DialogItem* yes = pe::FindItem(question, COMMAND_OK);
    const pe::DialogItem* no = pe::FindItem(question, COMMAND_CANCEL);
    const pe::DialogItem* cancel = pe::FindItem(failure, COMMAND_CANCEL);
    if (!yes || !no || !cancel)
        return pe::Refuse(pe::Refusal::REFUSED, "the stub's dialogs lack their buttons");
    // The most each dialog grows to, and with it the boxes of the texts that grow.
    int questionGrowth = MostDialogWidth(question.cx) - question.cx;
    int failureGrowth = MostDialogWidth(failure.cx) - failure.cx;
    int caption = std::min(question.cx + questionGrowth, failure.cx + failureGrowth);
    *boxes = {{"title", caption - CAPTION_RESERVED, 8, TextFont::CAPTION},
              {"prompt, working", message->cx + questionGrowth,
               MostBoxHeight(message->cy), TextFont::DIALOG},
              {"failure", text->cx + failureGrowth,
               MostBoxHeight(text->cy), TextFont::DIALOG},
              {"yes", yes->cx - BUTTON_RESERVED, yes->cy, TextFont::DIALOG},
              {"no", no->cx - BUTTON_RESERVED, no->cy, TextFont::DIALOG},
              {"cancel", cancel->cx - BUTTON_RESERVED, cancel->cy, TextFont::DIALOG}};
    return pe::Done();
}

}  // namespace pack
