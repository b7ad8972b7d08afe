// Menus: a table of item lists keyed by handle, system menus, and the host-answered popup.
#include "platform/windows/user/win_menu.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>

#include "platform/windows/user/win_message.h"
#include "platform/windows/user/window_record.h"
#include "platform/windows/win_thread.h"

namespace {

using kam_win::LowerAscii;

struct Item {
    std::wstring text;
    UINT id = 0;
    UINT type = MFT_STRING;
    UINT state = 0;
    uintptr_t data = 0;
    HMENU submenu = nullptr;
};

struct Menu {
    std::vector<Item> items;
};

// Handles count up from here in steps of 4 and are never given twice.
constexpr uintptr_t kFirstMenuHandle = 0x30000;
// A menu nests at most this deep; deeper submenus are refused, so that a menu can never hold itself.
constexpr int kMaxMenuDepth = 32;

struct MenuTable {
    std::recursive_mutex lock;
    std::map<uintptr_t, Menu> menus;
    uintptr_t next = kFirstMenuHandle;
    WinPopupAnswerer answerer = nullptr;
    void* context = nullptr;
    DWORD answer_thread = 0;  // the thread that set the answerer answers every popup
    std::vector<WinMenuItem> last;
    bool last_found = true;
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

Menu* Find(HMENU m) {
    auto& menus = Table().menus;
    const auto it = menus.find(reinterpret_cast<uintptr_t>(m));
    return it == menus.end() ? nullptr : &it->second;
}

HMENU Make() {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const uintptr_t h = t.next;
    t.next += 4;
    t.menus[h] = Menu{};
    return reinterpret_cast<HMENU>(h);
}

// Whether `inner` is `outer` or lies inside it (so that inserting outer into inner would loop).
bool Contains(HMENU outer, HMENU inner, int depth = 0) {
    if (outer == inner) return true;
    const Menu* m = Find(outer);
    if (!m || depth > kMaxMenuDepth) return true;
    for (const Item& i : m->items)
        if (i.submenu && Contains(i.submenu, inner, depth + 1)) return true;
    return false;
}

// The item of that id (searching submenus) or position; null when none is.
Item* Locate(HMENU menu, UINT item, bool by_position, HMENU* holder = nullptr, int depth = 0) {
    Menu* m = Find(menu);
    if (!m || depth > kMaxMenuDepth) return nullptr;
    if (by_position) {
        if (item >= m->items.size()) return nullptr;
        if (holder) *holder = menu;
        return &m->items[item];
    }
    for (Item& i : m->items) {
        if (!i.submenu && i.id == item && !(i.type & MFT_SEPARATOR)) {
            if (holder) *holder = menu;
            return &i;
        }
    }
    for (Item& i : m->items)
        if (i.submenu)
            if (Item* found = Locate(i.submenu, item, false, holder, depth + 1)) return found;
    return nullptr;
}

void DestroyTree(HMENU menu, int depth = 0) {
    Menu* m = Find(menu);
    if (!m) return;
    const std::vector<Item> items = m->items;
    Table().menus.erase(reinterpret_cast<uintptr_t>(menu));
    if (depth > kMaxMenuDepth) return;
    for (const Item& i : items)
        if (i.submenu) DestroyTree(i.submenu, depth + 1);
}

std::wstring Plain(const std::wstring& text) {
    std::wstring out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == L'\t') break;
        if (text[k] == L'&') {
            if (k + 1 < text.size() && text[k + 1] == L'&') out += text[++k];
            continue;
        }
        out += text[k];
    }
    return out;
}

std::vector<WinMenuItem> Describe(HMENU menu, int depth = 0) {
    std::vector<WinMenuItem> out;
    const Menu* m = Find(menu);
    if (!m || depth > kMaxMenuDepth) return out;
    for (const Item& i : m->items) {
        WinMenuItem w;
        w.text = Plain(i.text);
        w.id = i.id;
        w.type = i.type;
        w.state = i.state;
        w.data = i.data;
        w.has_submenu = i.submenu != nullptr;
        if (i.submenu) w.submenu = Describe(i.submenu, depth + 1);
        out.push_back(std::move(w));
    }
    return out;
}

