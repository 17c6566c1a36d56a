// The run's own folder: a new one in the temporary path, with an access list of its own.
#pragma once

#include "payload/run_failure.h"

namespace payload {

enum {
    RUN_FOLDER_TRIES = 100,
    RUN_FOLDER_NAME_LENGTH = 9,  // "~lp", five hex digits and the backslash
};

// Creates a folder that did not exist in the temporary path at `path` (`tempLength` characters,
// ending in a backslash), open to the user, SYSTEM and Administrators only, and appends its name
// and a backslash there; `path` has room for RUN_FOLDER_NAME_LENGTH + 1 more characters. False,
// with the failure noted, when no name of RUN_FOLDER_TRIES could be created.
bool CreateRunFolder(wchar_t* path, int tempLength, RunFailure* failure);

}  // namespace payload
