/*
 * Exercises CWnd over widgets: handles that stand for their widgets until destroyed, temporary and
 * permanent objects per handle, child lookup by ID, geometry and style state, byte text cut at
 * whole UTF-8 characters, message maps, notifications, timers and the order of destruction.
 * CRecordingWnd logs what its handlers and WindowProc see, and each test builds on a fresh 400x300
 * top-level window of that class, which TearDown destroys.
 */
#include "afx/ui/wnd.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "afx/ui/wnd_p.h"
#include "tests/support/modal.h"

using afx::internal::WidgetOf;

namespace {

constexpr DWORD kVisibleChild = WS_CHILD | WS_VISIBLE;

// A top-level window that records what reaches it.
class CRecordingWnd : public CWnd {
public:
    // Handler log in order of arrival; tests check its last entry or its whole contents.
    std::vector<std::string> seen;
    std::vector<UINT> messages;
    NMHDR lastNotify{};

    // Records every message before the normal dispatch, so a message sent through any object for
    // this window shows up here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Empty so that painting adds nothing to the logs.
    void OnPaint() override {}
    void OnDestroy() override { seen.push_back("destroy"); }
    void OnTimer(UINT_PTR nIDEvent) override { seen.push_back("timer " + std::to_string(nIDEvent)); }

protected:
    void OnClicked() { seen.push_back("clicked"); }
    // The 42 put in pResult becomes the value SendNotifyToParent returns to the control.
    void OnListDblclk(NMHDR* pNMHDR, LRESULT* pResult)
    {
        lastNotify = *pNMHDR;
        seen.push_back("dblclk");
        *pResult = 42;
    }
    // Its 7 is the result SendMessage gives back for WM_USER + 5.
    LRESULT OnPing(WPARAM wParam, LPARAM) { seen.push_back("ping " + std::to_string(wParam)); return 7; }
    // Runs after OnDestroy, so a destroyed window logs "destroy" then "gone".
    void PostNcDestroy() override { seen.push_back("gone"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
    ON_BN_CLICKED(20, &CRecordingWnd::OnClicked)
    ON_NOTIFY(NM_DBLCLK, 30, &CRecordingWnd::OnListDblclk)
    ON_MESSAGE(WM_USER + 5, &CRecordingWnd::OnPing)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class WndTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(top.Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(100, 80, 500, 380), nullptr, 0));
    }

    void TearDown() override
    {
        // Flushing deferred deletes makes the widgets of one test go before the next test creates
        // its own.
        top.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CRecordingWnd top;
};

TEST_F(WndTest, HandlesStandForTheirWidgetUntilItIsDestroyed)
{
    CWnd edit;
    ASSERT_TRUE(edit.Create("EDIT", "text", kVisibleChild | WS_TABSTOP, CRect(10, 10, 110, 30), &top, 10));
    HWND hEdit = edit.GetSafeHwnd();
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(static_cast<HWND>(edit), hEdit);
    EXPECT_TRUE(IsWindow(hEdit));
    EXPECT_EQ(CWnd::FromHandle(hEdit), &edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), &edit);
    EXPECT_EQ(top.GetDlgItem(10), &edit);
    EXPECT_EQ(top.GetDlgItem(11), nullptr);
    EXPECT_EQ(edit.GetDlgCtrlID(), 10);
    EXPECT_EQ(edit.GetParent(), &top);
    EXPECT_NE(qobject_cast<QLineEdit*>(WidgetOf(hEdit)), nullptr);

    EXPECT_TRUE(edit.DestroyWindow());
    // Flushing deferred deletes lets the destroyed widget actually go before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_EQ(CWnd::FromHandle(hEdit), nullptr);
    // A message to a dead handle reaches nothing and yields 0.
    EXPECT_EQ(SendMessage(hEdit, WM_GETTEXTLENGTH), 0);
    EXPECT_EQ(top.GetDlgItem(10), nullptr);
    // A second destroy finds no window left and fails.
    EXPECT_FALSE(edit.DestroyWindow());

    // A dead handle stays dead: a new window gets a new one.
    CWnd again;
    ASSERT_TRUE(again.Create("EDIT", "", kVisibleChild, CRect(0, 0, 10, 10), &top, 10));
    EXPECT_NE(again.GetSafeHwnd(), hEdit);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // The address of a CWnd is no handle, so no object is found for it.
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(&again)), nullptr);
}

