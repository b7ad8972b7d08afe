// Message maps (our own macros). A class declares DECLARE_MESSAGE_MAP(); its source file lists its
// entries between BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(). Each entry holds a small
// function that calls the handler on the object, so handlers keep their own signatures. A class's
// entries are searched before its base's, first match first.
//
// Reflected entries (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_HSCROLL_REFLECT ...) belong to a
// control's class and receive what the control's parent reflects to it: a plain handler eats the
// message, an _EX handler answers whether it did.
#pragma once

#include "platform/windows/user/win_user_types.h"

class CCmdTarget;

// The message being routed; a handler sets result where the message has one.
struct AFX_MSG_CALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};
// Answers whether the entry handled the message.
using AFX_MSG_THUNK = bool (*)(CCmdTarget* target, AFX_MSG_CALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_*, or WM_REFLECT_BASE + WM_* for a reflected entry; 0 ends the list
    UINT nCode;     // notification code of WM_COMMAND and WM_NOTIFY entries
    UINT nID;       // control ids nID..nLastID of WM_COMMAND and WM_NOTIFY entries
    UINT nLastID;
    AFX_MSG_THUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

constexpr UINT WM_REFLECT_BASE = 0xBC00;

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, nullptr }                                                                       \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

#define KAM_AFX_THIS(t) static_cast<ThisClass*>(t)
#define KAM_AFX_ENTRY(message, code, id, last, ...)                                      \
    {(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(last), \
     [](CCmdTarget* t, AFX_MSG_CALL& c) -> bool {                                        \
         (void)c;                                                                        \
         __VA_ARGS__                                                                     \
     }},

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, fn) KAM_AFX_ENTRY(WM_COMMAND, 0, id, id, KAM_AFX_THIS(t)->fn(); return true;)
#define ON_COMMAND_EX(id, fn) KAM_AFX_ENTRY(WM_COMMAND, 0, id, id, return KAM_AFX_THIS(t)->fn(LOWORD(c.wParam)) != 0;)
#define ON_COMMAND_RANGE(id, last, fn) \
    KAM_AFX_ENTRY(WM_COMMAND, 0, id, last, KAM_AFX_THIS(t)->fn(LOWORD(c.wParam)); return true;)
#define ON_CONTROL(code, id, fn) KAM_AFX_ENTRY(WM_COMMAND, code, id, id, KAM_AFX_THIS(t)->fn(); return true;)
#define ON_CONTROL_RANGE(code, id, last, fn) \
    KAM_AFX_ENTRY(WM_COMMAND, code, id, last, KAM_AFX_THIS(t)->fn(LOWORD(c.wParam)); return true;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)

// WM_NOTIFY: fn(NMHDR*, LRESULT*); _EX: bool-like fn(UINT id, NMHDR*, LRESULT*); RANGE: fn(UINT id, NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                                                                \
    KAM_AFX_ENTRY(WM_NOTIFY, code, id, id, KAM_AFX_THIS(t)->fn(reinterpret_cast<NMHDR*>(c.lParam), &c.result); \
                  return true;)
#define ON_NOTIFY_EX(code, id, fn)                                                                          \
    KAM_AFX_ENTRY(WM_NOTIFY, code, id, id,                                                                  \
                  return KAM_AFX_THIS(t)->fn(static_cast<UINT>(reinterpret_cast<NMHDR*>(c.lParam)->idFrom), \
                                             reinterpret_cast<NMHDR*>(c.lParam), &c.result) != 0;)
#define ON_NOTIFY_RANGE(code, id, last, fn)                                                          \
    KAM_AFX_ENTRY(WM_NOTIFY, code, id, last,                                                         \
                  KAM_AFX_THIS(t)->fn(static_cast<UINT>(reinterpret_cast<NMHDR*>(c.lParam)->idFrom), \
                                      reinterpret_cast<NMHDR*>(c.lParam), &c.result);                \
                  return true;)

// Reflected to the control that sent them.
#define ON_CONTROL_REFLECT(code, fn) \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, KAM_AFX_THIS(t)->fn(); return true;)
#define ON_CONTROL_REFLECT_EX(code, fn) \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return KAM_AFX_THIS(t)->fn() != 0;)
#define ON_NOTIFY_REFLECT(code, fn)                                                   \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                            \
                  KAM_AFX_THIS(t)->fn(reinterpret_cast<NMHDR*>(c.lParam), &c.result); \
                  return true;)
#define ON_NOTIFY_REFLECT_EX(code, fn)                     \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, \
                  return KAM_AFX_THIS(t)->fn(reinterpret_cast<NMHDR*>(c.lParam), &c.result) != 0;)
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
#define ON_WM_HSCROLL_REFLECT()                                                                                        \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, KAM_AFX_THIS(t)->HScroll(LOWORD(c.wParam), HIWORD(c.wParam)); \
                  return true;)
#define ON_WM_VSCROLL_REFLECT()                                                                                        \
    KAM_AFX_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, KAM_AFX_THIS(t)->VScroll(LOWORD(c.wParam), HIWORD(c.wParam)); \
                  return true;)

