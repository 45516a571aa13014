// Key presses reach PreTranslateMessage before Qt handles them: a filter on
// the application object turns each press into the MSG Windows would give
// (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt, and the virtual key) and offers it
// to the window that has it and to every window it sits in, innermost first.
// A window that takes it ends it there, as if the key had never been
// pressed.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "afx/ui/window_handles_p.h"

namespace afx::internal {

namespace {

UINT VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key); // the same ASCII codes
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

// Offers the message to the permanent CWnd of every window from the
// widget's out to its top-level window. TRUE when one took it.
bool Translate(MSG& msg, QWidget* pWidget)
{
    for (QPointer<QWidget> widget = pWidget; widget; widget = widget->parentWidget()) {
        bool last = widget->isWindow();
        if (CWnd* pWnd = PermanentWnd(HandleOf(widget))) {
            if (pWnd->PreTranslateMessage(&msg))
                return true;
            if (!widget)
                return true; // the window went while it looked at the key
        }
        if (last)
            break;
    }
    return false;
}

class KeyTranslation : public QObject {
public:
    explicit KeyTranslation(QObject* pParent) : QObject(pParent) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease) {
            m_pLastPress = nullptr;
            return false;
        }
        if (pEvent->type() != QEvent::KeyPress || !pWatched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(pWatched);
        // Qt offers a press that its receiver ignores to the receiver's
        // parents in turn: the windows saw it at its first receiver.
        bool offeredOn = pEvent == m_pLastPress && m_lastReceiver && widget != m_lastReceiver &&
                         widget->isAncestorOf(m_lastReceiver);
        if (offeredOn)
            return false;
        m_pLastPress = pEvent;
        m_lastReceiver = widget;

        auto* key = static_cast<QKeyEvent*>(pEvent);
        UINT vk = VirtualKeyOf(key->key());
        HWND hWnd = WindowAt(widget);
        if (!vk || !hWnd)
            return false;
        bool alt = key->modifiers() & Qt::AltModifier;
        QPoint cursor = QCursor::pos();
        MSG msg{};
        msg.hwnd = hWnd;
        msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = vk;
        // Repeat count 1, the scan code, the context (Alt) and previous
        // state (a repeat) bits.
        msg.lParam = static_cast<LPARAM>(1u | ((key->nativeScanCode() & 0xFFu) << 16) | (alt ? 1u << 29 : 0u) |
                                         (key->isAutoRepeat() ? 1u << 30 : 0u));
        msg.time = static_cast<DWORD>(key->timestamp());
        msg.pt = POINT{cursor.x(), cursor.y()};
        return Translate(msg, widget);
    }

private:
    const QEvent* m_pLastPress = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

} // namespace

void EnsureKeyTranslation()
{
    // Never destroyed; the filter itself goes with its application object.
    static QPointer<QObject>* installed = new QPointer<QObject>;
    if (*installed || !qApp)
        return;
    auto* filter = new KeyTranslation(qApp);
    qApp->installEventFilter(filter);
    *installed = filter;
}

} // namespace afx::internal
