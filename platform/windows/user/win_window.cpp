// Window records: the handle table, classes, creation, destruction, tree, geometry, showing, focus.
#include "platform/windows/user/win_window.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>

#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/window_record.h"
#include "platform/windows/win_kernel_object.h"

namespace kam_win {
namespace {

// Handles count up from here in steps of 4, as pointers would, and are never given twice.
constexpr uintptr_t kFirstWindowHandle = 0x20000;
constexpr int kUseDefault = static_cast<int>(0x80000000u);

struct WindowTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<WindowRecord>> windows;  // by handle: creation order
    uintptr_t next = kFirstWindowHandle;
    std::map<std::wstring, std::pair<std::wstring, WNDPROC>> classes;  // registered, by lower-case name
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

uintptr_t Key(HWND h) { return reinterpret_cast<uintptr_t>(h); }

void Erase(HWND h) {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.windows.erase(Key(h));
}

std::vector<std::shared_ptr<WindowRecord>> Snapshot() {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    std::vector<std::shared_ptr<WindowRecord>> all;
    for (const auto& [k, r] : t.windows) all.push_back(r);
    return all;
}

POINT ScreenOrigin(const WindowRecord& r) {
    POINT p{r.rect.left, r.rect.top};
    if (r.parent) {
        if (const std::shared_ptr<WindowRecord> parent = OwnRecord(r.parent)) {
            const POINT q = ScreenOrigin(*parent);
            p.x += q.x;
            p.y += q.y;
        }
    }
    return p;
}

void CollectDescendants(const WindowRecord& r, std::vector<HWND>& out) {
    for (HWND c : r.children) {
        out.push_back(c);
        if (const std::shared_ptr<WindowRecord> child = OwnRecord(c)) CollectDescendants(*child, out);
    }
}

void SendDestroy(HWND h) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(h);
    if (!r) return;
    (void)SendMessageW(h, WM_DESTROY, 0, 0);
    const std::vector<HWND> children = r->children;
    for (HWND c : children) SendDestroy(c);
}

void SendNcDestroy(HWND h) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(h);
    if (!r) return;
    const std::vector<HWND> children = r->children;
    for (HWND c : children) SendNcDestroy(c);
    (void)SendMessageW(h, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(h);
    if (r->system_menu) (void)DestroyMenu(r->system_menu);
    r->system_menu = nullptr;
    Erase(h);
}

// Sends WM_SHOWWINDOW; the default procedure then changes the visibility.
void SendShow(HWND h, bool show, LPARAM status) { (void)SendMessageW(h, WM_SHOWWINDOW, show ? TRUE : FALSE, status); }

void SetVisibleBit(WindowRecord& r, bool visible) {
    if (visible)
        r.style |= WS_VISIBLE;
    else
        r.style &= ~WS_VISIBLE;
}

// The owned windows of the calling thread, in creation order.
std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (const std::shared_ptr<WindowRecord>& r : Snapshot())
        if (r->owner == owner && r->thread == CurrentThreadId()) owned.push_back(r->handle);
    return owned;
}

LRESULT Show(WindowRecord& r, int command) {
    const HWND h = r.handle;
    const bool was = (r.style & WS_VISIBLE) != 0;
    const int cx = r.rect.right - r.rect.left, cy = r.rect.bottom - r.rect.top;
    if (command == SW_HIDE) {
        if (was) SendShow(h, false, 0);
        return was;
    }
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        if (!was) SendShow(h, true, 0);
        if (!r.minimised) {
            r.minimised = true;
            for (HWND o : OwnedWindows(h))
                if (IsWindowVisible(o)) SendShow(o, false, SW_PARENTCLOSING);
            (void)SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return was;
    }
    if (!was) SendShow(h, true, 0);
    if (r.minimised && (command == SW_RESTORE || command == SW_SHOWNORMAL)) {
        r.minimised = false;
        for (HWND o : OwnedWindows(h)) SendShow(o, true, SW_PARENTOPENING);
        (void)SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)));
    }
    return was;
}

