// The sample host's main window: the document's commands (New, Open, Save,
// Save As), the two editors ("Edit local resources..." on the document's
// library, "Edit shared database..." on the Resource.mdb beside the
// program), a "Pick..." command per type running the host's finder of that
// type, and the resource picked last: an icon or cursor, a drawn picture,
// or for the other types its name and a Preview button that opens it in the
// browser.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "apps/kestrum-host/host_document.h"

class CAbstractFinder;

// Draws the picked resource: an icon or a cursor at twice its size, a
// picture scaled to fit, and for the other types their name alone.
class PickedView : public QWidget {
public:
    explicit PickedView(QWidget* pParent);
    ~PickedView() override;

    // The item to show (null: nothing); the view keeps a copy.
    void Show(const CZELResItem* pItem);
    // The copy shown; null when nothing is.
    CZELResItem* Shown() const { return m_pItem; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CZELResItem* m_pItem = nullptr;
    HICON m_hIcon = nullptr;
};

class HostWindow : public QMainWindow {
public:
    // databaseNote: why there is no shared database, or empty.
    HostWindow(CHostDocument& document, const QString& databaseNote);
    ~HostWindow() override;

    // The document's commands. Those that leave the document first offer to
    // save its changes; each reports a failure in a box.
    void NewDocument();
    void OpenDocument();                      // asks for the file
    bool OpenDocument(const QString& path);   // the file at the path
    bool SaveDocument();                      // Save As when untitled
    bool SaveDocumentAs();                    // asks for the file
    bool SaveDocumentAs(const QString& path); // to the path

    // The editors. The document is marked changed when the local sheet ends
    // with OK; after the shared one, the database is read again.
    void EditLocalResources();
    void EditSharedDatabase();

    // Runs the finder of the type; on OK shows the resource it gave. The
    // finder starts on the resource in use: the one picked last.
    void Pick(DWORD dwType);
    void SetCurrent(DWORD dwID);
    DWORD PickedID() const { return m_dwPicked; }
    // Opens the picked resource in the browser.
    void PreviewPicked();

    // For the tour: called with each finder once it is made, before it runs.
    void SetFinderHook(std::function<void(CAbstractFinder&)> hook) { m_finderHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // TRUE when the document may go: it has no changes, or the user saved
    // them or chose to discard them.
    bool MayLeaveDocument();
    void DocumentReplaced();
    void UpdateTitle();
    void ShowPicked();
    void Report(const QString& text);
    // The item of the ID: the library's, or a copy of the database's row.
    const CZELResItem* Resource(DWORD dwID);
    void OpenDatabase();

    CHostDocument& m_document;
    CSharedKestrum m_database; // the Resource.mdb beside the program, read-only
    bool m_bDatabaseOpen = false;
    DWORD m_dwPicked = 0;
    QLabel* m_pCaption;
    PickedView* m_pView;
    QPushButton* m_pPreview;
    std::function<void(CAbstractFinder&)> m_finderHook;
};
