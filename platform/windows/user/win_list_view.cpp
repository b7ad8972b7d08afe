// List views (list, report, owner data) and their header: items, sub-items, states with
// LVN_ITEMCHANGED on every change, columns, image lists, sorting, label edits and the user's clicks.
#include "platform/windows/user/win_list_view.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_user_input.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct ListItem {
    std::vector<std::wstring> texts{std::wstring()};  // the label, then one per sub-item
    int image = 0;
    UINT state = 0;
    LPARAM param = 0;
};

struct Column {
    std::wstring text;
    int width = 0;
    int fmt = 0;
};

struct ListState : ControlState {
    std::vector<ListItem> items;
    int owner_count = 0;
    std::map<int, UINT> owner_states;  // owner data: only the items whose state is not 0
    std::vector<Column> columns;
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    DWORD ex_style = 0;
    HWND header = nullptr;
    HWND label_edit = nullptr;
    int editing = -1;
};

struct HeaderState : ControlState {
    std::vector<int> formats;
};

bool OwnerData(const WindowRecord& r) { return (r.style & LVS_OWNERDATA) != 0; }
int Count(const WindowRecord& r, const ListState& s) {
    return OwnerData(r) ? s.owner_count : static_cast<int>(s.items.size());
}
bool Valid(const WindowRecord& r, const ListState& s, int i) { return i >= 0 && i < Count(r, s); }

UINT StateOf(const WindowRecord& r, const ListState& s, int i) {
    if (!OwnerData(r)) return s.items[static_cast<size_t>(i)].state;
    const auto it = s.owner_states.find(i);
    return it == s.owner_states.end() ? 0 : it->second;
}

void Store(const WindowRecord& r, ListState& s, int i, UINT state) {
    if (!OwnerData(r)) {
        s.items[static_cast<size_t>(i)].state = state;
    } else if (state) {
        s.owner_states[i] = state;
    } else {
        s.owner_states.erase(i);
    }
}

void Changed(WindowRecord& r, const ListState& s, int i, UINT old_state, UINT new_state) {
    NMLISTVIEW n{};
    n.iItem = i;
    n.uOldState = old_state;
    n.uNewState = new_state;
    n.uChanged = LVIF_STATE;
    n.lParam = !OwnerData(r) && i >= 0 ? s.items[static_cast<size_t>(i)].param : 0;
    (void)NotifyParent(r, n.hdr, LVN_ITEMCHANGED);
}

// One item's state under the mask; notifies when it changes.
void SetState(WindowRecord& r, ListState& s, int i, UINT state, UINT mask) {
    if (!Valid(r, s, i)) return;
    const UINT old_state = StateOf(r, s, i);
    const UINT new_state = (old_state & ~mask) | (state & mask);
    if (new_state == old_state) return;
    Store(r, s, i, new_state);
    Changed(r, s, i, old_state, new_state);
}

// Selecting one item of a single-selection list first deselects the others.
void SetStateChecked(WindowRecord& r, ListState& s, int i, UINT state, UINT mask) {
    if ((r.style & LVS_SINGLESEL) && (mask & state & LVIS_SELECTED))
        for (int k = 0; k < Count(r, s); ++k)
            if (k != i) SetState(r, s, k, 0, LVIS_SELECTED);
    SetState(r, s, i, state, mask);
}

void SetAll(WindowRecord& r, ListState& s, UINT state, UINT mask) {
    if (!OwnerData(r)) {
        for (int k = 0; k < Count(r, s); ++k) SetState(r, s, k, state, mask);
        return;
    }
    // Owner data: one notification for all, item -1, as Windows sends it.
    bool changed = false;
    if (state & mask) {
        for (int k = 0; k < s.owner_count; ++k) {
            const UINT old_state = StateOf(r, s, k), new_state = (old_state & ~mask) | (state & mask);
            changed = changed || old_state != new_state;
            Store(r, s, k, new_state);
        }
    } else {
        for (auto it = s.owner_states.begin(); it != s.owner_states.end();) {
            const UINT new_state = it->second & ~mask;
            changed = changed || new_state != it->second;
            if (new_state) {
                it->second = new_state;
                ++it;
            } else {
                it = s.owner_states.erase(it);
            }
        }
    }
    if (changed) Changed(r, s, -1, 0, state & mask);
}

