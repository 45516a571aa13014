// The tour: the sample host shows itself on the offscreen platform and
// renders what a person would see to PNG files.
#pragma once

#include <QString>

class CHostDocument;
class HostWindow;

// Renders, into PNG files in dir, printing each file's path: the main
// window; the local sheet on every tab, with each tab's first row selected,
// and the item dialog that its Add... opens on the Icon tab (then the
// dialog and the sheet are cancelled); the shared sheet on every tab
// likewise (then closed); the icon finder and the image finder (each
// starting on the document's first resource of its type, and ending with
// OK), and the main window after each pick. A message box that shows
// meanwhile is rendered too, then closed. Returns the exit code.
int RunTour(HostWindow& window, CHostDocument& document, const QString& dir);
