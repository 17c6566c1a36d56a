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

// A /LOG word at `p` (quoted whole, or its value quoted, or neither): true, with the name and
// the end of the word set, when it is one.
bool ReadLogWord(const wchar_t* p, LauncherOptions* options, const wchar_t** end) {
    bool quoted = *p == '"';
    if (quoted) ++p;
    // Letters in either case: '/' and '=' are their own lower case.
    for (const char* word = "/LOG="; *word; ++p, ++word)
        if (*p != *word && *p != (*word | 0x20)) return false;
    if (!quoted && *p == '"') {
        quoted = true;
        ++p;
    }
    const wchar_t* name = p;
    // A quoted name ends at its quote, a bare one at a blank; a quote elsewhere is not ours.
    while (*p && *p != '"' && !(IsBlank(*p) && !quoted)) ++p;
    if ((*p == '"') != quoted || !EndsWord(p[quoted])) return false;
    options->logPath = p > name ? name : nullptr;
    options->logPathLength = int(p - name);
    *end = p + quoted;
    return true;
}

}  // namespace

LauncherOptions ReadLauncherOptions(const wchar_t* commandLine, const wchar_t* silentArguments) {
    LauncherOptions options = {false, false, L"", nullptr, 0};
    if (!commandLine) return options;
    const wchar_t* p = SkipBlanks(SkipProgramName(commandLine));
    for (const wchar_t* end;; p = SkipBlanks(end)) {
        end = p + 2;
        if (IsWord(p, '/', 'S') || IsWord(p, '/', 's')) {
            options.silent = true;
        } else if (IsWord(p, '/', '?')) {
            options.help = true;
        } else if (!ReadLogWord(p, &options, &end)) {
            bool ended = IsWord(p, '-', '-');
            if (ended) p = SkipBlanks(end);
            // Under /S alone the stored ones; after --, only what follows it, even nothing.
            if (options.silent && !ended && !*p && silentArguments) p = silentArguments;
            break;
        }
    }
    options.setupArguments = p;
    return options;
}

}  // namespace options
