// The launcher's options: a byte scan, safe in double-byte code pages too, as no trail byte is
// ever a space, a tab, a double quote or a slash.
#include "options/launcher_options.h"

namespace options {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWord(char c) { return c == '\0' || IsBlank(c); }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The system's rule for a program name: a quoted one ends at the next quote, which is dropped.
const char* SkipProgramName(const char* p) {
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        return *p ? p + 1 : p;
    }
    while (!EndsWord(*p)) ++p;
    return p;
}

// The two-character option word at `p`: `first` then `second`, with a blank or the end after.
bool IsWord(const char* p, char first, char second) {
    return p[0] == first && p[1] == second && EndsWord(p[2]);
}

}  // namespace

LauncherOptions ReadLauncherOptions(const char* commandLine) {
    LauncherOptions options = {false, false, ""};
    if (!commandLine) return options;
    const char* p = SkipBlanks(SkipProgramName(commandLine));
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
