// The launcher's options: a scan of the wide command line, as the system hands it.
#include "options/launcher_options.h"

namespace options {

namespace {

bool IsBlank(wchar_t c) { return c == ' ' || c == '\t'; }

bool EndsWord(wchar_t c) { return c == '\0' || IsBlank(c); }

const wchar_t* SkipBlanks(const wchar_t* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The system's rule for a program name: a quoted one ends at the next quote, which is dropped.
const wchar_t* SkipProgramName(const wchar_t* p) {
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        return *p ? p + 1 : p;
    }
    while (!EndsWord(*p)) ++p;
    return p;
}

// The two-character option word at `p`: `first` then `second`, with a blank or the end after.
bool IsWord(const wchar_t* p, wchar_t first, wchar_t second) {
    return p[0] == first && p[1] == second && EndsWord(p[2]);
}

}  // namespace

LauncherOptions ReadLauncherOptions(const wchar_t* commandLine) {
    LauncherOptions options = {false, false, L""};
    if (!commandLine) return options;
    const wchar_t* p = SkipBlanks(SkipProgramName(commandLine));
    for (;; p = SkipBlanks(p + 2)) {
        if (IsWord(p, '/', 'S') || IsWord(p, '/', 's')) {
            options.silent = true;
        } else if (IsWord(p, '/', '?')) {
            options.help = true;
        } else {
            if (IsWord(p, '-', '-')) p = SkipBlanks(p + 2);
            break;
        }
    }
    options.setupArguments = p;
    return options;
}

}  // namespace options
