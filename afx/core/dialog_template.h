// A dialog template kept as data in a module's code: the dialog's caption,
// font, size and style, and its controls in template order (which is also
// the tab order). Positions and sizes are in dialog units. A module lists
// its templates among its resources (RT_DIALOG, pData pointing to an
// AFX_DLGTEMPLATE), and the dialog builder makes the widgets from them.
//
// The fields follow the Windows templates: classic templates (DLGTEMPLATE)
// and extended ones (DLGTEMPLATEEX, which add help identifiers and the
// font's weight, italic flag and character set).
#pragma once

#include "afx/win32/types.h"
#include "afx/win32/window_styles.h"

// One control of a dialog template.
struct AFX_DLGITEMTEMPLATE {
    int nID;            // control number; IDC_STATIC (-1) for labels
    LPCSTR lpszClass;   // "BUTTON", "EDIT", "STATIC", "SysListView32", ...
    LPCSTR lpszText;    // the control's text; "" for none
    short x, y, cx, cy; // dialog units
    DWORD dwStyle;      // the whole style, WS_CHILD and WS_VISIBLE included
    DWORD dwExStyle;
    DWORD dwHelpID;     // extended templates only
};

struct AFX_DLGTEMPLATE {
    BOOL bExtended;     // DLGTEMPLATEEX rather than DLGTEMPLATE
    LPCSTR lpszCaption;
    short x, y, cx, cy; // dialog units
    DWORD dwStyle;
    DWORD dwExStyle;
    DWORD dwHelpID;     // extended templates only
    // The dialog font (DS_SETFONT): typeface, size in points, and for
    // extended templates its weight (0: default), italic flag and
    // character set.
    LPCSTR lpszTypeface;
    WORD wPointSize;
    WORD wWeight;
    BYTE bItalic;
    BYTE bCharSet;
    const AFX_DLGITEMTEMPLATE* pItems;
    UINT nItems;
};
