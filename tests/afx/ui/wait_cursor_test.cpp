/*
 * Checks that the wait cursor, shown as the widget application's override cursor, stays up while
 * any CWaitCursor or BeginWaitCursor lasts, comes back on Restore, and goes with the last end.
 */
#include "afx/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "afx/ui/message_map.h"
#include "tests/support/modal.h"

namespace {

// With no override cursor set, the application shows the arrow.
Qt::CursorShape Shown()
{
    QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, ShowsWhileAnyWaitLastsAndGoesWithTheLast)
{
    TestApplication();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    CCmdTarget target;
    {
        CWaitCursor outer;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            target.BeginWaitCursor();
            EXPECT_EQ(Shown(), Qt::WaitCursor);
            target.EndWaitCursor();
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        // A box changed the cursor; Restore shows the wait cursor again.
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
        outer.Restore();
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // An end without a beginning leaves the host's own cursor alone.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    // This end and the restore below follow no begin, so the cross cursor set just before must
    // survive them both.
    target.EndWaitCursor();
    target.RestoreWaitCursor();
    EXPECT_EQ(Shown(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
}

} // namespace
