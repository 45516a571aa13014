/*
 * Builds a property sheet from Qt widgets: a tab widget whose tabs start as empty containers, with
 * a row of OK, Cancel and Apply buttons. A page's dialog is built from its template only when its
 * tab is first activated. OnTabChange lets the old page refuse to be left, through OnKillActive.
 * Button clicks reach DefWindowProc, which drives Apply, Reset and EndDialog. The pages' modified
 * flags decide whether Apply is enabled. Pages are kept by pointer and know their sheet from
 * AddPage.
 */
#include "afx/ui/property_sheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "afx/core/module.h"
#include "afx/ui/dialog_builder_p.h"
#include "afx/ui/dialog_widget_p.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

namespace {

// The sheet's widgets that its code looks for again.
QTabWidget* TabsOf(const CWnd* pSheet)
{
    QWidget* sheet = WidgetOf(pSheet);
    return sheet ? sheet->findChild<QTabWidget*>() : nullptr;
}

const AFX_DLGTEMPLATE* TemplateOf(const CPropertyPage& page)
{
    // pszTemplate holds the number the constructor wrapped with MAKEINTRESOURCE. Here it is turned
    // back into that number and looked up in the module chosen then.
    return FindDialogTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page.m_psp.pszTemplate)),
                              page.m_psp.hInstance);
}

QString TitleOf(const CPropertyPage& page)
{
    // An explicit title is used only when PSP_USETITLE is set. Otherwise the template's caption is
    // used, and the title is empty when there is no template.
    if ((page.m_psp.dwFlags & PSP_USETITLE) && page.m_psp.pszTitle)
        return FromAnsi(page.m_psp.pszTitle);
    const AFX_DLGTEMPLATE* dlgTemplate = TemplateOf(page);
    return dlgTemplate ? FromAnsi(dlgTemplate->lpszCaption) : QString();
}

// A button of the sheet's row, made a window of the sheet like a dialog's.
QWidget* AddButton(QWidget* pSheet, QBoxLayout* pRow, int nID, LPCSTR lpszText, DWORD dwStyle, QSize minimum)
{
    // The item has zero position and size: the row layout places the button, and the minimum size
    // sets its least extent.
    AFX_DLGITEMTEMPLATE item{
        nID, "BUTTON", lpszText, 0, 0, 0, 0, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | dwStyle), 0, 0};
    QWidget* button = WidgetOf(CreateControlWindow(item, pSheet, QRect()));
    button->setMinimumSize(minimum);
    pRow->addWidget(button);
    return button;
}

} // namespace

