// The run folder's access list, laid out by hand: the system's builders live in ADVAPI32,
// which the launcher does not import.
#include "payload/run_folder_access.h"

#include <string.h>

#include "platform/os.h"

namespace payload {

namespace {

// The pseudo-handle of the current process, as GetCurrentProcess returns it.
const HANDLE CURRENT_PROCESS = (HANDLE)-1;

// S-1-5-18 and S-1-5-32-544, as the system lays out a SID.
const BYTE SYSTEM_SID[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
const BYTE ADMINISTRATORS_SID[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};

enum { TOKEN_USER_BYTES = 128 };

int SidLength(const BYTE* sid) { return 8 + 4 * sid[1]; }

// Appends an ACE that grants everything to `sid`, inherited by files and folders made inside.
BYTE* AppendAce(BYTE* at, const BYTE* sid) {
    int sidLength = SidLength(sid);
    WORD size = (WORD)(8 + sidLength);
    at[0] = ACCESS_ALLOWED_ACE_TYPE;
    at[1] = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    memcpy(at + 2, &size, 2);
    DWORD mask = FILE_ALL_ACCESS;
    memcpy(at + 4, &mask, 4);
    memcpy(at + 8, sid, sidLength);
    return at + size;
}

bool ReadUserSid(DWORD* buffer) {
    platform::Os& os = platform::os();
    HANDLE token;
    if (!os.OpenProcessToken(CURRENT_PROCESS, TOKEN_QUERY, &token)) return false;
    DWORD needed;
    BOOL read = os.GetTokenInformation(token, TokenUser, buffer, TOKEN_USER_BYTES, &needed);
    os.CloseHandle(token);
    return read;
}

}  // namespace

bool MakeRunFolderSecurity(RunFolderSecurity* security) {
    DWORD user[TOKEN_USER_BYTES / sizeof(DWORD)];
    if (!ReadUserSid(user)) return false;
    const BYTE* userSid = (const BYTE*)((TOKEN_USER*)user)->User.Sid;
    BYTE* acl = (BYTE*)security->acl;
    BYTE* end = AppendAce(acl + sizeof(ACL), userSid);
    end = AppendAce(end, SYSTEM_SID);
    end = AppendAce(end, ADMINISTRATORS_SID);
    ACL header = {ACL_REVISION, 0, (WORD)(end - acl), 3, 0};
    memcpy(acl, &header, sizeof header);
    SECURITY_DESCRIPTOR& descriptor = security->descriptor;
    memset(&descriptor, 0, sizeof descriptor);
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    // Protected: nothing is inherited from the temporary folder.
    descriptor.Control = SE_DACL_PRESENT | SE_DACL_PROTECTED;
    descriptor.Dacl = (PACL)acl;
    return true;
}

}  // namespace payload
