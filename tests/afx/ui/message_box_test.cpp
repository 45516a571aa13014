/*
 * Checks AfxMessageBox against a live Qt message box. In each test a ModalScript acts on the box
 * while it is open: it clicks a button or presses Return, and it records what the box showed. Then
 * the test compares the value AfxMessageBox returned with the button that was used. The type flags
 * choose the icon and the buttons. The text comes either as a string or as a string number that is
 * looked up among registered resources.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <unistd.h>

#include "afx/afx.h"
#include "afx/ui/message_box.h"
#include "tests/support/modal.h"

namespace {

TEST(MessageBox, ShowsTextIconAndButtonsAndReturnsTheClickedOne)
{
    TestApplication();
    struct {
        UINT type;
        const char* click;
        int result;
        QMessageBox::Icon icon;
        std::vector<std::string> buttons;
    } cases[] = {
        {MB_OK, "OK", IDOK, QMessageBox::NoIcon, {"OK"}},
        {MB_OK | MB_ICONERROR, "OK", IDOK, QMessageBox::Critical, {"OK"}},
        {MB_YESNO, "Yes", IDYES, QMessageBox::NoIcon, {"Yes", "No"}},
        {MB_YESNO | MB_ICONQUESTION, "No", IDNO, QMessageBox::Question, {"Yes", "No"}},
        {MB_OKCANCEL, "Cancel", IDCANCEL, QMessageBox::NoIcon, {"OK", "Cancel"}},
    };
    // Each case gets a fresh SeenBox and script, so nothing one box recorded can pass into the
    // next case.
    for (auto& c : cases) {
        SeenBox seen;
        ModalScript script;
        script.Then(ClickBoxButton(c.click, &seen));
        int result = AfxMessageBox("Database error.\nno such table", c.type);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(result, c.result) << c.click;
        EXPECT_EQ(seen.text, "Database error.\nno such table");
        EXPECT_EQ(seen.title, "Host Application");
        EXPECT_EQ(seen.icon, c.icon);
        // Both button lists are sorted first, so only which buttons appear is checked and not the
        // order the style lays them out in.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen.buttons, expected);
    }
}

TEST(MessageBox, EnterTakesTheFirstButtonAndAnsiTextShowsAsUnicode)
{
    TestApplication();
    SeenBox seen;
    ModalScript script;
    // Return is pressed instead of clicking a named button, so IDYES shows that Enter takes the
    // first button of MB_YESNO.
    script.Then([&seen](QWidget* w) {
        seen.text = static_cast<QMessageBox*>(w)->text().toStdString();
        QTest::keyClick(w, Qt::Key_Return);
    });
    // The non-ASCII bytes must come back byte for byte from the QString the box holds.
    EXPECT_EQ(AfxMessageBox("\xE6\x95\xB0\xE6\x8D\xAE", MB_YESNO), IDYES);
    EXPECT_EQ(seen.text, "\xE6\x95\xB0\xE6\x8D\xAE");
}

TEST(MessageBox, StringNumberLoadsTheTextThroughTheResourceSearch)
{
    TestApplication();
    static const AFX_RESOURCE table[] = {{RT_STRING, 4242, "Delete them?", 13}};
    // The table is registered under the current resource handle, so the lookup by number 4242
    // finds it; it is unregistered at the end so later tests do not see it.
    AfxRegisterResources(AfxGetResourceHandle(), table, 1);
    SeenBox seen;
    ModalScript script;
    script.Then(ClickBoxButton("Yes", &seen));
    EXPECT_EQ(AfxMessageBox(4242, MB_YESNO), IDYES);
    EXPECT_EQ(seen.text, "Delete them?");
    AfxUnregisterResources(AfxGetResourceHandle());
}

} // namespace
