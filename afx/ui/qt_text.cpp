#include "afx/ui/qt_text_p.h"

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
