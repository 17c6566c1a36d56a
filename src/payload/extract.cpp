// The temporary-directory step, ExtractPayload and the run folder's clean-up.
#include <stdlib.h>

#include "framework/winapp.h"
#include "payload/entry_writer.h"
#include "payload/payload_walk.h"
#include "payload/run_folder.h"
#include "payload/system_code_page.h"
#include "platform/os.h"
#include "resource.h"
#include "ui/launcher_dlg.h"

using payload::NoteFailure;

namespace {

enum {
    TEMP_PATH_LENGTH = 1020,  // what GetTempPathW is told the buffer holds
    // The temporary path, perhaps a backslash, the run folder's name and the NUL.
    RUN_PATH_BUFFER = TEMP_PATH_LENGTH + 1 + payload::RUN_FOLDER_NAME_LENGTH + 1,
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

}  // namespace

bool CLauncherDlg::GetTempDirectory() {
    m_pszRunDir = (wchar_t*)malloc(RUN_PATH_BUFFER * sizeof(wchar_t));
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
    if (!payload::CreateRunFolder(m_pszRunDir, (int)length, &m_failure)) return false;
    m_nRunDirLength = (int)length + payload::RUN_FOLDER_NAME_LENGTH;
    return true;
}

int CLauncherDlg::ExtractPayload() {
    PayloadBytes bytes;
    payload::CodePage page;
    payload::LoadSystemCodePage(&page);
    payload::Record record;
    payload::EntryWriter writer(&m_failure);
    int installers = 0;
    payload::WalkResult result = payload::WALK_SIZE_PAST_END;
    if (LockPayload(&bytes)) {
        payload::Walker walker(bytes.data, bytes.size);
        while ((result = walker.Next(&record)) == payload::WALK_RECORD) {
            // A name with a directory part would write outside the run folder.
            if (!payload::StaysInDirectory(record.name, page) || m_nExtracted >= MAX_EXTRACTED)
                break;
            if (payload::IsInstallerName(record.name, page)) ++installers;
            // The path is stored and counted before its file is opened.
            if (!payload::WriteEntry(&writer, m_pszRunDir, m_nRunDirLength, record.name,
                                     &m_extracted[m_nExtracted++], record.data, record.dataSize))
                return 0;
        }
    }
    if (result == payload::WALK_END && installers == 1) return 1;
    NoteFailure(&m_failure, payload::STEP_PAYLOAD, nullptr);
    return 0;
}

void CLauncherDlg::RemoveRunFiles() {
    platform::Os& os = platform::os();
    int count = PathsToDelete(m_nExtracted, MAX_EXTRACTED);
    // A file that cannot be deleted stays; the others are still deleted.
    // A slot without a path (no memory for it) fails its deletion harmlessly.
    for (int i = 0; i < count; ++i) os.DeleteFileW(m_extracted[i]);
    // Only an empty folder goes: what the installer left there is not ours to delete.
    if (m_nRunDirLength) os.RemoveDirectoryW(m_pszRunDir);
}
