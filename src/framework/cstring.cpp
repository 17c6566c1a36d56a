// CString: heap text; an allocation failure leaves the text unchanged. Its copies and appends
// lie in cstring_edit.cpp, so that a program that only loads strings imports neither strlen
// nor realloc.
#include "framework/cstring.h"

#include <stdlib.h>
#include <string.h>

#include "framework/winapp.h"

char CString::s_empty[1] = {0};

CString::CString() : m_pchData(s_empty), m_nLength(0) {}

CString::~CString() {
    if (m_pchData != s_empty) free(m_pchData);
}

bool CString::Assign(LPCSTR text, int length) {
    char* data = (char*)malloc(length + 1);
    if (!data) return false;
    memcpy(data, text, length);
    data[length] = 0;
    if (m_pchData != s_empty) free(m_pchData);
    m_pchData = data;
    m_nLength = length;
    return true;
}

BOOL CString::LoadString(UINT id) {
    char buffer[256];
    int length = ::LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
    Assign(buffer, length > 0 ? length : 0);
    return length > 0;
}
