// The dialog builder, seen through a dialog built from a template of the
// tests' own: where the controls are, what their styles make of them, the
// order Tab visits them in, mnemonics, accessible names, the control class
// hook, and how the dialog looks at 1x and at 2x.
#include "afx/ui/dialog_builder_p.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "afx/ui/dialog.h"
#include "afx/ui/wnd_p.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/support/modal.h"
#include "tests/support/rendering.h"

using afx::internal::WidgetOf;
using namespace sample;

namespace {

int g_nBrowses = 0;

class CBrowsingDialog : public CDialog {
public:
    CBrowsingDialog() : CDialog(IDD_SAMPLE) {}
    QWidget* Control(int nID) const { return WidgetOf(GetDlgItem(nID)); }

protected:
    void OnBrowse() { ++g_nBrowses; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBrowsingDialog, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, &CBrowsingDialog::OnBrowse)
END_MESSAGE_MAP()

// Runs the sample dialog; the handler sees it open, then it is cancelled.
void WithSampleDialog(const std::function<void(CBrowsingDialog&, QWidget*)>& look)
{
    CBrowsingDialog dlg;
    ModalScript script;
    script.Then([&](QWidget* w) {
        look(dlg, w);
        if (dlg.m_hWnd)
            dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
}

class DialogBuilderTest : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    Resources resources;
};

// The Windows rule, worked out here from the font: a quarter of the average
// letter width across, an eighth of the height down.
QRect Expected(int x, int y, int cx, int cy)
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int baseX = (letters / 26 + 1) / 2;
    int baseY = metrics.height();
    int left = MulDiv(x, baseX, 4), top = MulDiv(y, baseY, 8);
    return QRect(left, top, MulDiv(x + cx, baseX, 4) - left, MulDiv(y + cy, baseY, 8) - top);
}

TEST_F(DialogBuilderTest, ControlsSitWhereTheirDialogUnitsSayInTheDialogsFont)
{
    WithSampleDialog([](CBrowsingDialog& dlg, QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Sample properties");
        EXPECT_EQ(w->font().pointSize(), 9);
        EXPECT_EQ(w->font().family(), QApplication::font().family()) << "System is the desktop's own font";
        EXPECT_EQ(w->size(), Expected(0, 0, 200, 120).size());
        for (const AFX_DLGITEMTEMPLATE& item : kSampleItems) {
            if (item.nID == IDC_STATIC)
                continue;
            QWidget* control = dlg.Control(item.nID);
            ASSERT_NE(control, nullptr) << item.nID;
            EXPECT_EQ(control->geometry(), Expected(item.x, item.y, item.cx, item.cy)) << item.nID;
        }
    });
    // Dialog units of a font are sane: a letter is wider than 3 pixels and
    // a line taller than 8.
    afx::internal::DialogUnits units = afx::internal::DialogUnitsOf(QApplication::font());
    EXPECT_GT(units.baseX, 3);
    EXPECT_GT(units.baseY, 8);
    EXPECT_EQ(units.ToPixels(0, 0, 4, 8), QRect(0, 0, units.baseX, units.baseY));
}

TEST_F(DialogBuilderTest, StylesMakeTheControlsWhatTheyAre)
{
    WithSampleDialog([](CBrowsingDialog& dlg, QWidget*) {
        auto* password = qobject_cast<QLineEdit*>(dlg.Control(IDC_PASSWORD));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(password->isReadOnly());
        auto* code = qobject_cast<QLineEdit*>(dlg.Control(IDC_CODE));
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->isReadOnly());
        EXPECT_TRUE(code->hasFrame()) << "WS_BORDER";

        auto* group = qobject_cast<QGroupBox*>(dlg.Control(IDC_PREVIEW_GROUP));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), "Preview");
        EXPECT_EQ(group->focusPolicy(), Qt::NoFocus);
        auto* picture = qobject_cast<QLabel*>(dlg.Control(IDC_PICTURE));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->text().isEmpty());

