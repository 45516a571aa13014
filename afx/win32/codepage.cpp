/*
 * Converts text between a Windows code page and UTF-16 through iconv. The Win32-style
 * MultiByteToWideChar and WideCharToMultiByte sit on AfxMultiByteToWide and AfxWideToMultiByte.
 * CP_ACP resolves to GetACP, which reads AFX_ANSI_CODEPAGE once and otherwise answers UTF-8. Pure
 * ASCII text skips iconv. Other text goes through a Converter cached per thread, which puts
 * replacement bytes in place of units it cannot convert rather than failing.
 */
#include "afx/win32/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <utility>

#include "afx/win32/text_p.h"

namespace {

UINT ResolveCodePage(UINT codePage)
{
    return codePage == CP_ACP ? GetACP() : codePage;
}

std::string IconvName(UINT codePage)
{
    if (codePage == CP_UTF8)
        return "UTF-8";
    // Example: 1252 becomes "CP1252".
    return "CP" + std::to_string(codePage);
}

// One converter per direction and code page, opened once per thread.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open signals failure with (iconv_t)-1. The destructor closes only a descriptor that
    // opened.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; each input unit of unitSize bytes that cannot be
    // converted becomes the replacement bytes.
    std::string Run(const char* in, size_t inLen, size_t unitSize, std::string_view replacement)
    {
        std::string out;
        // This is only a first guess at the size. E2BIG doubles the buffer later, so the guess
        // changes only how many passes the loop takes.
        out.resize(inLen * 2 + 16);
        size_t used = 0;
        // Resets the shift state so nothing left from an earlier Run affects this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // used is worked out from dstLeft before any resize. A resize may move the buffer,
            // which would leave dst pointing at freed memory.
            used = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else {
                // Malformed or unconvertible input, or a unit cut off at the end.
                size_t skip = std::min(unitSize, srcLeft);
                src += skip;
                srcLeft -= skip;
                // Makes room for the replacement, with some slack so the next iconv call has
                // space.
                out.resize(std::max(out.size(), used + replacement.size() + 16));
                std::memcpy(out.data() + used, replacement.data(), replacement.size());
                used += replacement.size();
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // Flush any shift state.
        for (;;) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            // A null input makes iconv write any closing shift sequence. It loops only while the
            // output buffer is too small.
            size_t rc = iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1) || errno != E2BIG)
                break;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& ConverterFor(UINT codePage, bool toWide)
{
    // Kept per thread because an iconv descriptor carries state and must not be used by two
    // threads at once.
    thread_local std::map<std::pair<UINT, bool>, Converter> converters;
    auto key = std::make_pair(codePage, toWide);
    auto it = converters.find(key);
    if (it == converters.end()) {
        std::string name = IconvName(codePage);
        it = converters
                 .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(toWide ? "UTF-16LE" : name, toWide ? name : "UTF-16LE"))
                 .first;
        if (!it->second.valid()) {
            // An unknown code page: fall back to UTF-8 rather than lose the text.
            converters.erase(it);
            // The fallback is stored under the same key, so an unknown code page is tried only
            // once per thread.
            it = converters
                     .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(toWide ? "UTF-16LE" : "UTF-8", toWide ? "UTF-8" : "UTF-16LE"))
                     .first;
        }
    }
    return it->second;
}

} // namespace

UINT GetACP()
{
    // Read once. The value must be all digits and from 1 to 65535. Example: "1252" gives 1252,
    // while "1252x" or "0" falls back to UTF-8.
    static const UINT acp = [] {
        const char* env = std::getenv("AFX_ANSI_CODEPAGE");
        if (env && *env) {
            char* end = nullptr;
            unsigned long v = std::strtoul(env, &end, 10);
            if (end && *end == '\0' && v > 0 && v < 65536)
                return static_cast<UINT>(v);
        }
        return static_cast<UINT>(CP_UTF8);
    }();
    return acp;
}

std::string AfxWideToMultiByte(std::u16string_view wide, UINT codePage)
{
    codePage = ResolveCodePage(codePage);
    bool ascii = true;
    for (char16_t c : wide) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) // every code page this framework meets is ASCII-compatible
        return std::string(wide.begin(), wide.end());
    static_assert(sizeof(char16_t) == 2);
    // Two bytes go in per char16_t. A character that cannot be converted, such as an unpaired
    // surrogate, becomes "?".
    return ConverterFor(codePage, false).Run(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, 2, "?");
}

std::u16string AfxMultiByteToWide(std::string_view text, UINT codePage)
{
    codePage = ResolveCodePage(codePage);
    if (afx::internal::IsAscii(text))
        return std::u16string(text.begin(), text.end());
    static const char replacement[] = {'\xFD', '\xFF'}; // U+FFFD, little-endian
    // unitSize is 1, so each byte that cannot be converted becomes one U+FFFD.
    std::string bytes = ConverterFor(codePage, true).Run(text.data(), text.size(), 1, std::string_view(replacement, 2));
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

int MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    // A cbMultiByte of -1 means the text ends in a NUL, and that NUL is counted and converted.
    // Example: "ab" gives 3 wide characters.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0)
        return 0;
    size_t len = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::u16string wide = AfxMultiByteToWide(std::string_view(lpMultiByteStr, len), CodePage);
    // A cchWideChar of 0 only asks for the needed length; nothing is written.
    if (cchWideChar == 0)
        return static_cast<int>(wide.size());
    // When the buffer is too small, nothing is written and the answer is 0.
    if (!lpWideCharStr || wide.size() > static_cast<size_t>(cchWideChar))
        return 0;
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR, BOOL* lpUsedDefaultChar)
{
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = FALSE;
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0)
        return 0;
    // A cchWideChar of -1 counts up to and including the terminating NUL, as for the multibyte
    // side.
    size_t len = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                   : static_cast<size_t>(cchWideChar);
    std::string text = AfxWideToMultiByte(std::u16string_view(lpWideCharStr, len), CodePage);
    if (cbMultiByte == 0)
        return static_cast<int>(text.size());
    if (!lpMultiByteStr || text.size() > static_cast<size_t>(cbMultiByte))
        return 0;
    std::memcpy(lpMultiByteStr, text.data(), text.size());
    return static_cast<int>(text.size());
}
