// The installer's command line, so that a program that splits its own sees its path whole.
#include "supervision/installer_command.h"

#include <stdlib.h>
#include <string.h>

namespace {

// A loop rather than strchr, which the launcher would import for this alone.
bool HasBlank(const char* text) {
    for (; *text; ++text)
        if (*text == ' ' || *text == '\t') return true;
    return false;
}

char* Append(char* end, const char* text, size_t length) {
    memcpy(end, text, length);
    return end + length;
}

}  // namespace

InstallerCommandLine::InstallerCommandLine(const char* path, const char* arguments) {
    size_t pathLength = strlen(path);
    size_t argumentsLength = arguments ? strlen(arguments) : 0;
    bool quoted = argumentsLength || HasBlank(path);
    // Quotes, the space before the arguments, and the NUL.
    m_text = (char*)malloc(pathLength + argumentsLength + 4);
    if (!m_text) return;
    char* end = m_text;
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
