// The boxes a stub shows its texts in, as the fit check measures them, for help to name.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_image.h"
#include "image/text_fit.h"
#include "pe/pe_result.h"

namespace pack {

struct TextBox {
    std::string keys;   // the settings shown in it
    int width, height;  // dialog units
    TextFont font;
};

// The boxes of the texts of the first language of each dialog at the most the dialogs grow to:
// the title's caption (the failure dialog's, the narrower), the question's box (the prompt and
// working text), the failure dialog's static, and the buttons' labels.
pe::Result ReadTextBoxes(const pe::Launcher& launcher, std::vector<TextBox>* boxes);

}  // namespace pack
