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

// A `word` ("/LOG=" or "/EXTRACT=") at `p`, quoted whole, or its value quoted, or neither:
// true, with the value (null when empty), its length and the end of the word set, when it is one.
bool ReadValueWord(const wchar_t* p, const char* word, const wchar_t** value, int* length,
                   const wchar_t** end) {
    bool quoted = *p == '"';
    if (quoted) ++p;
    // Letters in either case: '/' and '=' are their own lower case.
    for (; *word; ++p, ++word)
        if (*p != *word && *p != (*word | 0x20)) return false;
    if (!quoted && *p == '"') {
        quoted = true;
        ++p;
    }
    const wchar_t* name = p;
    // A quoted name ends at its quote, a bare one at a blank; a quote elsewhere is not ours.
    while (*p && *p != '"' && !(IsBlank(*p) && !quoted)) ++p;
    if ((*p == '"') != quoted || !EndsWord(p[quoted])) return false;
    *value = p > name ? name : nullptr;
    *length = int(p - name);
    *end = p + quoted;
    return true;
}

}  // namespace

LauncherOptions ReadLauncherOptions(const wchar_t* commandLine, const wchar_t* silentArguments) {
    // Field by field: a constant initialiser would bring a .data section of its own.
    LauncherOptions options;
    options.silent = options.help = options.extract = false;
    options.storedArguments = options.setupArguments = L"";
    options.logPath = options.extractPath = nullptr;
    options.logPathLength = options.extractPathLength = 0;
    if (!commandLine) return options;
    const wchar_t* p = SkipBlanks(SkipProgramName(commandLine));
    for (const wchar_t* end;; p = SkipBlanks(end)) {
        end = p + 2;
        if (IsWord(p, '/', 'S') || IsWord(p, '/', 's')) {
            options.silent = true;
        } else if (IsWord(p, '/', '?')) {
            options.help = true;
        } else if (ReadValueWord(p, "/EXTRACT=", &options.extractPath, &options.extractPathLength,
                                 &end)) {
            options.extract = true;
        } else if (!ReadValueWord(p, "/LOG=", &options.logPath, &options.logPathLength, &end)) {
            if (IsWord(p, '-', '-')) p = SkipBlanks(end);
            break;
        }
    }
    // Under /S the stored switch always goes first: what the command line adds follows it.
    if (options.silent && silentArguments) options.storedArguments = silentArguments;
    options.setupArguments = p;
    return options;
}

}  // namespace options
