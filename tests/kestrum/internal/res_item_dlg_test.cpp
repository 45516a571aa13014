// The item properties dialog driven as a person drives it: typing, Enter,
// Browse answered in the real file dialog, OK and Cancel; and how it looks
// at 1x and at 2x.
#include "kestrum/pages/res_item_dlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "afx/ui/wnd_p.h"
#include "kestrum/model/res_type.h"
#include "kestrum/res/resource.h"
#include "tests/support/modal.h"
#include "tests/support/rendering.h"
#include "tests/support/scratch_folder.h"

namespace {

using afx::internal::WidgetOf;

// Returns the dialog item's Qt widget cast to a line edit, or null when the item is some other
// widget.
QLineEdit* Box(const CWnd& dlg, int nID)
{
    return qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(nID)));
}

// Focus and End come first, so the typed text is appended after any text the box already holds, as
// the preset names in modify mode show.
void Type(const CWnd& dlg, int nID, const QString& text)
{
    QLineEdit* box = Box(dlg, nID);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, text);
}

// QTest clicks the centre of the item's widget when no position is given.
void Click(const CWnd& dlg, int nID)
{
    QTest::mouseClick(WidgetOf(dlg.GetDlgItem(nID)), Qt::LeftButton);
}

bool OkEnabled(const CWnd& dlg)
{
    return dlg.GetDlgItem(IDOK)->IsWindowEnabled();
}

// A file dialog handler that records what it offered and cancels.
ModalScript::Handler CancelFileDialog(QStringList* filters = nullptr, bool* open = nullptr)
{
    // Widgets other than file dialogs are left alone. The filters and accept mode are recorded
    // before Escape cancels, so a caller can check what was offered.
    return [filters, open](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return;
        if (filters)
            *filters = dialog->nameFilters();
        if (open)
            *open = dialog->acceptMode() == QFileDialog::AcceptOpen;
        QTest::keyClick(w, Qt::Key_Escape);
    };
}

// Each test builds its dialog itself and drives it through Run, and the scratch file is written
// when the fixture is made.
class ResItemDlgTest : public ::testing::Test {
protected:
    ResItemDlgTest() { TestApplication(); }

    // Runs the dialog; act works in it and ends it (else it is cancelled).
    static INT_PTR Run(CResItemDlg& dlg, const std::function<void(QWidget*)>& act)
    {
        ModalScript script;
        script.Then([&](QWidget* w) {
            act(w);
            // If act already ended the dialog, it is no longer visible and no second end is sent.
            if (w->isVisible())
                dlg.EndDialog(IDCANCEL);
        });
        const INT_PTR result = dlg.DoModal();
        EXPECT_TRUE(script.Done());
        return result;
    }

    ScratchFolder m_scratch;
    // The file name has a blank in it, so a path with blanks goes through the file dialog.
    const std::string m_file = m_scratch.Write("chosen logo.ico", "icon bytes");
};

TEST_F(ResItemDlgTest, AddModeTakesOkOnlyOnceBrowseHasFoundAFile)
{
    // FALSE opens the dialog in add mode, where OK waits for a file.
    CResItemDlg dlg(RESTYPE_ICON, FALSE);
    // Each flag and the question mark start unlike the value expected, so a step that never ran
    // makes the test fail.
    bool okAtStart = true, openAfterEnter = false, okAfterCancelledBrowse = true, okAfterBrowse = false;
    QString fileAfterCancelledBrowse = "?", fileAfterBrowse, nameAfterBrowse, keywordsAfterBrowse;
    const INT_PTR result = Run(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "System shared resource");
        okAtStart = OkEnabled(dlg);
        Type(dlg, IDC_EDIT_NAME, "Logo");
        Type(dlg, IDC_EDIT_KEYWORD, "brand blue");
        // OK is the default button, but disabled: Enter does nothing.
        QTest::keyClick(Box(dlg, IDC_EDIT_KEYWORD), Qt::Key_Return);
        // The dialog is still visible after Enter, which shows the disabled default button did not
        // end it.
        openAfterEnter = w->isVisible();

        // Answering hands the file dialog that the click opens to the given handlers. Cancelling
        // it must leave OK disabled and the file box empty.
        Answering({CancelFileDialog()}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        okAfterCancelledBrowse = OkEnabled(dlg);
        fileAfterCancelledBrowse = Box(dlg, IDC_EDIT_FILE)->text();

        // Choosing a file is what enables OK in add mode, and Browse must not disturb the name and
        // keywords typed before it.
        Answering({TypeFileName(QString::fromStdString(m_file))}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        okAfterBrowse = OkEnabled(dlg);
        fileAfterBrowse = Box(dlg, IDC_EDIT_FILE)->text();
        nameAfterBrowse = Box(dlg, IDC_EDIT_NAME)->text();
        keywordsAfterBrowse = Box(dlg, IDC_EDIT_KEYWORD)->text();
        Click(dlg, IDOK);
    });
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(okAfterCancelledBrowse);
    EXPECT_EQ(fileAfterCancelledBrowse, "");
    EXPECT_TRUE(okAfterBrowse);
    EXPECT_EQ(fileAfterBrowse.toStdString(), m_file);
    EXPECT_EQ(nameAfterBrowse, "Logo") << "what was typed survives Browse";
    EXPECT_EQ(keywordsAfterBrowse, "brand blue");
    EXPECT_EQ(result, IDOK);
    // After OK, the members hold the boxes' texts.
    EXPECT_EQ(dlg.m_strFile, m_file.c_str());
    EXPECT_EQ(dlg.m_strName, "Logo");
    EXPECT_EQ(dlg.m_strKeyword, "brand blue");
}