LRESULT Position(WindowRecord& r, int x, int y, int width, int height, UINT flags) {
    const HWND h = r.handle;
    RECT next = r.rect;
    if (!(flags & SWP_NOMOVE)) {
        next.right = x + (r.rect.right - r.rect.left);
        next.bottom = y + (r.rect.bottom - r.rect.top);
        next.left = x;
        next.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(width, 0);
        next.bottom = next.top + std::max(height, 0);
    }
    const bool moved = next.left != r.rect.left || next.top != r.rect.top;
    const bool sized = (next.right - next.left) != (r.rect.right - r.rect.left) ||
                       (next.bottom - next.top) != (r.rect.bottom - r.rect.top);
    r.rect = next;
    if (moved)
        (void)SendMessageW(h, WM_MOVE, 0,
                           MAKELPARAM(static_cast<uint32_t>(next.left), static_cast<uint32_t>(next.top)));
    if (sized)
        (void)SendMessageW(
            h, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<uint32_t>(next.right - next.left), static_cast<uint32_t>(next.bottom - next.top)));
    if (flags & SWP_SHOWWINDOW) (void)ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) (void)ShowWindow(h, SW_HIDE);
    return TRUE;
}

}  // namespace

std::wstring LowerAscii(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return lower;
}

std::wstring FoldCase(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = wchar_t(c + 0x20);
    return lower;
}

std::vector<std::shared_ptr<WindowRecord>> AllWindowRecords() { return Snapshot(); }

std::shared_ptr<WindowRecord> FindWindowRecord(HWND window) {
    if (!window) return nullptr;
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.windows.find(Key(window));
    return it == t.windows.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRecord> OwnRecord(HWND window) {
    std::shared_ptr<WindowRecord> r = FindWindowRecord(window);
    return r && r->thread == CurrentThreadId() ? r : nullptr;
}

LRESULT NotifyParentCommand(const WindowRecord& control, UINT code) {
    if (!control.parent) return 0;
    return SendMessageW(control.parent, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(control.id), code),
                        reinterpret_cast<LPARAM>(control.handle));
}

LRESULT NotifyParent(const WindowRecord& control, NMHDR& header, UINT code) {
    header.hwndFrom = control.handle;
    header.idFrom = control.id;
    header.code = code;
    if (!control.parent) return 0;
    return SendMessageW(control.parent, WM_NOTIFY, control.id, reinterpret_cast<LPARAM>(&header));
}

}  // namespace kam_win

using namespace kam_win;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    const std::wstring lower = LowerAscii(windowClass->lpszClassName);
    std::wstring canonical;
    if (BuiltinClassProcedure(lower, canonical)) return 0;
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.classes.count(lower)) return 0;
    t.classes[lower] = {windowClass->lpszClassName, windowClass->lpfnWndProc};
    return static_cast<ATOM>(0xC000 + t.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.classes.erase(LowerAscii(className)) == 1 ? TRUE : FALSE;
}

namespace {
struct CreationHook {
    WinCreationHook hook = nullptr;
    void* context = nullptr;
};
CreationHook& NextCreation() {
    thread_local CreationHook next;
    return next;
}
}  // namespace

