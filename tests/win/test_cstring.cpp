// CString: copies, appends and the string table.
#include "framework/cstring.h"

#include <gtest/gtest.h>

TEST(CString, AppendsAndCopies) {
    CString a("C:\\temp");
    CString b = a;
    b += '\\';
    b += "setup.exe";
    // Appending to the copy b must leave a unchanged, even if the two share storage.
    EXPECT_STREQ("C:\\temp", (LPCSTR)a);
    EXPECT_STREQ("C:\\temp\\setup.exe", (LPCSTR)b);
    // 7 characters of the folder, 1 backslash and 9 of the file name.
    EXPECT_EQ(17, b.GetLength());
    a = b;
    EXPECT_STREQ((LPCSTR)b, (LPCSTR)a);
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ("", (LPCSTR)empty);
}

TEST(CString, LoadsFromTheStringTable) {
    CString text;
    EXPECT_TRUE(text.LoadString(30000));
    EXPECT_STREQ("Working, please wait...", (LPCSTR)text);
    // The text loaded above must not survive a failed load.
    EXPECT_FALSE(text.LoadString(29999));
    EXPECT_TRUE(text.IsEmpty());
}
