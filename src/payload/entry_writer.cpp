// The entry writer: the file created as the runtime's "wb" would, written in pieces, deleted
// when short.
#include "payload/entry_writer.h"

#include <stdlib.h>
#include <string.h>

#include "payload/entry_name.h"
#include "payload/payload_walk.h"
#include "payload/write_pieces.h"
#include "platform/os.h"

namespace payload {

wchar_t* JoinEntryPath(const wchar_t* folder, int folderLength, const char* name) {
    // A name of at most 99 bytes gives at most 99 characters.
    wchar_t* path = (wchar_t*)malloc((folderLength + NAME_BUFFER_BYTES) * sizeof(wchar_t));
    if (!path) return nullptr;
    memcpy(path, folder, folderLength * sizeof(wchar_t));
    // The page the name was checked in, which the seam may fake.
    platform::Os& os = platform::os();
    int length =
        os.MultiByteToWideChar(os.GetACP(), 0, name, -1, path + folderLength, NAME_BUFFER_BYTES);
    if (length > 0) return path;
    free(path);
    return nullptr;
}

wchar_t* CheckedEntryPath(const wchar_t* folder, int folderLength, const char* name,
                          bool* refused) {
    wchar_t* path = JoinEntryPath(folder, folderLength, name);
    *refused = path && CheckEntryPath(path + folderLength, unsigned(folderLength)) != NAME_OK;
    if (!*refused) return path;
    free(path);
    return nullptr;
}

bool EntryWriter::Open(const wchar_t* folder, int folderLength, const char* name, wchar_t** slot) {
    bool refused;
    wchar_t* path = CheckedEntryPath(folder, folderLength, name, &refused);
    // A name the rule refuses is the payload's fault, noted as such by the caller; its path is
    // not kept, so that the clean-up never deletes by it.
    if (refused) return false;
    m_path = *slot = path;
    // Shared and inheritable, as the runtime's "wb" opened it; new, so that a name the file
    // system takes for an earlier entry's fails rather than replacing it.
    // Field by field: a constant initialiser would bring a whole .data section.
    SECURITY_ATTRIBUTES inheritable;
    inheritable.nLength = sizeof inheritable;
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;
    // No path, no call: the code noted is then the one of the path's making.
    if (m_path)
        m_file =
            platform::os().CreateFileW(m_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file != INVALID_HANDLE_VALUE) return true;
    NoteFailure(m_failure, STEP_OPEN_ENTRY, m_path);
    return false;
}

bool EntryWriter::Append(const void* data, DWORD size) {
    if (WritePieces(m_file, (const unsigned char*)data, size, EXTRACT_PIECE_BYTES, m_progress))
        return true;
    NoteFailure(m_failure, STEP_WRITE_ENTRY, m_path);
    return false;
}

void EntryWriter::Finish() {
    platform::os().CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

void EntryWriter::Abandon() {
    if (m_file == INVALID_HANDLE_VALUE) return;
    Finish();
    platform::os().DeleteFileW(m_path);
}

}  // namespace payload