std::wstring Trim(const std::wstring& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == L' ' || s[a] == L'\t')) ++a;
    while (b > a && (s[b - 1] == L' ' || s[b - 1] == L'\t')) --b;
    return s.substr(a, b - a);
}

bool ApplyInfo(Item& item, const MENUITEMINFOW& info) {
    if (info.fMask & MIIM_SUBMENU) item.submenu = info.hSubMenu;
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) item.type = info.fType;
    if ((info.fMask & (MIIM_TYPE | MIIM_STRING)) && !(item.type & MFT_SEPARATOR))
        item.text = info.dwTypeData ? info.dwTypeData : L"";
    if (info.fMask & MIIM_STATE) item.state = info.fState;
    if (info.fMask & MIIM_ID) item.id = info.wID;
    if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
    return true;
}

}  // namespace

HMENU CreatePopupMenu() { return Make(); }
HMENU CreateMenu() { return Make(); }

BOOL DestroyMenu(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    if (!Find(menu)) return FALSE;
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    return Find(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
    info.fType = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    info.fState = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    info.dwTypeData = const_cast<LPWSTR>(text);
    if (flags & MF_POPUP) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = reinterpret_cast<HMENU>(item);
    } else {
        info.wID = static_cast<UINT>(item);
    }
    return InsertMenuItemW(menu, 0xFFFFFFFFu, TRUE, &info);
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    if (!info) return FALSE;
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    Menu* m = Find(menu);
    if (!m) return FALSE;
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && (!Find(info->hSubMenu) || Contains(info->hSubMenu, menu)))
        return FALSE;
    Item fresh;
    ApplyInfo(fresh, *info);
    size_t at = m->items.size();
    if (byPosition) {
        at = std::min<size_t>(item, m->items.size());
    } else {
        for (size_t k = 0; k < m->items.size(); ++k)
            if (!m->items[k].submenu && m->items[k].id == item) {
                at = k;
                break;
            }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), fresh);
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
    if (!info) return FALSE;
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const Item* i = Locate(menu, item, byPosition != FALSE);
    if (!i) return FALSE;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = i->submenu;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = i->type;
    if (info->fMask & MIIM_STATE) info->fState = i->state;
    if (info->fMask & MIIM_ID) info->wID = i->id;
    if (info->fMask & MIIM_DATA) info->dwItemData = i->data;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        if (info->dwTypeData && info->cch > 0) {
            const size_t n = std::min<size_t>(info->cch - 1, i->text.size());
            std::wmemcpy(info->dwTypeData, i->text.data(), n);
            info->dwTypeData[n] = L'\0';
        }
        info->cch = static_cast<UINT>(i->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    if (!info) return FALSE;
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    Item* i = Locate(menu, item, byPosition != FALSE);
    if (!i) return FALSE;
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && (!Find(info->hSubMenu) || Contains(info->hSubMenu, menu)))
        return FALSE;
    return ApplyInfo(*i, *info) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const Menu* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size() || m->items[position].submenu)
        return 0xFFFFFFFFu;
    return m->items[position].id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    return m->items[position].submenu;
}

