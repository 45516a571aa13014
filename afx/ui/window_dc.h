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

class CWindowDC : public CDC {
public:
    // With a null or dead window, a device context that draws nothing.
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;

private:
    // The framework's painter on the window's layer; m_hDC is its handle.
    std::unique_ptr<CDC> m_pDrawing;
};

class CPaintDC : public CDC {
public:
    // Draws only while the window paints (inside OnPaint); elsewhere it
    // draws nothing.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

protected:
    HWND m_hWnd;

private:
    std::unique_ptr<CDC> m_pDrawing;
};
