// The launcher dialog's wide run state, set and read by tests in the ANSI code page.
#pragma once

#include <string.h>

#include <string>

#include "test_support.h"
#include "ui/launcher_dlg.h"

namespace test_support {

// A heap copy of `text`, as the dialog's run state holds its paths.
inline wchar_t* HeapText(const std::string& text) { return _wcsdup(Widen(text).c_str()); }

// Makes `directory` (ending in a backslash) the dialog's run folder.
inline void SetRunFolder(CLauncherDlg& dlg, const std::string& directory) {
    free(dlg.m_pszRunDir);
    dlg.m_pszRunDir = HeapText(directory);
    dlg.m_nRunDirLength = (int)Widen(directory).size();
}

// The dialog's run folder, empty when it has none.
inline std::string RunFolderOf(const CLauncherDlg& dlg) {
    return dlg.m_nRunDirLength ? Narrow(dlg.m_pszRunDir) : std::string();
}

// Puts `path` in the extracted-file list's slot `index`.
inline void SetSlot(CLauncherDlg& dlg, int index, const std::string& path) {
    free(dlg.m_extracted[index]);
    dlg.m_extracted[index] = HeapText(path);
}

}  // namespace test_support
