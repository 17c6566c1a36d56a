// The run folder: names "~lp" and five hex digits, tried until one is new.
#include "payload/run_folder.h"

#include <string.h>

#include "payload/run_folder_access.h"
#include "platform/os.h"

namespace payload {

namespace {

// Writes "~lp", five hex digits of `number` and a backslash at `at`, then the NUL.
void WriteName(wchar_t* at, DWORD number) {
    memcpy(at, L"~lp", 3 * sizeof(wchar_t));
    for (int i = 7; i >= 3; --i, number >>= 4) {
        unsigned digit = number & 15;
        at[i] = wchar_t(digit < 10 ? '0' + digit : 'a' - 10 + digit);
    }
    at[8] = L'\\';
    at[9] = L'\0';
}

}  // namespace

bool CreateRunFolder(wchar_t* path, int tempLength, RunFailure* failure) {
    RunFolderSecurity security;
    bool secured = MakeRunFolderSecurity(&security);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &security.descriptor, FALSE};
    platform::Os& os = platform::os();
    DWORD number = os.GetTickCount();
    for (int tries = 0; secured && tries < RUN_FOLDER_TRIES; ++tries) {
        // An odd step visits every one of the 16^5 names before any comes again.
        number += 0x9E3B5;
        WriteName(path + tempLength, number);
        if (os.CreateDirectoryW(path, &attributes)) return true;
        // Only a name that exists is worth another try; anything else fails the same way.
        if (os.GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    NoteFailure(failure, STEP_RUN_FOLDER, path);
    return false;
}

}  // namespace payload
