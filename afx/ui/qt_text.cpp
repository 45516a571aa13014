#include "afx/ui/qt_text_p.h"

#include <algorithm>
#include <cstring>

#include "afx/win32/codepage.h"

namespace afx::internal {

QString FromAnsi(std::string_view text)
{
    std::u16string wide = AfxMultiByteToWide(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

CString ToAnsi(const QString& text)
{
    return CString(AfxWideToMultiByte(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                          static_cast<size_t>(text.size()))));
}

int CopyAnsiText(const QString& text, LPSTR lpszBuffer, int nMaxCount)
{
    if (!lpszBuffer || nMaxCount <= 0)
        return 0;
    CString ansi = ToAnsi(text);
    if (ansi.GetLength() < nMaxCount) {
        std::memcpy(lpszBuffer, ansi.GetString(), static_cast<size_t>(ansi.GetLength()) + 1);
        return ansi.GetLength();
    }
    // Every character takes a byte at least, so no more than nMaxCount - 1
    // of them fit: start there rather than from the whole text, which may
    // be long.
    qsizetype n = std::min<qsizetype>(text.size(), nMaxCount - 1);
    if (n > 0 && n < text.size() && text[n].isLowSurrogate())
        --n;
    for (ansi = ToAnsi(text.left(n)); ansi.GetLength() >= nMaxCount && n > 0;) {
        --n;
        if (n > 0 && text[n].isLowSurrogate())
            --n;
        ansi = ToAnsi(text.left(n));
    }
    std::memcpy(lpszBuffer, ansi.GetString(), static_cast<size_t>(ansi.GetLength()) + 1);
    return ansi.GetLength();
}

QString WithoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 == text.size())
                break;
            ++i; // the marked letter, or the second & of "&&"
        }
        plain += text[i];
    }
    return plain;
}

} // namespace afx::internal