// Pages.

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate, nullptr), m_psp{}, m_pSheet(nullptr), m_bModified(FALSE), m_bFirstSetActive(TRUE)
{
    m_psp.dwSize = sizeof(PROPSHEETPAGE);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = AfxFindResourceHandle(nIDTemplate, RT_DIALOG);
    m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
    // With no caption number, or a string that fails to load, the tab title falls back to the
    // template's caption.
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::SetModified(BOOL bChanged)
{
    // DoModal clears every flag when it starts, so a flag set before the sheet runs does not carry
    // into that run.
    m_bModified = bChanged;
    // A page has its window only while its sheet runs; the sheet may be gone
    // otherwise.
    if (m_pSheet && m_hWnd)
        m_pSheet->PageModified();
}

BOOL CPropertyPage::OnSetActive()
{
    // The first time, OnInitDialog has just filled the controls.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // A FALSE result keeps the user on this page, both when switching tabs and before Apply.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // By default Apply does the page's OnOK and reports success, and Reset does its OnCancel. Both
    // are empty here.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Sheets.

CPropertySheet::CPropertySheet() : CPropertySheet(static_cast<LPCSTR>(nullptr)) {}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(static_cast<LPCSTR>(nullptr), pParentWnd, iSelectPage)
{
    // The caption is loaded after delegation; a failed load leaves the caption built from a null
    // string.
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage), m_nActivePage(-1)
{
}

// The pages may be gone already: a derived sheet that owns its pages
// deletes them in its own destructor.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // Null and duplicate pages are ignored. While the sheet runs, a new tab is sized like the
    // existing ones, but its page is built only when its tab is activated.
    if (!pPage || std::find(m_pages.begin(), m_pages.end(), pPage) != m_pages.end())
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (QTabWidget* tabs = TabsOf(this)) {
        auto* container = new QWidget;
        container->setMinimumSize(tabs->widget(0) ? tabs->widget(0)->minimumSize() : QSize());
        tabs->addTab(container, TitleOf(*pPage));
    }
}

int CPropertySheet::GetPageCount() const
{
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    // Any out-of-range index gives null, including -1, the active index before any page is shown.
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

int CPropertySheet::GetActiveIndex() const
{
    // Before the sheet has a window, the start page asked for is reported.
    return m_hWnd ? m_nActivePage : static_cast<int>(m_nStartPage);
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!GetPage(nPage))
        return FALSE;
    QTabWidget* tabs = TabsOf(this);
    // When the sheet is not running, the page is only remembered as the start page; DoModal clamps
    // it to the last page.
    if (!tabs) {
        m_nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    // Changing the index fires currentChanged and so OnTabChange. If the tab is already current
    // but was never activated, the change is run directly. The result is FALSE when the old page
    // refused to be left.
    if (tabs->currentIndex() != nPage)
        tabs->setCurrentIndex(nPage); // OnTabChange
    else if (m_nActivePage != nPage)
        OnTabChange(nPage);
    return m_nActivePage == nPage;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it != m_pages.end() && SetActivePage(static_cast<int>(it - m_pages.begin()));
}

void CPropertySheet::SetTitle(LPCSTR lpszText)
{
    m_strCaption = lpszText;
    if (QWidget* sheet = WidgetOf(this))
        sheet->setWindowTitle(FromAnsi(m_strCaption));
}

INT_PTR CPropertySheet::DoModal()
{
    // The result is -1 when the sheet is already running, has no pages, or there is no widget
    // application.
    if (m_hWnd || m_pages.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    EnsureKeyTranslation();

    // Every tab is as large as the largest page, whose templates say their
    // size before any page is made.
    QSize pageSize;
    for (CPropertyPage* page : m_pages) {
        // The flags are reset on each run, so a run starts unmodified and the first activation
        // skips UpdateData.
        page->m_bModified = FALSE;
        page->m_bFirstSetActive = TRUE;
        if (const AFX_DLGTEMPLATE* dlgTemplate = TemplateOf(*page))
            pageSize = pageSize.expandedTo(DialogSizeOf(*dlgTemplate));
    }
    const AFX_DLGTEMPLATE* first = TemplateOf(*m_pages.front());
    // The first page's font sets the dialog units, so the 50 by 14 unit buttons scale with it.
    QFont font = first ? DialogFontOf(*first) : QApplication::font();
    DialogUnits units = DialogUnitsOf(font);

    QPointer<DialogWidget> sheet = new DialogWidget(ModalParent(m_pParentWnd));
    sheet->setWindowTitle(FromAnsi(m_strCaption));
    sheet->setFont(font);
    auto* layout = new QVBoxLayout(sheet);
    // The sheet takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* tabs = new QTabWidget(sheet);
    tabs->setUsesScrollButtons(true);
    layout->addWidget(tabs);
    for (CPropertyPage* page : m_pages) {
        auto* container = new QWidget;
        container->setMinimumSize(pageSize);
        tabs->addTab(container, TitleOf(*page));
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    QSize buttonSize = units.ToPixels(0, 0, 50, 14).size();
    AddButton(sheet, row, IDOK, "OK", BS_DEFPUSHBUTTON, buttonSize);
    AddButton(sheet, row, IDCANCEL, "Cancel", BS_PUSHBUTTON, buttonSize);
    // Apply starts disabled; PageModified enables it once a page is flagged.
    AddButton(sheet, row, ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED, buttonSize);
    layout->addLayout(row);

    // The registered, attached window lets GetDlgItem find the buttons, and the sheet owns the
    // widget.
    Attach(RegisterWindow(sheet, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    WndAccess::SetOwnsWindow(this, TRUE);
    if (auto* ok = qobject_cast<QPushButton*>(WidgetOf(GetDlgItem(IDOK))))
        ok->setDefault(true);

    m_nActivePage = -1;
    // The signal is not connected yet, so this selects a tab without activating a page. For
    // example, start page 5 of 3 pages selects tab 2.
    tabs->setCurrentIndex(std::min<int>(static_cast<int>(m_nStartPage), GetPageCount() - 1));
    QObject::connect(tabs, &QTabWidget::currentChanged, sheet, [this](int nPage) { OnTabChange(nPage); });
    // OnInitDialog runs after the connection, so an override that calls SetActivePage goes through
    // OnTabChange. The check after it activates the page when an override skipped the base call.
    OnInitDialog();
    if (m_nActivePage < 0 && tabs)
        OnTabChange(tabs->currentIndex());
    return RunModal(sheet);
}

BOOL CPropertySheet::OnInitDialog()
{
    if (QTabWidget* tabs = TabsOf(this); tabs && m_nActivePage < 0)
        OnTabChange(tabs->currentIndex());
    return TRUE;
}

void CPropertySheet::EndDialog(int nEndID)
{
    // Without a sheet widget nothing happens.
    if (auto* sheet = dynamic_cast<DialogWidget*>(WidgetOf(this)))
        sheet->done(nEndID);
}

BOOL CPropertySheet::MakePage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    QTabWidget* tabs = TabsOf(this);
    if (!page || !tabs)
        return FALSE;
    // A page is built once per run; later visits reuse it.
    if (page->m_hWnd)
        return TRUE;
    const AFX_DLGTEMPLATE* dlgTemplate = TemplateOf(*page);
    if (!dlgTemplate)
        return FALSE;
    auto* surface = new QWidget(tabs->widget(nPage));
    BuildDialog(*dlgTemplate, surface, false);
    page->Attach(RegisterWindow(surface, 0, dlgTemplate->dwStyle, dlgTemplate->dwExStyle));
    WndAccess::SetOwnsWindow(page, TRUE);
    surface->show();
    // As in a dialog, TRUE from OnInitDialog focuses the first enabled, visible tab-stop control.
    // The walk stops at the first widget outside the page.
    if (page->OnInitDialog()) {
        // The page's first control with a tab stop, as a dialog's.
        for (QWidget* widget = surface->nextInFocusChain(); widget && surface->isAncestorOf(widget);
             widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return TRUE;
}

void CPropertySheet::OnTabChange(int nNew)
{
    QTabWidget* tabs = TabsOf(this);
    // Choosing the tab that is already active does nothing.
    if (!tabs || nNew == m_nActivePage)
        return;
    // Only a page that was built is asked. On refusal the tab goes back with signals blocked, so
    // the snap-back does not call OnTabChange again.
    if (CPropertyPage* old = GetPage(m_nActivePage); old && old->m_hWnd && !old->OnKillActive()) {
        // The page keeps the user: back to its tab.
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(m_nActivePage);
        return;
    }
    // The index moves even when the page cannot be built; then OnSetActive is not called.
    m_nActivePage = nNew;
    if (MakePage(nNew))
        GetPage(nNew)->OnSetActive();
}

BOOL CPropertySheet::Apply(BOOL bLeavePage)
{
    // OK and Apply first check the active page. The first page whose OnApply returns FALSE stops
    // the loop, and every modified flag is then left as it was.
    if (bLeavePage) {
        if (CPropertyPage* active = GetActivePage(); active && active->m_hWnd && !active->OnKillActive())
            return FALSE;
    }
    for (CPropertyPage* page : m_pages) {
        if (page->m_hWnd && !page->OnApply())
            return FALSE;
    }
    for (CPropertyPage* page : m_pages)
        page->m_bModified = FALSE;
    // With all flags cleared, this disables Apply.
    PageModified();
    return TRUE;
}

void CPropertySheet::Reset()
{
    // Only pages built during this run are reset.
    for (CPropertyPage* page : m_pages) {
        if (page->m_hWnd)
            page->OnReset();
    }
}

void CPropertySheet::PageModified()
{
    bool modified = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* page) { return page->m_bModified; });
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(modified);
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only button clicks are handled here. Clicks from other IDs are consumed and return 0.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return CWnd::DefWindowProc(message, wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDOK:
        if (Apply(TRUE))
            EndDialog(IDOK);
        return 0;
    case IDCANCEL:
        Reset();
        EndDialog(IDCANCEL);
        return 0;
    case ID_APPLY_NOW:
        // Apply keeps the sheet open whether or not it succeeds.
        Apply(TRUE);
        return 0;
    default:
        return 0;
    }
}