// Any message: LRESULT fn(WPARAM, LPARAM). A registered message's variable must be set before the
// class's map is first used.
#define ON_MESSAGE(message, fn) \
    KAM_AFX_ENTRY(message, 0, 0, 0, c.result = KAM_AFX_THIS(t)->fn(c.wParam, c.lParam); return true;)
#define ON_REGISTERED_MESSAGE(variable, fn) ON_MESSAGE(variable, fn)

// Window messages, with the class library's handler names and signatures.
#define ON_WM_CREATE()                                                                              \
    KAM_AFX_ENTRY(WM_CREATE, 0, 0, 0,                                                               \
                  c.result = KAM_AFX_THIS(t)->OnCreate(reinterpret_cast<CREATESTRUCTW*>(c.lParam)); \
                  return true;)
#define ON_WM_DESTROY() KAM_AFX_ENTRY(WM_DESTROY, 0, 0, 0, KAM_AFX_THIS(t)->OnDestroy(); return true;)
#define ON_WM_NCDESTROY() KAM_AFX_ENTRY(WM_NCDESTROY, 0, 0, 0, KAM_AFX_THIS(t)->OnNcDestroy(); return true;)
#define ON_WM_CLOSE() KAM_AFX_ENTRY(WM_CLOSE, 0, 0, 0, KAM_AFX_THIS(t)->OnClose(); return true;)
#define ON_WM_PAINT() KAM_AFX_ENTRY(WM_PAINT, 0, 0, 0, KAM_AFX_THIS(t)->OnPaint(); return true;)
#define ON_WM_SIZE()                                                                                          \
    KAM_AFX_ENTRY(                                                                                            \
        WM_SIZE, 0, 0, 0,                                                                                     \
        KAM_AFX_THIS(t)->OnSize(static_cast<UINT>(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); \
        return true;)
#define ON_WM_MOVE()                                                                                         \
    KAM_AFX_ENTRY(WM_MOVE, 0, 0, 0, KAM_AFX_THIS(t)->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); \
                  return true;)
#define ON_WM_TIMER() \
    KAM_AFX_ENTRY(WM_TIMER, 0, 0, 0, KAM_AFX_THIS(t)->OnTimer(static_cast<UINT_PTR>(c.wParam)); return true;)
#define ON_WM_SHOWWINDOW()                                                                                 \
    KAM_AFX_ENTRY(WM_SHOWWINDOW, 0, 0, 0,                                                                  \
                  KAM_AFX_THIS(t)->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)); \
                  return true;)
#define ON_WM_ENABLE() \
    KAM_AFX_ENTRY(WM_ENABLE, 0, 0, 0, KAM_AFX_THIS(t)->OnEnable(static_cast<BOOL>(c.wParam)); return true;)
#define ON_WM_SETFOCUS()                                                                           \
    KAM_AFX_ENTRY(WM_SETFOCUS, 0, 0, 0,                                                            \
                  KAM_AFX_THIS(t)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); \
                  return true;)
#define ON_WM_KILLFOCUS()                                                                           \
    KAM_AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0,                                                            \
                  KAM_AFX_THIS(t)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); \
                  return true;)
#define KAM_AFX_KEY_ENTRY(message, fn)                                                                       \
    KAM_AFX_ENTRY(message, 0, 0, 0,                                                                          \
                  KAM_AFX_THIS(t)->fn(static_cast<UINT>(c.wParam), LOWORD(static_cast<uintptr_t>(c.lParam)), \
                                      HIWORD(static_cast<uintptr_t>(c.lParam)));                             \
                  return true;)
#define ON_WM_CHAR() KAM_AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() KAM_AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() KAM_AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define KAM_AFX_MOUSE_ENTRY(message, fn) \
    KAM_AFX_ENTRY(message, 0, 0, 0, KAM_AFX_THIS(t)->fn(static_cast<UINT>(c.wParam), CPoint(c.lParam)); return true;)
#define ON_WM_MOUSEMOVE() KAM_AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() KAM_AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() KAM_AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KAM_AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KAM_AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() KAM_AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() KAM_AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() KAM_AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define KAM_AFX_SCROLL_ENTRY(message, fn)                                                             \
    KAM_AFX_ENTRY(message, 0, 0, 0,                                                                   \
                  KAM_AFX_THIS(t)->fn(LOWORD(c.wParam), HIWORD(c.wParam), AfxScrollSender{c.lParam}); \
                  return true;)
#define ON_WM_HSCROLL() KAM_AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() KAM_AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define ON_WM_SYSCOMMAND()                                                                                      \
    KAM_AFX_ENTRY(WM_SYSCOMMAND, 0, 0, 0, KAM_AFX_THIS(t)->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam); \
                  return true;)
#define ON_WM_SETCURSOR()                                                                                     \
    KAM_AFX_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                      \
                  c.result = KAM_AFX_THIS(t)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                          LOWORD(static_cast<uintptr_t>(c.lParam)),           \
                                                          HIWORD(static_cast<uintptr_t>(c.lParam)));          \
                  return true;)
#define ON_WM_HELPINFO()                                                                                           \
    KAM_AFX_ENTRY(WM_HELP, 0, 0, 0, c.result = KAM_AFX_THIS(t)->OnHelpInfo(reinterpret_cast<HELPINFO*>(c.lParam)); \
                  return true;)
