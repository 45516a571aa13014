// The module's dialog templates: the resource page, the item properties
// dialog and the finder.
#pragma once

#include "afx/core/dialog_template.h"

extern const AFX_DLGTEMPLATE g_dlgResPage; // IDD_RES_PAGE
extern const AFX_DLGTEMPLATE g_dlgResItem; // IDD_RES_ITEM
extern const AFX_DLGTEMPLATE g_dlgFinder;  // IDD_FINDER