TEST_F(ResItemDlgTest, ModifyModeShowsThePresetTextsAndTakesOkWithoutAFile)
{
    // TRUE is modify mode, where the preset member texts fill the boxes and OK starts enabled.
    CResItemDlg dlg(RESTYPE_IMAGE, TRUE);
    dlg.m_strName = "Old name";
    dlg.m_strKeyword = "old words";
    bool okAtStart = false, okAfterBrowse = false;
    QString name, keywords, fileAfterCancel = "?", fileAfterBrowse;
    INT_PTR result = Run(dlg, [&](QWidget*) {
        okAtStart = OkEnabled(dlg);
        name = Box(dlg, IDC_EDIT_NAME)->text();
        keywords = Box(dlg, IDC_EDIT_KEYWORD)->text();
        // The file box is read-only, so only Browse can fill it.
        EXPECT_TRUE(Box(dlg, IDC_EDIT_FILE)->isReadOnly());
        Answering({CancelFileDialog()}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        fileAfterCancel = Box(dlg, IDC_EDIT_FILE)->text();
        Answering({TypeFileName(QString::fromStdString(m_file))}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        fileAfterBrowse = Box(dlg, IDC_EDIT_FILE)->text();
        okAfterBrowse = OkEnabled(dlg);
        // The name is typed and then the dialog is cancelled, so the members must keep their
        // preset texts.
        Type(dlg, IDC_EDIT_NAME, " changed");
        Click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(okAtStart);
    EXPECT_EQ(name, "Old name");
    EXPECT_EQ(keywords, "old words");
    EXPECT_EQ(fileAfterCancel, "");
    EXPECT_EQ(fileAfterBrowse.toStdString(), m_file);
    EXPECT_TRUE(okAfterBrowse);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_strName, "Old name") << "Cancel takes nothing from the boxes";

    // OK without a file: the texts, and an empty file.
    CResItemDlg again(RESTYPE_IMAGE, TRUE);
    again.m_strName = "Old name";
    result = Run(again, [&](QWidget*) {
        Type(again, IDC_EDIT_NAME, "!");
        QTest::keyClick(Box(again, IDC_EDIT_NAME), Qt::Key_Return); // OK is the default button
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(again.m_strName, "Old name!");
    // Modify mode needs no file, so OK with an untouched file box leaves m_strFile empty.
    EXPECT_EQ(again.m_strFile, "");
}

TEST_F(ResItemDlgTest, BrowseOffersTheFilesOfThePagesType)
{
    // Each entry is the dialog's label followed by its patterns, separated by spaces. Types 0 and
    // 99 both get the all-files filter, and only the video type offers a second filter, whose
    // capital F must match exactly.
    const std::map<int, QStringList> expected = {
        {0, {"All file(*.*) (*)"}},
        {RESTYPE_IMAGE, {"Image file(*.jpg;*.bmp;*.gif) (*.jpg *.bmp *.gif)"}},
        {RESTYPE_ICON, {"Icon file(*.ico) (*.ico)"}},
        {RESTYPE_GIF, {"Gif animate file(*.gif) (*.gif)"}},
        {RESTYPE_VIDEO,
         {"Video file(*.avi;*.mpg;*.dat;*.wmv;*.wav) (*.avi *.mpg *.dat *.wmv *.wav)", "All File(*.*) (*)"}},
        {RESTYPE_CURSOR, {"Cursor file(*.cur; *.ani) (*.cur *.ani)"}},
        {RESTYPE_HTML, {"Html Archive(*.mht) (*.mht)"}},
        {RESTYPE_FLASH, {"Flash movie(*.swf) (*.swf)"}},
        {99, {"All file(*.*) (*)"}},
    };
    for (const auto& [type, filters] : expected) {
        CResItemDlg dlg(type, FALSE);
        QStringList offered;
        bool open = false;
        Run(dlg, [&](QWidget*) {
            Answering({CancelFileDialog(&offered, &open)}, [&] { Click(dlg, IDC_BTN_BROWSE); });
        });
        EXPECT_EQ(offered, filters) << type;
        EXPECT_TRUE(open) << type << ": a dialog to open a file";
    }
}

// The dialog as a person sees it, with texts in its boxes, at 1x here and at
// 2x in a second run of this test: laid out alike, drawn sharp.
TEST(ResItemDlgRender, AtTwiceTheScaleTheLayoutIsTheSameAndThePixelsSharp)
{
    TestApplication();
    ScratchFolder scratch;
    CResItemDlg dlg(RESTYPE_ICON, TRUE);
    dlg.m_strFile = (scratch.Dir() + "/a rather long folder name/logo.ico").c_str();
    dlg.m_strName = "Company logo";
    dlg.m_strKeyword = "brand, blue, round";
    QImage image;
    Layout layout;
    QSize size;
    ModalScript script;
    // Once the dialog shows, its picture, size and the places of six controls are taken. The
    // dialog is then ended, so DoModal returns without a person.
    script.Then([&](QWidget* w) {
        image = w->grab().toImage();
        size = w->size();
        for (int id : {IDC_EDIT_NAME, IDC_EDIT_KEYWORD, IDC_BTN_BROWSE, IDOK, IDCANCEL, IDC_EDIT_FILE})
            layout[id] = WidgetOf(dlg.GetDlgItem(id))->geometry();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    ExpectTheSameAtTwiceTheScale("item_dialog", image, layout, size, 300);
}

} // namespace
