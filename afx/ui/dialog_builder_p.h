// The builder that makes a dialog's widgets from its template: the dialog
// font and its dialog units, the controls in template order (which is also
// the tab order), the labels' mnemonics and the controls' accessible names.
// Framework-internal.
#pragma once

#include <QFont>
#include <QRect>

#include "afx/core/dialog_template.h"

class QWidget;

namespace afx::internal {

// Dialog units of a font, by the Windows rule: the horizontal base unit is
// the average width of the 52 letters A-Z and a-z, the vertical one the
// font's height; a dialog unit is a quarter of the first across and an
// eighth of the second down.
struct DialogUnits {
    int baseX = 8;
    int baseY = 16;

    // A rectangle in dialog units to pixels, edge by edge (as MapDialogRect
    // does, so that adjacent controls stay adjacent).
    QRect ToPixels(int x, int y, int cx, int cy) const;
};

DialogUnits DialogUnitsOf(const QFont& font);

// The template's font: "System" and the other names of the Windows dialog
// font ("MS Shell Dlg", "MS Sans Serif") are the application's own user
// interface font, at the template's point size; any other face is asked
// for by name. A template without a font (no DS_SETFONT) uses the
// application's font as it is.
QFont DialogFontOf(const AFX_DLGTEMPLATE& dlgTemplate);

// The template of a dialog resource found through the resource search (the
// module given first, when there is one); null when there is none.
const AFX_DLGTEMPLATE* FindDialogTemplate(UINT nIDTemplate, HINSTANCE hInstance = nullptr);

// Makes the template's controls on the surface (a dialog, a property page)
// and sets the surface's font and fixed client size. The controls become
// windows, in template order, and Tab visits them in that order. A label
// with a mnemonic (&) moves the focus to the next control that has a tab
// stop; every control gets an accessible name. bTopLevel: the surface is a
// dialog window of its own, whose BS_DEFPUSHBUTTON is what Enter presses
// (a page's default button is its sheet's).
void BuildDialog(const AFX_DLGTEMPLATE& dlgTemplate, QWidget* pSurface, bool bTopLevel);

// The client size of a template's dialog in pixels.
QSize DialogSizeOf(const AFX_DLGTEMPLATE& dlgTemplate);

} // namespace afx::internal
