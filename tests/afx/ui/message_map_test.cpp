/*
 * Checks static message maps. Each class's table chains to its base class's table, and a lookup
 * walks that chain from the most derived map. The first entry that matches the message, the notify
 * code and the control id (or id range) wins. CModuleWnd and CHostWnd both handle button 2, so the
 * host's entry hides the module's while the module's other entries can still be reached. Handlers
 * append to g_calls, so each case checks which handler ran along with the value SendMessage
 * returned.
 */
#include "afx/ui/message_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/ui/wnd.h"
#include "tests/support/modal.h"

namespace {

// Shared by every handler; each case clears it before sending, so it holds only that message's
// calls.
std::vector<std::string> g_calls;

// A class as a module exports it, and a host's class derived from it.
class CModuleWnd : public CWnd {
protected:
    void OnFirst() { g_calls.push_back("module first"); }
    void OnSecond() { g_calls.push_back("module second"); }
    void OnRange() { g_calls.push_back("module range"); }
    // Sets the result to 1; the WM_NOTIFY send below expects that 1 back.
    void OnDblclk(NMHDR* pNMHDR, LRESULT* pResult)
    {
        g_calls.push_back("module dblclk " + std::to_string(pNMHDR->idFrom));
        *pResult = 1;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModuleWnd, CWnd)
    ON_BN_CLICKED(1, &CModuleWnd::OnFirst)
    ON_BN_CLICKED(2, &CModuleWnd::OnSecond)
    ON_COMMAND_RANGE(10, 12, &CModuleWnd::OnRange)
    ON_NOTIFY(NM_DBLCLK, 3, &CModuleWnd::OnDblclk)
END_MESSAGE_MAP()

class CHostWnd : public CModuleWnd {
public:
    // Reaches protected helpers of the map macros, so the test can compare the tables themselves.
    static const AFX_MSGMAP* BaseMap() { return _GetBaseMessageMap(); }
    static const AFX_MSGMAP* ModuleMap() { return &CModuleWnd::messageMap; }
    const AFX_MSGMAP* Map() const { return GetMessageMap(); }

protected:
    void OnSecondHere() { g_calls.push_back("host second"); }
    void OnEditChange() { g_calls.push_back("host change"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CModuleWnd)
    ON_BN_CLICKED(2, &CHostWnd::OnSecondHere)
    ON_EN_CHANGE(4, &CHostWnd::OnEditChange)
END_MESSAGE_MAP()

// A class without a map of its own uses its base's.
class CPlainHostWnd : public CHostWnd {};

// For each case SendMessage returns 1 when some entry handled the command and 0 when none matched.
TEST(MessageMap, ADerivedEntryWinsAndTheBaseEntriesAreStillReached)
{
    TestApplication();
    CHostWnd host;
    ASSERT_TRUE(host.Create(nullptr, "host", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    struct Case {
        UINT id;
        UINT code;
        LRESULT result;
        const char* call; // null: nothing handles it
    } cases[] = {
        {1, BN_CLICKED, 1, "module first"},
        {2, BN_CLICKED, 1, "host second"},
        {10, 0, 1, "module range"},
        {12, 0, 1, "module range"},
        {13, 0, 0, nullptr},
        {4, EN_CHANGE, 1, "host change"},
        {4, BN_CLICKED, 0, nullptr}, // another code of the same control
        {1, EN_CHANGE, 0, nullptr},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // MAKEWPARAM puts the id in the low word and the notify code in the high word, the layout
        // a WM_COMMAND lookup reads.
        EXPECT_EQ(host.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code)), c.result) << c.id << "/" << c.code;
        EXPECT_EQ(g_calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << c.id << "/" << c.code;
    }

    g_calls.clear();
    // NMHDR holds the sender window, idFrom and code; only code NM_DBLCLK from id 3 matches the
    // module's ON_NOTIFY, so the NM_CLICK send below returns 0 and logs nothing.
    NMHDR header{nullptr, 3, NM_DBLCLK};
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&header)), 1);
    NMHDR other{nullptr, 3, NM_CLICK};
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"module dblclk 3"});
    host.DestroyWindow();
    // Deleting deferred objects here means the destroyed window's Qt objects do not outlive the
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MessageMap, MapsChainToTheirBaseThroughStaticTables)
{
    CHostWnd host;
    CPlainHostWnd plain;
    EXPECT_EQ(CHostWnd::BaseMap(), CHostWnd::ModuleMap());
    EXPECT_EQ(plain.Map(), host.Map());
    // From the host's map the chain reaches the module's, the window's and
    // the root's, and ends.
    const AFX_MSGMAP* map = host.Map();
    int depth = 0;
    // A map whose pfnGetBaseMap is null ends the walk. Host, module, CWnd and the root make four
    // steps.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        ++depth;
    EXPECT_EQ(depth, 4);

    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(host.Map(), WM_COMMAND, BN_CLICKED, 2);
    ASSERT_NE(entry, nullptr);
    // Id 2 resolves to the host's own first entry, not the module's ON_BN_CLICKED(2), because the
    // derived table is searched first.
    EXPECT_EQ(entry, &host.Map()->lpEntries[0]);
    entry = AfxFindMessageEntry(host.Map(), WM_COMMAND, BN_CLICKED, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &CHostWnd::ModuleMap()->lpEntries[0]);
    EXPECT_EQ(AfxFindMessageEntry(host.Map(), WM_COMMAND, BN_CLICKED, 99), nullptr);
    // A null map finds nothing, which gives the end case of the chain walk.
    EXPECT_EQ(AfxFindMessageEntry(nullptr, WM_COMMAND, BN_CLICKED, 1), nullptr);

    // A command without a window goes through the same map.
    g_calls.clear();
    // Id 11 lies in the module's 10 to 12 range; 14 lies outside it, so it returns false and adds
    // no call.
    EXPECT_TRUE(host.OnCmdMsg(11, 0));
    EXPECT_FALSE(host.OnCmdMsg(14, 0));
    EXPECT_EQ(g_calls, std::vector<std::string>{"module range"});
}

} // namespace
