// Message maps: the static tables that route a window's messages to the
// member functions of its class, and CCmdTarget, the root of every class
// that has one.
//
// A class declares its map with DECLARE_MESSAGE_MAP() and defines it in its
// source file, chained to its base class's map:
//
//     BEGIN_MESSAGE_MAP(CMyDialog, CDialog)
//         ON_BN_CLICKED(IDC_BTN_QUERY, &CMyDialog::OnBtnQuery)
//         ON_NOTIFY(NM_DBLCLK, IDC_LIST_RES, &CMyDialog::OnDblclkListRes)
//     END_MESSAGE_MAP()
//
// A message is looked up in the object's own map first and then in each
// base map in turn: the first matching entry handles it, so a derived class's
// entry wins over its base's, and the base's entries are still reached for
// everything the derived class does not map.
//
// Handlers are named with their class (&CMyDialog::OnBtnQuery), as MFC's
// wizards have written them since version 7; the entry checks the handler's
// signature at compile time. The ON_WM_ entries name no handler: standard
// C++ cannot name the member of a class the macro does not know, so CWnd
// declares those handlers virtual (OnPaint, OnDestroy, OnTimer, OnSize) and
// the entry decides whether the window's message reaches them.
#pragma once

#include <type_traits>

#include "afx/core/object.h"
#include "afx/ui/messages.h"

class CCmdTarget;

// One message as a handler entry receives it. pResult is where a
// notification handler leaves its result; it is never null.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT* pResult;
};

// Calls the entry's handler on the target with the message's arguments.
typedef void (*AFX_MSGHANDLER)(CCmdTarget* pTarget, const AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_COMMAND, WM_NOTIFY or another message; 0 ends the table
    UINT nCode;    // the control's notification code, for WM_COMMAND and WM_NOTIFY
    UINT nID;      // the control or command number: the first of a range
    UINT nLastID;  // the last of the range (nID for a single number)
    AFX_MSGHANDLER pfnHandler;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The first entry for the message, code and number in the map or the maps it
// chains to; null when none. For messages other than WM_COMMAND and
// WM_NOTIFY only the message is compared.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);

namespace afx::internal {

template <class>
struct MemberOf;
template <class C, class R, class... Args>
struct MemberOf<R (C::*)(Args...)> {
    using Class = C;
};

template <auto Handler>
using HandlerClass = typename MemberOf<decltype(Handler)>::Class;

// Handler calls, one per signature. A pointer to a virtual member calls the
// object's override.
template <auto Handler>
void CallCommandHandler(CCmdTarget* pTarget, const AFX_MSGCALL&)
{
    static_assert(std::is_same_v<decltype(Handler), void (HandlerClass<Handler>::*)()>,
                  "a command handler takes nothing and returns nothing");
    (static_cast<HandlerClass<Handler>*>(pTarget)->*Handler)();
}

template <auto Handler>
void CallNotifyHandler(CCmdTarget* pTarget, const AFX_MSGCALL& call)
{
    static_assert(std::is_same_v<decltype(Handler), void (HandlerClass<Handler>::*)(NMHDR*, LRESULT*)>,
                  "a notification handler takes the NMHDR and the result pointer");
    (static_cast<HandlerClass<Handler>*>(pTarget)->*Handler)(reinterpret_cast<NMHDR*>(call.lParam), call.pResult);
}

template <auto Handler>
void CallMessageHandler(CCmdTarget* pTarget, const AFX_MSGCALL& call)
{
    static_assert(std::is_same_v<decltype(Handler), LRESULT (HandlerClass<Handler>::*)(WPARAM, LPARAM)>,
                  "a message handler takes WPARAM and LPARAM and returns LRESULT");
    *call.pResult = (static_cast<HandlerClass<Handler>*>(pTarget)->*Handler)(call.wParam, call.lParam);
}

// The ON_WM_ entries' calls to CWnd's virtual handlers (afx/ui/wnd.cpp).
void CallOnPaint(CCmdTarget* pTarget, const AFX_MSGCALL& call);
void CallOnDestroy(CCmdTarget* pTarget, const AFX_MSGCALL& call);
void CallOnTimer(CCmdTarget* pTarget, const AFX_MSGCALL& call);
void CallOnSize(CCmdTarget* pTarget, const AFX_MSGCALL& call);

} // namespace afx::internal

// In the class declaration. Leaves the following members protected.
#define DECLARE_MESSAGE_MAP() \
private: \
    static const AFX_MSGMAP_ENTRY _messageEntries[]; \
\
protected: \
    static const AFX_MSGMAP messageMap; \
    static const AFX_MSGMAP* _GetBaseMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::_GetBaseMessageMap() { return &baseClass::messageMap; } \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return &theClass::messageMap; } \
    const AFX_MSGMAP theClass::messageMap = {&theClass::_GetBaseMessageMap, &theClass::_messageEntries[0]}; \
    const AFX_MSGMAP_ENTRY theClass::_messageEntries[] = {

#define END_MESSAGE_MAP() \
    {0, 0, 0, 0, nullptr} \
    } \
    ;

// WM_COMMAND from a control (its notification code) or a command number.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(id), \
     &afx::internal::CallCommandHandler<memberFxn>},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, 0, (UINT)(WORD)(id), (UINT)(WORD)(idLast), &afx::internal::CallCommandHandler<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// WM_NOTIFY from a control: void OnSomething(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(id), \
     &afx::internal::CallNotifyHandler<memberFxn>},

// Any message: LRESULT OnSomething(WPARAM wParam, LPARAM lParam).
#define ON_MESSAGE(message, memberFxn) {(UINT)(message), 0, 0, 0, &afx::internal::CallMessageHandler<memberFxn>},

// Window messages to CWnd's virtual handlers.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &afx::internal::CallOnPaint},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &afx::internal::CallOnDestroy},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &afx::internal::CallOnTimer},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, &afx::internal::CallOnSize},

// The root of the classes that handle messages: it holds the empty root map
// and looks commands up in the object's map.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Runs the handler of a WM_COMMAND entry for the number and code; FALSE
    // when the map has none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The application's wait cursor, counted: every Begin needs its End.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP messageMap;
    static const AFX_MSGMAP* _GetBaseMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Runs the first entry of the map chain for the message; FALSE when none.
    BOOL DispatchToMap(UINT nMessage, UINT nCode, UINT nID, const AFX_MSGCALL& call);

private:
    static const AFX_MSGMAP_ENTRY _messageEntries[];
};
