// The temporary-directory step, ExtractPayload and the run folder's clean-up.
#include <stdlib.h>

#include "framework/winapp.h"
#include "payload/extract_compressed.h"
#include "payload/record_extractor.h"
#include "payload/run_folder.h"
#include "platform/os.h"
#include "res/resource.h"
#include "ui/launcher_dlg.h"

using payload::NoteFailure;

namespace {

enum {
    TEMP_PATH_LENGTH = 1020,  // what GetTempPathW is told the buffer holds
    // The temporary path, perhaps a backslash, the run folder's name and the NUL.
    RUN_PATH_BUFFER = TEMP_PATH_LENGTH + 1 + payload::RUN_FOLDER_NAME_LENGTH + 1,
};

// A payload resource in place, with its size, which bounds the walk.
struct PayloadBytes {
    const unsigned char* data;
    DWORD size;
};

bool LockPayload(int id, PayloadBytes* payload) {
    payload->data =
        (const unsigned char*)AfxLockResource(MAKEINTRESOURCEA(id), "FILE", &payload->size);
    return payload->data != nullptr;
}

enum {
    SUMS_MAGIC = 'L' | 'P' << 8 | 'K' << 16 | 'S' << 24,  // "LPKS" as a little-endian word
    SUMS_VERSION = 1,
    SUMS_HEADER_BYTES = 12,  // magic, version, three zero bytes, the count
};

// The classic layout's checksums: none without their resource; false when it is damaged.
bool ReadChecksums(payload::ClassicChecksums* sums) {
    PayloadBytes bytes;
    sums->crcs = nullptr;
    if (!LockPayload(IDR_CHECKSUMS, &bytes)) return true;
    const unsigned char* b = bytes.data;
    if (bytes.size < SUMS_HEADER_BYTES) return false;
    uint32_t count = payload::ReadLittleEndian32(b + 8);
    sums->crcs = b + SUMS_HEADER_BYTES;
    sums->count = count;
    return payload::ReadLittleEndian32(b) == SUMS_MAGIC &&
           payload::ReadLittleEndian32(b + 4) == SUMS_VERSION && count <= payload::MAX_ENTRIES &&
           bytes.size == SUMS_HEADER_BYTES + 4 * count;
}

// The stored payload or, where there is none, the container: all entries written.
bool ExtractEither(const payload::RunFiles& files, payload::RunFailure* failure) {
    PayloadBytes bytes;
    if (LockPayload(IDR_PAYLOAD, &bytes)) {
        payload::ClassicChecksums sums;
        if (!ReadChecksums(&sums))
            return payload::NoteRefusal(failure, payload::REASON_CHECKSUMS, 0, nullptr);
        return payload::ExtractInPlace(bytes.data, bytes.size, false, files, failure, sums);
    }
    if (!LockPayload(IDR_COMPRESSED_PAYLOAD, &bytes))
        return payload::NoteRefusal(failure, payload::REASON_NO_PAYLOAD, 0, nullptr);
    return payload::ExtractContainer(bytes.data, bytes.size, files, failure);
}

}  // namespace

bool CLauncherDlg::GetTempDirectory() {
    // A second call reuses the buffer of the first, but not its folder, until one is made.
    m_nRunDirLength = 0;
    if (!m_pszRunDir) m_pszRunDir = (wchar_t*)malloc(RUN_PATH_BUFFER * sizeof(wchar_t));
    DWORD length = 0;
    if (m_pszRunDir) {
        m_pszRunDir[0] = L'\0';
        length = platform::os().GetTempPathW(TEMP_PATH_LENGTH, m_pszRunDir);
    }
    // A path that does not fit comes back as the length it needs, with nothing filled in.
    if (length == 0 || length >= TEMP_PATH_LENGTH || m_pszRunDir[0] == L'\0') {
        NoteFailure(&m_failure, payload::STEP_TEMP_PATH, nullptr);
        return false;
    }
    if (m_pszRunDir[length - 1] != L'\\') m_pszRunDir[length++] = L'\\';
    // Terminated for the failure's path, should the folder's access list fail before its name.
    m_pszRunDir[length] = L'\0';
    if (!payload::CreateRunFolder(m_pszRunDir, (int)length, &m_failure)) return false;
    m_nRunDirLength = (int)length + payload::RUN_FOLDER_NAME_LENGTH;
    m_log.Line("run-folder: %s", m_pszRunDir);
    return true;
}

int CLauncherDlg::ExtractPayload(bool namesOnly) {
    payload::RunFiles files = {m_pszRunDir,   m_nRunDirLength,  &m_paths, m_extracted,
                               &m_nExtracted, &m_nPathCapacity, &m_log,   &m_progress,
                               m_szProgram,   namesOnly};
    if (ExtractEither(files, &m_failure)) {
        // Every byte written: the record headers, never counted, make up the rest.
        m_progress.doneKiB = m_progress.totalKiB;
        return 1;
    }
    NoteFailure(&m_failure, payload::STEP_PAYLOAD, nullptr);
    return 0;
}

void CLauncherDlg::RemoveRunFiles() {
    platform::Os& os = platform::os();
    int count = PathsToDelete(m_nExtracted, m_nPathCapacity);
    // Each file in the order written, then each folder made, deepest (last made) first, when it
    // is empty. A file or folder that cannot be deleted stays; the others are still deleted. A
    // slot without a path (no memory for it) had no file; one already gone counts as deleted.
    int files = 0, deleted = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < count; ++k) {
            const wchar_t* path = m_paths[pass ? count - 1 - k : k];
            if (!path) continue;
            const wchar_t* end = path;
            while (*end) ++end;
            bool folder = end[-1] == L'\\';
            if (pass == 0 && !folder) {
                ++files;
                if (os.DeleteFileW(path) || os.GetLastError() == ERROR_FILE_NOT_FOUND) ++deleted;
            } else if (pass == 1 && folder) {
                os.RemoveDirectoryW(path);
            }
        }
    }
    if (!m_nRunDirLength) return;
    // Only an empty folder goes: what the installer left there is not ours to delete.
    bool removed = !m_bKeepFolder && os.RemoveDirectoryW(m_pszRunDir);
    m_log.Line("clean-up: %u of %u files deleted, the run folder %a", deleted, files,
               removed ? "removed" : "kept");
}