TEST_F(WndTest, AWindowWithoutItsOwnObjectHasOneTemporaryObject)
{
    AFX_DLGITEMTEMPLATE item{12, "BUTTON", "&Go", 0, 0, 0, 0, kVisibleChild | WS_TABSTOP, 0, 0};
    // Makes a control with no CWnd object of its own, as a dialog template's controls are.
    HWND hButton = afx::internal::CreateControlWindow(item, WidgetOf(&top), QRect(5, 5, 60, 20));
    CWnd* temporary = top.GetDlgItem(12);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetSafeHwnd(), hButton);
    // Asking again yields the same temporary object, and there is no permanent one.
    EXPECT_EQ(CWnd::FromHandle(hButton), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(hButton), nullptr);

    CWnd permanent;
    ASSERT_TRUE(permanent.Attach(hButton));
    EXPECT_EQ(CWnd::FromHandle(hButton), &permanent);
    CWnd second;
    EXPECT_FALSE(second.Attach(hButton)) << "one permanent object per window";
    EXPECT_EQ(permanent.Detach(), hButton);
    EXPECT_EQ(permanent.m_hWnd, nullptr);
    // Once detached, the handle maps back to the temporary object.
    EXPECT_EQ(CWnd::FromHandle(hButton), temporary);
    EXPECT_TRUE(IsWindow(hButton)) << "letting a window go leaves it as it is";
    // The handle is free again, so another object can take it by ID; ID 99 names no control, so
    // that attempt fails.
    EXPECT_TRUE(second.SubclassDlgItem(12, &top));
    EXPECT_FALSE(permanent.SubclassDlgItem(99, &top));
}

TEST_F(WndTest, GetDlgItemLooksAtChildWindowsOnly)
{
    CRecordingWnd page;
    ASSERT_TRUE(page.Create(nullptr, "page", kVisibleChild, CRect(0, 0, 200, 200), &top, 5));
    CWnd inner;
    ASSERT_TRUE(inner.Create("BUTTON", "inner", kVisibleChild, CRect(0, 0, 50, 20), &page, 7));
    // A control inside a plain Qt container of the window is still its child.
    auto* row = new QWidget(WidgetOf(&top));
    AFX_DLGITEMTEMPLATE item{8, "BUTTON", "in a row", 0, 0, 0, 0, kVisibleChild, 0, 0};
    HWND hInRow = afx::internal::CreateControlWindow(item, row, QRect(0, 0, 50, 20));

    EXPECT_EQ(top.GetDlgItem(5), &page);
    // GetDlgItem searches direct child windows only, so the button on the page is not found from
    // top.
    EXPECT_EQ(top.GetDlgItem(7), nullptr);
    EXPECT_EQ(page.GetDlgItem(7), &inner);
    // A plain QWidget in between is no window: the control inside it still counts as top's child,
    // and top is its parent.
    EXPECT_EQ(top.GetDlgItem(8), CWnd::FromHandle(hInRow));
    EXPECT_EQ(inner.GetParent(), &page);
    EXPECT_EQ(CWnd::FromHandle(hInRow)->GetParent(), &top);
}

