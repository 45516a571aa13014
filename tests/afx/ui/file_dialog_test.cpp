/*
 * Checks CFileDialog, whose Open and Save runs are driven by ModalScript steps: TypeFileName
 * enters a path, ClickBoxButton answers the message box that follows by its button text, and
 * PressKey sends a key to end the dialog. Alongside these, the private NameFiltersOf turns an MFC
 * filter string of bar-separated description and pattern pairs into Qt name filters. Each fixture
 * test gets a fresh temporary folder that holds one existing file, pic.ico, so the overwrite and
 * must-exist checks have a real file to find. After DoModal, the tests read the chosen path back
 * through GetPathName and its parts.
 */
#include "afx/ui/file_dialog.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "afx/ui/file_filter_p.h"
#include "tests/support/modal.h"

namespace {

class FileDialogTest : public testing::Test {
protected:
    // Runs before each test. The file gets a few bytes so that it exists on disk, and
    // QTemporaryDir removes the folder and the file when the fixture goes.
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(folder.isValid());
        existing = folder.filePath("pic.ico");
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("icon");
    }

    QTemporaryDir folder;
    QString existing;
};

// A pair becomes "description (patterns)": its patterns are split at semicolons and blanks and
// rejoined with single spaces, and "*.*" becomes Qt's "*". Parsing stops at the double bar, at a
// description with no pattern field after it, or at a pattern field that holds no pattern, and
// keeps the pairs read before that point. For example, "*.cur; *.ani" turns into "(*.cur *.ani)",
// and "*.b;;*.c" drops the empty piece to give "(*.b *.c)".
TEST(FileFilter, PairsOfDescriptionAndPatternsBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Icon file(*.ico)|*.ico||", {"Icon file(*.ico) (*.ico)"}},
        {"Cursor file(*.cur; *.ani)|*.cur; *.ani||", {"Cursor file(*.cur; *.ani) (*.cur *.ani)"}},
        {"Video file(*.avi;*.mpg)|*.avi;*.mpg|All File(*.*)|*.*||",
         {"Video file(*.avi;*.mpg) (*.avi *.mpg)", "All File(*.*) (*)"}},
        {"", {}},
        {"A|*.a", {"A (*.a)"}},            // no closing bars
        {"A|*.a|B", {"A (*.a)"}},          // a description without patterns ends it
        {"|*.a||", {}},                    // the closing bars come first
        {"A| ; |B|*.b||", {}},             // no pattern at all ends it
        {"Bilder (*.b)|*.b;;*.c||", {"Bilder (*.b) (*.b *.c)"}},
        {"\xC3\x9C" "bersicht|*.txt||", {QString::fromUtf8("\xC3\x9C" "bersicht (*.txt)")}},
    };
    // The filter string is printed with any failure.
    for (const Case& c : cases)
        EXPECT_EQ(afx::internal::NameFiltersOf(c.filter), c.expected) << c.filter;
}

TEST_F(FileDialogTest, OpenTakesTheTypedPathOnEnter)
{
    // TRUE makes this an Open dialog, with no default extension and no initial name.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Icon file(*.ico)|*.ico|All File(*.*)|*.*||");
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
    QStringList filters;
    ModalScript script;
    // Besides entering the path, this step records the name filters the dialog offered.
    script.Then(TypeFileName(existing, &filters));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(filters, (QStringList{"Icon file(*.ico) (*.ico)", "All File(*.*) (*)"}));
    EXPECT_EQ(dlg.GetPathName(), existing.toUtf8().constData());
    EXPECT_EQ(dlg.GetFileName(), "pic.ico");
    EXPECT_EQ(dlg.GetFileExt(), "ico");
    EXPECT_EQ(dlg.GetFileTitle(), "pic");
    // The index counts filters from 1, as in OPENFILENAME, so 1 is the first filter, the Icon one.
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
    // The window is gone once DoModal returns.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(FileDialogTest, SaveAsksBeforeAnExistingFileIsReplaced)
{
    // No: the dialog stays for another name, here Escape.
    {
        CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        SeenBox box;
        ModalScript script;
        // The steps run one after another as each modal window opens: the file dialog, then the
        // overwrite question, then the file dialog again.
        script.Then(TypeFileName(existing)).Then(ClickBoxButton("No", &box)).Then(PressKey(Qt::Key_Escape));
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
        // The question names the file that would be replaced.
        EXPECT_NE(box.text.find("pic.ico"), std::string::npos) << box.text;
        // The run was cancelled, so no path is kept.
        EXPECT_TRUE(dlg.GetPathName().IsEmpty());
    }
    // Yes: that file.
    {
        CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        ModalScript script;
        script.Then(TypeFileName(existing)).Then(ClickBoxButton("Yes"));
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(dlg.GetPathName(), existing.toUtf8().constData());
    }
    // Without the flag, or for a new file, nothing is asked.
    struct Case {
        DWORD flags;
        QString path;
    } cases[] = {
        {OFN_HIDEREADONLY, existing},
        {OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, folder.filePath("new.ico")},
    };
    for (const Case& c : cases) {
        CFileDialog dlg(FALSE, nullptr, nullptr, c.flags);
        ModalScript script;
        script.Then(TypeFileName(c.path)).Then(ClickBoxButton("No"));
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.path.toStdString();
        // Only the typing step ran; the "No" step never found a box to answer.
        EXPECT_EQ(script.Handled(), 1) << "no question";
        EXPECT_EQ(dlg.GetPathName(), c.path.toUtf8().constData());
    }
}

TEST_F(FileDialogTest, TheDefaultExtensionJoinsANameTypedWithoutOne)
{
    // "txt" is the default extension and "first" the initial file name; the typed name replaces
    // the initial one.
    CFileDialog dlg(FALSE, "txt", "first", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Text(*.txt)|*.txt||");
    ModalScript script;
    script.Then(TypeFileName(folder.filePath("notes")));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), folder.filePath("notes.txt").toUtf8().constData());
}

TEST_F(FileDialogTest, OpenAcceptsOnlyExistingFilesWhenAsked)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    SeenBox box;
    ModalScript script;
    // A missing name brings up a box that OK dismisses, which leaves the dialog open for Escape to
    // cancel.
    script.Then(TypeFileName(folder.filePath("missing.ico")))
        .Then(ClickBoxButton("OK", &box))
        .Then(PressKey(Qt::Key_Escape));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(box.text.empty());

    // Without the flag, as on Windows, any name is taken.
    CFileDialog any(TRUE);
    // Without OFN_FILEMUSTEXIST no box appears, so a single step is enough.
    ModalScript again;
    again.Then(TypeFileName(folder.filePath("missing.ico")));
    EXPECT_EQ(any.DoModal(), IDOK);
    EXPECT_EQ(any.GetFileName(), "missing.ico");
}

} // namespace