void WinHookNextCreation(WinCreationHook hook, void* context) { NextCreation() = CreationHook{hook, context}; }

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!className || IS_INTRESOURCE(className)) return nullptr;
    const std::wstring lower = LowerAscii(className);
    std::wstring canonical;
    WNDPROC procedure = BuiltinClassProcedure(lower, canonical);
    if (!procedure) {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        const auto it = t.classes.find(lower);
        if (it == t.classes.end()) return nullptr;
        canonical = it->second.first;
        procedure = it->second.second;
    }
    auto r = std::make_shared<WindowRecord>();
    std::shared_ptr<WindowRecord> parent_record;
    if (style & WS_CHILD) {
        parent_record = OwnRecord(parent);
        if (!parent_record || parent_record->destroying) return nullptr;
        r->parent = parent;
        r->id = reinterpret_cast<UINT_PTR>(menu);
    } else if (parent) {
        // The owner is the top-level window of the one given.
        std::shared_ptr<WindowRecord> top = FindWindowRecord(parent);
        while (top && top->parent) top = FindWindowRecord(top->parent);
        if (!top) return nullptr;
        r->owner = top->handle;
    }
    r->class_name = canonical;
    r->proc = procedure;
    r->style = style;
    r->ex_style = exStyle;
    r->thread = CurrentThreadId();
    r->module = instance;
    if (x == kUseDefault) x = 0;
    if (y == kUseDefault) y = 0;
    if (width == kUseDefault || width < 0) width = 0;
    if (height == kUseDefault || height < 0) height = 0;
    r->rect = RECT{x, y, x + width, y + height};
    r->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
    {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        r->handle = reinterpret_cast<HWND>(t.next);
        t.next += 4;
        t.windows[Key(r->handle)] = r;
    }
    const HWND h = r->handle;
    if (parent_record) parent_record->children.push_back(h);
    CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    if (CreationHook& hook = NextCreation(); hook.hook) {
        const CreationHook once = hook;
        hook = CreationHook{};
        once.hook(h, once.context);
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    r->style &= ~WS_VISIBLE;  // WM_SHOWWINDOW sets it, once the window is made
    if (SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        (void)DestroyWindow(h);
        return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    (void)SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                       MAKELPARAM(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
    (void)SendMessageW(h, WM_MOVE, 0, MAKELPARAM(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    if (visible && IsWindow(h)) (void)ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r || r->destroying) return FALSE;
    r->destroying = true;
    for (HWND o : OwnedWindows(window)) (void)DestroyWindow(o);
    std::vector<HWND> family{window};
    CollectDescendants(*r, family);
    for (HWND h : family) {
        if (const std::shared_ptr<WindowRecord> d = OwnRecord(h)) d->destroying = true;
    }
    if (std::find(family.begin(), family.end(), ThreadFocus()) != family.end()) {
        const HWND focused = ThreadFocus();
        ThreadFocus() = nullptr;
        (void)SendMessageW(focused, WM_KILLFOCUS, 0, 0);
    }
    SendDestroy(window);
    SendNcDestroy(window);
    if (r->parent) {
        if (const std::shared_ptr<WindowRecord> parent = OwnRecord(r->parent)) {
            std::vector<HWND>& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) ? TRUE : FALSE; }

namespace {

std::atomic<HWND> g_foreground{nullptr};

}  // namespace

HWND GetForegroundWindow() {
    const HWND h = g_foreground.load();
    return h && IsWindow(h) ? h : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    if (!IsWindow(window)) return FALSE;
    g_foreground.store(window);
    return TRUE;
}

namespace {

std::mutex g_help_lock;
WinHelpRecorder g_help_recorder = nullptr;
void* g_help_context = nullptr;

}  // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_KEYF1: {
            // F1: help on the window with the focus, which passes up to its parent, or its owner.
            HELPINFO info{};
            info.cbSize = sizeof info;
            info.iContextType = HELPINFO_WINDOW;
            info.iCtrlId = (r->style & WS_CHILD) ? static_cast<int>(r->id) : 0;
            info.hItemHandle = window;
            const LRESULT answer = SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            WinHelpRecorder recorder = nullptr;
            void* context = nullptr;
            {
                std::lock_guard<std::mutex> hold(g_help_lock);
                recorder = g_help_recorder;
                context = g_help_context;
            }
            if (recorder) recorder(window, info, answer, context);
            return 0;
        }
        case WM_HELP: {
            const HWND up = r->parent ? r->parent : r->owner;
            return up ? SendMessageW(up, WM_HELP, wParam, lParam) : 0;
        }
        case WM_SETTEXT: r->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""; return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || !lParam) return 0;
            const size_t n = std::min(static_cast<size_t>(wParam) - 1, r->text.size());
            std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), r->text.data(), n);
            reinterpret_cast<wchar_t*>(lParam)[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(r->text.size());
        case WM_SETFONT: r->font = reinterpret_cast<void*>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(r->font);
        case WM_SHOWWINDOW:
            if (lParam == SW_PARENTCLOSING) {
                if (!(r->style & WS_VISIBLE)) return 0;
                r->hidden_with_owner = true;
            } else if (lParam == SW_PARENTOPENING) {
                if (!r->hidden_with_owner) return 0;
                r->hidden_with_owner = false;
            } else {
                r->hidden_with_owner = false;
            }
            SetVisibleBit(*r, wParam != 0);
            return 0;
        case WM_CLOSE: (void)DestroyWindow(window); return 0;
        case WM_SYSCOMMAND: {
            const UINT command = static_cast<UINT>(wParam) & 0xFFF0;
            if (command == SC_CLOSE) {
                if (r->system_menu && (GetMenuState(r->system_menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED)) return 0;
                (void)SendMessageW(window, WM_CLOSE, 0, 0);
            } else if (command == SC_MINIMIZE) {
                (void)ShowWindow(window, SW_MINIMIZE);
            } else if (command == SC_RESTORE) {
                (void)ShowWindow(window, SW_RESTORE);
            }
            return 0;
        }
        default: return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

HWND GetParent(HWND window) {
    return reinterpret_cast<HWND>(OnWindowThread(
        window, 0, [](WindowRecord& r) { return reinterpret_cast<LRESULT>(r.parent ? r.parent : r.owner); }));
}

HWND GetWindow(HWND window, UINT relation) {
    return reinterpret_cast<HWND>(OnWindowThread(window, 0, [relation](WindowRecord& r) -> LRESULT {
        if (relation == GW_OWNER) return reinterpret_cast<LRESULT>(r.owner);
        // The window handed out learns its position, so that the next step of a walk finds it at once.
        auto handOut = [](HWND h, std::size_t at) {
            if (const std::shared_ptr<WindowRecord> next = OwnRecord(h)) next->sibling_hint = at;
            return reinterpret_cast<LRESULT>(h);
        };
        if (relation == GW_CHILD) return r.children.empty() ? 0 : handOut(r.children.front(), 0);
        if (relation != GW_HWNDNEXT && relation != GW_HWNDPREV) return 0;
        const std::shared_ptr<WindowRecord> parent = OwnRecord(r.parent);
        if (!parent) return 0;
        const std::vector<HWND>& s = parent->children;
        std::size_t at = r.sibling_hint;
        if (at >= s.size() || s[at] != r.handle) {
            const auto it = std::find(s.begin(), s.end(), r.handle);
            if (it == s.end()) return 0;
            at = static_cast<std::size_t>(it - s.begin());
            r.sibling_hint = at;
        }
        if (relation == GW_HWNDNEXT) return at + 1 == s.size() ? 0 : handOut(s[at + 1], at + 1);
        return at == 0 ? 0 : handOut(s[at - 1], at - 1);
    }));
}

HWND GetDlgItem(HWND dialog, int id) {
    return reinterpret_cast<HWND>(OnWindowThread(dialog, 0, [id](WindowRecord& r) -> LRESULT {
        for (HWND c : r.children) {
            const std::shared_ptr<WindowRecord> child = OwnRecord(c);
            if (child && static_cast<int>(child->id) == id) return reinterpret_cast<LRESULT>(c);
        }
        return 0;
    }));
}

int GetDlgCtrlID(HWND window) {
    return static_cast<int>(OnWindowThread(window, 0, [](WindowRecord& r) { return static_cast<LRESULT>(r.id); }));
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
    if (!callback) return FALSE;
    std::vector<HWND> all;
    if (!OnWindowThread(parent, 0, [&all](WindowRecord& r) {
            CollectDescendants(r, all);
            return LRESULT(1);
        }))
        return FALSE;
    for (HWND h : all)
        if (IsWindow(h) && !callback(h, lParam)) break;
    return TRUE;
}

BOOL IsChild(HWND parent, HWND window) {
    for (HWND p = GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD ? GetParent(window) : nullptr; p;
         p = (GetWindowLongPtrW(p, GWL_STYLE) & WS_CHILD) ? GetParent(p) : nullptr)
        if (p == parent) return TRUE;
    return FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    return IsWindow(window) && SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                                                : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int count) {
    if (!text || count <= 0) return 0;
    text[0] = L'\0';
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    return OnWindowThread(window, 0, [index](WindowRecord& r) -> LRESULT {
        switch (index) {
            case GWLP_WNDPROC: return reinterpret_cast<LRESULT>(r.proc);
            case GWLP_HINSTANCE: return reinterpret_cast<LRESULT>(r.module);
            case GWLP_ID: return static_cast<LRESULT>(r.id);
            case GWL_STYLE: return static_cast<LRESULT>(r.style);
            case GWL_EXSTYLE: return static_cast<LRESULT>(r.ex_style);
            case GWLP_USERDATA: return r.user_data;
            default: return 0;
        }
    });
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    return OnWindowThread(window, 0, [index, value](WindowRecord& r) -> LRESULT {
        LRESULT old = 0;
        switch (index) {
            case GWLP_WNDPROC:
                if (!value) return 0;
                old = reinterpret_cast<LRESULT>(r.proc);
                r.proc = reinterpret_cast<WNDPROC>(value);
                return old;
            case GWLP_ID:
                old = static_cast<LRESULT>(r.id);
                r.id = static_cast<UINT_PTR>(value);
                return old;
            case GWL_STYLE:
                old = static_cast<LRESULT>(r.style);
                r.style = static_cast<DWORD>(value);
                return old;
            case GWL_EXSTYLE:
                old = static_cast<LRESULT>(r.ex_style);
                r.ex_style = static_cast<DWORD>(value);
                return old;
            case GWLP_USERDATA:
                old = r.user_data;
                r.user_data = value;
                return old;
            default: return 0;
        }
    });
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    return static_cast<BOOL>(
        OnWindowThread(window, FALSE, [=](WindowRecord& r) { return Position(r, x, y, width, height, flags); }));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!rect) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [rect](WindowRecord& r) -> LRESULT {
        const POINT o = ScreenOrigin(r);
        *rect = RECT{o.x, o.y, o.x + (r.rect.right - r.rect.left), o.y + (r.rect.bottom - r.rect.top)};
        return TRUE;
    }));
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!rect) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [rect](WindowRecord& r) -> LRESULT {
        *rect = RECT{0, 0, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top};
        return TRUE;
    }));
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!point) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [point](WindowRecord& r) -> LRESULT {
        const POINT o = ScreenOrigin(r);
        point->x += o.x;
        point->y += o.y;
        return TRUE;
    }));
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!point) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [point](WindowRecord& r) -> LRESULT {
        const POINT o = ScreenOrigin(r);
        point->x -= o.x;
        point->y -= o.y;
        return TRUE;
    }));
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    return reinterpret_cast<HWND>(OnWindowThread(parent, 0, [point](WindowRecord& r) -> LRESULT {
        const LONG w = r.rect.right - r.rect.left, h = r.rect.bottom - r.rect.top;
        if (point.x < 0 || point.y < 0 || point.x >= w || point.y >= h) return 0;
        for (HWND c : r.children) {
            const std::shared_ptr<WindowRecord> child = OwnRecord(c);
            if (!child || !(child->style & WS_VISIBLE)) continue;
            const RECT& cr = child->rect;
            if (point.x >= cr.left && point.x < cr.right && point.y >= cr.top && point.y < cr.bottom)
                return reinterpret_cast<LRESULT>(c);
        }
        return reinterpret_cast<LRESULT>(r.handle);
    }));
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [placement](WindowRecord& r) -> LRESULT {
        placement->flags = 0;
        placement->showCmd = r.minimised ? SW_SHOWMINIMIZED : (r.style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        placement->rcNormalPosition = r.rect;
        return TRUE;
    }));
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) || !IsWindow(window)) return FALSE;
    const RECT& n = placement->rcNormalPosition;
    if (!MoveWindow(window, n.left, n.top, n.right - n.left, n.bottom - n.top, TRUE)) return FALSE;
    (void)ShowWindow(window, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    return OnWindowThread(window, FALSE, [command](WindowRecord& r) { return Show(r, command); }) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [](WindowRecord& r) -> LRESULT {
        if (!(r.style & WS_VISIBLE)) return FALSE;
        for (std::shared_ptr<WindowRecord> p = OwnRecord(r.parent); p; p = OwnRecord(p->parent))
            if (!(p->style & WS_VISIBLE)) return FALSE;
        return TRUE;
    }));
}

