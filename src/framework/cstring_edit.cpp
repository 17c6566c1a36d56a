// CString's copies and appends: heap text that grows on append; an allocation failure leaves
// the text unchanged.
#include <stdlib.h>
#include <string.h>

#include "framework/cstring.h"

// Copies and appends text for CString. Construction starts from the empty state and then assigns,
// so a failed allocation leaves a valid empty string; assignments go through Assign and appends
// through Append.
CString::CString(const CString& other) : CString() { Assign(other.m_pchData, other.m_nLength); }

CString::CString(LPCSTR text) : CString() { *this = text; }

CString& CString::operator=(const CString& other) {
    if (this != &other) Assign(other.m_pchData, other.m_nLength);
    return *this;
}

CString& CString::operator=(LPCSTR text) {
    // Null is taken as empty text.
    Assign(text ? text : "", text ? (int)strlen(text) : 0);
    return *this;
}

CString& CString::operator+=(LPCSTR text) {
    if (text) Append(text, (int)strlen(text));
    return *this;
}

CString& CString::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

bool CString::Append(LPCSTR text, int length) {
    // s_empty is not heap memory, so realloc must be given null instead and then allocates afresh.
    char* old = m_pchData == s_empty ? nullptr : m_pchData;
    char* data = (char*)realloc(old, m_nLength + length + 1);
    // A failed realloc keeps the old block, and no member has changed yet.
    if (!data) return false;
    memcpy(data + m_nLength, text, length);
    m_nLength += length;
    data[m_nLength] = 0;
    m_pchData = data;
    return true;
}

CString operator+(const CString& left, LPCSTR right) {
    CString result(left);
    result += right;
    return result;
}