        EXPECT_FALSE(dlg.Control(IDC_APPLY)->isEnabled()) << "WS_DISABLED";
        EXPECT_FALSE(dlg.GetDlgItem(IDC_APPLY)->IsWindowEnabled());
        EXPECT_TRUE(dlg.Control(IDC_HIDDEN)->isHidden()) << "no WS_VISIBLE";
        EXPECT_TRUE(dlg.Control(IDC_NAME)->isVisible());
        EXPECT_TRUE(qobject_cast<QPushButton*>(dlg.Control(IDOK))->isDefault()) << "BS_DEFPUSHBUTTON";
        EXPECT_FALSE(qobject_cast<QPushButton*>(dlg.Control(IDCANCEL))->isDefault());
        EXPECT_EQ(dlg.GetDlgItem(IDC_LIST)->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
        EXPECT_EQ(dlg.GetDlgItem(IDC_LIST)->GetExStyle(), static_cast<DWORD>(WS_EX_CLIENTEDGE));

        // Without ES_AUTOHSCROLL a box takes no more than it shows.
        CWnd narrow;
        ASSERT_TRUE(narrow.Create("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 40, 20), &dlg, 500));
        QTest::keyClicks(WidgetOf(&narrow), QString(40, u'W'));
        CString typed;
        narrow.GetWindowText(typed);
        EXPECT_GT(typed.GetLength(), 0);
        EXPECT_LT(typed.GetLength(), 40);
    });
}

TEST_F(DialogBuilderTest, TabVisitsTheControlsInTemplateOrderSkippingThoseWithoutATabStop)
{
    std::vector<int> visited;
    WithSampleDialog([&](CBrowsingDialog& dlg, QWidget*) {
        for (int i = 0; i < 8; ++i) {
            CWnd* focus = CWnd::GetFocus();
            visited.push_back(focus ? focus->GetDlgCtrlID() : 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        (void)dlg;
    });
    // Labels, the group box, the icon, the disabled Apply and the hidden box
    // are passed over; after Cancel it starts again.
    EXPECT_EQ(visited, (std::vector<int>{IDC_NAME, IDC_PASSWORD, IDC_CODE, IDC_BROWSE, IDC_LIST, IDOK, IDCANCEL,
                                         IDC_NAME}));
}

TEST_F(DialogBuilderTest, MnemonicsMoveTheFocusOrPressTheButton)
{
    g_nBrowses = 0;
    int focusAfterAltW = 0, focusAfterAltN = 0;
    QString nameLabel;
    WithSampleDialog([&](CBrowsingDialog& dlg, QWidget* w) {
        QTest::keyClick(w, Qt::Key_W, Qt::AltModifier);
        focusAfterAltW = CWnd::GetFocus()->GetDlgCtrlID();
        QTest::keyClick(w, Qt::Key_N, Qt::AltModifier);
        focusAfterAltN = CWnd::GetFocus()->GetDlgCtrlID();
        QTest::keyClick(w, Qt::Key_A, Qt::AltModifier); // Apply is disabled
        QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
        // Qt shows the button pressed for a moment before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([] { return g_nBrowses > 0; }, 1000));
        QTest::qWait(150);
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->buddy() == dlg.Control(IDC_NAME))
                nameLabel = label->text();
        }
    });
    EXPECT_EQ(focusAfterAltW, IDC_PASSWORD);
    EXPECT_EQ(focusAfterAltN, IDC_NAME);
    EXPECT_EQ(g_nBrowses, 1);
    EXPECT_EQ(nameLabel, "&Name:") << "shown with its mnemonic underlined";
}

TEST_F(DialogBuilderTest, EveryControlHasAnAccessibleName)
{
    std::map<int, QString> names;
    WithSampleDialog([&](CBrowsingDialog& dlg, QWidget*) {
        const int ids[] = {IDC_NAME,   IDC_PASSWORD, IDC_CODE, IDC_PREVIEW_GROUP, IDC_PICTURE, IDC_APPLY,
                           IDC_BROWSE, IDC_LIST,     IDOK,     IDCANCEL,          IDC_HIDDEN};
        for (int id : ids) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dlg.Control(id));
            names[id] = accessible ? accessible->text(QAccessible::Name) : "(none)";
        }
    });
    std::map<int, QString> expected = {
        {IDC_NAME, "Name:"},          // the label before it
        {IDC_PASSWORD, "Password:"},  // without its mnemonic mark
        {IDC_CODE, "Code:"},          // the label after it, on its left
        {IDC_PREVIEW_GROUP, "Preview"},
        {IDC_PICTURE, "Preview"},     // the group box it sits in
        {IDC_APPLY, "Apply"},
        {IDC_BROWSE, "Browse..."},
        {IDC_LIST, "List1"},          // no label: its own text
        {IDOK, "OK"},
        {IDCANCEL, "Cancel"},
        {IDC_HIDDEN, ""},             // an edit box's text is no name
    };
    EXPECT_EQ(names, expected);
}

