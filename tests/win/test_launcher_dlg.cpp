// CLauncherDlg before any window: its run state as constructed.
#include "ui/launcher_dlg.h"

#include <gtest/gtest.h>

TEST(LauncherDlg, ConstructsWithEmptyRunState) {
    CLauncherDlg dlg;
    // No DoModal runs here, so there is no window yet; the remaining checks read members that
    // construction alone must have left empty.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(PHASE_IDLE, dlg.m_nPhase);
    EXPECT_EQ(0, dlg.m_nExtracted);
    EXPECT_EQ(nullptr, dlg.m_pszRunDir);
    EXPECT_EQ(0, dlg.m_nRunDirLength);
    for (const wchar_t* path : dlg.m_extracted) EXPECT_EQ(nullptr, path);
    EXPECT_EQ(payload::STEP_NONE, dlg.m_failure.step);
}
