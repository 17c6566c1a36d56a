// The temporary-directory step and ExtractPayload: every payload entry written to disk.
#include <string.h>

#include "framework/winapp.h"
#include "payload/payload_walk.h"
#include "payload/system_code_page.h"
#include "payload/write_pieces.h"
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

// Written straight from the resource in pieces; anything short of every byte is a failure.
bool WriteEntryFile(LPCSTR path, const unsigned char* data, DWORD size) {
    HANDLE file = CreateEntryFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool whole = payload::WritePieces(file, data, size, payload::EXTRACT_PIECE_BYTES);
    platform::os().CloseHandle(file);
    return whole;
}

// Builds the entry's path in `slot`, then writes its file; false when either fails.
bool ExtractEntry(CString* slot, const CString& directory, const payload::Record& record) {
    *slot = directory + record.name;
    // Short of memory the path could be cut, and so name another file.
    if (slot->GetLength() != directory.GetLength() + int(record.nameLength)) return false;
    return WriteEntryFile(*slot, record.data, record.dataSize);
}

}  // namespace

bool CLauncherDlg::GetTempDirectory() {
    char buffer[TEMP_PATH_BUFFER];
    buffer[0] = '\0';
    DWORD length = platform::os().GetTempPathA(TEMP_PATH_LENGTH, buffer);
    // A path that does not fit comes back as the length it needs, with nothing filled in.
    if (length == 0 || length >= TEMP_PATH_LENGTH || buffer[0] == '\0') return false;
    int copied = (int)strlen(buffer);  // msvcrt's, which the launcher imports anyway
    bool needsBackslash = buffer[copied - 1] != '\\';
    m_strTempDir = buffer;
    if (needsBackslash) m_strTempDir += '\\';
    // Short of memory the text could be cut, and every path built on it would lead elsewhere.
    return m_strTempDir.GetLength() == copied + (needsBackslash ? 1 : 0);
}

int CLauncherDlg::ExtractPayload() {
    PayloadBytes bytes;
    if (!LockPayload(&bytes)) return 0;
    payload::CodePage page;
    payload::LoadSystemCodePage(&page);
    payload::Walker walker(bytes.data, bytes.size);
    payload::Record record;
    int installers = 0;
    payload::WalkResult result;
    while ((result = walker.Next(&record)) == payload::WALK_RECORD) {
        // A name with a directory part would write outside m_strTempDir.
        if (!payload::StaysInDirectory(record.name, page)) return 0;
        if (m_nExtracted >= MAX_EXTRACTED) return 0;
        if (payload::IsInstallerName(record.name, page)) ++installers;
        // The path is stored and counted before its file is opened.
        if (!ExtractEntry(&m_extracted[m_nExtracted++], m_strTempDir, record)) return 0;
    }
    return result == payload::WALK_END && installers == 1 ? 1 : 0;
}
