// CCmdTarget and CWnd: a C++ object attached to a window record, with message-map dispatch.
//
// Routing of WM_COMMAND and WM_NOTIFY from control C at window W:
//   1. W's OnCommand / OnNotify (a class may override them to route first);
//   2. the base OnCommand / OnNotify reflects to C's CWnd (OnChildNotify): a plain reflected
//      handler eats the message, an _EX one answers whether it did;
//   3. W's map entries (the class's, then its bases');
//   4. DefWindowProc.
// Scroll messages (WM_HSCROLL, WM_VSCROLL from a control) go to W's handler when its map has one
// (whose base OnHScroll / OnVScroll reflects, then takes the default); otherwise they are reflected to
// the control first, then take the default.
//
// A window made through CWnd::Create / CreateEx is subclassed before its first message, so its map
// sees WM_NCCREATE and WM_CREATE; PreSubclassWindow runs first. After WM_NCDESTROY the CWnd is
// detached and PostNcDestroy runs (a class that owns itself deletes itself there).
#pragma once

#include "platform/mfc/afx_geometry.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_msg_map.h"
#include "platform/mfc/afx_object.h"
#include "platform/mfc/afx_string.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"

class CScrollBar;

class KAM_PLATFORM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    // Searches the map (this class's entries, then its bases') for a WM_COMMAND entry of the code and
    // id, or a WM_NOTIFY entry when nmhdr is given; true when an entry handled it.
    virtual bool OnCmdMsg(UINT id, int code, AFX_MSG_CALL& call);

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Runs the entries matching (message, code, id) in map order until one handles the call.
    bool DispatchMapEntries(UINT message, UINT code, UINT id, AFX_MSG_CALL& call);
};

class KAM_PLATFORM_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // Destroys the window if it still has one.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }  // NOLINT
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The permanent CWnd of the window in the calling module's state, else a temporary one (kept
    // until the window is gone); null for a null handle.
    static CWnd* FromHandle(HWND window);
    // The permanent CWnd alone; null when the calling module has none.
    static CWnd* FromHandlePermanent(HWND window);
    // Into the calling module's map; false when this has a window, the handle is not live or another
    // CWnd is attached to it.
    bool Attach(HWND window);
    HWND Detach();
    // Attach, then the window's procedure replaced by the class library's (the old one is the
    // default); PreSubclassWindow runs first.
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // className null: the class library's own window class. Style WS_CHILD makes id the control id.
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // Dispatch.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A control's side of reflection: its reflected entries for the message its parent got.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Sends the message to the CWnd of child (OnChildNotify); false when it has none or did not eat it.
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A message for this window or a descendant: Tab and Shift+Tab move the focus among the tab stops,
    // Enter sends the focused push button's click (else the default button's, else IDOK), Esc IDCANCEL;
    // anything else is dispatched. True for every message it took; false for other windows' messages.
    BOOL IsDialogMessage(MSG* msg);
    // The message being dispatched, to the default procedure.
    LRESULT Default();

    // Window.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removes, then adds, the bits; SWP flags given apply SWP_FRAMECHANGED as SetWindowPos does.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPWSTR text, int count) const;
    int GetWindowTextLength() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    BOOL IsChild(const CWnd* window) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure = nullptr);
    BOOL KillTimer(UINT_PTR id);
    // The module whose map holds this CWnd (the one that attached it).
    AFX_MODULE_STATE* ModuleState() const { return m_pModuleState; }

    // Handlers the maps name; each takes the default unless said otherwise.
    int OnCreate(CREATESTRUCTW* create);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    void OnEnable(BOOL enable);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnChar(UINT c, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    // Reflects to the control's CWnd first (the control of the message, whatever bar says); the
    // default when it does not eat the message.
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnHelpInfo(HELPINFO* info);

    DECLARE_MESSAGE_MAP()

protected:
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}

private:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    static void OnCreating(HWND window, void* self);
    void ReflectScrollOrDefault();
    WNDPROC m_pfnSuper = nullptr;
    AFX_MODULE_STATE* m_pModuleState = nullptr;
};

// The class library's window procedure: the attached CWnd's WindowProc in its module's state.
KAM_PLATFORM_API LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The class library's own window class (Create with a null class name) and its dialogs' class.
constexpr const wchar_t* kAfxWndClass = L"AfxWnd";
constexpr const wchar_t* kAfxDialogClass = L"#32770";

class KAM_PLATFORM_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

// The control of a scroll message, as the handler's parameter takes it: CWnd* (the control's CWnd),
// or CScrollBar* only when that CWnd is one (null otherwise, so that no handler reads a slider
// through the wrong type). Handlers of other controls' scrolls take CWnd*.
struct AfxScrollSender {
    LPARAM control;
    operator CWnd*() const { return CWnd::FromHandle(reinterpret_cast<HWND>(control)); }  // NOLINT
    operator CScrollBar*() const {                                                        // NOLINT
        return dynamic_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(control)));
    }
};
