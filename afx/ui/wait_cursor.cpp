// The wait cursor, counted for the whole application: CWaitCursor and the
// Begin/End calls of CCmdTarget share one count.
#include "afx/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "afx/ui/message_map.h"

namespace {

// Every BeginWait pushes one override cursor and every EndWait pops one, so the count follows the
// depth of nested waits.
int g_nWaits = 0;

void BeginWait()
{
    ++g_nWaits;
    // Without a GUI application only the count moves, keeping begins and ends paired.
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWait()
{
    // An end with no wait open is ignored, so the count never goes below zero.
    if (g_nWaits == 0)
        return;
    --g_nWaits;
    if (qGuiApp && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void RestoreWait()
{
    // Only the top of the override stack is touched: a wait cursor is pushed when none is left, or
    // the top one is switched back to the wait shape.
    if (g_nWaits > 0 && qGuiApp) {
        QCursor* cursor = QGuiApplication::overrideCursor();
        if (!cursor)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else if (cursor->shape() != Qt::WaitCursor)
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    }
}

} // namespace

CWaitCursor::CWaitCursor()
{
    BeginWait();
}

CWaitCursor::~CWaitCursor()
{
    EndWait();
}

void CWaitCursor::Restore()
{
    RestoreWait();
}

void CCmdTarget::BeginWaitCursor()
{
    BeginWait();
}

void CCmdTarget::EndWaitCursor()
{
    EndWait();
}

void CCmdTarget::RestoreWaitCursor()
{
    RestoreWait();
}
