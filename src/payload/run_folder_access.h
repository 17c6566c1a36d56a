// The run folder's security descriptor: a protected access list for the user, SYSTEM and
// Administrators, inherited by everything made in the folder.
#pragma once

#include <windows.h>

namespace payload {

enum { RUN_FOLDER_ACL_BYTES = 128 };

struct RunFolderSecurity {
    SECURITY_DESCRIPTOR descriptor;
    DWORD acl[RUN_FOLDER_ACL_BYTES / sizeof(DWORD)];
};

// Fills `security` for the process's own user; false when the user cannot be read.
bool MakeRunFolderSecurity(RunFolderSecurity* security);

}  // namespace payload
