// CWnd: a window of a dialog (the dialog itself, a property page, a control)
// as MFC code sees it, over a Qt widget that the framework keeps out of
// sight.
//
// Handles. An HWND stands for one widget from the moment the framework makes
// it a window until the widget is destroyed; handles are never reused, and a
// handle whose widget is gone is dead: every call given one does nothing and
// answers 0, FALSE or null. A window has at most one permanent CWnd, the
// object attached to it (a dialog, a control member bound with DDX_Control
// or SubclassDlgItem). FromHandle answers the permanent object, or else a
// temporary CWnd that the framework keeps for the window and deletes with
// it: GetDlgItem and GetFocus hand out such objects, and two calls for one
// window give the same pointer.
//
// Messages. SendMessage goes to the window's permanent CWnd (WindowProc, the
// message map, then DefWindowProc), or straight to the window's own handling
// when it has none. A button's click reaches its parent as WM_COMMAND
// (BN_CLICKED); a list's notifications as WM_NOTIFY with an NMHDR.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "afx/core/string.h"
#include "afx/ui/geometry.h"
#include "afx/ui/message_box.h"
#include "afx/ui/message_map.h"
#include "afx/ui/messages.h"
#include "afx/win32/window_styles.h"

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

class CDataExchange;
namespace afx::internal {
struct WndAccess;
}

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // A CWnd that still has a window it created destroys it; one attached to
    // a window made by someone else (a dialog's control) lets it go.
    ~CWnd() override;

    HWND m_hWnd;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The window's permanent CWnd, or its temporary one; null for a null or
    // dead handle.
    static CWnd* FromHandle(HWND hWnd);
    // The permanent CWnd only; null when the window has none.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Makes this object the window's permanent CWnd. FALSE when this object
    // already has a window, the handle is dead, or the window has a
    // permanent CWnd already.
    BOOL Attach(HWND hWndNew);
    // Lets the window go; it stays as it is. Returns its handle.
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd) { return Attach(hWnd); }
    // Attaches to the parent's control nID.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow() { return Detach(); }

    // A child window of pParentWnd at rect (the parent's client
    // coordinates): a control of the class (BUTTON, EDIT, STATIC,
    // SysListView32, ...) or, for a null or empty class name, a plain window
    // that paints through OnPaint. With no parent, a top-level window.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    // Sends WM_DESTROY, lets the window go and destroys it (and its
    // children). FALSE when there is no window.
    virtual BOOL DestroyWindow();

    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    // The child control nID of this window (not of its children's children);
    // null when there is none.
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    CWnd* GetParent() const;
    // The style the window was made with, its WS_VISIBLE and WS_DISABLED
    // bits as they are now.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    // Returns nonzero when the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // SW_HIDE hides; any other command shows. Returns nonzero when the
    // window was visible before.
    BOOL ShowWindow(int nCmdShow);
    // The window and every window it sits in are shown.
    BOOL IsWindowVisible() const;

    // Position and size in the parent's client coordinates (screen
    // coordinates for a top-level window).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // Moves, sizes, restacks, shows or hides, as the flags say: SWP_NOMOVE
    // keeps the position, SWP_NOSIZE the size, SWP_NOZORDER the stacking;
    // otherwise the window goes right under pWndInsertAfter, or to the top
    // (&wndTop) or the bottom (&wndBottom) of its siblings.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    static const CWnd wndTop;
    static const CWnd wndBottom;
    // The window's rectangle in screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    // The client area: (0, 0) to its width and height.
    void GetClientRect(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;

    // The caption of a window, the text of a control (ANSI text).
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;

    // Returns the window that had the focus before (or null).
    CWnd* SetFocus();
    // The window that has the keyboard focus (or null).
    static CWnd* GetFocus();

    // Repainting: the window paints the area again (what a CWindowDC drew
    // there is gone).
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Queued: delivered once the current message is done.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // WM_TIMER every nElapse milliseconds until KillTimer; a second call
    // with the same number restarts it. Returns nIDEvent (0 on failure).
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Data exchange: controls into the members (TRUE) or members into the
    // controls (FALSE) through DoDataExchange. FALSE when a field failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Sees every key-down message of the window and of its children before
    // Qt handles it (the innermost window first, then its parents up to the
    // top-level window); TRUE consumes the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Handlers that ON_WM_PAINT, ON_WM_DESTROY, ON_WM_TIMER and ON_WM_SIZE
    // route to. OnPaint draws with a CPaintDC on this window.
    virtual void OnPaint();
    virtual void OnDestroy();
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnSize(UINT nType, int cx, int cy);

    // The message's way through this window: OnWndMsg (commands,
    // notifications and the message map), then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The window's own handling of a message that nothing mapped: text,
    // button messages, and what the control itself answers.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND: the map's entry for the number and code. wParam holds
    // both (MAKEWPARAM(id, code)); lParam the control's handle.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: the map's entry for the NMHDR's code and control number.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void DoDataExchange(CDataExchange* pDX);
    // After the window is gone and this object has let it go.
    virtual void PostNcDestroy();

    DECLARE_MESSAGE_MAP()

private:
    friend struct afx::internal::WndAccess;
    BOOL m_bOwnsWindow; // this object made the window and destroys it
};

// TRUE while the handle's window lives.
BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
