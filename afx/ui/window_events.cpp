/*
 * Turns a widget's Qt events into the window messages its permanent CWnd handles. An event filter
 * on the widget runs the widget's own painting and then sends WM_PAINT, and it sends WM_SIZE on
 * each resize. Qt timers are mapped back to the window's timer numbers so they arrive as WM_TIMER.
 * A transparent image layer, drawn into elsewhere, is composed over each paint; EraseLayer clears
 * it per rectangle, and a resize or hide drops it. A widget with neither a layer nor a permanent
 * CWnd keeps Qt's ordinary painting.
 */
#include "afx/ui/window_events_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>

#include "afx/ui/window_handles_p.h"

namespace afx::internal {

namespace {

// The window's permanent CWnd, which is what the framework sends messages
// to; the controls without one answer their messages in their own widget.
CWnd* PermanentOf(const QWidget* pWidget)
{
    return PermanentWnd(HandleOf(pWidget));
}

} // namespace

WindowEvents::WindowEvents(QWidget* pWidget) : QObject(pWidget), m_pWidget(pWidget)
{
    pWidget->installEventFilter(this);
}

WindowEvents* WindowEvents::Of(const QWidget* pWidget)
{
    // Only direct children are searched, so a child window's WindowEvents is never returned for
    // its parent.
    return pWidget ? pWidget->findChild<WindowEvents*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void WindowEvents::StartTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    // Stopping first keeps at most one Qt timer per window number, so restarting a number replaces
    // its interval instead of adding a second timer.
    StopTimer(nIDEvent);
    // Qt takes an int interval, so an nElapse above INT_MAX is clamped to it; startTimer returns 0
    // on failure, and then nothing is recorded.
    int id = startTimer(static_cast<int>(std::min<UINT>(nElapse, INT_MAX)));
    if (id)
        m_timerEvents[id] = nIDEvent;
}

BOOL WindowEvents::StopTimer(UINT_PTR nIDEvent)
{
    // This is a linear search by value, because the map is keyed by Qt's id, which is what
    // timerEvent receives.
    for (auto it = m_timerEvents.begin(); it != m_timerEvents.end(); ++it) {
        if (it->second == nIDEvent) {
            killTimer(it->first);
            m_timerEvents.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

void WindowEvents::timerEvent(QTimerEvent* pEvent)
{
    // Ids not in the map belong to other timers of this QObject and are ignored.
    auto it = m_timerEvents.find(pEvent->timerId());
    if (it == m_timerEvents.end())
        return;
    if (CWnd* pWnd = PermanentOf(m_pWidget))
        pWnd->SendMessage(WM_TIMER, it->second);
}

QImage& WindowEvents::Layer()
{
    qreal ratio = m_pWidget->devicePixelRatioF();
    QSize size = m_pWidget->size() * ratio;
    // The image is rebuilt only when the pixel size or ratio changes; a 100x50 widget at ratio 2
    // needs a 200x100 image. A rebuild discards whatever was drawn.
    if (m_layer.size() != size || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
    }
    return m_layer;
}

void WindowEvents::EraseLayer(const QRect& rect)
{
    if (m_layer.isNull())
        return;
    QPainter painter(&m_layer);
    // Clear mode makes the pixels transparent instead of painting over them.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect, Qt::transparent);
}

void WindowEvents::Paint(QEvent* pEvent)
{
    // The widget's own painting first, then the window's, then the layer.
    static_cast<QObject*>(m_pWidget)->event(pEvent); // public as a QObject's
    if (CWnd* pWnd = PermanentOf(m_pWidget))
        pWnd->SendMessage(WM_PAINT);
    // The layer is composed last so it stays above both paintings, clipped to the region being
    // repainted.
    if (!m_layer.isNull()) {
        QPainter painter(m_pWidget);
        painter.setClipRegion(static_cast<QPaintEvent*>(pEvent)->region());
        painter.drawImage(QPoint(0, 0), m_layer);
    }
}

bool WindowEvents::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pWidget)
        return false;
    switch (pEvent->type()) {
    case QEvent::Paint:
        if (m_layer.isNull() && !PermanentOf(m_pWidget))
            return false;
        Paint(pEvent);
        // Returning true stops Qt from delivering the event a second time, since Paint already
        // passed it to the widget.
        return true;
    case QEvent::Resize:
        // A size change drops the layer; WM_SIZE carries the width in lParam's low word and the
        // height in its high word.
        m_layer = QImage();
        if (CWnd* pWnd = PermanentOf(m_pWidget))
            pWnd->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELONG(m_pWidget->width(), m_pWidget->height()));
        return false;
    case QEvent::Hide:
        m_layer = QImage();
        return false;
    default:
        return false;
    }
}

} // namespace afx::internal
