// Combo boxes: items with data, the case-insensitive sort, prefix search, the silent CB_SETCURSEL and
// the user's pick (CBN_SELCHANGE, then CBN_SELENDOK).
#include <algorithm>
#include <cwchar>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct ComboItem {
    std::wstring text;
    std::wstring folded;
    LRESULT data = 0;
};

struct ComboState : ControlState {
    std::vector<ComboItem> items;
    int selected = -1;
};

void Select(WindowRecord& r, ComboState& c, int index) {
    c.selected = index;
    r.text = index >= 0 ? c.items[static_cast<size_t>(index)].text : L"";
}

bool Valid(const ComboState& c, WPARAM index) { return static_cast<intptr_t>(index) >= 0 && index < c.items.size(); }

// After `start` (-1: from the top), wrapping; prefix or whole text, case ignored.
LRESULT Find(const ComboState& c, WPARAM start, LPARAM text, bool exact) {
    if (!text || c.items.empty()) return CB_ERR;
    const std::wstring key = FoldCase(reinterpret_cast<LPCWSTR>(text));
    const size_t n = c.items.size();
    const size_t first = Valid(c, start) ? static_cast<size_t>(start) + 1 : 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (first + k) % n;
        const std::wstring& f = c.items[i].folded;
        if (exact ? f == key : f.compare(0, key.size(), key) == 0) return static_cast<LRESULT>(i);
    }
    return CB_ERR;
}

LRESULT Insert(WindowRecord& r, ComboState& c, size_t at, LPARAM text) {
    if (!text) return CB_ERR;
    ComboItem item{reinterpret_cast<LPCWSTR>(text), FoldCase(reinterpret_cast<LPCWSTR>(text)), 0};
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (c.selected >= static_cast<int>(at)) Select(r, c, c.selected + 1);
    return static_cast<LRESULT>(at);
}

}  // namespace

bool ComboUserPick(WindowRecord& r, int index) {
    ComboState& c = ControlOf<ComboState>(r);
    if (index < 0 || static_cast<size_t>(index) >= c.items.size()) return false;
    Select(r, c, index);
    (void)NotifyParentCommand(r, CBN_SELCHANGE);
    (void)NotifyParentCommand(r, CBN_SELENDOK);
    return true;
}

LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    ComboState& c = ControlOf<ComboState>(*r);
    switch (message) {
        case CB_ADDSTRING: {
            if (!lParam) return CB_ERR;
            size_t at = c.items.size();
            if (r->style & CBS_SORT) {
                const std::wstring key = FoldCase(reinterpret_cast<LPCWSTR>(lParam));
                at = static_cast<size_t>(
                    std::upper_bound(c.items.begin(), c.items.end(), key,
                                     [](const std::wstring& k, const ComboItem& i) { return k < i.folded; }) -
                    c.items.begin());
            }
            return Insert(*r, c, at, lParam);
        }
        case CB_INSERTSTRING:
            if (static_cast<intptr_t>(wParam) == -1) return Insert(*r, c, c.items.size(), lParam);
            if (wParam > c.items.size()) return CB_ERR;
            return Insert(*r, c, static_cast<size_t>(wParam), lParam);
        case CB_DELETESTRING: {
            if (!Valid(c, wParam)) return CB_ERR;
            const int at = static_cast<int>(wParam);
            c.items.erase(c.items.begin() + at);
            if (c.selected == at)
                Select(*r, c, -1);
            else if (c.selected > at)
                c.selected--;
            return static_cast<LRESULT>(c.items.size());
        }
        case CB_RESETCONTENT:
            c.items.clear();
            Select(*r, c, -1);
            return 0;
        case CB_GETCOUNT: return static_cast<LRESULT>(c.items.size());
        case CB_GETCURSEL: return c.selected;
        case CB_SETCURSEL:
            if (!Valid(c, wParam)) {
                Select(*r, c, -1);
                return CB_ERR;
            }
            Select(*r, c, static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        case CB_GETLBTEXT: {
            if (!Valid(c, wParam) || !lParam) return CB_ERR;
            const std::wstring& t = c.items[wParam].text;
            std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case CB_GETLBTEXTLEN: return Valid(c, wParam) ? static_cast<LRESULT>(c.items[wParam].text.size()) : CB_ERR;
        case CB_GETITEMDATA: return Valid(c, wParam) ? c.items[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!Valid(c, wParam)) return CB_ERR;
            c.items[wParam].data = lParam;
            return TRUE;
        case CB_FINDSTRING: return Find(c, wParam, lParam, false);
        case CB_FINDSTRINGEXACT: return Find(c, wParam, lParam, true);
        case CB_SELECTSTRING: {
            const LRESULT found = Find(c, wParam, lParam, false);
            if (found != CB_ERR) Select(*r, c, static_cast<int>(found));
            return found;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win
