// The entry writer: the file created as the runtime's "wb" would, written in pieces and
// checksummed on the way, deleted when short.
#include "payload/entry_writer.h"

#include <stdlib.h>
#include <string.h>

#include "payload/write_pieces.h"
#include "platform/os.h"

namespace payload {

wchar_t* JoinEntryPath(const wchar_t* folder, int folderLength, const char* name, UINT codePage,
                       int nameChars) {
    // A name of n bytes gives at most n characters.
    wchar_t* path = (wchar_t*)malloc((folderLength + nameChars + 1) * sizeof(wchar_t));
    if (!path) return nullptr;
    memcpy(path, folder, folderLength * sizeof(wchar_t));
    // The page the name was checked in, which the seam may fake.
    platform::Os& os = platform::os();
    DWORD flags = codePage ? MB_ERR_INVALID_CHARS : 0;
    int length = os.MultiByteToWideChar(codePage ? codePage : os.GetACP(), flags, name, -1,
                                        path + folderLength, nameChars + 1);
    if (length > 0) return path;
    free(path);
    return nullptr;
}

EntryWriter::EntryWriter(RunFailure* failure, RunProgress* progress)
    : m_file(INVALID_HANDLE_VALUE),
      m_path(nullptr),
      m_failure(failure),
      m_progress(progress),
      m_crc(0) {
    lzma::Crc32Init(&m_table);
}

bool EntryWriter::Open(const wchar_t* path, const char* name, uint32_t nameLength) {
    m_path = path;
    m_crc = lzma::Crc32Update(m_table, 0, name, nameLength);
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
    if (WritePieces(m_file, (const unsigned char*)data, size, EXTRACT_PIECE_BYTES, m_table, &m_crc,
                    m_progress))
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
