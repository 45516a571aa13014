// Device contexts on a window: CWindowDC draws on a window at any moment,
// CPaintDC draws in the window's OnPaint.
//
// Qt paints only in paint events, so a CWindowDC draws into a layer that the
// window composes over its own painting (and under its child windows) each
// time it paints. What it drew stays, as on Windows, until the window paints
// that part again itself: Invalidate or InvalidateRect on it, a resize, or
// hiding it. It shows once the event loop runs. Coordinates start at the
// window's top left corner; a top-level window's frame belongs to the window
// manager, so there that is the corner of its client area.
#pragma once

#include <memory>

#include "afx/ui/dc.h"

class CWnd;

// What both share: the window, and a painting device context of the
// framework's that they draw with and whose handle they take as their own,
// so that whatever receives the handle (a picture's Render) finds its
// painter.
class CWindowSurfaceDC : public CDC {
public:
    ~CWindowSurfaceDC() override;

protected:
    enum class Surface { Layer, Widget };
    // With a null or dead window, or a widget outside its painting, a device
    // context that draws nothing.
    CWindowSurfaceDC(CWnd* pWnd, Surface surface);

    HWND m_hWnd;

private:
    std::unique_ptr<CDC> m_pDrawing;
};

class CWindowDC : public CWindowSurfaceDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    // The window shows the drawing when it next paints.
    ~CWindowDC() override;
};

class CPaintDC : public CWindowSurfaceDC {
public:
    // Draws only while the window paints (inside OnPaint).
    explicit CPaintDC(CWnd* pWnd);
};
