// RunLog: each line formatted straight into UTF-8 by a small formatter of its own (the
// runtime's would convert wide text to the ANSI code page), appended in one write.
#include "ui/run_log.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "platform/os.h"

namespace {

enum {
    // The longest path and a message, three bytes a character at most; a text that does not
    // fit what is left of the line is left out.
    LINE_BYTES = 100 * 1024,
    // Kept at the end for a number and the line's end.
    NUMBER_ROOM = 16,
    MESSAGE_CHARS = 512,
};

// The steps' names, by payload::RunStep; in place, so that the table needs no relocations.
const char STEP_NAMES[][12] = {"",           "temp-path",   "run-folder", "payload",
                               "open-entry", "write-entry", "start"};

// Appends `value` in decimal, with zeros before it up to `width` digits.
char* Number(char* at, unsigned value, int width) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count < width) digits[count++] = '0';
    while (count) *at++ = digits[--count];
    return at;
}

// Appends `format` with its arguments, as RunLog::Line describes, up to `end`.
char* Format(char* at, char* end, const char* format, va_list arguments) {
    for (; *format && at < end; ++format) {
        if (*format != '%') {
            *at++ = *format;
            continue;
        }
        int width = 0;
        if (format[1] >= '0' && format[1] <= '9') width = *++format - '0';
        char kind = *++format;
        if (kind == 's') {
            const wchar_t* text = va_arg(arguments, const wchar_t*);
            int bytes = platform::os().WideCharToMultiByte(CP_UTF8, 0, text, -1, at, int(end - at),
                                                           nullptr, nullptr);
            if (bytes > 0) at += bytes - 1;
        } else if (kind == 'h') {
            for (const char* text = va_arg(arguments, const char*); *text && at < end;)
                *at++ = *text++;
        } else {
            at = Number(at, va_arg(arguments, unsigned), width);
        }
    }
    return at;
}

char* FormatWith(char* at, char* end, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    at = Format(at, end, format, arguments);
    va_end(arguments);
    return at;
}

}  // namespace

RunLog::~RunLog() {
    if (m_file != INVALID_HANDLE_VALUE) platform::os().CloseHandle(m_file);
}

void RunLog::Open(const wchar_t* name, int length) {
    if (!name) return;
    wchar_t* path = (wchar_t*)malloc((length + 1) * sizeof(wchar_t));
    if (!path) return;
    memcpy(path, name, length * sizeof(wchar_t));
    path[length] = 0;
    // Appending only: each write lands whole at the end, whoever else writes the file.
    m_file = platform::os().CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    free(path);
    Line("launcher: %s", platform::os().GetCommandLineW());
}

void RunLog::Line(const char* format, ...) {
    if (m_file == INVALID_HANDLE_VALUE) return;
    platform::Os& os = platform::os();
    char* line = (char*)malloc(LINE_BYTES);
    if (!line) return;
    char* end = line + LINE_BYTES - NUMBER_ROOM;
    SYSTEMTIME t;
    os.GetLocalTime(&t);
    char* at = FormatWith(line, end, "%4u-%2u-%2u %2u:%2u:%2u.%3u %u ", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, os.GetCurrentProcessId());
    va_list arguments;
    va_start(arguments, format);
    at = Format(at, end, format, arguments);
    va_end(arguments);
    *at++ = '\r';
    *at++ = '\n';
    DWORD written;
    os.WriteFile(m_file, line, DWORD(at - line), &written, nullptr);
    free(line);
}

void RunLog::Failure(const payload::RunFailure& failure) {
    if (failure.step == payload::STEP_NONE) return;
    // The package broke a rule of the launcher's: no system call failed.
    if (failure.step == payload::STEP_PAYLOAD) {
        Line("payload: failed: launcher-pack verify says why");
        return;
    }
    wchar_t message[MESSAGE_CHARS];
    // A write the system took only in part (a disk that filled during it) comes with no code.
    DWORD length = failure.error ? platform::os().FormatMessageW(
                                       FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, failure.error, 0, message, MESSAGE_CHARS, nullptr)
                                 : 0;
    // The system's messages end with a line break, which would split the line.
    while (length && (message[length - 1] == '\r' || message[length - 1] == '\n')) --length;
    message[length] = 0;
    const wchar_t* path = failure.path ? failure.path : L"";
    const char* format = failure.error ? "%h: failed%h%s: %s (error %u)"
                                       : "%h: failed%h%s: the system gave no reason";
    Line(format, STEP_NAMES[failure.step], *path ? ": " : "", path, message, failure.error);
}
