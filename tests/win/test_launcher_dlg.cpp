// CLauncherDlg before any window: its run state as constructed.
#include "ui/launcher_dlg.h"

#include <gtest/gtest.h>

TEST(LauncherDlg, ConstructsWithEmptyRunState) {
    CLauncherDlg dlg;
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(PHASE_IDLE, dlg.m_nPhase);
    EXPECT_EQ(0, dlg.m_nExtracted);
    EXPECT_TRUE(dlg.m_strTempDir.IsEmpty());
    for (const CString& path : dlg.m_extracted) EXPECT_TRUE(path.IsEmpty());
}
