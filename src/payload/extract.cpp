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
    const void* data;
    DWORD size;
};

bool LockPayload(int id, PayloadBytes* payload) {
    payload->data = AfxLockResource(MAKEINTRESOURCEA(id), "FILE", &payload->size);
    return payload->data != nullptr;
}

// The stored payload or, where there is none, the compressed one: all entries written.
bool ExtractEither(const payload::RunFiles& files, payload::RunFailure* failure) {
    PayloadBytes bytes;
    if (LockPayload(IDR_PAYLOAD, &bytes)) {
        payload::BeginProgress(files.progress, bytes.size);
        payload::RecordExtractor records(bytes.size, files, failure);
        return records.Feed(bytes.data, bytes.size) == payload::FEED_END && records.OneInstaller();
    }
    return LockPayload(IDR_COMPRESSED_PAYLOAD, &bytes) &&
           payload::ExtractCompressed((const unsigned char*)bytes.data, bytes.size, files, failure);
}

}  // namespace

bool CLauncherDlg::GetTempDirectory() {
    // A second call reuses the buffer of the first.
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
    payload::RunFiles files = {m_pszRunDir,   m_nRunDirLength, m_extracted,
                               &m_nExtracted, MAX_EXTRACTED,   &m_log,
                               &m_progress,   m_szProgram,     namesOnly};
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
    int count = PathsToDelete(m_nExtracted, MAX_EXTRACTED);
    // A file that cannot be deleted stays; the others are still deleted.
    // A slot without a path (no memory for it) has no file either.
    int deleted = 0;
    for (int i = 0; i < count; ++i)
        if (m_extracted[i] && os.DeleteFileW(m_extracted[i])) ++deleted;
    if (!m_nRunDirLength) return;
    // Only an empty folder goes: what the installer left there is not ours to delete.
    bool removed = !m_bKeepFolder && os.RemoveDirectoryW(m_pszRunDir);
    m_log.Line("clean-up: %u of %u files deleted, the run folder %s", deleted, count,
               removed ? L"removed" : L"kept");
}
