/*
 * Implements CWnd on top of QWidget: each method looks up the widget for the object's handle and
 * does the work with Qt. When the handle is dead, methods return zero, FALSE or an empty
 * rectangle. ::SendMessage finds the permanent or temporary CWnd for a handle and calls
 * WindowProc. OnWndMsg routes WM_COMMAND and WM_NOTIFY to their handlers and everything else to
 * the message map, and DefWindowProc handles what is left against the widget. Controls report to
 * their parent window through SendCommandToParent and SendNotifyToParent, and DestroyWindowOf
 * sends WM_DESTROY before any handle is forgotten.
 */
#include "afx/ui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QWidget>

#include <algorithm>
#include <deque>

#include "afx/ui/data_exchange.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_events_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// The window whose data exchange runs: its controls' notifications are
// held back meanwhile, as the program, not the user, changes them.
HWND g_hWndExchanging = nullptr;

QRect ToQRect(const RECT& rect)
{
    // Negative extents become zero, so RECT{10,10,5,20} gives a QRect at (10,10) sized 0x10.
    return QRect(rect.left, rect.top, std::max<LONG>(rect.right - rect.left, 0),
                 std::max<LONG>(rect.bottom - rect.top, 0));
}

RECT ToRECT(const QRect& rect)
{
    // Right and bottom are computed from width and height, because QRect::right() is left + width
    // - 1 while a RECT's right edge is exclusive.
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// A rectangle mapped corner by corner.
template <class MapPoint>
void MapCorners(LPRECT lpRect, MapPoint mapPoint)
{
    POINT topLeft{lpRect->left, lpRect->top};
    POINT bottomRight{lpRect->right, lpRect->bottom};
    mapPoint(&topLeft);
    mapPoint(&bottomRight);
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// The handle of the child window nID of pWidget: its children that are
// windows, and those that sit in plain Qt containers (a tab widget, a
// button row), but not the children of its child windows.
HWND FindChildWindow(const QWidget* pWidget, int nID)
{
    // The search is breadth-first over the widget tree.
    std::deque<QWidget*> pending;
    auto addChildren = [&pending](const QWidget* parent) {
        for (QObject* child : parent->children()) {
            if (child->isWidgetType())
                pending.push_back(static_cast<QWidget*>(child));
        }
    };
    addChildren(pWidget);
    while (!pending.empty()) {
        QWidget* widget = pending.front();
        pending.pop_front();
        // A widget with a handle is a window: it either matches or is skipped along with its
        // children, so controls inside a child window are never found.
        if (HWND hWnd = HandleOf(widget)) {
            WindowFacts facts;
            if (GetWindowFacts(hWnd, &facts) && facts.nID == nID)
                return hWnd;
            continue;
        }
        // Plain widgets are searched through, but top-level ones are not, since they form windows
        // of their own.
        if (!widget->isWindow())
            addChildren(widget);
    }
    return nullptr;
}

} // namespace

CWnd::CWnd() : m_hWnd(nullptr), m_bOwnsWindow(FALSE) {}

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    // An owning object destroys its window; one that only attached a handle lets it go and leaves
    // the window alive.
    if (m_bOwnsWindow)
        DestroyWindow();
    else
        Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    CWnd* permanent = PermanentWnd(hWnd);
    // A permanent object is preferred; otherwise the result is the handle's temporary object,
    // which the table owns and drops when the handle dies. The result is null for a null or dead
    // handle.
    return permanent ? permanent : TemporaryWnd(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return PermanentWnd(hWnd);
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // An object holds at most one handle, so it must Detach before attaching another.
    if (m_hWnd)
        return FALSE;
    return AttachPermanent(hWndNew, this);
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        DetachPermanent(hWnd, this);
    m_hWnd = nullptr;
    m_bOwnsWindow = FALSE;
    return hWnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND hWnd = nullptr;
    pParent->GetDlgItem(static_cast<int>(nID), &hWnd);
    // The existing control is attached without taking ownership, so this object's destructor only
    // detaches it.
    return hWnd && Attach(hWnd);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
    if (m_hWnd)
        return FALSE;
    QWidget* parent = WidgetOf(pParentWnd);
    // A non-null parent with no live widget fails, while a null parent makes a top-level widget.
    if (pParentWnd && !parent)
        return FALSE;
    HWND hWnd = nullptr;
    // A class name builds a control from a dialog-item template; a null or empty one makes a plain
    // QWidget registered as a window.
    if (lpszClassName && *lpszClassName) {
        AFX_DLGITEMTEMPLATE item{static_cast<int>(nID), lpszClassName, lpszWindowName ? lpszWindowName : "", 0, 0, 0,
                                 0, dwStyle, 0, 0};
        hWnd = CreateControlWindow(item, parent, ToQRect(rect));
    } else {
        auto* widget = new QWidget(parent);
        widget->setGeometry(ToQRect(rect));
        hWnd = RegisterWindow(widget, static_cast<int>(nID), dwStyle);
        SetWindowTextOf(widget, FromAnsi(lpszWindowName));
        widget->setEnabled(!(dwStyle & WS_DISABLED));
        // Enablement and visibility come from WS_DISABLED and WS_VISIBLE; the other style bits are
        // only stored.
        widget->setVisible(dwStyle & WS_VISIBLE);
    }
    // A null handle fails Attach, so the whole call fails.
    if (!Attach(hWnd))
        return FALSE;
    // Ownership is set only after a successful attach, so from here the destructor destroys the
    // window.
    m_bOwnsWindow = TRUE;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // The widget is looked up before DestroyWindowOf, which lets a permanent object's handle go
    // and leaves m_hWnd null.
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return FALSE;
    DestroyWindowOf(widget);
    // A window object that outlives the widget application (a static one
    // going after main) lets its widget go: without the application no
    // widget can be hidden or deleted safely.
    if (QCoreApplication::instance()) {
        // Later, not now: the widget may be the one whose event runs this
        // call.
        widget->hide();
        widget->deleteLater();
    }
    return TRUE;
}

int CWnd::GetDlgCtrlID() const
{
    WindowFacts facts;
    // A null or dead handle gives 0, the same as an ID of 0.
    return GetWindowFacts(m_hWnd, &facts) ? facts.nID : 0;
}

int CWnd::SetDlgCtrlID(int nID)
{
    int previous = GetDlgCtrlID();
    // The result is the old ID, or 0 when the handle is dead.
    return SetWindowID(m_hWnd, nID) ? previous : 0;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    HWND hWnd = nullptr;
    GetDlgItem(nID, &hWnd);
    // A missing item gives a null handle, for which FromHandle returns null.
    return FromHandle(hWnd);
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    QWidget* widget = WidgetOf(this);
    *phWnd = widget ? FindChildWindow(widget, nID) : nullptr;
}

CWnd* CWnd::GetParent() const
{
    QWidget* widget = WidgetOf(this);
    // The parent is the nearest ancestor widget with a handle, so plain Qt containers in between
    // are skipped; a top-level widget gives null.
    return widget ? FromHandle(WindowAt(widget->parentWidget())) : nullptr;
}

DWORD CWnd::GetStyle() const
{
    WindowFacts facts;
    QWidget* widget = WidgetOf(this);
    if (!widget || !GetWindowFacts(m_hWnd, &facts))
        return 0;
    // The stored style is kept except for these two bits, which are read live from the widget so
    // that changes made through Qt show up.
    DWORD style = facts.dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    // isHidden rather than isVisible is used, so a shown child of a hidden parent still reports
    // WS_VISIBLE.
    if (!widget->isHidden())
        style |= WS_VISIBLE;
    // Qt sets WA_ForceDisabled only on a widget disabled itself, not on one merely inside a
    // disabled parent.
    if (widget->testAttribute(Qt::WA_ForceDisabled))
        style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    WindowFacts facts;
    return GetWindowFacts(m_hWnd, &facts) ? facts.dwExStyle : 0;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return FALSE;
    // As in Win32, the result is the previous state: nonzero if the window was disabled.
    BOOL wasDisabled = !IsWindowEnabled();
    widget->setEnabled(bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* widget = WidgetOf(this);
    return widget && !widget->testAttribute(Qt::WA_ForceDisabled);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return FALSE;
    BOOL wasVisible = !widget->isHidden();
    // Every command other than SW_HIDE just shows the widget.
    widget->setVisible(nCmdShow != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* widget = WidgetOf(this);
    return widget && widget->isVisible();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return;
    QRect rect(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
    // For a top-level widget the rectangle is shrunk by the frame margins to get the client
    // geometry. With margins of 8 px at the sides and bottom and 30 px at the top, (100,100) sized
    // 400x300 becomes (108,130) sized 384x262.
    if (widget->isWindow()) {
        // The rectangle takes in the frame, which the window manager draws.
        QRect frame = widget->frameGeometry();
        QRect client = widget->geometry();
        rect.adjust(client.left() - frame.left(), client.top() - frame.top(), client.right() - frame.right(),
                    client.bottom() - frame.bottom());
    }
    widget->setGeometry(rect);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return FALSE;
    CRect rect;
    // GetWindowRect gives screen coordinates, and a child's are mapped into its parent window's
    // client coordinates.
    GetWindowRect(&rect);
    if (!widget->isWindow()) {
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&rect);
    }
    if (!(nFlags & SWP_NOMOVE))
        rect.OffsetRect(x - rect.left, y - rect.top);
    if (!(nFlags & SWP_NOSIZE))
        rect.SetRect(rect.left, rect.top, rect.left + cx, rect.top + cy);
    // Nothing is moved when both SWP_NOMOVE and SWP_NOSIZE are set.
    if ((nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        MoveWindow(&rect);
    if (!(nFlags & SWP_NOZORDER)) {
        // wndTop and wndBottom are recognised by address; any other window puts this one directly
        // below it.
        if (pWndInsertAfter == &wndTop)
            widget->raise();
        else if (pWndInsertAfter == &wndBottom)
            widget->lower();
        else if (QWidget* above = WidgetOf(pWndInsertAfter))
            widget->stackUnder(above);
    }
    // SWP_SHOWWINDOW wins when both the show and the hide flags are set.
    if (nFlags & SWP_SHOWWINDOW)
        widget->show();
    else if (nFlags & SWP_HIDEWINDOW)
        widget->hide();
    return TRUE;
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    QWidget* widget = WidgetOf(this);
    if (!widget) {
        *lpRect = RECT{0, 0, 0, 0};
        return;
    }
    // A top-level window reports its frame, and a child reports its own area in screen
    // coordinates.
    QRect rect = widget->isWindow() ? widget->frameGeometry()
                                    : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *lpRect = ToRECT(rect);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    QWidget* widget = WidgetOf(this);
    *lpRect = widget ? RECT{0, 0, widget->width(), widget->height()} : RECT{0, 0, 0, 0};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    if (QWidget* widget = WidgetOf(this)) {
        QPoint point = widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{point.x(), point.y()};
    }
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    MapCorners(lpRect, [this](LPPOINT lpPoint) { ScreenToClient(lpPoint); });
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    if (QWidget* widget = WidgetOf(this)) {
        QPoint point = widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{point.x(), point.y()};
    }
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    MapCorners(lpRect, [this](LPPOINT lpPoint) { ClientToScreen(lpPoint); });
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
    // The buffer starts empty so it holds a valid string even if nothing handles WM_GETTEXT.
    if (lpszStringBuf && nMaxCount > 0)
        *lpszStringBuf = '\0';
    return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(std::max(nMaxCount, 0)),
                                        reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const
{
    int length = GetWindowTextLength();
    LPSTR buffer = rString.GetBufferSetLength(length);
    // The buffer has room for the text plus a terminator; ReleaseBuffer takes the count actually
    // copied, so a shorter result still leaves the right length.
    int copied = GetWindowText(buffer, length + 1);
    rString.ReleaseBuffer(copied);
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    if (CWnd* item = GetDlgItem(nID))
        item->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // rString is emptied first, so a missing item gives an empty string and a result of 0.
    rString.Empty();
    if (CWnd* item = GetDlgItem(nID))
        item->GetWindowText(rString);
    return rString.GetLength();
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (QWidget* widget = WidgetOf(this))
        widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        // A window not yet active keeps the widget it will give the focus to.
        if (QWidget* window = QApplication::activeModalWidget())
            focus = window->focusWidget();
    }
    return FromHandle(WindowAt(focus));
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return;
    QRect rect = lpRect ? ToQRect(*lpRect) : widget->rect();
    // Clearing the layer over the rectangle lets the window's next paint show there instead of
    // what was drawn into the layer.
    if (WindowEvents* events = WindowEvents::Of(widget))
        events->EraseLayer(rect);
    widget->update(rect);
}

void CWnd::UpdateWindow()
{
    if (QWidget* widget = WidgetOf(this))
        widget->repaint();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The message goes through the handle, so it reaches the permanent CWnd when one is attached,
    // even if called on a temporary object.
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return FALSE;
    HWND hWnd = m_hWnd;
    // Queued on the widget: dropped if the window goes first.
    QMetaObject::invokeMethod(
        widget, [hWnd, message, wParam, lParam] { ::SendMessage(hWnd, message, wParam, lParam); },
        Qt::QueuedConnection);
    // TRUE means only that the message was queued; the handler's result is discarded.
    return TRUE;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    CWnd* item = GetDlgItem(nID);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    WindowEvents* events = WindowEvents::Of(WidgetOf(this));
    // A timer number of 0 is refused, since 0 is the failure result.
    if (!events || nIDEvent == 0)
        return 0;
    events->StartTimer(nIDEvent, nElapse);
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    WindowEvents* events = WindowEvents::Of(WidgetOf(this));
    return events && events->StopTimer(nIDEvent);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    // The previous value is saved and restored so that a nested UpdateData on another window puts
    // back the outer one.
    HWND previous = g_hWndExchanging;
    g_hWndExchanging = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (CUserException* e) {
        e->Delete();
    }
    g_hWndExchanging = previous;
    return ok;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::OnPaint() {}
void CWnd::OnDestroy() {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages the handlers and map leave unhandled fall to DefWindowProc.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    }
    AFX_MSGCALL call{message, wParam, lParam, pResult};
    // Other messages are looked up by message number alone, with zero code and ID.
    return DispatchToMap(message, 0, 0, call);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    UINT nID = LOWORD(wParam);
    // A code of 0 still gets through during an exchange; only notifications with a nonzero code
    // are held back.
    int nCode = HIWORD(wParam);
    // A control's notification while the program fills the controls.
    if (nCode != 0 && m_hWnd && m_hWnd == g_hWndExchanging)
        return TRUE;
    return OnCmdMsg(nID, nCode);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    AFX_MSGCALL call{WM_NOTIFY, wParam, lParam, pResult};
    // The map key is the notify code plus the low 16 bits of idFrom, matching the WORD ID that
    // SendNotifyToParent stores.
    return DispatchToMap(WM_NOTIFY, header->code, static_cast<UINT>(static_cast<WORD>(header->idFrom)), call);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = WidgetOf(this);
    if (!widget)
        return 0;
    // A widget that implements MessageReceiver gets the message first; only messages it leaves
    // unhandled reach the cases below.
    if (auto* receiver = dynamic_cast<MessageReceiver*>(widget)) {
        LRESULT result = 0;
        if (receiver->ReceiveMessage(message, wParam, lParam, &result))
            return result;
    }
    switch (message) {
    case WM_SETTEXT:
        SetWindowTextOf(widget, FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        return TRUE;
    case WM_GETTEXT:
        // wParam is the buffer size in chars, including the terminator.
        return CopyAnsiText(WindowTextOf(widget), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        // The length is counted in ANSI chars, which can differ from the QString length.
        return ToAnsi(WindowTextOf(widget)).GetLength();
    case BM_CLICK:
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->click();
        return 0;
    case BM_GETCHECK:
        // QCheckBox is tried before QAbstractButton so its partial state can be reported.
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            switch (check->checkState()) {
            case Qt::Checked:
                return BST_CHECKED;
            case Qt::PartiallyChecked:
                return BST_INDETERMINATE;
            default:
                return BST_UNCHECKED;
            }
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return 0;
    case BM_SETCHECK:
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                                 : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                               : Qt::Unchecked);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Plain checkable buttons have no third state, so BST_INDETERMINATE unchecks them.
            button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    default:
        return 0;
    }
}

BOOL IsWindow(HWND hWnd)
{
    return WidgetOf(hWnd) != nullptr;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    // A null or dead handle returns 0 without calling any handler.
    return pWnd ? pWnd->WindowProc(message, wParam, lParam) : 0;
}

namespace afx::internal {

LRESULT SendCommandToParent(QWidget* pControl, UINT nCode)
{
    HWND hWndControl = HandleOf(pControl);
    HWND hWndParent = pControl ? WindowAt(pControl->parentWidget()) : nullptr;
    // Both the control and a window above it need handles; otherwise nothing is sent.
    if (!hWndControl || !hWndParent)
        return 0;
    WindowFacts facts;
    GetWindowFacts(hWndControl, &facts);
    // The control ID goes in the low word and the code in the high word, so ID 1001 with code 1
    // gives 0x000103E9.
    return ::SendMessage(hWndParent, WM_COMMAND, MAKEWPARAM(facts.nID, nCode), reinterpret_cast<LPARAM>(hWndControl));
}

LRESULT SendNotifyToParent(QWidget* pControl, NMHDR* pHeader)
{
    HWND hWndControl = HandleOf(pControl);
    HWND hWndParent = pControl ? WindowAt(pControl->parentWidget()) : nullptr;
    if (!hWndControl || !hWndParent || !pHeader)
        return 0;
    WindowFacts facts;
    GetWindowFacts(hWndControl, &facts);
    pHeader->hwndFrom = hWndControl;
    // The ID is cut to 16 bits, so -1 becomes 65535, the same way OnNotify reads it.
    pHeader->idFrom = static_cast<UINT_PTR>(static_cast<WORD>(facts.nID));
    return ::SendMessage(hWndParent, WM_NOTIFY, static_cast<WPARAM>(pHeader->idFrom),
                         reinterpret_cast<LPARAM>(pHeader));
}

void CallOnPaint(CCmdTarget* pTarget, const AFX_MSGCALL&)
{
    static_cast<CWnd*>(pTarget)->OnPaint();
}

void CallOnDestroy(CCmdTarget* pTarget, const AFX_MSGCALL&)
{
    static_cast<CWnd*>(pTarget)->OnDestroy();
}

void CallOnTimer(CCmdTarget* pTarget, const AFX_MSGCALL& call)
{
    static_cast<CWnd*>(pTarget)->OnTimer(call.wParam);
}

void CallOnSize(CCmdTarget* pTarget, const AFX_MSGCALL& call)
{
    // WM_SIZE's lParam carries the width in its low word and the height in its high word, as
    // WindowEvents packs it.
    static_cast<CWnd*>(pTarget)->OnSize(static_cast<UINT>(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam));
}

void DestroyWindowOf(QWidget* pWidget)
{
    // WM_DESTROY to the window, then to its child windows; then every one
    // of them lets its CWnd go.
    std::vector<HWND> handles;
    // The window's own handle comes first, so it gets WM_DESTROY before its children.
    if (HWND hWnd = HandleOf(pWidget))
        handles.push_back(hWnd);
    for (QWidget* child : pWidget->findChildren<QWidget*>()) {
        if (HWND hWnd = HandleOf(child))
            handles.push_back(hWnd);
    }
    for (HWND hWnd : handles) {
        // Handles without a permanent CWnd get no WM_DESTROY.
        if (CWnd* pWnd = PermanentWnd(hWnd))
            pWnd->SendMessage(WM_DESTROY);
    }
    // Every WM_DESTROY is sent before any handle is forgotten, so each handler still finds its
    // child windows alive.
    ForgetWindows(pWidget);
}

} // namespace afx::internal
