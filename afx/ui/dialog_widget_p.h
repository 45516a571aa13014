// The widget of a dialog window (a dialog, a property sheet): a QDialog whose
// OK, Cancel, Escape, close box and Enter without a default button become the
// WM_COMMAND messages (IDOK, IDCANCEL) that Windows sends its dialogs, so that
// the dialog's message map decides what happens. Framework-internal.
#pragma once

#include <QDialog>
#include <QPointer>

#include "afx/ui/wnd.h"

namespace afx::internal {

class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* pParent);

    void accept() override;
    void reject() override;
    // Only EndDialog ends a dialog: it may do so before the dialog shows.
    void done(int nResult) override;
    bool Ended() const { return m_bEnded; }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void SendCommand(int nID);

    bool m_bEnded = false;
};

// The window a modal dialog of pParentWnd belongs over: the parent's
// top-level window, else the application's active modal dialog or window.
QWidget* ModalParent(CWnd* pParentWnd);

// Runs the dialog widget modally to its end and destroys its window:
// WM_DESTROY to it and its child windows, which let their CWnd objects go,
// then the widget. Returns the result its EndDialog gave.
int RunModal(QPointer<DialogWidget> dialog);

} // namespace afx::internal
