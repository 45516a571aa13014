#include "afx/ui/window_dc.h"

#include <QWidget>

#include "afx/ui/dc_qt.h"
#include "afx/ui/window_events_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

// Both draw with a painter device context of the framework's and take its
// handle as their own, so that whatever receives the handle (a picture's
// Render) finds that painter.

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    QWidget* widget = WidgetOf(m_hWnd);
    WindowEvents* events = WindowEvents::Of(widget);
    m_pDrawing = events ? std::make_unique<CPainterDC>(&events->Layer())
                         : std::make_unique<CPainterDC>(static_cast<QPaintDevice*>(nullptr));
    m_hDC = m_pDrawing->m_hDC;
}

CWindowDC::~CWindowDC()
{
    m_hDC = nullptr; // the handle is the drawing's, which unregisters it
    m_pDrawing.reset();
    if (QWidget* widget = WidgetOf(m_hWnd))
        widget->update();
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    QWidget* widget = WidgetOf(m_hWnd);
    m_pDrawing = std::make_unique<CPainterDC>(widget && widget->testAttribute(Qt::WA_WState_InPaintEvent)
                                                  ? static_cast<QPaintDevice*>(widget)
                                                  : nullptr);
    m_hDC = m_pDrawing->m_hDC;
}

CPaintDC::~CPaintDC()
{
    m_hDC = nullptr;
}