BOOL IsIconic(HWND window) {
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [](WindowRecord& r) { return LRESULT(r.minimised); }));
}

void WinSetHelpRecorder(WinHelpRecorder recorder, void* context) {
    std::lock_guard<std::mutex> hold(g_help_lock);
    g_help_recorder = recorder;
    g_help_context = context;
}

namespace {

// Windows that paint and were invalidated since they last painted, in the order of invalidation.
std::mutex g_paint_lock;
std::vector<HWND> g_to_paint;

bool TakeFromPaintQueue(HWND window) {
    std::lock_guard<std::mutex> hold(g_paint_lock);
    const auto it = std::find(g_to_paint.begin(), g_to_paint.end(), window);
    if (it == g_to_paint.end()) return false;
    g_to_paint.erase(it);
    return true;
}

}  // namespace

int kam_win::PaintInvalidWindows() {
    std::vector<HWND> mine;
    {
        std::lock_guard<std::mutex> hold(g_paint_lock);
        if (g_to_paint.empty()) return 0;
        for (HWND w : g_to_paint)
            if (OwnRecord(w)) mine.push_back(w);
    }
    int painted = 0;
    for (HWND w : mine) {
        if (!TakeFromPaintQueue(w) || !IsWindowVisible(w)) continue;
        (void)SendMessageW(w, WM_PAINT, 0, 0);
        ++painted;
    }
    return painted;
}

