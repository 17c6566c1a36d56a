// CLauncherDlg::ExtractTo, /EXTRACT=DIR: the package written into a folder of the user's, and
// nothing run; every name checked before anything is written.
#include <stdlib.h>

#include "payload/entry_writer.h"
#include "platform/os.h"
#include "ui/launcher_dlg.h"

bool CLauncherDlg::ExtractTo(const wchar_t* folder, int length) {
    platform::Os& os = platform::os();
    // The name and the NUL, with room for a backslash after it, unless it ends in one.
    m_pszRunDir = payload::JoinEntryPath(length ? folder : L"", length, "");
    if (!m_pszRunDir) {
        payload::NoteFailure(&m_failure, payload::STEP_EXTRACT, nullptr);
        return false;
    }
    if (length && folder[length - 1] != '\\' && folder[length - 1] != '/') {
        m_pszRunDir[length++] = '\\';
        m_pszRunDir[length] = 0;
    }
    m_log.Line("extract: into %s", m_pszRunDir);
    // Made when missing, in a parent that must exist; one that was there stays afterwards (a
    // file of that name fails the first entry's open).
    m_bKeepFolder = !os.CreateDirectoryW(m_pszRunDir, nullptr);
    if (m_bKeepFolder && os.GetLastError() != ERROR_ALREADY_EXISTS) {
        payload::NoteFailure(&m_failure, payload::STEP_EXTRACT, m_pszRunDir);
        return false;
    }
    m_nRunDirLength = length;
    // First the names alone, through the same road: none may be there already.
    bool clear = ExtractPayload(true);
    for (int i = 0; i < m_nExtracted; ++i) {
        bool there = os.GetFileAttributesW(m_paths[i]) != INVALID_FILE_ATTRIBUTES;
        DWORD error = there ? DWORD(ERROR_FILE_EXISTS) : os.GetLastError();
        // Only a name the system says is missing is free: any other failure may hide a file.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            m_log.Line(there ? "extract: already there: %s" : "extract: cannot be checked: %s",
                       m_paths[i]);
            if (clear) {
                m_failure.step = payload::STEP_EXTRACT;
                m_failure.path = m_pszRunDir;
                m_failure.error = error;
            }
            clear = false;
        }
        free(m_paths[i]);
        m_paths[i] = nullptr;
    }
    // Nothing was written, so the clean-up has nothing of the names to delete.
    m_nExtracted = 0;
    return clear && ExtractPayload();
}
