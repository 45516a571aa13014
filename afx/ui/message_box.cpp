/*
 * Shows a modal Qt message box driven by Windows-style type flags. The icon bits pick a Qt icon,
 * and the button bits pick a list that pairs each Qt standard button with the ID the caller gets
 * back. After the box closes, the clicked button is looked up in that same list. With no widget
 * application there is no box: the text is printed and an answer comes back at once. The resource
 * overload loads the string and forwards it.
 */
#include "afx/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

#include "afx/core/string.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/win_app.h"

using afx::internal::FromAnsi;

namespace {

QMessageBox::Icon IconOf(UINT nType)
{
    // Only the icon nibble counts. For example, MB_YESNO | MB_ICONQUESTION is 0x24, which masks to
    // 0x20 and gives Question; unknown icon values show no icon.
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Without a screen to show it on: the text to standard error, and the
// answer that changes nothing.
int AnswerWithoutScreen(LPCSTR lpszText, UINT nType)
{
    std::fprintf(stderr, "%s\n", lpszText ? lpszText : "");
    // A Yes/No or Yes/No/Cancel question gets IDNO; every other button set, OK/Cancel included,
    // gets IDOK.
    switch (nType & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    // The cast is null both when no application exists and when the application is not a
    // QApplication; either way QMessageBox cannot be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return AnswerWithoutScreen(lpszText, nType);

    QMessageBox box(IconOf(nType), FromAnsi(AfxGetAppName()), FromAnsi(lpszText),
                    QMessageBox::NoButton, QApplication::activeWindow());
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (const Choice& c : choices)
        box.addButton(c.button);
    // The first choice, OK or Yes, is the default button.
    box.setDefaultButton(choices.front().button);
    // Escape closes a box with a Cancel button as Cancel; an OK-only box as OK.
    box.setEscapeButton(choices.size() == 1 ? box.button(choices.front().button) : box.button(choices.back().button));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices) {
        // box.button maps each standard button back to the widget addButton made for it, so the
        // clicked widget selects its paired result.
        if (clicked == box.button(c.button))
            return c.result;
    }
    // Closed without a button: as Windows does, Cancel where there is one.
    return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : choices.back().result;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // The default nIDHelp of -1 becomes the prompt's own number; the text overload takes the help
    // number but does not read it.
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
