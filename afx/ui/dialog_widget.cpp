/*
 * Routes a QDialog's built-in ends through the dialog's own WM_COMMAND handling. Qt's accept and
 * reject (OK, Cancel, Escape, the close box) and a plain Enter with no visible default button send
 * IDOK or IDCANCEL to the window's handle. Only done sets m_bEnded. RunModal skips exec for a
 * dialog that has already ended, then destroys the window and the widget.
 */
#include "afx/ui/dialog_widget_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

#include "afx/ui/window_handles_p.h"

namespace afx::internal {

DialogWidget::DialogWidget(QWidget* pParent) : QDialog(pParent) {}

void DialogWidget::SendCommand(int nID)
{
    HWND hWnd = HandleOf(this);
    // With no registered handle there is no message map to ask, so the plain QDialog ending
    // applies: IDOK accepts and any other ID rejects.
    if (!hWnd) {
        if (nID == IDOK)
            QDialog::accept();
        else
            QDialog::reject();
        return;
    }
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0);
}

void DialogWidget::accept()
{
    SendCommand(IDOK);
}

void DialogWidget::reject()
{
    SendCommand(IDCANCEL);
}

void DialogWidget::done(int nResult)
{
    m_bEnded = true;
    QDialog::done(nResult);
}

void DialogWidget::keyPressEvent(QKeyEvent* pEvent)
{
    bool enter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (enter && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        bool hasDefault = std::any_of(buttons.begin(), buttons.end(),
                                      [](QPushButton* button) { return button->isDefault() && button->isVisible(); });
        if (!hasDefault) {
            // Windows's dialogs take Enter without a default button as OK.
            SendCommand(IDOK);
            return;
        }
    }
    QDialog::keyPressEvent(pEvent);
}

QWidget* ModalParent(CWnd* pParentWnd)
{
    if (QWidget* parent = WidgetOf(pParentWnd))
        return parent->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int RunModal(QPointer<DialogWidget> dialog)
{
    if (dialog && !dialog->Ended())
        dialog->exec();
    int result = dialog ? dialog->result() : IDCANCEL;
    if (dialog) {
        DestroyWindowOf(dialog);
        delete dialog;
    }
    return result;
}

} // namespace afx::internal