// Only windows that paint (owner-drawn statics) take WM_PAINT; for the others there is nothing to draw.
BOOL UpdateWindow(HWND window) {
    if (!IsWindow(window)) return FALSE;
    if (TakeFromPaintQueue(window) && OwnRecord(window)) (void)SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    const std::shared_ptr<WindowRecord> r = FindWindowRecord(window);
    if (!r) return FALSE;
    if (r->paints) {
        std::lock_guard<std::mutex> hold(g_paint_lock);
        if (std::find(g_to_paint.begin(), g_to_paint.end(), window) == g_to_paint.end()) g_to_paint.push_back(window);
    }
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [enable](WindowRecord& r) -> LRESULT {
        const bool was_disabled = (r.style & WS_DISABLED) != 0;
        if (was_disabled == !enable) return was_disabled;
        if (enable)
            r.style &= ~WS_DISABLED;
        else
            r.style |= WS_DISABLED;
        (void)SendMessageW(r.handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
        return was_disabled;
    }));
}

BOOL IsWindowEnabled(HWND window) {
    return static_cast<BOOL>(
        OnWindowThread(window, FALSE, [](WindowRecord& r) { return LRESULT(!(r.style & WS_DISABLED)); }));
}

HWND SetFocus(HWND window) {
    if (window) {
        const std::shared_ptr<WindowRecord> r = FindWindowRecord(window);
        if (!r) return nullptr;
        if (r->thread != CurrentThreadId())
            return reinterpret_cast<HWND>(OnWindowThread(
                window, 0, [window](WindowRecord&) { return reinterpret_cast<LRESULT>(SetFocus(window)); }));
    }
    const HWND old = ThreadFocus();
    if (old == window) return old;
    ThreadFocus() = window;
    if (old) (void)SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && IsWindow(window) && ThreadFocus() == window)
        (void)SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    const HWND f = ThreadFocus();
    return IsWindow(f) ? f : nullptr;
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    if (!name) return FALSE;
    return static_cast<BOOL>(OnWindowThread(window, FALSE, [name, data](WindowRecord& r) {
        r.props[name] = data;
        return LRESULT(TRUE);
    }));
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
    if (!name) return nullptr;
    return reinterpret_cast<HANDLE>(OnWindowThread(window, 0, [name](WindowRecord& r) -> LRESULT {
        const auto it = r.props.find(name);
        return it == r.props.end() ? 0 : reinterpret_cast<LRESULT>(it->second);
    }));
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
    if (!name) return nullptr;
    return reinterpret_cast<HANDLE>(OnWindowThread(window, 0, [name](WindowRecord& r) -> LRESULT {
        const auto it = r.props.find(name);
        if (it == r.props.end()) return 0;
        const HANDLE data = it->second;
        r.props.erase(it);
        return reinterpret_cast<LRESULT>(data);
    }));
}

