// The table of window handles: which widget each live handle stands for,
// its control number and style, and the CWnd objects attached to it.
// Framework-internal; the window code's side of afx/ui/wnd_p.h.
#pragma once

#include <cstdint>

#include "afx/ui/wnd_p.h"

namespace afx::internal {

struct WindowFacts {
    int nID = 0;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
};

// How many handles have died so far: a widget found for a handle stays
// that handle's widget while this count stays the same (handles are never
// reused), so a control may keep it instead of looking it up each call.
std::uint64_t DeadWindowCount();

// The facts of a live handle; FALSE for a null or dead one.
BOOL GetWindowFacts(HWND hWnd, WindowFacts* pFacts);
BOOL SetWindowID(HWND hWnd, int nID);

CWnd* PermanentWnd(HWND hWnd);
// The temporary CWnd kept for a window without a permanent one; null for a
// null or dead handle.
CWnd* TemporaryWnd(HWND hWnd);
// FALSE when the handle is dead or has a permanent CWnd already.
BOOL AttachPermanent(HWND hWnd, CWnd* pWnd);
void DetachPermanent(HWND hWnd, const CWnd* pWnd);
// Attaches the window to the object, which made it and destroys it when it
// goes (DoModal, Create).
BOOL AdoptWindow(CWnd* pWnd, HWND hWnd);

// Forgets the widget's handle and those of its descendants now, as its
// destruction would (their CWnd objects let them go); the widget itself is
// left to the caller to destroy.
void ForgetWindows(QWidget* pWidget);
// Sends WM_DESTROY to the widget's window and to its child windows, then
// forgets them all; the widget itself is left to the caller to destroy.
void DestroyWindowOf(QWidget* pWidget);
// Destroys every top-level window that is left, as DestroyWindow does, and
// its widget at once: for the end of the widget application.
void DestroyAllWindows();

} // namespace afx::internal

// The framework's access to what a CWnd keeps of its window.
struct afx::internal::WndAccess {
    static void LetGo(CWnd* pWnd)
    {
        pWnd->m_hWnd = nullptr;
        pWnd->m_bOwnsWindow = FALSE;
    }
    static void PostNcDestroy(CWnd* pWnd) { pWnd->PostNcDestroy(); }
    static void SetOwnsWindow(CWnd* pWnd, BOOL bOwns) { pWnd->m_bOwnsWindow = bOwns; }
    static BOOL OwnsWindow(const CWnd* pWnd) { return pWnd->m_bOwnsWindow; }
};
