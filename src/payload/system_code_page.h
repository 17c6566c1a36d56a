// The system's ANSI code page, as the entry-name rules need it.
#pragma once

#include "payload/entry_name.h"

namespace payload {

// Fills `page` from the system's ANSI code page: its lead bytes and double-byte capitals.
// A code page the system cannot describe is taken as single-byte.
void LoadSystemCodePage(CodePage* page);

}  // namespace payload
