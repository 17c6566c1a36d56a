// The installer's command line, so that a program that splits its own sees its path whole.
#include "supervision/installer_command.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Loops rather than wcslen and wcschr, which the launcher would import for this alone.
size_t Length(const wchar_t* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

bool HasBlank(const wchar_t* text) {
    for (; *text; ++text)
        if (*text == ' ' || *text == '\t') return true;
    return false;
}

wchar_t* Append(wchar_t* end, const wchar_t* text, bool quoted) {
    size_t length = Length(text);
    if (quoted) *end++ = '"';
    memcpy(end, text, length * sizeof(wchar_t));
    end += length;
    if (quoted) *end++ = '"';
    return end;
}

}  // namespace

InstallerCommandLine::InstallerCommandLine(const wchar_t* program, const wchar_t* package,
                                           const wchar_t* stored, const wchar_t* given) {
    const wchar_t* parts[] = {package ? L"/i" : nullptr, package, stored, given};
    // The program's quotes and the NUL; each part's space and quotes.
    size_t length = Length(program) + 3;
    bool followed = false;
    for (const wchar_t* part : parts) {
        if (!part || !*part) continue;
        length += Length(part) + 3;
        followed = true;
    }
    m_arguments = m_text = (wchar_t*)malloc(length * sizeof(wchar_t));
    if (!m_text) return;
    wchar_t* end = Append(m_text, program, followed || HasBlank(program));
    m_arguments = end + followed;
    for (const wchar_t* part : parts) {
        if (!part || !*part) continue;
        *end++ = ' ';
        end = Append(end, part, part == package);
    }
    *end = '\0';
}

InstallerCommandLine::~InstallerCommandLine() { free(m_text); }
