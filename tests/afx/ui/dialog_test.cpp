/*
 * Drives CDialog through whole modal runs of the dialog built from the IDD_SAMPLE template.
 * CSampleDialog is written the way a host writes a subclass: it counts its init and Browse calls
 * and records every message its PreTranslateMessage sees. Each test queues steps on a ModalScript,
 * which run while DoModal's loop is going and receive the shown top-level widget. Once DoModal has
 * returned, the test checks the return code and the members. Data exchange fills the edit boxes
 * when the dialog opens and copies them back only when OK ends it, so the name member tells OK
 * from Cancel. Input is sent as real Qt key and mouse events to the widgets behind the control
 * IDs.
 */
#include "afx/ui/dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "afx/ui/data_exchange.h"
#include "afx/ui/wnd_p.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/support/modal.h"

using afx::internal::WidgetOf;
using namespace sample;

namespace {

// The sample dialog as a host writes one.
class CSampleDialog : public CDialog {
public:
    // Only the template ID is passed; DoModal builds the window and its controls from it.
    CSampleDialog() : CDialog(IDD_SAMPLE) {}

    // Shown in the name box when the dialog opens and overwritten from it only when OK ends the
    // dialog; "initial!" against "initial" tells which button ended a run.
    CString m_strName = "initial";
    CString m_strCode = "code-7";
    // Bound to the list control by DDX_Control, so its m_hWnd equals that control's while the
    // dialog is up and is null again after DoModal returns.
    CWnd m_list;

    // OnInitDialog bumps this; one modal run must leave it at 1.
    int m_nInits = 0;
    int m_nBrowses = 0;
    int m_nEndInInit = 0; // ends the dialog from OnInitDialog with this
    // When set, PreTranslateMessage swallows Enter pressed while the name box has the focus.
    bool m_bTakeEnterInName = false;
    // A copy of every message passed to PreTranslateMessage, in arrival order, including the
    // key-downs of modifier keys.
    std::vector<MSG> m_keys;

    // Maps a control ID to the Qt widget behind it so QTest can send it real input; used only
    // while the dialog window exists.
    QWidget* Control(int nID) const { return WidgetOf(GetDlgItem(nID)); }

    BOOL OnInitDialog() override
    {
        // Base first, as an MFC dialog does, before counting or ending.
        CDialog::OnInitDialog();
        ++m_nInits;
        // Ending here makes DoModal return this code without showing the window, so no ModalScript
        // step runs.
        if (m_nEndInInit)
            EndDialog(m_nEndInInit);
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Recorded before any decision, so the tests also see the messages that are swallowed.
        m_keys.push_back(*pMsg);
        // Returning TRUE marks the message handled, so the dialog's own Enter handling never
        // presses the default button and the window stays open.
        if (m_bTakeEnterInName && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
            GetFocus() == GetDlgItem(IDC_NAME))
            return TRUE;
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    // DDX_Control binds m_list to the IDC_LIST window; the two DDX_Text calls copy the edit texts
    // into the controls at init and back out on OK.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_CODE, m_strCode);
    }

    void OnBrowse() { ++m_nBrowses; }

    DECLARE_MESSAGE_MAP()
};

// Routes BN_CLICKED from IDC_BROWSE to OnBrowse; both a mouse click and, after SetDefID, an Enter
// press arrive here.
BEGIN_MESSAGE_MAP(CSampleDialog, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, &CSampleDialog::OnBrowse)
END_MESSAGE_MAP()

class DialogTest : public testing::Test {
protected:
    // Makes sure a QApplication exists before any widget is made.
    void SetUp() override { TestApplication(); }

