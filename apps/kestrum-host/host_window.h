// The sample host's main window: a "Pick..." command for each resource type,
// each running the host's finder of that type over the document's library
// and the Resource.mdb beside the program, and the resource picked last.
#pragma once

#include <QLabel>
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

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CZELResItem* m_pItem = nullptr;
    HICON m_hIcon = nullptr;
};

class HostWindow : public QWidget {
public:
    explicit HostWindow(CHostDocument& document);
    ~HostWindow() override;

    // Runs the finder of the type; on OK shows the resource it gave. The
    // finder starts on the resource in use: the one picked last.
    void Pick(DWORD dwType);
    void SetCurrent(DWORD dwID) { m_dwPicked = dwID; }
    // For the tour: called with each finder once it is made, before it runs.
    void SetFinderHook(std::function<void(CAbstractFinder&)> hook) { m_finderHook = std::move(hook); }
    DWORD PickedID() const { return m_dwPicked; }

private:
    // The item of the ID: the library's, or a copy of the database's row.
    const CZELResItem* Resource(DWORD dwID);

    CHostDocument& m_document;
    CSharedKestrum m_database; // the Resource.mdb beside the program, read-only
    bool m_bDatabaseOpen = false;
    DWORD m_dwPicked = 0;
    QLabel* m_pCaption;
    PickedView* m_pView;
    std::function<void(CAbstractFinder&)> m_finderHook;
};
