/*
 * Keeps the process-wide table that hands out HWND values for widgets and records, per handle, its
 * control number, styles and attached CWnd objects. RegisterWindow creates a handle, a
 * WindowEvents object and a connection to the widget's destroyed signal. Forget, run by that
 * signal or by ForgetWindows, removes the handle from both maps, lets the CWnd objects go and
 * calls PostNcDestroy on the permanent one. Lookups in both directions go through the two maps,
 * which are kept in step.
 */
#include "afx/ui/window_handles_p.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

#include "afx/ui/window_events_p.h"

namespace afx::internal {

namespace {

struct Record {
    QWidget* widget = nullptr; // live while the record is: its destruction removes the record
    WindowFacts facts;
    CWnd* permanent = nullptr;
    // The record owns this object, and TemporaryWnd creates it on demand.
    std::unique_ptr<CWnd> temporary;
    QMetaObject::Connection watch;
};

struct Table {
    // records and handles are kept in step: each registered widget has exactly one entry in each.
    std::unordered_map<HWND, Record> records;
    std::unordered_map<const QWidget*, HWND> handles;
    // Handles count up from here and are never reused, so the first handle is 0x10000.
    std::uintptr_t lastHandle = 0xFFFF;
    std::uint64_t dead = 0;
};

Table& Windows()
{
    // Never destroyed: windows may outlive static destruction order, and
    // nothing here may need Qt after the application object is gone.
    static Table* table = new Table;
    return *table;
}

Record* Find(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto it = Windows().records.find(hWnd);
    return it == Windows().records.end() ? nullptr : &it->second;
}

void Forget(HWND hWnd)
{
    Table& table = Windows();
    auto it = table.records.find(hWnd);
    if (it == table.records.end())
        return;
    // The record is moved out and erased before any CWnd is told, so code run from PostNcDestroy
    // already finds the handle dead.
    Record record = std::move(it->second);
    table.records.erase(it);
    ++table.dead;
    table.handles.erase(record.widget);
    // Disconnecting keeps the destroyed signal from calling Forget again after ForgetWindows ran;
    // a repeat call would find nothing anyway.
    QObject::disconnect(record.watch);
    if (record.temporary)
        WndAccess::LetGo(record.temporary.get());
    if (record.permanent) {
        WndAccess::LetGo(record.permanent);
        // Last: a window object may delete itself here.
        WndAccess::PostNcDestroy(record.permanent);
    }
}

} // namespace

std::uint64_t DeadWindowCount()
{
    return Windows().dead;
}

HWND RegisterWindow(QWidget* pWidget, int nID, DWORD dwStyle, DWORD dwExStyle)
{
    if (!pWidget)
        return nullptr;
    // Registering a widget twice returns its first handle.
    if (HWND existing = HandleOf(pWidget))
        return existing;
    Table& table = Windows();
    HWND hWnd = reinterpret_cast<HWND>(++table.lastHandle);
    Record& record = table.records[hWnd];
    record.widget = pWidget;
    record.facts = WindowFacts{nID, dwStyle, dwExStyle};
    // The lambda captures the handle, not the widget, and looks the record up when the signal
    // fires.
    record.watch = QObject::connect(pWidget, &QObject::destroyed, [hWnd] { Forget(hWnd); });
    table.handles[pWidget] = hWnd;
    // WindowEvents becomes the widget's child, so Qt deletes it along with the widget.
    new WindowEvents(pWidget);
    return hWnd;
}

HWND HandleOf(const QWidget* pWidget)
{
    auto it = Windows().handles.find(pWidget);
    return it == Windows().handles.end() ? nullptr : it->second;
}

QWidget* WidgetOf(HWND hWnd)
{
    Record* record = Find(hWnd);
    return record ? record->widget : nullptr;
}

QWidget* WidgetOf(const CWnd* pWnd)
{
    return pWnd ? WidgetOf(pWnd->m_hWnd) : nullptr;
}

HWND WindowAt(const QWidget* pWidget)
{
    // The walk starts at the widget itself and goes up to the nearest widget with a handle; a null
    // start gives null.
    for (; pWidget; pWidget = pWidget->parentWidget()) {
        if (HWND hWnd = HandleOf(pWidget))
            return hWnd;
    }
    return nullptr;
}

BOOL GetWindowFacts(HWND hWnd, WindowFacts* pFacts)
{
    Record* record = Find(hWnd);
    if (!record)
        return FALSE;
    *pFacts = record->facts;
    return TRUE;
}

BOOL SetWindowID(HWND hWnd, int nID)
{
    Record* record = Find(hWnd);
    if (!record)
        return FALSE;
    record->facts.nID = nID;
    return TRUE;
}

CWnd* PermanentWnd(HWND hWnd)
{
    Record* record = Find(hWnd);
    return record ? record->permanent : nullptr;
}

CWnd* TemporaryWnd(HWND hWnd)
{
    Record* record = Find(hWnd);
    if (!record)
        return nullptr;
    // The object is created once and reused until the handle is forgotten, so repeated FromHandle
    // calls return the same object.
    if (!record->temporary) {
        record->temporary = std::make_unique<CWnd>();
        record->temporary->m_hWnd = hWnd;
    }
    return record->temporary.get();
}

BOOL AttachPermanent(HWND hWnd, CWnd* pWnd)
{
    Record* record = Find(hWnd);
    if (!record || record->permanent)
        return FALSE;
    record->permanent = pWnd;
    pWnd->m_hWnd = hWnd;
    return TRUE;
}

BOOL AdoptWindow(CWnd* pWnd, HWND hWnd)
{
    if (pWnd->m_hWnd || !AttachPermanent(hWnd, pWnd))
        return FALSE;
    WndAccess::SetOwnsWindow(pWnd, TRUE);
    return TRUE;
}

void DetachPermanent(HWND hWnd, const CWnd* pWnd)
{
    Record* record = Find(hWnd);
    // Only the object actually attached is removed, so an object that is not attached cannot clear
    // another object's attachment.
    if (record && record->permanent == pWnd)
        record->permanent = nullptr;
}

void DestroyAllWindows()
{
    // Windows are collected first because destroying one forgets records and changes the map.
    // QPointer then skips any window already deleted with an earlier one.
    std::vector<QPointer<QWidget>> windows;
    for (const auto& [hWnd, record] : Windows().records) {
        if (record.widget->isWindow())
            windows.emplace_back(record.widget);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        DestroyWindowOf(window);
        delete window.data();
    }
}

void ForgetWindows(QWidget* pWidget)
{
    if (!pWidget)
        return;
    // Children before their parents, as windows are destroyed.
    std::vector<HWND> handles;
    const QList<QWidget*> descendants = pWidget->findChildren<QWidget*>();
    for (auto it = descendants.rbegin(); it != descendants.rend(); ++it) {
        if (HWND hWnd = HandleOf(*it))
            handles.push_back(hWnd);
    }
    // The widget's own handle is appended after those of all its descendants, so it is forgotten
    // last.
    if (HWND hWnd = HandleOf(pWidget))
        handles.push_back(hWnd);
    for (HWND hWnd : handles)
        Forget(hWnd);
}

} // namespace afx::internal