    // Constructed before and destroyed after each test, around every DoModal that test makes.
    Resources resources;
};

TEST_F(DialogTest, TheControlsShowTheMembersAndOkTakesThemIn)
{
    CSampleDialog dlg;
    QString shownName, shownCode;
    bool listBound = false;
    ModalScript script;
    script.Then([&](QWidget*) {
        // Read inside the script, while the controls exist and before any typing.
        shownName = qobject_cast<QLineEdit*>(dlg.Control(IDC_NAME))->text();
        shownCode = qobject_cast<QLineEdit*>(dlg.Control(IDC_CODE))->text();
        listBound = dlg.m_list.m_hWnd && dlg.m_list.m_hWnd == dlg.GetDlgItem(IDC_LIST)->m_hWnd;
        // The box that has the focus first shows its text selected.
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_End);
        // Appended at the caret that End moved, giving "initial and more" once OK copies it out.
        QTest::keyClicks(dlg.Control(IDC_NAME), " and more");
        // One Browse click, counted by OnBrowse through the message map, without ending the
        // dialog.
        QTest::mouseClick(dlg.Control(IDC_BROWSE), Qt::LeftButton);
        QTest::mouseClick(dlg.Control(IDOK), Qt::LeftButton);
    });
    // IDOK comes from the OK button's click.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(shownName, "initial");
    EXPECT_EQ(shownCode, "code-7");
    EXPECT_TRUE(listBound);
    EXPECT_EQ(dlg.m_strName, "initial and more");
    EXPECT_EQ(dlg.m_nBrowses, 1);
    EXPECT_EQ(dlg.m_nInits, 1);
    // The window is gone, and the objects bound to it let it go.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeAndTheCloseBoxCancel)
{
    // Each case names the input, performs it on the open dialog, and gives the expected DoModal
    // result and name; "initial!" means OK copied the typed "!" out, "initial" means the dialog
    // was cancelled with no exchange.
    struct Case {
        const char* how;
        std::function<void(CSampleDialog&, QWidget*)> act;
        INT_PTR result;
        const char* name;
    } cases[] = {
        {"Enter", [](CSampleDialog& d, QWidget*) { QTest::keyClick(d.Control(IDC_NAME), Qt::Key_Return); }, IDOK,
         "initial!"},
        {"keypad Enter",
         [](CSampleDialog& d, QWidget*) { QTest::keyClick(d.Control(IDC_NAME), Qt::Key_Enter, Qt::KeypadModifier); },
         IDOK, "initial!"},
        {"Enter on a focused push button",
         [](CSampleDialog& d, QWidget*) {
             // With the focus on a push button, Enter presses that button instead of the default
             // one.
             d.Control(IDCANCEL)->setFocus();
             QTest::keyClick(d.Control(IDCANCEL), Qt::Key_Return);
         },
         IDCANCEL, "initial"},
        {"Enter after the focus visited a push button",
         [](CSampleDialog& d, QWidget*) {
             // Visiting Browse and coming back must leave OK as the button Enter presses.
             d.Control(IDC_BROWSE)->setFocus();
             d.Control(IDC_NAME)->setFocus();
             QTest::keyClick(d.Control(IDC_NAME), Qt::Key_Return);
         },
         IDOK, "initial!"},
        {"Escape", [](CSampleDialog& d, QWidget*) { QTest::keyClick(d.Control(IDC_NAME), Qt::Key_Escape); },
         IDCANCEL, "initial"},
        {"close box", [](CSampleDialog&, QWidget* w) { w->close(); }, IDCANCEL, "initial"},
        {"Cancel", [](CSampleDialog& d, QWidget*) { QTest::mouseClick(d.Control(IDCANCEL), Qt::LeftButton); },
         IDCANCEL, "initial"},
    };
    // A fresh dialog for each case, since every run destroys its window.
    for (const Case& c : cases) {
        CSampleDialog dlg;
        ModalScript script;
        script.Then([&](QWidget* w) {
            // Every case first types "!" at the end of the name.
            QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_End);
            QTest::keyClicks(dlg.Control(IDC_NAME), "!");
            c.act(dlg, w);
        });
        // The case's description goes into any failure message.
        EXPECT_EQ(dlg.DoModal(), c.result) << c.how;
        EXPECT_EQ(dlg.m_strName, c.name) << c.how;
    }
}

