// CCmdTarget and CWnd: attaching, subclassing, the window procedure and routing.
#include "platform/mfc/afx_wnd.h"

#include <vector>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/win_keyboard.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CCmdTarget, CObject)
KAM_IMPLEMENT_PLATFORM_DYNCREATE(CWnd, CCmdTarget)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CScrollBar, CWnd)

namespace {

// The message each thread is dispatching, innermost, for CWnd::Default.
AFX_MSG_CALL*& CurrentCall() {
    thread_local AFX_MSG_CALL* current = nullptr;
    return current;
}

constexpr DWORD kEsWantReturn = 0x1000;

void RegisterClasses() {
    for (const wchar_t* name : {kAfxWndClass, kAfxDialogClass}) {
        WNDCLASSW c{};
        c.lpfnWndProc = DefWindowProcW;  // each window is subclassed by its CWnd
        c.lpszClassName = name;
        (void)RegisterClassW(&c);  // refused once registered: the class stays
    }
}

bool IsPushButton(HWND window) {
    wchar_t name[32];
    if (!WinGetClassName(window, name, 32) || std::wstring(name) != WC_BUTTONW) return false;
    const DWORD type = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The direct child of parent that is or holds window; null when none is.
HWND ChildHolding(HWND parent, HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        const HWND up = (static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_CHILD) ? GetParent(w) : nullptr;
        if (up == parent) return w;
        if (!up) return nullptr;
    }
    return nullptr;
}

}  // namespace

// The root of every map: no entries, no base.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::DispatchMapEntries(UINT message, UINT code, UINT id, AFX_MSG_CALL& call) {
    const UINT base = message >= WM_REFLECT_BASE ? message - WM_REFLECT_BASE : message;
    const bool by_code = base == WM_COMMAND || base == WM_NOTIFY;
    const bool by_id = by_code && message < WM_REFLECT_BASE;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) {
            if (e->nMessage != message) continue;
            if (by_code && e->nCode != code) continue;
            if (by_id && (id < e->nID || id > e->nLastID)) continue;
            if (e->pfn(this, call)) return true;
        }
    }
    return false;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, AFX_MSG_CALL& call) {
    return DispatchMapEntries(call.message, static_cast<UINT>(code), id, call);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (m_hWnd && WinGetWindowObject(m_hWnd) == this) {
        (void)::DestroyWindow(m_hWnd);  // detaches at WM_NCDESTROY
        if (m_hWnd) (void)Detach();     // a window of another thread cannot be destroyed from here
    }
}

CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (CWnd* w = state->LookupPermanent(window)) return w;
    return state->Temporary(window);
}

CWnd* CWnd::FromHandlePermanent(HWND window) { return window ? AfxGetModuleState()->LookupPermanent(window) : nullptr; }

bool CWnd::Attach(HWND window) {
    if (m_hWnd || !::IsWindow(window) || WinGetWindowObject(window)) return false;
    m_hWnd = window;
    m_pModuleState = AfxGetModuleState();
    m_pModuleState->SetPermanent(window, this);
    WinSetWindowObject(window, this);
    return true;
}

HWND CWnd::Detach() {
    const HWND window = m_hWnd;
    if (!window) return nullptr;
    if (WinGetWindowObject(window) == this) WinSetWindowObject(window, nullptr);
    if (m_pModuleState && m_pModuleState->LookupPermanent(window) == this) m_pModuleState->RemovePermanent(window);
    m_hWnd = nullptr;
    m_pModuleState = nullptr;
    return window;
}

