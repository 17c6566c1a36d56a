// CString: an owned, NUL-terminated ANSI text in the system code page.
#pragma once

#include <windows.h>

class CString {
public:
    CString();
    CString(const CString& other);
    CString(LPCSTR text);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(LPCSTR text);
    CString& operator+=(LPCSTR text);
    CString& operator+=(char c);

    int GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    operator LPCSTR() const { return m_pchData; }

    // Replaces the text with string `id` of the module's resources; empty when it is missing.
    BOOL LoadString(UINT id);

private:
    bool Assign(LPCSTR text, int length);
    bool Append(LPCSTR text, int length);

    char* m_pchData;  // never null: points at s_empty while nothing is allocated
    int m_nLength;
    static char s_empty[1];
};

CString operator+(const CString& left, LPCSTR right);
