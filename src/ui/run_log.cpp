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
    // Past the system's limit for a path without the \\?\ prefix, which CreateFileW needs beyond
    // it.
    LOG_NAME_CHARS = 1024,
};

// Each step's name in the log, by payload::RunStep from STEP_TEMP_PATH on, one after another
// (a table of pointers would take a relocated address each).
const char STEPS[] =
    "temp-path\0run-folder\0payload\0open-entry\0write-entry\0start\0decode-memory\0extract";

// A failure's line, by FORM_, after the step's name: the path the step concerned, the system's
// message, which ends in a space, and its code; for the package (no system call failed), its
// record (from 1), the entry's path and the reason, or fewer of them.
const char FORMS[] =
    "%a: failed: %s: %s(error %u)\0"
    "%a: failed: %s%s(error %u)\0"
    "%a: failed: record %u, %s: %a\0"
    "%a: failed: record %u: %a\0"
    "%a: failed: %a";

enum { FORM_PATH, FORM_NO_PATH, FORM_RECORD_PATH, FORM_RECORD, FORM_PACKAGE };

// Why a package was refused, by payload::PayloadReason.
const char REASONS[] =
    "refused\0"
    "no package\0"
    "its header is damaged or newer\0"
    "its records are damaged\0"
    "a name the launcher does not write\0"
    "its bytes differ from its checksum\0"
    "more than 32 entries\0"
    "not one installer\0"
    "its stream is damaged or cut short\0"
    "its stream's CRC-32 differs\0"
    "its checksums are damaged";

// The text at `index` of NUL-separated `texts`.
const char* Nth(const char* texts, int index) {
    while (index--)
        while (*texts++) {
        }
    return texts;
}

// Appends `value` in decimal, with zeros before it up to `width` digits.
char* Number(char* at, unsigned value, int width) {
    char* first = at;
    // The digits come lowest first, and are turned round after.
    do {
        *at++ = char('0' + value % 10);
        value /= 10;
    } while (--width > 0 || value);
    for (char *low = first, *high = at - 1; low < high; ++low, --high) {
        char digit = *low;
        *low = *high;
        *high = digit;
    }
    return at;
}

// Appends `format` with its arguments, as RunLog::Line describes, up to `end`.
char* Format(char* at, char* end, const char* format, va_list arguments) {
    for (; *format && at < end; ++format) {
        if (*format != '%') {
            *at++ = *format;
            continue;
        }
        char kind = *++format;
        if (kind == 's') {
            const wchar_t* text = va_arg(arguments, const wchar_t*);
            int bytes = text ? platform::os().WideCharToMultiByte(CP_UTF8, 0, text, -1, at,
                                                                  int(end - at), nullptr, nullptr)
                             : 0;
            if (bytes > 0) at += bytes - 1;
        } else if (kind == 'a') {
            for (const char* text = va_arg(arguments, const char*); *text && at < end;)
                *at++ = *text++;
        } else {
            at = Number(at, va_arg(arguments, unsigned), 0);
        }
    }
    return at;
}

// The local time as "YYYY-MM-DD hh:mm:ss.mmm ": each of SYSTEMTIME's fields by its index
// (the day of the week, 2, left out), the digits it takes and the character after it.
const char TIME_LAYOUT[] = "\0\4-\1\2-\3\2 \4\2:\5\2:\6\2.\7\3 ";

char* Time(char* at, const SYSTEMTIME& time) {
    const WORD* fields = &time.wYear;
    for (const char* field = TIME_LAYOUT; field < TIME_LAYOUT + sizeof TIME_LAYOUT - 1;
         field += 3) {
        at = Number(at, fields[int(field[0])], field[1]);
        *at++ = field[2];
    }
    return at;
}

}  // namespace

RunLog::~RunLog() {
    if (m_file != INVALID_HANDLE_VALUE) platform::os().CloseHandle(m_file);
}

void RunLog::Open(const wchar_t* name, int length) {
    wchar_t path[LOG_NAME_CHARS];
    if (!name || length >= LOG_NAME_CHARS) return;
    memcpy(path, name, length * sizeof(wchar_t));
    path[length] = 0;
    // Appending only, each write at the end; reading too, which the system asks of a lock.
    m_file = platform::os().CreateFileW(path, FILE_APPEND_DATA | FILE_READ_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    Line("launcher: %s", platform::os().GetCommandLineW());
}

void RunLog::Line(const char* format, ...) {
    if (!IsOpen()) return;
    platform::Os& os = platform::os();
    char* line = (char*)malloc(LINE_BYTES);
    if (!line) return;
    char* end = line + LINE_BYTES - NUMBER_ROOM;
    SYSTEMTIME time;
    os.GetLocalTime(&time);
    char* at = Number(Time(line, time), os.GetCurrentProcessId(), 0);
    *at++ = ' ';
    va_list arguments;
    va_start(arguments, format);
    at = Format(at, end, format, arguments);
    va_end(arguments);
    *at++ = '\r';
    *at++ = '\n';
    DWORD written;
    OVERLAPPED lock = {};
    lock.OffsetHigh = APPEND_LOCK_OFFSET_HIGH;
    // A lock that fails (a file system without them) leaves the write as it was.
    os.LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock);
    os.WriteFile(m_file, line, DWORD(at - line), &written, nullptr);
    os.UnlockFileEx(m_file, 0, 1, 0, &lock);
    free(line);
}

void RunLog::Failure(const payload::RunFailure& failure) {
    if (failure.step == payload::STEP_NONE) return;
    wchar_t message[MESSAGE_CHARS];
    message[0] = 0;
    // On one line: the line break that ends each of the system's messages becomes a space.
    platform::os().FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, failure.error, 0, message, MESSAGE_CHARS, nullptr);
    // A write the system took only in part (a disk that filled during it) comes with no code;
    // the text is widened here, where a wide literal would take twice its bytes.
    if (!failure.error)
        for (int i = 0; (message[i] = "the system gave no reason "[i]) != 0; ++i) {
        }
    const char* step = Nth(STEPS, failure.step - payload::STEP_TEMP_PATH);
    if (failure.step == payload::STEP_PAYLOAD) {
        const char* why = Nth(REASONS, failure.reason);
        if (failure.path)
            return Line(Nth(FORMS, FORM_RECORD_PATH), step, failure.error, failure.path, why);
        if (failure.error) return Line(Nth(FORMS, FORM_RECORD), step, failure.error, why);
        return Line(Nth(FORMS, FORM_PACKAGE), step, why);
    }
    // The temporary path and the dictionary's block are steps of no path of their own.
    bool pathless =
        failure.step == payload::STEP_TEMP_PATH || failure.step == payload::STEP_DECODE_MEMORY;
    Line(Nth(FORMS, pathless ? FORM_NO_PATH : FORM_PATH), step, failure.path, message,
         failure.error);
}