bool CWnd::SubclassWindow(HWND window) {
    if (!Attach(window)) return false;
    PreSubclassWindow();
    const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (old != &AfxWndProc) {
        m_pfnSuper = old;
        (void)SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    const HWND item = parent && parent->m_hWnd ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item && SubclassWindow(item);
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    if (m_pfnSuper) (void)SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::OnCreating(HWND window, void* self) { (void)static_cast<CWnd*>(self)->SubclassWindow(window); }

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void* param) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, void* param) {
    if (m_hWnd) return FALSE;
    RegisterClasses();
    WinHookNextCreation(&CWnd::OnCreating, this);
    const HWND window = CreateWindowExW(exStyle, className ? className : kAfxWndClass, windowName, style, x, y, width,
                                        height, parent, menuOrId, AfxGetInstanceHandle(), param);
    WinHookNextCreation(nullptr, nullptr);  // unused when the window manager refused at once
    return window != nullptr && m_hWnd == window;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = static_cast<CWnd*>(WinGetWindowObject(window));
    if (!w) return DefWindowProcW(window, message, wParam, lParam);
    AFX_MAINTAIN_STATE2 state(w->m_pModuleState);
    const LRESULT result = w->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY && WinGetWindowObject(window) == w) {
        w->m_pfnSuper = nullptr;
        (void)w->Detach();
        w->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    AFX_MSG_CALL call{message, wParam, lParam, 0};
    AFX_MSG_CALL* const outer = CurrentCall();
    CurrentCall() = &call;
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    CurrentCall() = outer;
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) return lParam && OnNotify(wParam, lParam, result);
    // An owner-drawn control draws itself, in its CWnd, before the parent's map is asked.
    if (message == WM_DRAWITEM && lParam) {
        const HWND item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        if (item && item != m_hWnd && ReflectLastMsg(item, message, wParam, lParam, result)) return TRUE;
    }
    AFX_MSG_CALL call{message, wParam, lParam, 0};
    if (DispatchMapEntries(message, 0, 0, call)) {
        *result = call.result;
        return TRUE;
    }
    // Unmapped scroll messages of a control go to the control first.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam)
        return ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, result);
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pfnSuper ? CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const AFX_MSG_CALL* c = CurrentCall();
    return c ? DefWindowProc(c->message, c->wParam, c->lParam) : 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const auto control = reinterpret_cast<HWND>(lParam);
    if (control && control != m_hWnd && ReflectLastMsg(control, WM_COMMAND, wParam, lParam)) return TRUE;
    AFX_MSG_CALL call{WM_COMMAND, wParam, lParam, 0};
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), call);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom && header->hwndFrom != m_hWnd &&
        ReflectLastMsg(header->hwndFrom, WM_NOTIFY, wParam, lParam, result))
        return TRUE;
    AFX_MSG_CALL call{WM_NOTIFY, wParam, lParam, 0};
    if (!OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(header->code), call)) return FALSE;
    *result = call.result;
    return TRUE;
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* c = FromHandlePermanent(child);
    if (!c) return FALSE;
    LRESULT ignored = 0;
    AFX_MAINTAIN_STATE2 state(c->m_pModuleState);
    return c->OnChildNotify(message, wParam, lParam, result ? result : &ignored);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    AFX_MSG_CALL call{message, wParam, lParam, 0};
    UINT code = 0;
    switch (message) {
        case WM_COMMAND: code = HIWORD(wParam); break;
        case WM_NOTIFY: code = reinterpret_cast<const NMHDR*>(lParam)->code; break;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: break;
        default: return FALSE;
    }
    if (!DispatchMapEntries(WM_REFLECT_BASE + message, code, 0, call)) return FALSE;
    if (result) *result = message == WM_COMMAND ? 1 : call.result;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::IsDialogMessage(MSG* msg) {
    if (!msg || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
    const int k = static_cast<int>(msg->wParam);
    const bool special = key && (msg->message == WM_CHAR ? (k == L'\t' || k == L'\r' || k == 0x1B)
                                                         : (k == VK_TAB || k == VK_RETURN || k == VK_ESCAPE));
    const HWND focus = ::GetFocus();
    const bool wants_return = k == VK_RETURN && focus &&
                              (static_cast<DWORD>(GetWindowLongPtrW(focus, GWL_STYLE)) &
                               (ES_MULTILINE | kEsWantReturn)) == (ES_MULTILINE | kEsWantReturn);
    if (!special || wants_return) {
        (void)TranslateMessage(msg);
        (void)DispatchMessageW(msg);
        return TRUE;
    }
    if (msg->message != WM_KEYDOWN) return TRUE;  // the key's other messages are taken with it
    if (k == VK_TAB) {
        std::vector<HWND> stops;
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if ((static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE)) & WS_TABSTOP) && ::IsWindowVisible(c) &&
                ::IsWindowEnabled(c))
                stops.push_back(c);
        if (stops.empty()) return TRUE;
        const HWND current = ChildHolding(m_hWnd, focus);
        size_t at = stops.size();
        for (size_t i = 0; i < stops.size(); ++i)
            if (stops[i] == current) at = i;
        const bool back = WinIsKeyDown(VK_SHIFT);
        const size_t n = stops.size();
        const size_t next = at == n ? (back ? n - 1 : 0) : (back ? (at + n - 1) % n : (at + 1) % n);
        (void)::SetFocus(stops[next]);
        return TRUE;
    }
    HWND button = nullptr;
    int id = IDCANCEL;
    if (k == VK_RETURN) {
        id = IDOK;
        if (focus && ChildHolding(m_hWnd, focus) == focus && IsPushButton(focus)) {
            button = focus;
        } else {
            for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c && !button; c = ::GetWindow(c, GW_HWNDNEXT))
                if (IsPushButton(c) &&
                    (static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                    button = c;
        }
        if (button) id = ::GetDlgCtrlID(button);
    }
    if (!button) button = ::GetDlgItem(m_hWnd, id);
    if (button && !::IsWindowEnabled(button)) return TRUE;  // a person's Enter on a greyed default does nothing
    (void)::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
    return TRUE;
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    if (!m_hWnd) return FALSE;
    const DWORD old = GetStyle(), next = (old & ~remove) | add;
    if (old == next) return FALSE;
    (void)SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    if (flags)
        (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                             flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    if (!m_hWnd) return FALSE;
    const DWORD old = GetExStyle(), next = (old & ~remove) | add;
    if (old == next) return FALSE;
    (void)SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    if (flags)
        (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                             flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::UpdateWindow() { (void)::UpdateWindow(m_hWnd); }
void CWnd::Invalidate(BOOL erase) { (void)::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { (void)::InvalidateRect(m_hWnd, rect, erase); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
void CWnd::SetWindowText(LPCWSTR text) { (void)::SetWindowTextW(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
    buffer.resize(static_cast<size_t>(::GetWindowTextW(m_hWnd, buffer.data(), n + 1)));
    text = CString(buffer);
}

int CWnd::GetWindowText(LPWSTR text, int count) const { return ::GetWindowTextW(m_hWnd, text, count); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    (void)::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT& r, BOOL repaint) {
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetWindowRect(RECT* rect) const { (void)::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(RECT* rect) const { (void)::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(POINT* point) const { (void)::ClientToScreen(m_hWnd, point); }
void CWnd::ScreenToClient(POINT* point) const { (void)::ScreenToClient(m_hWnd, point); }

void CWnd::ClientToScreen(RECT* rect) const {
    ClientToScreen(reinterpret_cast<POINT*>(&rect->left));
    ClientToScreen(reinterpret_cast<POINT*>(&rect->right));
}

void CWnd::ScreenToClient(RECT* rect) const {
    ScreenToClient(reinterpret_cast<POINT*>(&rect->left));
    ScreenToClient(reinterpret_cast<POINT*>(&rect->right));
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }

CWnd* CWnd::GetTopLevelParent() const {
    HWND w = m_hWnd;
    while (w && (static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_CHILD)) w = ::GetParent(w);
    return FromHandle(w);
}

CWnd* CWnd::GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
BOOL CWnd::IsChild(const CWnd* window) const { return window && ::IsChild(m_hWnd, window->m_hWnd); }
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
}

void CWnd::SetDlgItemText(int id, LPCWSTR text) { (void)::SetDlgItemTextW(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, CString& text) const {
    const HWND item = ::GetDlgItem(m_hWnd, id);
    text.Empty();
    if (!item) return 0;
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::CheckDlgButton(int id, UINT check) { (void)::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::CheckRadioButton(int first, int last, int check) { (void)::CheckRadioButton(m_hWnd, first, last, check); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    return ::SetTimer(m_hWnd, id, elapse, procedure);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

int CWnd::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { (void)Default(); }
void CWnd::OnNcDestroy() { (void)Default(); }
void CWnd::OnClose() { (void)Default(); }
void CWnd::OnPaint() { (void)Default(); }
void CWnd::OnSize(UINT, int, int) { (void)Default(); }
void CWnd::OnMove(int, int) { (void)Default(); }
void CWnd::OnTimer(UINT_PTR) { (void)Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { (void)Default(); }
void CWnd::OnEnable(BOOL) { (void)Default(); }
void CWnd::OnSetFocus(CWnd*) { (void)Default(); }
void CWnd::OnKillFocus(CWnd*) { (void)Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { (void)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { (void)Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { (void)Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { (void)Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { (void)Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { (void)Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { (void)Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { (void)Default(); }

// The control of the scroll message being dispatched first, then the default.
void CWnd::ReflectScrollOrDefault() {
    const AFX_MSG_CALL* c = CurrentCall();
    if (c && c->lParam && ReflectLastMsg(reinterpret_cast<HWND>(c->lParam), c->message, c->wParam, c->lParam)) return;
    (void)Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { ReflectScrollOrDefault(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { ReflectScrollOrDefault(); }

void CWnd::OnSysCommand(UINT, LPARAM) { (void)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
