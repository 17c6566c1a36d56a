// What applying and reading branding share: the launcher's resource ids and their texts.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_image.h"
#include "pe/pe_dialog.h"
#include "pe/pe_result.h"
#include "res/resource.h"

namespace pack {

// The system's command ids of the dialogs' buttons.
enum : uint32_t { COMMAND_OK = 1, COMMAND_CANCEL = 2 };

// Dialog units a caption leaves for its text: the icon, the close box and the borders.
enum { CAPTION_RESERVED = 40 };

// Dialog units a button's edges and focus frame take of its width.
enum { BUTTON_RESERVED = 4 };

struct Branding;

// The parts of ApplyBranding: the texts and wait classes, the icon, the version resource.
pe::Result ApplyTexts(const Branding& branding, pe::Launcher* launcher);
pe::Result ApplyIcon(const Branding& branding, pe::Launcher* launcher);
pe::Result ApplyVersion(const Branding& branding, pe::Launcher* launcher);
pe::Result ApplyExecutionLevel(const Branding& branding, pe::Launcher* launcher);

// The manifest's requested execution level, checked to be one of the three; empty when the
// launcher has no manifest or its manifest names none.
pe::Result ReadExecutionLevel(const pe::Launcher& launcher, std::string* level);

// The leaf of the base language: English (United States) when there is one, else the first.
const pe::ResourceLeaf* BaseLeaf(const pe::ResourceName& name);

// The bytes of one resource leaf of the launcher.
std::vector<unsigned char> LeafBytes(const pe::Launcher& launcher, const pe::ResourceLeaf& leaf);

// The failure dialog's one static; null when it has none or more than one.
pe::DialogItem* FailureStatic(pe::DialogTemplate& dialog);

// Refused, with why, when the launcher dialog's progress bar (an owner-drawn static the
// launcher paints) cannot be shown as it is: not such a static, not wholly inside the dialog,
// or not below the message's box; done when it can, or when there is none (older stubs show no
// progress). The message must be there.
pe::Result CheckBarPlace(const pe::DialogTemplate& question);

// A static without SS_NOPREFIX shows "&" as an underline; the text as stored so it shows as is.
std::u16string AsStaticText(const std::u16string& text, uint32_t style);
// The text a static shows for what is stored: the reverse of AsStaticText.
std::u16string ShownByStatic(const std::u16string& stored, uint32_t style);

}  // namespace pack