TEST_F(DialogTest, PreTranslateMessageSeesEachKeyBeforeTheDefaultButton)
{
    CSampleDialog dlg;
    // Swallow Enter while the name box has the focus.
    dlg.m_bTakeEnterInName = true;
    bool openAfterEnter = false;
    std::vector<MSG> keysOfEnter;
    HWND hName = nullptr;
    ModalScript script;
    script.Then([&](QWidget* w) {
        hName = dlg.GetDlgItem(IDC_NAME)->m_hWnd;
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_End);
        // The typed text becomes "initiala", checked after OK.
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_A);
        // Cleared so that only the messages of the Enter press remain.
        dlg.m_keys.clear();
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_Return);
        keysOfEnter = dlg.m_keys;
        // Still visible: PreTranslateMessage took Enter before the default button could end the
        // dialog.
        openAfterEnter = w->isVisible();
        // Elsewhere Enter is the default button's again.
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(openAfterEnter);
    // One message for one press, though Qt offers the key to the box's
    // parents too; from the box that has the focus.
    ASSERT_EQ(keysOfEnter.size(), 1u);
    EXPECT_EQ(keysOfEnter[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keysOfEnter[0].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(keysOfEnter[0].hwnd, hName);
    // The low 16 bits of a key message's lParam hold the repeat count, which is 1 for a single
    // press.
    EXPECT_EQ(keysOfEnter[0].lParam & 0xFFFF, 1) << "repeat count";
    // OK exchanged the box's text, and the swallowed Enter added nothing to it.
    EXPECT_EQ(dlg.m_strName, "initiala");
}

TEST_F(DialogTest, KeysBecomeTheirVirtualKeyCodes)
{
    // Each key with its modifiers, and the message and virtual-key code that its last recorded
    // message must carry.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT message;
        WPARAM vk;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, WM_KEYDOWN, 'A'},
        {Qt::Key_A, Qt::ShiftModifier, WM_KEYDOWN, 'A'},
        {Qt::Key_7, Qt::NoModifier, WM_KEYDOWN, '7'},
        {Qt::Key_F5, Qt::NoModifier, WM_KEYDOWN, VK_F1 + 4},
        {Qt::Key_Delete, Qt::NoModifier, WM_KEYDOWN, VK_DELETE},
        {Qt::Key_Down, Qt::NoModifier, WM_KEYDOWN, VK_DOWN},
        {Qt::Key_Tab, Qt::NoModifier, WM_KEYDOWN, VK_TAB},
        {Qt::Key_X, Qt::AltModifier, WM_SYSKEYDOWN, 'X'},
    };
    CSampleDialog dlg;
    std::vector<MSG> seen;
    ModalScript script;
    script.Then([&](QWidget*) {
        for (const Case& c : cases) {
            dlg.m_keys.clear();
            // The focus is set again each time because the Tab case moves it off the name box
            // before Alt+X.
            dlg.Control(IDC_NAME)->setFocus();
            // Shift+A still yields 'A', and F5 is VK_F1 + 4, because virtual-key codes name keys,
            // not characters, and the F keys run consecutively; Alt+X arrives as WM_SYSKEYDOWN.
            QTest::keyClick(dlg.Control(IDC_NAME), c.key, c.modifiers);
            // The modifier keys come first, as key-down messages of their own.
            seen.push_back(dlg.m_keys.empty() ? MSG{} : dlg.m_keys.back());
        }
        // Ends the run from inside the script; the code comes back out of DoModal.
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // One entry per case; an empty record pushes a zeroed MSG, so a missing message fails the
    // comparisons rather than the size check.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, cases[i].message) << i;
        EXPECT_EQ(seen[i].wParam, cases[i].vk) << i;
    }
}

TEST_F(DialogTest, EndDialogFromOnInitDialogEndsWithoutShowing)
{
    CSampleDialog dlg;
    // 77 differs from IDOK, IDCANCEL and -1, so the result can only come from EndDialog.
    dlg.m_nEndInInit = 77;
    ModalScript script;
    script.Then([](QWidget* w) { w->close(); });
    EXPECT_EQ(dlg.DoModal(), 77);
    // No step ran: the window was never shown.
    EXPECT_EQ(script.Handled(), 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // A template that no module has cannot be shown.
    CDialog missing(12345);
    // -1 is DoModal's answer when the template cannot be found.
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(DialogTest, TheDialogsFontMapsDialogUnits)
{
    CSampleDialog dlg;
    // 4 by 8 dialog units are one average character width by one character height of the dialog's
    // font.
    CRect units(0, 0, 4, 8);
    CRect wide(10, 20, 210, 40);
    ModalScript script;
    script.Then([&](QWidget* w) {
        dlg.MapDialogRect(&units);
        dlg.MapDialogRect(&wide);
        // The default button starts as IDOK.
        EXPECT_EQ(dlg.GetDefID(), static_cast<DWORD>(IDOK));
        dlg.SetDefID(IDC_BROWSE);
        EXPECT_EQ(dlg.GetDefID(), static_cast<DWORD>(IDC_BROWSE));
        QTest::keyClick(dlg.Control(IDC_NAME), Qt::Key_Return); // presses Browse now
        w->close();
    });
    // The close box cancels; Browse was still counted once, from the Enter press.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nBrowses, 1);
    QFont font = QApplication::font();
    // The expected height comes from the application font at 9 points.
    font.setPointSize(9);
    QFontMetrics metrics(font);
    EXPECT_EQ(units.Height(), metrics.height());
    EXPECT_GT(units.Width(), 3);
    // Horizontal units scale by the pixel width of 4 units: if that width were 7, left would be
    // MulDiv(10, 7, 4) = 18, which is 17.5 rounded.
    EXPECT_EQ(wide.left, MulDiv(10, units.Width(), 4));
    EXPECT_EQ(wide.right, MulDiv(210, units.Width(), 4));
    EXPECT_EQ(wide.bottom, MulDiv(40, units.Height(), 8));
}

} // namespace
