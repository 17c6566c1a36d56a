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

wchar_t* Append(wchar_t* end, const wchar_t* text, size_t length) {
    memcpy(end, text, length * sizeof(wchar_t));
    return end + length;
}

}  // namespace

InstallerCommandLine::InstallerCommandLine(const wchar_t* path, const wchar_t* arguments) {
    size_t pathLength = Length(path);
    size_t argumentsLength = arguments ? Length(arguments) : 0;
    bool quoted = argumentsLength || HasBlank(path);
    // Quotes, the space before the arguments, and the NUL.
    m_text = (wchar_t*)malloc((pathLength + argumentsLength + 4) * sizeof(wchar_t));
    if (!m_text) return;
    wchar_t* end = m_text;
    if (quoted) *end++ = '"';
    end = Append(end, path, pathLength);
    if (quoted) *end++ = '"';
    if (argumentsLength) {
        *end++ = ' ';
        end = Append(end, arguments, argumentsLength);
    }
    *end = '\0';
}

InstallerCommandLine::~InstallerCommandLine() { free(m_text); }