// A control class of the test's own, made by a registered factory.
QWidget* MakeGauge(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    auto* gauge = new QProgressBar(pParent);
    gauge->setValue(static_cast<int>(item.dwStyle & 0xFF));
    return gauge;
}

QWidget* Decline(const AFX_DLGITEMTEMPLATE&, QWidget*)
{
    return nullptr;
}

TEST_F(DialogBuilderTest, RegisteredControlClassesMakeTheirOwnWidgets)
{
    afx::internal::RegisterControlClass("SampleGauge", &MakeGauge);
    afx::internal::RegisterControlClass("SampleDecline", &Decline);
    CWnd top, gauge, declined, unknown;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(gauge.Create("samplegauge", "", WS_CHILD | WS_VISIBLE | 40, CRect(0, 0, 100, 20), &top, 1));
    ASSERT_TRUE(declined.Create("SampleDecline", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &top, 2));
    ASSERT_TRUE(unknown.Create("NoSuchClass", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 9, 9), &top, 3));
    auto* bar = qobject_cast<QProgressBar*>(WidgetOf(&gauge));
    ASSERT_NE(bar, nullptr) << "class names are compared without regard to case";
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(WidgetOf(&gauge)->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(qobject_cast<QProgressBar*>(WidgetOf(&declined)), nullptr);
    ASSERT_NE(WidgetOf(&declined), nullptr) << "a declined class gets a placeholder";
    EXPECT_EQ(WidgetOf(&unknown)->focusPolicy(), Qt::StrongFocus);
    top.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Rendering. This program renders the sample dialog at its own scale; a
// second run of it at QT_SCALE_FACTOR=2 renders it again and reports its
// layout, which must be the 1x layout.

struct Rendering {
    QImage image;
    Layout layout; // control number to its geometry
    QSize size;
};

Rendering RenderSample()
{
    Rendering rendering;
    WithSampleDialog([&](CBrowsingDialog& dlg, QWidget* w) {
        qobject_cast<QLineEdit*>(dlg.Control(IDC_NAME))->setText("Sample name");
        rendering.image = w->grab().toImage();
        rendering.size = w->size();
        for (const AFX_DLGITEMTEMPLATE& item : kSampleItems) {
            if (item.nID != IDC_STATIC)
                rendering.layout[item.nID] = dlg.Control(item.nID)->geometry();
        }
    });
    return rendering;
}

TEST(DialogRender, AtTwiceTheScaleTheLayoutIsTheSameAndThePixelsSharp)
{
    TestApplication();
    Resources resources;
    Rendering here = RenderSample();
    ExpectTheSameAtTwiceTheScale("sample_dialog", here.image, here.layout, here.size, 500);
}

} // namespace