TEST_F(WndTest, EnablingShowingMovingAndRectangles)
{
    CWnd button;
    ASSERT_TRUE(button.Create("BUTTON", "b", kVisibleChild | WS_TABSTOP, CRect(10, 20, 110, 45), &top, 1));
    QWidget* widget = WidgetOf(&button);

    EXPECT_TRUE(button.IsWindowEnabled());
    // EnableWindow returns whether the window was disabled before: it was enabled, so FALSE.
    EXPECT_FALSE(button.EnableWindow(FALSE)) << "was enabled";
    EXPECT_FALSE(button.IsWindowEnabled());
    EXPECT_TRUE(button.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(button.EnableWindow(TRUE)) << "was disabled";
    EXPECT_FALSE(button.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(button.GetStyle() & WS_TABSTOP);

    EXPECT_TRUE(button.IsWindowVisible());
    // ShowWindow returns whether the window was visible before the call.
    EXPECT_TRUE(button.ShowWindow(SW_HIDE)) << "was visible";
    EXPECT_FALSE(button.IsWindowVisible());
    EXPECT_FALSE(button.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(button.ShowWindow(SW_SHOW)) << "was hidden";
    EXPECT_TRUE(widget->isVisible());

    button.MoveWindow(30, 40, 60, 25);
    EXPECT_EQ(widget->geometry(), QRect(30, 40, 60, 25));
    CRect client;
    button.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 60, 25));

    // The window rectangle is in screen coordinates; the parent's
    // ScreenToClient brings it back to where MoveWindow put it.
    CRect window;
    button.GetWindowRect(&window);
    QPoint screen = widget->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(window, CRect(screen.x(), screen.y(), screen.x() + 60, screen.y() + 25));
    top.ScreenToClient(&window);
    // MoveWindow put it at (30,40) with size 60x25, so its right and bottom are 90 and 65.
    EXPECT_EQ(window, CRect(30, 40, 90, 65));
    CPoint point(5, 6);
    button.ClientToScreen(&point);
    top.ScreenToClient(&point);
    // (5,6) in the button is (30+5, 40+6) in top.
    EXPECT_EQ(point, CPoint(35, 46));

    // Sized in place, as a page sizes its picture area; moved keeping its
    // size; restacked among its siblings.
    EXPECT_TRUE(button.SetWindowPos(nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER));
    // SWP_NOMOVE kept (30,40) and changed only the size.
    EXPECT_EQ(widget->geometry(), QRect(30, 40, 60, 50));
    EXPECT_TRUE(button.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(widget->geometry(), QRect(5, 6, 60, 50));
    CWnd over;
    ASSERT_TRUE(over.Create("BUTTON", "over", kVisibleChild, CRect(5, 6, 65, 56), &top, 2));
    QWidget* parent = WidgetOf(&top);
    // Among siblings the one made later is on top, so childAt finds over at (20,20).
    EXPECT_EQ(parent->childAt(20, 20), WidgetOf(&over)) << "made later, on top";
    EXPECT_TRUE(button.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(parent->childAt(20, 20), widget);
    // Placing button after over in the order puts it just below over.
    EXPECT_TRUE(button.SetWindowPos(&over, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(parent->childAt(20, 20), WidgetOf(&over)) << "right under the other";
    EXPECT_TRUE(button.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW));
    EXPECT_FALSE(button.IsWindowVisible());
    // Hiding through SetWindowPos leaves the geometry unchanged.
    EXPECT_EQ(widget->geometry(), QRect(5, 6, 60, 50));

    // A window is moved as one with its frame.
    top.MoveWindow(120, 90, 420, 310);
    CRect topRect;
    top.GetWindowRect(&topRect);
    // 120+420 = 540 and 90+310 = 400.
    EXPECT_EQ(topRect, CRect(120, 90, 540, 400));
}

TEST_F(WndTest, TextIsAnsiTextAndCutAtAWholeCharacter)
{
    CWnd edit, label;
    ASSERT_TRUE(edit.Create("EDIT", "", kVisibleChild, CRect(0, 0, 100, 20), &top, 1));
    ASSERT_TRUE(label.Create("STATIC", "&Name:", kVisibleChild, CRect(0, 30, 100, 50), &top, 2));

    const char* text = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x95\xB0"; // "Grüße 数", UTF-8
    edit.SetWindowText(text);
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(&edit))->text(), QString::fromUtf8(text));
    CString back;
    edit.GetWindowText(back);
    EXPECT_EQ(back, text);
    // The length is in bytes: 2+2+2+1+1+3 = 11.
    EXPECT_EQ(edit.GetWindowTextLength(), 11);

    struct Case {
        int buffer;
        const char* expected;
    } cases[] = {
        {12, text},                               // all of it with its terminator
        {11, "Gr\xC3\xBC\xC3\x9F" "e "},           // the 3-byte character does not fit
        {5, "Gr\xC3\xBC"},                        // nor does half of the ß
        {1, ""},
    };
    // Each buffer holds its size less one byte for the terminator: 11 leaves room for 10, where
    // the 3-byte character would end at byte 11, so the copy stops at 8; 5 leaves 4, and ß would
    // need bytes 5 and 6.
    for (const Case& c : cases) {
        char buffer[32];
        // Filling with 'x' exposes any copy left without its terminator.
        std::memset(buffer, 'x', sizeof buffer);
        int copied = edit.GetWindowText(buffer, c.buffer);
        EXPECT_STREQ(buffer, c.expected) << c.buffer;
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected)));
    }
    char untouched = 'x';
    // A zero-size buffer gets nothing written, not even a terminator.
    EXPECT_EQ(edit.GetWindowText(&untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');

    // A label keeps its mnemonic mark in its text and shows none without a
    // control to move to.
    CString labelText;
    label.GetWindowText(labelText);
    EXPECT_EQ(labelText, "&Name:");
    // The label has no control to move to, so it shows its text without the mark.
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(&label))->text(), "Name:");
    top.SetDlgItemText(2, "Other");
    // The length of "Other" in bytes.
    EXPECT_EQ(top.GetDlgItemText(2, labelText), 5);
    EXPECT_EQ(labelText, "Other");
}

