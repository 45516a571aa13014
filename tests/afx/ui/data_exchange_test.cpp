/*
 * Checks dialog data exchange on a popup form holding two edit boxes. CFormWnd's DoDataExchange
 * moves two strings between members and boxes and binds m_second to the second box with
 * DDX_Control. It can be set to ask for a control that does not exist, or to fail when the second
 * box is empty. The fixture creates the form and boxes in SetUp, and TearDown destroys the form
 * and runs the deferred deletes. The tests cover both directions of UpdateData, change
 * notifications during and after filling, and what a failed field leaves behind.
 */
#include "afx/ui/data_exchange.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "afx/ui/wnd.h"
#include "afx/ui/wnd_p.h"
#include "tests/support/modal.h"

using afx::internal::WidgetOf;

namespace {

// No control gets IDC_MISSING, so exchanging with it fails.
enum { IDC_FIRST = 11, IDC_SECOND = 12, IDC_MISSING = 13 };

// A window with two boxes whose data exchange a test sets up.
class CFormWnd : public CWnd {
public:
    CString m_strFirst = "one";
    CString m_strSecond = "two";
    CWnd m_second;
    bool m_bAskMissing = false;
    bool m_bRefuseSecond = false;
    int m_nChanges = 0;

    // Gives the Qt line edit behind a child control so tests can type into it and read it.
    QLineEdit* Edit(int nID) const { return qobject_cast<QLineEdit*>(WidgetOf(GetDlgItem(nID))); }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_FIRST, m_strFirst);
        if (m_bAskMissing)
            DDX_Text(pDX, IDC_MISSING, m_strFirst);
        DDX_Control(pDX, IDC_SECOND, m_second);
        DDX_Text(pDX, IDC_SECOND, m_strSecond);
        // Only a save is refused; filling the controls never fails this way.
        if (m_bRefuseSecond && pDX->m_bSaveAndValidate && m_strSecond.IsEmpty())
            pDX->Fail(); // as a validating DDV_ function does
    }

    void OnFirstChange() { ++m_nChanges; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormWnd, CWnd)
    ON_EN_CHANGE(IDC_FIRST, &CFormWnd::OnFirstChange)
END_MESSAGE_MAP()

class DataExchangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(form.Create(nullptr, "form", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(first.Create("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                 CRect(0, 0, 200, 24), &form, IDC_FIRST));
        ASSERT_TRUE(second.Create("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                  CRect(0, 30, 200, 54), &form, IDC_SECOND));
        // Detaching leaves the box alive but no longer held by second, so DDX_Control can bind
        // m_second to it; a control held by another object is refused, as the last test shows.
        second.Detach(); // the form's m_second binds it
        WidgetOf(&form)->activateWindow();
        // Waiting for activation lets focus changes and key clicks reach the boxes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(&form)));
    }

    void TearDown() override
    {
        form.DestroyWindow();
        // Runs the deletes the destruction posted so the widgets are gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CFormWnd form;
    CWnd first, second;
};

TEST_F(DataExchangeTest, MembersGoIntoTheControlsAndComeBack)
{
    EXPECT_TRUE(form.UpdateData(FALSE));
    EXPECT_EQ(form.Edit(IDC_FIRST)->text(), "one");
    EXPECT_EQ(form.Edit(IDC_SECOND)->text(), "two");
    EXPECT_EQ(form.m_second.GetDlgCtrlID(), IDC_SECOND) << "DDX_Control bound the member";
    // Kept to show that a second UpdateData does not bind m_second anew.
    HWND bound = form.m_second.m_hWnd;

    QLineEdit* edit = form.Edit(IDC_FIRST);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
    // insert adds text without key events, the way an input method does; the bytes are UTF-8 for
    // ü.
    edit->insert(QString::fromUtf8(" \xC3\xBC" "ber")); // as an input method gives it
    EXPECT_EQ(form.m_strFirst, "one") << "nothing moves until UpdateData";
    EXPECT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_strFirst, "typed \xC3\xBC" "ber");
    EXPECT_EQ(form.m_strSecond, "two");
    EXPECT_EQ(form.m_second.m_hWnd, bound) << "bound once";
}

TEST_F(DataExchangeTest, NotificationsWaitWhileTheProgramFillsTheControls)
{
    EXPECT_TRUE(form.UpdateData(FALSE));
    // Filling the first box caused no counted change, while one typed letter counts once.
    EXPECT_EQ(form.m_nChanges, 0);
    QTest::keyClicks(form.Edit(IDC_FIRST), "x");
    EXPECT_EQ(form.m_nChanges, 1);
}

TEST_F(DataExchangeTest, AFailedFieldStopsTheExchangeAndAnswersFalse)
{
    form.m_bAskMissing = true;
    form.Edit(IDC_FIRST)->setText("typed");
    EXPECT_FALSE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_strFirst, "typed") << "fields before the failure are exchanged";
    // DDX_Control comes after the failed field, so m_second was never bound.
    EXPECT_EQ(form.m_second.m_hWnd, nullptr) << "fields after it are not";

    form.m_bAskMissing = false;
    form.m_bRefuseSecond = true;
    form.Edit(IDC_SECOND)->clear();
    form.Edit(IDC_FIRST)->setFocus();
    EXPECT_FALSE(form.UpdateData(TRUE));
    // The form's m_second wraps the second box, which was the field under exchange when Fail was
    // called.
    EXPECT_EQ(CWnd::GetFocus(), &form.m_second) << "the focus goes to the refused field";

    // A control that has another object bound to it (first) cannot be
    // bound again.
    CDataExchange dx(&form, TRUE);
    CWnd stranger;
    bool refused = false;
    try {
        // dx saves, like the calls above; first still holds IDC_FIRST, so binding stranger to it
        // throws a CUserException, which the test must Delete.
        DDX_Control(&dx, IDC_FIRST, stranger);
    } catch (CUserException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(stranger.m_hWnd, nullptr);
}

} // namespace
