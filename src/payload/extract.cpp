// The temporary-directory step and ExtractPayload: every payload entry written to disk.
#include "framework/winapp.h"
#include "payload/payload_walk.h"
#include "payload/system_code_page.h"
#include "platform/os.h"
#include "resource.h"
#include "ui/launcher_dlg.h"

namespace {

enum {
    TEMP_PATH_BUFFER = 1024,
    TEMP_PATH_LENGTH = 1020,  // what GetTempPathA is told the buffer holds
};

// The payload resource in place, with its size, which bounds the walk.
struct PayloadBytes {
    const void* data;
    DWORD size;
};

bool LockPayload(PayloadBytes* payload) {
    platform::Os& os = platform::os();
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = os.FindResourceA(module, MAKEINTRESOURCEA(IDR_PAYLOAD), "FILE");
    if (!found) return false;
    HGLOBAL loaded = os.LoadResource(module, found);
    if (!loaded) return false;
    payload->data = os.LockResource(loaded);
    payload->size = os.SizeofResource(module, found);
    return payload->data != nullptr;
}

// Opens `path` as the runtime's "wb" would: created or truncated, shared, inheritable.
HANDLE CreateEntryFile(LPCSTR path) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return platform::os().CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One write straight from the resource; anything short of every byte is a failure.
bool WriteEntryFile(LPCSTR path, const unsigned char* data, DWORD size) {
    HANDLE file = CreateEntryFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = platform::os().WriteFile(file, data, size, &written, nullptr) && written == size;
    platform::os().CloseHandle(file);
    return whole;
}

}  // namespace

bool CLauncherDlg::GetTempDirectory() {
    char buffer[TEMP_PATH_BUFFER];
    buffer[0] = '\0';
    DWORD length = platform::os().GetTempPathA(TEMP_PATH_LENGTH, buffer);
    // A path that does not fit comes back as the length it needs, with nothing filled in.
    if (length == 0 || length >= TEMP_PATH_LENGTH || buffer[0] == '\0') return false;
    m_strTempDir = buffer;
    if (m_strTempDir[m_strTempDir.GetLength() - 1] != '\\') m_strTempDir += '\\';
    return true;
}

int CLauncherDlg::ExtractPayload() {
    PayloadBytes bytes;
    if (!LockPayload(&bytes)) return 0;
    payload::CodePage page;
    payload::LoadSystemCodePage(&page);
    payload::Walker walker(bytes.data, bytes.size);
    payload::Record record;
    int installers = 0;
    for (;;) {
        payload::WalkResult result = walker.Next(&record);
        if (result == payload::WALK_END) break;
        if (result != payload::WALK_RECORD) return 0;
        // A name with a directory part would write outside m_strTempDir.
        if (!payload::StaysInDirectory(record.name, page)) return 0;
        if (m_nExtracted >= MAX_EXTRACTED) return 0;
        if (payload::IsInstallerName(record.name, page)) ++installers;
        CString& path = m_extracted[m_nExtracted++];
        path = m_strTempDir + record.name;
        if (!WriteEntryFile(path, record.data, record.dataSize)) return 0;
    }
    return installers == 1 ? 1 : 0;
}
