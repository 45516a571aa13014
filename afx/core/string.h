// CString: 8-bit text in the process's ANSI code page, with value semantics.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "afx/core/memory.h"
#include "afx/win32/types.h"

class CArchive;

// Text in the ANSI build: _T("x") and TEXT("x") are the literal itself.
#define _T(x) x
#define TEXT(x) x

class CString;

// Arguments for printf-style functions. MFC code hands CString objects to
// Format, AppendFormat and TRACE as they are, and MFC's CString passes
// through such argument lists as its characters; an owning string cannot
// travel through C varargs on this ABI. So each printf-style function of the
// framework has, beside its C varargs form, a variadic template form for
// argument lists that C varargs cannot carry as they are. It hands each
// argument on through AfxPrintfArg: a CString as its characters, anything
// trivially copyable (numbers, pointers, enumerations, arrays as pointers)
// unchanged. Any other argument, a std::string say, has no AfxPrintfArg and
// fails to compile instead of printing garbage.
template <class... Args>
concept AfxPrintfNeedsConversion = (!std::is_trivially_copyable_v<std::remove_cvref_t<Args>> || ...);

LPCSTR AfxPrintfArg(const CString& string) noexcept;

template <class T>
    requires std::is_trivially_copyable_v<T>
constexpr std::decay_t<const T&> AfxPrintfArg(const T& value) noexcept
{
    return value;
}

// The text lives in the framework's memory, so that every operation that
// cannot get the memory it needs raises CMemoryException*.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz) : m_str(psz ? psz : "") {}
    CString(LPCSTR pch, int nLength) : m_str(pch ? std::string_view(pch, nLength > 0 ? nLength : 0) : std::string_view()) {}
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
    explicit CString(std::string_view s) : m_str(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz)
    {
        m_str = psz ? psz : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        m_str.assign(1, ch);
        return *this;
    }
    // The first nLength characters of pszSrc (none for a negative length),
    // into the memory the string has when it is large enough.
    void SetString(LPCSTR pszSrc, int nLength)
    {
        m_str.assign(pszSrc && nLength > 0 ? std::string_view(pszSrc, static_cast<size_t>(nLength))
                                           : std::string_view());
    }

    // Read-only access to the zero-terminated text, as a C string.
    operator LPCSTR() const noexcept { return m_str.c_str(); }
    LPCSTR GetString() const noexcept { return m_str.c_str(); }
    std::string_view view() const noexcept { return m_str; }
    // A copy of the text as a standard string.
    std::string str() const { return std::string(m_str); }

    int GetLength() const noexcept { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const noexcept { return m_str.empty(); }
    void Empty() noexcept { m_str.clear(); }
    char GetAt(int nIndex) const { return m_str.at(static_cast<size_t>(nIndex)); }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { m_str.at(static_cast<size_t>(nIndex)) = ch; }

    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(LPCSTR psz)
    {
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }

    int Compare(LPCSTR psz) const noexcept;
    int CompareNoCase(LPCSTR psz) const noexcept;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Replace(char chOld, char chNew);
    int Remove(char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // Position of the first match at or after nStart, or -1. An empty
    // substring is found at nStart.
    int Find(char ch, int nStart = 0) const noexcept;
    int Find(LPCSTR pszSub, int nStart = 0) const noexcept;
    int ReverseFind(char ch) const noexcept;
    int FindOneOf(LPCSTR pszCharSet) const noexcept;

    // printf-style formatting. Arguments that travel through C varargs as
    // they are take the first form, which the compiler checks against a
    // literal format; an argument list with a CString in it takes the second,
    // which hands the CString on as its characters (see AfxPrintfArg). The
    // string may be one of the arguments.
    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    template <class... Args>
        requires AfxPrintfNeedsConversion<Args...>
    void Format(LPCSTR pszFormat, const Args&... args)
    {
        Format(pszFormat, AfxPrintfArg(args)...);
    }
    void FormatV(LPCSTR pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    template <class... Args>
        requires AfxPrintfNeedsConversion<Args...>
    void AppendFormat(LPCSTR pszFormat, const Args&... args)
    {
        AppendFormat(pszFormat, AfxPrintfArg(args)...);
    }

    // Loads string nID through the resource search: the current resource
    // handle first, then the linked extension libraries. FALSE when absent.
    BOOL LoadString(UINT nID);

    // Direct buffer access for code that fills the text in place.
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    using Text = std::basic_string<char, std::char_traits<char>, CAfxAllocator<char>>;
    explicit CString(Text text) noexcept : m_str(std::move(text)) {}
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    Text m_str;
};

inline LPCSTR AfxPrintfArg(const CString& string) noexcept
{
    return string.GetString();
}

inline bool operator==(const CString& a, const CString& b) noexcept { return a.view() == b.view(); }
inline bool operator==(const CString& a, LPCSTR b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
inline bool operator!=(const CString& a, LPCSTR b) noexcept { return !(a == b); }
inline bool operator!=(LPCSTR a, const CString& b) noexcept { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.view() < b.view(); }
inline bool operator<(const CString& a, LPCSTR b) noexcept { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) noexcept { return b < a; }
inline bool operator<=(const CString& a, const CString& b) noexcept { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) noexcept { return !(a < b); }

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// Archive form of a string: ANSI when storing; ANSI or UTF-16 when loading.
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);
