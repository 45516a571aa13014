// The Qt side of windows, for the framework's own window and control code:
// which widget a handle stands for, how a widget becomes a window, how a
// control tells the window it sits in what happened, and the hook through
// which a control class makes its widgets. Framework-internal.
#pragma once

#include <QRect>
#include <QString>

#include "afx/core/dialog_template.h"
#include "afx/ui/wnd.h"

class QWidget;

namespace afx::internal {

// Makes the widget a window with a new handle, its control number and its
// style; it stays one until it is destroyed. A widget that is a window
// already keeps its handle (and number and style).
HWND RegisterWindow(QWidget* pWidget, int nID, DWORD dwStyle, DWORD dwExStyle = 0);
// The widget's handle; null when it is not a window.
HWND HandleOf(const QWidget* pWidget);
// The widget behind a handle or a CWnd; null for a null or dead handle.
QWidget* WidgetOf(HWND hWnd);
QWidget* WidgetOf(const CWnd* pWnd);
// The window a widget belongs to: the widget when it is one, else its
// nearest ancestor that is one; null when none is.
HWND WindowAt(const QWidget* pWidget);

// What a control tells the window it sits in (its nearest ancestor that is a
// window): WM_COMMAND with its number and the code, or WM_NOTIFY with the
// header, whose hwndFrom and idFrom are filled in here. The result is the
// window's; 0 when the control sits in no window.
LRESULT SendCommandToParent(QWidget* pControl, UINT nCode);
LRESULT SendNotifyToParent(QWidget* pControl, NMHDR* pHeader);

// A control widget that answers messages of its own (a list answers LVM_
// messages, a static STM_SETICON): DefWindowProc asks it before the
// framework's own handling. TRUE when it handled the message.
class MessageReceiver {
public:
    virtual BOOL ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) = 0;

protected:
    ~MessageReceiver() = default;
};

// A control class's widget maker: the widget for one control of a template
// (class, text, style, extended style; the builder places it, applies the
// common window styles and makes it a window). Null declines: the
// framework's own control of the class is made instead.
using ControlFactory = QWidget* (*)(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent);
// The factory for a window class (compared without regard to case). A
// control's source file registers it with a static object, before any
// dialog is made; a later registration replaces an earlier one.
void RegisterControlClass(const char* lpszClassName, ControlFactory factory);

// Makes a template item's control as a window of pParent: its widget from
// the class's registered factory, else the framework's own (BUTTON, EDIT,
// STATIC), else a plain placeholder frame; placed at rect (the parent's
// client pixels), with the item's number, style (WS_VISIBLE, WS_DISABLED,
// WS_TABSTOP) and text. Returns its handle.
HWND CreateControlWindow(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent, const QRect& rect);

// A window's text as Windows keeps it (with its & marks), and setting it.
QString WindowTextOf(const QWidget* pWidget);
void SetWindowTextOf(QWidget* pWidget, const QString& text);

// Routes key presses to PreTranslateMessage from now on (once per
// application object).
void EnsureKeyTranslation();

} // namespace afx::internal
