/*
 * Turns the MFC filter string into Qt name filters and runs a non-native QFileDialog set up from
 * m_ofn, attached as this object's window while exec runs. Once it closes, the chosen file is
 * stored as an absolute, cleaned path in m_strPathName. The chosen filter's position, counted from
 * 1, is written back to nFilterIndex. The name accessors split that path at its last slash and its
 * last dot.
 */
#include "afx/ui/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "afx/ui/dialog_widget_p.h"
#include "afx/ui/file_filter_p.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace afx::internal {

QStringList NameFiltersOf(std::string_view filter)
{
    QStringList filters;
    while (!filter.empty()) {
        size_t bar = filter.find('|');
        // Example: "A|*.a||" yields the pair "A" and "*.a" and leaves "|". There bar is 0 and the
        // loop stops. A lone "A" with no bar stops here as well.
        if (bar == 0 || bar == std::string_view::npos)
            break; // the closing bar, or a description without patterns
        std::string_view description = filter.substr(0, bar);
        filter.remove_prefix(bar + 1);
        bar = filter.find('|');
        std::string_view patterns = filter.substr(0, bar);
        // A last pair without its closing bar takes the rest as its patterns and empties the
        // string.
        filter.remove_prefix(bar == std::string_view::npos ? filter.size() : bar + 1);

        QStringList globs;
        for (QString glob : FromAnsi(patterns).split(u';')) {
            glob = glob.trimmed();
            if (glob == u"*.*")
                glob = QStringLiteral("*"); // every file, with an extension or not
            if (!glob.isEmpty())
                globs << glob;
        }
        if (globs.isEmpty())
            break;
        filters << FromAnsi(description) + QStringLiteral(" (") + globs.join(u' ') + u')';
    }
    return filters;
}

} // namespace afx::internal

namespace {

// Which of the filters the dialog names: it names them without their
// patterns when it hides those.
qsizetype FilterIndexOf(const QStringList& filters, const QString& selected)
{
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString& filter = filters[i];
        // With HideNameFilterDetails the dialog may report "Icon file(*.ico)" for the filter "Icon
        // file(*.ico) (*.ico)". So the text before the last " (" is compared too. The last one is
        // used because a description can hold parentheses of its own.
        if (filter == selected || filter.left(filter.lastIndexOf(QStringLiteral(" ("))).simplified() == selected)
            return i;
    }
    return -1;
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_strFilter(lpszFilter),
      m_strDefExt(lpszDefExt), m_strFileName(lpszFileName)
{
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.lpstrFilter = lpszFilter ? m_strFilter.GetString() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = lpszDefExt ? m_strDefExt.GetString() : nullptr;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    // A dialog that is already showing, or an application object that is not a QApplication, gives
    // -1 without opening anything.
    if (m_hWnd || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    EnsureKeyTranslation();

    QPointer<QFileDialog> dialog = new QFileDialog(ModalParent(m_pParentWnd));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                                : QFileDialog::AnyFile);
    if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (m_ofn.lpstrTitle)
        dialog->setWindowTitle(FromAnsi(m_ofn.lpstrTitle));
    dialog->setDirectory(m_ofn.lpstrInitialDir ? FromAnsi(m_ofn.lpstrInitialDir) : QDir::currentPath());
    if (m_ofn.lpstrDefExt)
        dialog->setDefaultSuffix(FromAnsi(m_ofn.lpstrDefExt));
    QStringList filters = NameFiltersOf(m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "");
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // nFilterIndex counts from 1. A value of 0 or past the last pair selects no filter
        // explicitly.
        if (m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= static_cast<DWORD>(filters.size()))
            dialog->selectNameFilter(filters[static_cast<qsizetype>(m_ofn.nFilterIndex) - 1]);
    }
    if (!m_strFileName.IsEmpty())
        dialog->selectFile(FromAnsi(m_strFileName));

    // The dialog becomes this object's window, with SetOwnsWindow set, for as long as exec runs.
    Attach(RegisterWindow(dialog, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU));
    WndAccess::SetOwnsWindow(this, TRUE);
    int result = dialog->exec();
    // The QPointer is null if the widget was destroyed during exec. Path and filter index then
    // stay as they were, and only exec's result decides the return.
    if (dialog) {
        QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            m_strPathName = ToAnsi(QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()));
        // A selected filter that is not found gives -1 + 1, so nFilterIndex becomes 0.
        m_ofn.nFilterIndex = static_cast<DWORD>(FilterIndexOf(filters, dialog->selectedNameFilter()) + 1);
        DestroyWindowOf(dialog);
        delete dialog;
    }
    return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return m_strPathName;
}

CString CFileDialog::GetFileName() const
{
    int slash = m_strPathName.ReverseFind('/');
    return slash < 0 ? m_strPathName : m_strPathName.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