void WinSetWindowObject(HWND window, void* object) {
    (void)OnWindowThread(window, 0, [object](WindowRecord& r) {
        r.object = object;
        return LRESULT(0);
    });
}

void* WinGetWindowObject(HWND window) {
    return reinterpret_cast<void*>(
        OnWindowThread(window, 0, [](WindowRecord& r) { return reinterpret_cast<LRESULT>(r.object); }));
}

bool WinGetClassName(HWND window, wchar_t* name, int count) {
    if (!name || count <= 0) return false;
    name[0] = L'\0';
    const std::shared_ptr<WindowRecord> r = FindWindowRecord(window);
    if (!r) return false;
    const size_t n = std::min(static_cast<size_t>(count - 1), r->class_name.size());
    std::wmemcpy(name, r->class_name.data(), n);
    name[n] = L'\0';
    return true;
}

DWORD WinGetWindowThread(HWND window) {
    const std::shared_ptr<WindowRecord> r = FindWindowRecord(window);
    return r ? r->thread : 0;
}

int WinLiveWindowCount() {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return static_cast<int>(t.windows.size());
}

HWND WinFindTopLevelWindow(LPCWSTR caption) {
    if (!caption) return nullptr;
    HWND first = nullptr;
    for (const std::shared_ptr<WindowRecord>& r : Snapshot()) {
        if (r->parent) continue;
        const HWND h = r->handle;
        const int n = GetWindowTextLengthW(h);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        (void)GetWindowTextW(h, text.data(), n + 1);
        text.resize(static_cast<size_t>(n));
        if (text != caption) continue;
        // A hidden window may share its title with the one the user sees.
        if (IsWindowVisible(h)) return h;
        if (!first) first = h;
    }
    return first;
}
