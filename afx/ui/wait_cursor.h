// CWaitCursor: the application's wait cursor for as long as the object
// lives. Waits nest: the cursor comes back when the last one ends. Without a
// widget application there is no cursor, and nothing happens.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again after something (a message box) changed it.
    void Restore();
};