TEST_F(WndTest, MessagesGoThroughThePermanentObjectsWindowProc)
{
    top.messages.clear();
    // A temporary object for the same window sends to the permanent one.
    CWnd::FromHandle(top.GetSafeHwnd())->SetWindowText("Renamed");
    ASSERT_FALSE(top.messages.empty());
    EXPECT_EQ(top.messages.back(), static_cast<UINT>(WM_SETTEXT));
    EXPECT_EQ(WidgetOf(&top)->windowTitle(), "Renamed");

    EXPECT_EQ(top.SendMessage(WM_USER + 5, 3), 7);
    EXPECT_EQ(top.seen.back(), "ping 3");
    // No map entry handles WM_USER + 6, so the result is 0.
    EXPECT_EQ(top.SendMessage(WM_USER + 6), 0) << "an unmapped message";

    // Queued: delivered when the event loop runs, not before.
    EXPECT_TRUE(top.PostMessage(WM_USER + 5, 4));
    // Posting does not deliver at once.
    EXPECT_EQ(top.seen.back(), "ping 3");
    QCoreApplication::processEvents();
    EXPECT_EQ(top.seen.back(), "ping 4");
}

TEST_F(WndTest, ControlsTellTheirWindowWhatHappened)
{
    CWnd button, list;
    ASSERT_TRUE(button.Create("BUTTON", "Go", kVisibleChild, CRect(0, 0, 60, 20), &top, 20));
    ASSERT_TRUE(list.Create("SysListView32", "", kVisibleChild, CRect(0, 30, 100, 100), &top, 30));
    // The click reaches OnClicked through the map's BN_CLICKED entry for ID 20.
    QTest::mouseClick(WidgetOf(&button), Qt::LeftButton);
    ASSERT_FALSE(top.seen.empty());
    EXPECT_EQ(top.seen.back(), "clicked");

    // hwndFrom and idFrom are left empty; SendNotifyToParent fills them in from the list, as the
    // checks below show.
    NMHDR header{nullptr, 0, NM_DBLCLK};
    EXPECT_EQ(afx::internal::SendNotifyToParent(WidgetOf(&list), &header), 42);
    EXPECT_EQ(top.seen.back(), "dblclk");
    EXPECT_EQ(top.lastNotify.hwndFrom, list.GetSafeHwnd());
    EXPECT_EQ(top.lastNotify.idFrom, 30u);
    EXPECT_EQ(top.lastNotify.code, static_cast<UINT>(NM_DBLCLK));

    // A code nothing maps: no handler, result 0.
    NMHDR other{nullptr, 0, NM_CLICK};
    EXPECT_EQ(afx::internal::SendNotifyToParent(WidgetOf(&list), &other), 0);
    EXPECT_EQ(top.seen.back(), "dblclk");
    // A widget in no window tells no one.
    QWidget loose;
    // A widget with no window above it has no one to notify.
    EXPECT_EQ(afx::internal::SendNotifyToParent(&loose, &header), 0);
}

TEST_F(WndTest, TimersReachOnTimerUntilKilled)
{
    // SetTimer returns the timer's ID.
    EXPECT_EQ(top.SetTimer(7, 5), 7u);
    // seen starts empty here, so two entries mean the timer fired at least twice within 2 s.
    EXPECT_TRUE(QTest::qWaitFor([this] { return top.seen.size() >= 2; }, 2000));
    EXPECT_EQ(top.seen.front(), "timer 7");
    EXPECT_TRUE(top.KillTimer(7));
    EXPECT_FALSE(top.KillTimer(7));
    size_t count = top.seen.size();
    // 30 ms is six 5 ms periods; the log must not grow after the kill.
    QTest::qWait(30);
    EXPECT_EQ(top.seen.size(), count);
    CWnd none;
    // An object without a window gets no timer and 0.
    EXPECT_EQ(none.SetTimer(1, 5), 0u);
}

TEST_F(WndTest, DestroyingAWindowSendsWmDestroyToItAndItsChildren)
{
    // On the heap so that its object can be deleted after its window and the child's are destroyed
    // through it.
    auto* parent = new CRecordingWnd;
    ASSERT_TRUE(parent->Create(nullptr, "parent", kVisibleChild, CRect(0, 0, 100, 100), &top, 3));
    CRecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", kVisibleChild, CRect(0, 0, 10, 10), parent, 4));
    HWND hChild = child.GetSafeHwnd();
    ASSERT_TRUE(parent->DestroyWindow());
    // Both windows log OnDestroy before PostNcDestroy.
    EXPECT_EQ(parent->seen, (std::vector<std::string>{"destroy", "gone"}));
    EXPECT_EQ(child.seen, (std::vector<std::string>{"destroy", "gone"}));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hChild));
    // The object outlives its window and is deleted only afterwards.
    delete parent;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An object that made its window destroys it when it goes.
    HWND hGone;
    {
        // Leaving this scope destroys owner, which destroys the window it made.
        CWnd owner;
        ASSERT_TRUE(owner.Create("BUTTON", "x", kVisibleChild, CRect(0, 0, 10, 10), &top, 9));
        hGone = owner.GetSafeHwnd();
    }
    EXPECT_FALSE(IsWindow(hGone));
    EXPECT_EQ(top.GetDlgItem(9), nullptr);
}

} // namespace
