// The run folder's access list, laid out by hand: the system's builders live in ADVAPI32,
// which the launcher does not import.
#include "payload/run_folder_access.h"

#include <string.h>

#include "platform/os.h"

namespace payload {

namespace {

enum {
    ACE_HEADER_BYTES = 8,  // type, flags, size, access mask
    TOKEN_USER_BYTES = 128,
};

// The ACL's header and the ACEs for SYSTEM (S-1-5-18) and Administrators (S-1-5-32-544),
// laid out as the system does; the user's ACE follows them. Each grants everything and is
// inherited by the files and folders made inside.
#define FULL_ACCESS_INHERITED(size) \
    ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, size, 0, 0xFF, 0x01, 0x1F, 0
const BYTE FIXED_ACL[] = {
    ACL_REVISION, 0, 0, 0, 3, 0, 0, 0,
    FULL_ACCESS_INHERITED(20), 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,
    FULL_ACCESS_INHERITED(24), 1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0,
};
#undef FULL_ACCESS_INHERITED
static_assert(FILE_ALL_ACCESS == 0x1F01FF, "the access mask laid out above");

}  // namespace

bool MakeRunFolderSecurity(RunFolderSecurity* security) {
    DWORD user[TOKEN_USER_BYTES / sizeof(DWORD)];
    if (!platform::os().GetTokenUser(user, sizeof user)) return false;
    const BYTE* sid = (const BYTE*)((TOKEN_USER*)user)->User.Sid;
    BYTE* acl = (BYTE*)security->acl;
    memcpy(acl, FIXED_ACL, sizeof FIXED_ACL);
    BYTE* ace = acl + sizeof FIXED_ACL;
    memcpy(ace, FIXED_ACL + sizeof(ACL), ACE_HEADER_BYTES);
    int sidLength = 8 + 4 * sid[1];
    memcpy(ace + ACE_HEADER_BYTES, sid, sidLength);
    ace[2] = (BYTE)(ACE_HEADER_BYTES + sidLength);
    acl[2] = (BYTE)(sizeof FIXED_ACL + ace[2]);
    SECURITY_DESCRIPTOR& descriptor = security->descriptor;
    memset(&descriptor, 0, sizeof descriptor);
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    // Protected: nothing is inherited from the temporary folder.
    descriptor.Control = SE_DACL_PRESENT | SE_DACL_PROTECTED;
    descriptor.Dacl = (PACL)acl;
    return true;
}

}  // namespace payload