std::wstring TextFrom(LPCWSTR text) { return text && text != LPSTR_TEXTCALLBACKW ? text : L""; }

void CopyText(const std::wstring& text, LPWSTR out, int room) {
    if (!out || room <= 0) return;
    const size_t n = std::min(static_cast<size_t>(room - 1), text.size());
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

int TextWidth(const WindowRecord& r, const std::wstring& text) {
    WinFontInfo info;
    const int height = r.font && WinGetFontInfo(static_cast<HFONT>(r.font), info) ? info.height : -11;
    return static_cast<int>(text.size()) * WinTextCharacterWidth(height);
}

// The room around a column's text, as the list draws it.
constexpr int kColumnTextMargin = 12;

LRESULT AutoWidth(WindowRecord& r, ListState& s, int column, int mode) {
    if (column < 0 || static_cast<size_t>(column) >= s.columns.size()) return FALSE;
    int width = 0;
    for (const ListItem& item : s.items)
        if (static_cast<size_t>(column) < item.texts.size())
            width = std::max(width, TextWidth(r, item.texts[static_cast<size_t>(column)]));
    width += kColumnTextMargin;
    if (mode == LVSCW_AUTOSIZE_USEHEADER) {
        width = std::max(width, TextWidth(r, s.columns[static_cast<size_t>(column)].text) + kColumnTextMargin);
        if (static_cast<size_t>(column) + 1 == s.columns.size()) {  // the last column fills the list
            int others = 0;
            for (size_t k = 0; k + 1 < s.columns.size(); ++k) others += s.columns[k].width;
            width = std::max<int>(width, (r.rect.right - r.rect.left) - others);
        }
    }
    s.columns[static_cast<size_t>(column)].width = width;
    return TRUE;
}

void SyncHeader(ListState& s) {
    if (const std::shared_ptr<WindowRecord> h = OwnRecord(s.header)) {
        HeaderState& hs = ControlOf<HeaderState>(*h);
        hs.formats.resize(s.columns.size(), 0);
    }
}

LRESULT Insert(WindowRecord& r, ListState& s, const LVITEMW* item) {
    if (!item || OwnerData(r) || item->iSubItem != 0) return -1;
    ListItem fresh;
    fresh.texts.resize(std::max<size_t>(1, s.columns.size()));
    if (item->mask & LVIF_TEXT) fresh.texts[0] = TextFrom(item->pszText);
    if (item->mask & LVIF_IMAGE) fresh.image = item->iImage;
    if (item->mask & LVIF_PARAM) fresh.param = item->lParam;
    if (item->mask & LVIF_STATE) fresh.state = item->state & item->stateMask;
    size_t at = std::min<size_t>(static_cast<size_t>(std::max(item->iItem, 0)), s.items.size());
    if (r.style & LVS_SORTASCENDING) {
        const std::wstring key = FoldCase(fresh.texts[0]);
        at = static_cast<size_t>(
            std::upper_bound(s.items.begin(), s.items.end(), key,
                             [](const std::wstring& k, const ListItem& i) { return k < FoldCase(i.texts[0]); }) -
            s.items.begin());
    }
    s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
    return static_cast<LRESULT>(at);
}

LRESULT SetItem(WindowRecord& r, ListState& s, const LVITEMW* item) {
    if (!item || !Valid(r, s, item->iItem)) return FALSE;
    if (!OwnerData(r)) {
        ListItem& it = s.items[static_cast<size_t>(item->iItem)];
        if (item->mask & LVIF_TEXT) {
            if (item->iSubItem < 0 || static_cast<size_t>(item->iSubItem) >= std::max<size_t>(1, s.columns.size()))
                return FALSE;
            if (it.texts.size() <= static_cast<size_t>(item->iSubItem))
                it.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
            it.texts[static_cast<size_t>(item->iSubItem)] = TextFrom(item->pszText);
        }
        if (item->iSubItem == 0 && (item->mask & LVIF_IMAGE)) it.image = item->iImage;
        if (item->iSubItem == 0 && (item->mask & LVIF_PARAM)) it.param = item->lParam;
    }
    if (item->iSubItem == 0 && (item->mask & LVIF_STATE))
        SetStateChecked(r, s, item->iItem, item->state, item->stateMask);
    return TRUE;
}

LRESULT GetItem(WindowRecord& r, ListState& s, LVITEMW* item) {
    if (!item || !Valid(r, s, item->iItem)) return FALSE;
    if (item->mask & LVIF_STATE) item->state = StateOf(r, s, item->iItem) & item->stateMask;
    if (OwnerData(r)) return TRUE;
    const ListItem& it = s.items[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        const size_t sub = static_cast<size_t>(std::max(item->iSubItem, 0));
        CopyText(sub < it.texts.size() ? it.texts[sub] : L"", item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE) item->iImage = it.image;
    if (item->mask & LVIF_PARAM) item->lParam = it.param;
    return TRUE;
}

void Activate(WindowRecord& r, int index, UINT code) {
    NMITEMACTIVATE n{};
    n.iItem = index;
    (void)NotifyParent(r, n.hdr, code);
}

}  // namespace

LRESULT CALLBACK HeaderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    HeaderState& s = ControlOf<HeaderState>(*r);
    HDITEMW* item = reinterpret_cast<HDITEMW*>(lParam);
    const bool valid = wParam < s.formats.size();
    switch (message) {
        case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s.formats.size());
        case HDM_GETITEMW:
            if (!valid || !item) return FALSE;
            if (item->mask & HDI_FORMAT) item->fmt = s.formats[wParam];
            return TRUE;
        case HDM_SETITEMW:
            if (!valid || !item) return FALSE;
            if (item->mask & HDI_FORMAT) s.formats[wParam] = item->fmt;
            return TRUE;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    ListState& s = ControlOf<ListState>(*r);
    const int i = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
        case WM_CREATE: {
            const DWORD visible = (r->style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE;
            s.header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | visible, 0, 0, r->rect.right - r->rect.left,
                                       kListRowHeight, window, nullptr, r->module, nullptr);
            return 0;
        }
        case LVM_GETITEMCOUNT: return Count(*r, s);
        case LVM_INSERTITEMW: return Insert(*r, s, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_DELETEITEM:
            if (OwnerData(*r) || !Valid(*r, s, i)) return FALSE;
            s.items.erase(s.items.begin() + i);
            return TRUE;
        case LVM_DELETEALLITEMS:
            s.items.clear();
            s.owner_states.clear();
            s.owner_count = 0;
            return TRUE;
        case LVM_SETITEMW: return SetItem(*r, s, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMW: return GetItem(*r, s, reinterpret_cast<LVITEMW*>(lParam));
        case LVM_SETITEMTEXTW: {
            LVITEMW* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item) return FALSE;
            LVITEMW set = *item;
            set.iItem = i;
            set.mask = LVIF_TEXT;
            return SetItem(*r, s, &set);
        }
        case LVM_GETITEMTEXTW: {
            LVITEMW* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item || OwnerData(*r) || !Valid(*r, s, i)) return 0;
            const ListItem& it = s.items[static_cast<size_t>(i)];
            const size_t sub = static_cast<size_t>(std::max(item->iSubItem, 0));
            const std::wstring text = sub < it.texts.size() ? it.texts[sub] : L"";
            CopyText(text, item->pszText, item->cchTextMax);
            return static_cast<LRESULT>(
                std::min<size_t>(text.size(), item->cchTextMax > 0 ? static_cast<size_t>(item->cchTextMax - 1) : 0));
        }
        case LVM_SETITEMSTATE: {
            const LVITEMW* item = reinterpret_cast<const LVITEMW*>(lParam);
            if (!item) return FALSE;
            if (i == -1) {
                SetAll(*r, s, item->state, item->stateMask);
                return TRUE;
            }
            if (!Valid(*r, s, i)) return FALSE;
            SetStateChecked(*r, s, i, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return Valid(*r, s, i) ? static_cast<LRESULT>(StateOf(*r, s, i) & static_cast<UINT>(lParam)) : 0;
        case LVM_GETNEXTITEM: {
            const UINT flags = static_cast<UINT>(lParam);
            for (int k = std::max(i + 1, 0); k < Count(*r, s); ++k) {
                const UINT state = StateOf(*r, s, k);
                if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
                if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
                return k;
            }
            return -1;
        }
        case LVM_GETSELECTEDCOUNT: {
            int n = 0;
            if (OwnerData(*r)) {
                for (const auto& [k, state] : s.owner_states) n += (state & LVIS_SELECTED) ? 1 : 0;
            } else {
                for (const ListItem& it : s.items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
            }
            return n;
        }
        case LVM_INSERTCOLUMNW: {
            const LVCOLUMNW* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!c || i < 0) return -1;
            const size_t at = std::min<size_t>(static_cast<size_t>(i), s.columns.size());
            Column column;
            if (c->mask & LVCF_TEXT) column.text = TextFrom(c->pszText);
            if (c->mask & LVCF_WIDTH) column.width = c->cx;
            if (c->mask & LVCF_FMT) column.fmt = c->fmt;
            s.columns.insert(s.columns.begin() + static_cast<std::ptrdiff_t>(at), column);
            if (at > 0)  // column 0 is the label itself
                for (ListItem& it : s.items)
                    if (it.texts.size() >= at)
                        it.texts.insert(it.texts.begin() + static_cast<std::ptrdiff_t>(at), std::wstring());
            SyncHeader(s);
            return static_cast<LRESULT>(at);
        }
        case LVM_DELETECOLUMN:
            if (i < 0 || static_cast<size_t>(i) >= s.columns.size()) return FALSE;
            s.columns.erase(s.columns.begin() + i);
            for (ListItem& it : s.items)
                if (static_cast<size_t>(i) < it.texts.size() && (i > 0 || it.texts.size() > 1))
                    it.texts.erase(it.texts.begin() + i);
            SyncHeader(s);
            return TRUE;
        case LVM_SETCOLUMNWIDTH: {
            const int width = static_cast<int>(static_cast<int32_t>(lParam));
            if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) return AutoWidth(*r, s, i, width);
            if (i < 0 || static_cast<size_t>(i) >= s.columns.size()) return FALSE;
            s.columns[static_cast<size_t>(i)].width = std::max(width, 0);
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH:
            return i >= 0 && static_cast<size_t>(i) < s.columns.size() ? s.columns[static_cast<size_t>(i)].width : 0;
        case LVM_SETIMAGELIST: {
            HIMAGELIST& slot = wParam == LVSIL_SMALL ? s.small : s.normal;
            const HIMAGELIST old = slot;
            slot = reinterpret_cast<HIMAGELIST>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? s.small : s.normal);
        case LVM_SORTITEMS: {
            const PFNLVCOMPARE compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
            if (!compare || OwnerData(*r)) return FALSE;
            std::stable_sort(s.items.begin(), s.items.end(), [&](const ListItem& a, const ListItem& b) {
                return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
            });
            return TRUE;
        }
        case LVM_SETITEMCOUNT:
            if (!OwnerData(*r)) return TRUE;
            if (i < 0 || i > kMaxOwnerDataItems) return FALSE;
            s.owner_count = i;
            s.owner_states.erase(s.owner_states.lower_bound(i), s.owner_states.end());
            return TRUE;
        case LVM_EDITLABELW: {
            if (!(r->style & LVS_EDITLABELS) || OwnerData(*r) || !Valid(*r, s, i)) return 0;
            NMLVDISPINFOW info{};
            info.item.iItem = i;
            info.item.mask = LVIF_TEXT;
            info.item.pszText = s.items[static_cast<size_t>(i)].texts[0].data();
            if (NotifyParent(*r, info.hdr, LVN_BEGINLABELEDITW) != 0) return 0;  // the parent refuses the edit
            if (!IsWindow(window) || !Valid(*r, s, i)) return 0;
            if (s.label_edit) DestroyWindow(s.label_edit);
            s.editing = i;
            s.label_edit =
                CreateWindowExW(0, WC_EDITW, s.items[static_cast<size_t>(i)].texts[0].c_str(), WS_CHILD | WS_VISIBLE, 0,
                                kListRowHeight * (i + 1), r->rect.right - r->rect.left, kListRowHeight, window, nullptr,
                                r->module, nullptr);
            return reinterpret_cast<LRESULT>(s.label_edit);
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = s.ex_style;
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            s.ex_style = (s.ex_style & ~mask) | (static_cast<DWORD>(lParam) & mask);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.ex_style;
        case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s.header);
        case LVM_GETTOPINDEX: return 0;
        case LVM_GETCOUNTPERPAGE: {
            const int header =
                (r->style & LVS_TYPEMASK) == LVS_REPORT && !(r->style & LVS_NOCOLUMNHEADER) ? kListRowHeight : 0;
            return std::max(0, (r->rect.bottom - r->rect.top - header) / kListRowHeight);
        }
        case LVM_ENSUREVISIBLE:
        case LVM_REDRAWITEMS:
        case LVM_SETBKCOLOR:
        case LVM_SETTEXTCOLOR:
        case LVM_SETTEXTBKCOLOR: return TRUE;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win

using namespace kam_win;

namespace {

std::shared_ptr<WindowRecord> ListFor(HWND list) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(list);
    return r && r->class_name == WC_LISTVIEWW && WinCanUserAct(list) ? r : nullptr;
}

}  // namespace

bool WinUserClickListItem(HWND list, int index, bool control) {
    const std::shared_ptr<WindowRecord> r = ListFor(list);
    if (!r) return false;
    ListState& s = ControlOf<ListState>(*r);
    if (index < -1 || index >= Count(*r, s)) return false;
    if (index >= 0 && control) {
        const UINT state = StateOf(*r, s, index);
        SetStateChecked(*r, s, index, (state & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        for (int k = 0; k < Count(*r, s); ++k)
            if (k != index) SetState(*r, s, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (index >= 0) SetState(*r, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    Activate(*r, index, NM_CLICK);
    return true;
}

bool WinUserDoubleClickListItem(HWND list, int index) {
    if (!WinUserClickListItem(list, index, false)) return false;
    Activate(*OwnRecord(list), index, NM_DBLCLK);
    return true;
}

bool WinUserClickListColumn(HWND list, int column) {
    const std::shared_ptr<WindowRecord> r = ListFor(list);
    if (!r || column < 0 || static_cast<size_t>(column) >= ControlOf<ListState>(*r).columns.size()) return false;
    NMLISTVIEW n{};
    n.iItem = -1;
    n.iSubItem = column;
    (void)NotifyParent(*r, n.hdr, LVN_COLUMNCLICK);
    return true;
}

bool WinUserRenameListItem(HWND list, int index, const wchar_t* text) {
    const std::shared_ptr<WindowRecord> r = ListFor(list);
    if (!r) return false;
    const HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(index), 0));
    if (!edit) return false;
    ListState& s = ControlOf<ListState>(*r);
    std::wstring typed = text ? text : L"";
    NMLVDISPINFOW info{};
    info.item.iItem = index;
    info.item.mask = LVIF_TEXT;
    info.item.pszText = text ? typed.data() : nullptr;
    const LRESULT keep = NotifyParent(*r, info.hdr, LVN_ENDLABELEDITW);
    if (IsWindow(list) && s.label_edit == edit) {
        s.label_edit = nullptr;
        s.editing = -1;
        (void)DestroyWindow(edit);
        if (keep && text && Valid(*r, s, index)) s.items[static_cast<size_t>(index)].texts[0] = typed;
    }
    return true;
}