static BOOL Take(HMENU menu, UINT item, UINT flags, bool destroy) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    HMENU holder = nullptr;
    Item* i = Locate(menu, item, (flags & MF_BYPOSITION) != 0, &holder);
    if (!i) return FALSE;
    const HMENU submenu = i->submenu;
    Menu* m = Find(holder);
    m->items.erase(m->items.begin() + (i - m->items.data()));
    if (destroy && submenu) DestroyTree(submenu);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return Take(menu, item, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) { return Take(menu, item, flags, true); }

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    Item* i = Locate(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return 0xFFFFFFFFu;
    const UINT old = i->state & (MF_GRAYED | MF_DISABLED);
    i->state = (i->state & ~MFS_GRAYED) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    Item* i = Locate(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return 0xFFFFFFFFu;
    const DWORD old = i->state & MF_CHECKED;
    i->state = (i->state & ~MFS_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const Item* i = Locate(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return 0xFFFFFFFFu;
    return i->state | (i->type & MFT_SEPARATOR) | (i->submenu ? MF_POPUP : 0);
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
    return reinterpret_cast<HMENU>(kam_win::OnWindowThread(window, 0, [revert](kam_win::WindowRecord& r) -> LRESULT {
        if (revert && r.system_menu) {
            (void)DestroyMenu(r.system_menu);
            r.system_menu = nullptr;
        }
        if (!r.system_menu) {
            r.system_menu = CreatePopupMenu();
            (void)AppendMenuW(r.system_menu, MF_STRING, SC_RESTORE, L"&Restore");
            (void)AppendMenuW(r.system_menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
            (void)AppendMenuW(r.system_menu, MF_SEPARATOR, 0, nullptr);
            (void)AppendMenuW(r.system_menu, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
        }
        return revert ? 0 : reinterpret_cast<LRESULT>(r.system_menu);
    }));
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND window, const RECT*) {
    std::vector<WinMenuItem> shown;
    WinPopupAnswerer answerer = nullptr;
    void* context = nullptr;
    DWORD thread = 0;
    {
        MenuTable& t = Table();
        std::lock_guard<std::recursive_mutex> hold(t.lock);
        if (!Find(menu)) return FALSE;
        shown = Describe(menu);
        t.last = shown;
        t.last_found = true;
        answerer = t.answerer;
        context = t.context;
        thread = t.answer_thread;
    }
    if (shown.empty() || !answerer) return FALSE;
    // The answer is asked with no lock held: the host runs its idle step meanwhile. A worker's popup
    // is answered on the answerer's thread while the worker waits; a thread that has ended dismisses it.
    std::vector<std::wstring> path;
    (void)kam_win::OnThread(
        thread, 0,
        [&]() -> LRESULT {
            path = answerer(shown, context);
            return 0;
        },
        "a popup menu");
    if (path.empty()) return FALSE;
    const std::vector<WinMenuItem>* level = &shown;
    const WinMenuItem* chosen = nullptr;
    for (const std::wstring& step : path) {
        chosen = nullptr;
        if (!level) break;
        for (const WinMenuItem& i : *level)
            if (!(i.type & MFT_SEPARATOR) && LowerAscii(Trim(i.text)) == LowerAscii(Trim(step))) {
                chosen = &i;
                break;
            }
        if (!chosen) break;
        level = chosen->has_submenu ? &chosen->submenu : nullptr;
    }
    if (!chosen) {
        MenuTable& t = Table();
        std::lock_guard<std::recursive_mutex> hold(t.lock);
        t.last_found = false;
        return FALSE;
    }
    if (chosen->has_submenu || (chosen->state & (MF_GRAYED | MF_DISABLED))) return FALSE;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen->id);
    if (!(flags & TPM_NONOTIFY) && window) (void)PostMessageW(window, WM_COMMAND, MAKEWPARAM(chosen->id, 0), 0);
    return TRUE;
}

void WinSetPopupAnswerer(WinPopupAnswerer answerer, void* context) {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    t.answerer = answerer;
    t.context = context;
    t.answer_thread = answerer ? GetCurrentThreadId() : 0;
}

std::vector<WinMenuItem> WinLastPopupMenu() {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    return t.last;
}

bool WinLastPopupPathFound() {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    return t.last_found;
}

std::vector<WinMenuItem> WinDescribeMenu(HMENU menu) {
    std::lock_guard<std::recursive_mutex> hold(Table().lock);
    return Describe(menu);
}

int WinLiveMenuCount() {
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    return static_cast<int>(t.menus.size());
}
