// Fuzzes the launcher's command-line reader: any text, never a read outside it, and every
// pointer it hands back inside it (or the stored silent arguments), the folder's too.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "options/launcher_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const wchar_t stored[] = L"/VERYSILENT";
    // Two bytes a character, then the NUL, in a block of exactly that size.
    size_t count = size / 2;
    wchar_t* line = new wchar_t[count + 1];
    for (size_t i = 0; i < count; ++i) line[i] = wchar_t(data[2 * i] | data[2 * i + 1] << 8);
    line[count] = 0;
    for (size_t i = 0; i < count; ++i)
        if (!line[i]) line[i] = L' ';
    options::LauncherOptions o = options::ReadLauncherOptions(line, stored);
    const wchar_t* end = line + count;
    if (o.setupArguments < line || o.setupArguments > end) abort();
    if (*o.storedArguments && o.storedArguments != stored) abort();
    if (o.logPath &&
        (o.logPath < line || o.logPathLength <= 0 || o.logPath + o.logPathLength > end))
        abort();
    if (!o.logPath && o.logPathLength) abort();
    if (o.extractPath && (!o.extract || o.extractPath < line || o.extractPathLength <= 0 ||
                          o.extractPath + o.extractPathLength > end))
        abort();
    if (!o.extractPath && o.extractPathLength) abort();
    delete[] line;
    return 0;
}
