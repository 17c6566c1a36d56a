// The system's ANSI code page through the platform seam.
#include "payload/system_code_page.h"

#include "platform/os.h"

namespace payload {

void LoadSystemCodePage(CodePage* page) {
    MakeSingleByteCodePage(page);
    platform::Os& os = platform::os();
    UINT number = os.GetACP();
    CPINFO info;
    if (!os.GetCPInfo(number, &info) || info.MaxCharSize != 2) return;
    // LeadByte holds pairs of bounds, ended by a pair of zeros.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
        AddLeadByteRange(page, info.LeadByte[i], info.LeadByte[i + 1]);
    page->capitalCount = DoubleByteCapitals(number, &page->capitals);
}

}  // namespace payload
