/*
 * Builds window device contexts on a CPainterDC whose target is either the layer kept by the
 * window's WindowEvents or the widget itself during its paint event. The base adopts the painter's
 * handle as its own. CWindowDC asks for a repaint when it ends, so that its layer gets composed.
 */
#include "afx/ui/window_dc.h"

#include <QWidget>

#include "afx/ui/dc_qt.h"
#include "afx/ui/window_events_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

namespace {

QPaintDevice* DeviceOf(QWidget* pWidget, bool bLayer)
{
    if (!pWidget)
        return nullptr;
    if (bLayer) {
        WindowEvents* events = WindowEvents::Of(pWidget);
        return events ? &events->Layer() : nullptr;
    }
    // Outside a paint event a widget cannot be painted on, so the painter gets no device and draws
    // nothing.
    return pWidget->testAttribute(Qt::WA_WState_InPaintEvent) ? pWidget : nullptr;
}

} // namespace

CWindowSurfaceDC::CWindowSurfaceDC(CWnd* pWnd, Surface surface)
    : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr),
      m_pDrawing(std::make_unique<CPainterDC>(DeviceOf(WidgetOf(m_hWnd), surface == Surface::Layer)))
{
    m_hDC = m_pDrawing->m_hDC;
}

CWindowSurfaceDC::~CWindowSurfaceDC()
{
    m_hDC = nullptr; // the handle is the drawing's, which unregisters it
}

CWindowDC::CWindowDC(CWnd* pWnd) : CWindowSurfaceDC(pWnd, Surface::Layer) {}

CWindowDC::~CWindowDC()
{
    // The widget is looked up again from the handle, so a window destroyed while drawing is
    // skipped.
    if (QWidget* widget = WidgetOf(m_hWnd))
        widget->update();
}

CPaintDC::CPaintDC(CWnd* pWnd) : CWindowSurfaceDC(pWnd, Surface::Widget) {}
