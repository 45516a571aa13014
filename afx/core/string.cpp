/*
 * Implements the out-of-line members of CString, which all work on the one private text m_str:
 * slicing, searching, editing in place, printf-style formatting, resource loading and raw buffer
 * access. Most index and count arguments pass through Clamp, so out-of-range values shrink to fit
 * the text instead of failing, and a null C-string argument is read as the empty text. Formatting
 * builds its result apart and then moves it in. GetBuffer or GetBufferSetLength is paired with
 * ReleaseBuffer around direct writes.
 */
#include "afx/core/string.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "afx/core/module.h"

namespace {

// Clamps a caller's index or count the way MFC does: negative means 0, past
// the end means the end.
size_t Clamp(int n, size_t limit)
{
    // Negative values are checked before the cast to size_t, which would otherwise turn them into
    // huge counts.
    if (n < 0)
        return 0;
    return std::min(static_cast<size_t>(n), limit);
}

} // namespace

int CString::Compare(LPCSTR psz) const noexcept
{
    return std::strcmp(m_str.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(LPCSTR psz) const noexcept
{
    return ::strcasecmp(m_str.c_str(), psz ? psz : "");
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    size_t first = Clamp(nFirst, m_str.size());
    // The count is clamped to what remains after first: Mid(2, 10) on "hello" gives first 2 and
    // count min(10, 3) = 3, so "llo".
    size_t count = Clamp(nCount, m_str.size() - first);
    return CString(m_str.substr(first, count));
}

CString CString::Left(int nCount) const
{
    return CString(m_str.substr(0, Clamp(nCount, m_str.size())));
}

CString CString::Right(int nCount) const
{
    // Right(2) on "hello" keeps count 2 and starts at 5 - 2 = 3, giving "lo"; a count past the
    // length gives the whole text.
    size_t count = Clamp(nCount, m_str.size());
    return CString(m_str.substr(m_str.size() - count));
}

void CString::MakeUpper()
{
    // Each char goes through unsigned char because the <cctype> functions accept only unsigned
    // char values or EOF.
    for (char& c : m_str)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void CString::MakeLower()
{
    for (char& c : m_str)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && std::isspace(static_cast<unsigned char>(m_str[i])))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(m_str[n - 1])))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    // An empty pattern would match at every position, so it changes nothing and reports 0; a null
    // replacement removes each match.
    if (!pszOld || !*pszOld)
        return 0;
    std::string_view from(pszOld);
    std::string_view to(pszNew ? pszNew : "");
    int count = 0;
    Text out;
    size_t pos = 0;
    // Matches are found left to right and never overlap: replacing "aa" by "b" in "aaa" gives "ba"
    // with a count of 1.
    for (size_t hit; (hit = m_str.find(from, pos)) != Text::npos; pos = hit + from.size()) {
        out.append(m_str, pos, hit - pos);
        out.append(to);
        ++count;
    }
    // With no match m_str is left untouched; otherwise the unmatched tail after the last hit is
    // appended before the result moves in.
    if (count) {
        out.append(m_str, pos);
        m_str = std::move(out);
    }
    return count;
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    std::erase(m_str, ch);
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    // The index is clamped, so an index past the end appends; the result is the new length.
    m_str.insert(Clamp(nIndex, m_str.size()), psz ? psz : "");
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    size_t index = Clamp(nIndex, m_str.size());
    m_str.erase(index, Clamp(nCount, m_str.size() - index));
    return GetLength();
}

int CString::Find(char ch, int nStart) const noexcept
{
    // nStart equal to the length is out of range here, while the substring form below accepts it,
    // so an empty substring is found at the end.
    if (nStart < 0 || static_cast<size_t>(nStart) >= m_str.size())
        return -1;
    size_t hit = m_str.find(ch, static_cast<size_t>(nStart));
    return hit == Text::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(LPCSTR pszSub, int nStart) const noexcept
{
    if (nStart < 0 || static_cast<size_t>(nStart) > m_str.size())
        return -1;
    size_t hit = m_str.find(pszSub ? pszSub : "", static_cast<size_t>(nStart));
    return hit == Text::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(char ch) const noexcept
{
    size_t hit = m_str.rfind(ch);
    return hit == Text::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(LPCSTR pszCharSet) const noexcept
{
    size_t hit = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return hit == Text::npos ? -1 : static_cast<int>(hit);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    // Formatted apart and moved in at the end, so that the string may be one
    // of its own arguments.
    char small[256];
    va_list copy;
    // The first pass runs on a copy because vsnprintf consumes the list, which leaves args unread
    // for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    // A negative result means formatting failed, and the string is left empty.
    if (n < 0) {
        m_str.clear();
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    // n is the length without the terminator; vsnprintf gets n + 1 so its terminator lands on the
    // string's own closing null.
    Text text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, pszFormat, args);
    m_str = std::move(text);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    // Formatting into a separate string first keeps this string's text unchanged while it may
    // still be read as an argument.
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

BOOL CString::LoadString(UINT nID)
{
    LPCSTR text = AfxFindStringResource(nID);
    // When the resource is missing the string keeps its previous text.
    if (!text)
        return FALSE;
    m_str = text;
    return TRUE;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // The buffer only grows: a smaller request returns the current text as it is, and growth pads
    // with nulls.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(nNewLength < 0 ? 0 : static_cast<size_t>(nNewLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // With the default -1 the length becomes the position of the first null in the buffer: after
    // GetBuffer(10) and writing "abc" plus a null, the length is 3. The clamp means ReleaseBuffer
    // can only shorten the text.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
    m_str.resize(Clamp(nNewLength, m_str.size()));
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_str + b.m_str);
}

CString operator+(const CString& a, LPCSTR b)
{
    // A null C string joins as the empty text.
    return CString(a.m_str + (b ? b : ""));
}

CString operator+(LPCSTR a, const CString& b)
{
    return CString((a ? a : "") + b.m_str);
}

CString operator+(const CString& a, char b)
{
    return CString(a.m_str + b);
}

CString operator+(char a, const CString& b)
{
    return CString(a + b.m_str);
}
