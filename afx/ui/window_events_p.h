// What a window does with its widget's events: paint messages, size
// messages, timers, and the layer a CWindowDC draws into. Every window has
// one, made when the widget becomes a window. Framework-internal.
#pragma once

#include <QImage>
#include <QObject>

#include <map>

#include "afx/win32/types.h"

class QWidget;

namespace afx::internal {

class WindowEvents : public QObject {
    // Of finds the object among the widget's children by its class, which
    // needs the class's own meta-object: without it every child would do.
    Q_OBJECT

public:
    // Watches the widget's events from now on; the object is the widget's
    // child and goes with it.
    explicit WindowEvents(QWidget* pWidget);

    // The widget's WindowEvents; null when it is no window.
    static WindowEvents* Of(const QWidget* pWidget);

    // WM_TIMER with nIDEvent every nElapse milliseconds; a running timer of
    // that number restarts.
    void StartTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL StopTimer(UINT_PTR nIDEvent);

    // The layer over the widget's own painting (and under its children),
    // transparent until drawn on, at the widget's size and device pixel
    // ratio. The widget composes it in every paint until the window paints
    // that part again itself: EraseLayer (Invalidate), a resize or a hide.
    QImage& Layer();
    void EraseLayer(const QRect& rect);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    void Paint(QEvent* pEvent);

    QWidget* m_pWidget;
    QImage m_layer;
    std::map<int, UINT_PTR> m_timerEvents; // Qt's timer id to the window's number
};

} // namespace afx::internal
