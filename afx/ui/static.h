// CStatic: a static control. Of its uses the module needs the icon static
// (SS_ICON), which shows an icon or a cursor set into it.
//
// The static shows the image (an animated cursor's first frame) but does
// not own it: setting a new one gives back the handle it showed before,
// which the caller destroys (DestroyIcon, DestroyCursor) when it made it.
// Setting null clears the static. An icon larger than the static is shown
// scaled down to fit it; a smaller one at its own size, at the top left
// (centred with SS_CENTERIMAGE).
#pragma once

#include "afx/ui/wnd.h"

// Messages of statics. STM_SETIMAGE and STM_GETIMAGE take the image type
// (IMAGE_ICON or IMAGE_CURSOR) in wParam.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    ~CStatic() override;

    using CWnd::Create;
    // A static control (the SS_ and WS_ styles) at rect in pParentWnd.
    virtual BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);

    // STM_SETICON and STM_GETICON.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    // STM_SETIMAGE and STM_GETIMAGE with IMAGE_CURSOR.
    HCURSOR SetCursor(HCURSOR hCursor);
    HCURSOR GetCursor() const;
};
