// `@dlg` on real windows and `@dump dialog`.
#include "platform/rhino/host/dialog_directives.h"

#include "platform/gdiplus/gdiplus_canvas.h"

#include "platform/rhino/host/input_text.h"
#include "platform/rhino/host/line_failure.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/host/shell_directives.h"
#include "platform/rhino/rhino_ui_options_list.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_list_view.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_user_input.h"
#include "platform/windows/user/win_window.h"

namespace kamhost {
namespace {

using json = nlohmann::json;

[[noreturn]] void Error(const std::string& what) { throw LineFailure{kExitScriptError, what}; }

std::wstring Text(HWND w) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring WithoutMarks(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;  // && stands for one &
        out += text[i];
    }
    return out;
}

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = L"";
    (void)WinGetClassName(w, name, 64);
    return name;
}

const wchar_t* KeyOf(HWND w) { return static_cast<const wchar_t*>(GetPropW(w, L"KAM_Key")); }

DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)); }

bool IsCheckable(HWND w) {
    if (ClassOf(w) != WC_BUTTONW) return false;
    const DWORD type = StyleOf(w) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::vector<HWND> Descendants(HWND dialog) {
    std::vector<HWND> all;
    (void)EnumChildWindows(
        dialog,
        [](HWND w, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

HWND FindDialog(const std::string& title) {
    HWND dialog = WinFindTopLevelWindow(WideFromUtf8(title).c_str());
    if (!dialog) dialog = ShellDirectives::FindOptionsPage(title);  // a page of the open Options dialog
    if (!dialog) Error("no dialog \"" + title + "\" is open");
    return dialog;
}

HWND FindTarget(HWND dialog, const ScriptToken& target) {
    std::wstring wanted = WideFromUtf8(target.text);
    // key:NAME#N: the N-th window of the key, in creation order, for a key several widgets show.
    size_t nth = 0;
    if (target.kind != ScriptToken::Kind::text && target.text.rfind("key:", 0) == 0) {
        const size_t mark = wanted.rfind(L'#');
        if (mark != std::wstring::npos && mark > 4) {
            wchar_t* end = nullptr;
            const long n = std::wcstol(wanted.c_str() + mark + 1, &end, 10);
            if (*end || mark + 1 == wanted.size() || n < 1 || n > 0xFFFF)
                Error("\"" + target.text + "\" is not key:NAME#N");
            nth = static_cast<size_t>(n);
            wanted.resize(mark);
        }
    }
    std::vector<HWND> found;
    for (HWND w : Descendants(dialog)) {
        bool match = false;
        if (target.kind == ScriptToken::Kind::text) {
            match = WithoutMarks(Text(w)) == wanted;
        } else if (target.text.size() > 1 && target.text[0] == '#') {
            wchar_t* end = nullptr;
            const long id = std::wcstol(wanted.c_str() + 1, &end, 10);
            if (*end) Error("\"" + target.text + "\" is not a control id");
            match = GetDlgCtrlID(w) == id;
        } else if (target.text.rfind("key:", 0) == 0 && target.text.size() > 4) {
            const wchar_t* key = KeyOf(w);
            match = key && wanted.compare(4, std::wstring::npos, key) == 0;
        } else {
            Error("a target is #ID, \"TEXT\" or key:NAME, not \"" + target.text + "\"");
        }
        if (match) found.push_back(w);
    }
    if (nth) {
        if (found.size() < nth) Error("no window " + target.text + " in the dialog");
        return found[nth - 1];
    }
    if (found.empty()) Error("no window " + target.text + " in the dialog");
    if (found.size() > 1) Error(target.text + " names " + std::to_string(found.size()) + " windows of the dialog");
    return found[0];
}

// A person acts only on what is shown and enabled.
void CheckActable(HWND w, const std::string& name) {
    if (!IsWindowVisible(w)) Error(name + " is hidden");
    for (HWND up = w; up; up = (StyleOf(up) & WS_CHILD) ? GetParent(up) : nullptr)
        if (!IsWindowEnabled(up)) Error(name + " is disabled");
    if (!WinCanUserAct(w)) Error(name + " cannot be acted on");
}

void PickCombo(HWND combo, const std::string& item) {
    int index = -1;
    if (item.size() > 1 && item[0] == '#') {
        char* end = nullptr;
        const long n = std::strtol(item.c_str() + 1, &end, 10);
        if (*end || n < 0 || n > 0x7FFFFFFF) Error("\"" + item + "\" is not an item index");
        index = static_cast<int>(n);
    } else {
        const std::wstring text = WideFromUtf8(item);
        index = static_cast<int>(
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
    }
    if (!WinUserPickComboItem(combo, index)) Error("the combo box has no item " + item);
}

int WholeNumber(const std::string& value) {
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (*end || value.empty() || v < -0x7FFFFFFF || v > 0x7FFFFFFF)
        Error("@dlg: \"" + value + "\" is not a whole number");
    return static_cast<int>(v);
}

json RowsJson(const CRhinoUiOptionsListCtrl& list) {
    static const char* const kKinds[] = {"static", "check", "button", "edit", "combo"};
    json rows = json::array();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const CRhinoUiOptionsListCtrlItem& item = *list.GetItem(i);
        json row{{"kind", kKinds[item.Type()]},
                 {"text", Utf8FromWide(item.Text())},
                 {"indent", item.IndentLevel()},
                 {"enabled", item.Enabled()}};
        if (item.FullRowItem()) row["full_row"] = true;
        if (item.Type() == CRhinoUiOptionsListCtrlItem::check_box) {
            const auto& c = static_cast<const CRhinoUiOptionsListCtrlCheckBox&>(item);
            row["check_text"] = Utf8FromWide(c.CheckText());
            row["checked"] = c.GetCheck();
        } else if (item.Type() == CRhinoUiOptionsListCtrlItem::edit_box) {
            const auto& e = static_cast<const CRhinoUiOptionsListCtrlEditBox&>(item);
            row["label"] = Utf8FromWide(e.Label());
            row["edit_type"] = e.EditType();
            row["spinner"] = e.IncludeSpinner();
            row["decimals"] = e.NumberOfDecimals();
            if (e.MinEnabled()) row["min"] = e.Min();
            if (e.MaxEnabled()) row["max"] = e.Max();
            row["allow_empty"] = e.AllowEmpty();
            row["non_zero"] = e.NonZero();
        } else if (item.Type() == CRhinoUiOptionsListCtrlItem::combo_box) {
            const auto& c = static_cast<const CRhinoUiOptionsListCtrlComboBox&>(item);
            row["label"] = Utf8FromWide(c.Label());
            json entries = json::array();
            for (int k = 0; k < c.GetCount(); ++k) entries.push_back(Utf8FromWide(c.GetString(k)));
            row["entries"] = entries;
            row["selection"] = c.GetCurSel();
        }
        rows.push_back(row);
    }
    return rows;
}

// `@dlg "TITLE" row "Label" check|press|type TEXT|choose TEXT`: a row of an options list in the dialog.
void ActOnRow(HWND dialog, const std::vector<ScriptToken>& t) {
    const char* usage = "@dlg \"TITLE\" row \"Label\" check|press|type TEXT|choose TEXT";
    if (t.size() < 4 || t.size() > 5 || t[2].kind != ScriptToken::Kind::text || t[3].kind != ScriptToken::Kind::word)
        Error(usage);
    const std::string& action = t[3].text;
    const bool valued = action == "type" || action == "choose";
    if ((action != "check" && action != "press" && !valued) || t.size() != (valued ? 5u : 4u)) Error(usage);
    std::wstring label = WideFromUtf8(t[2].text);
    // "Label#N": the N-th row of that label (from 1), for a label several rows carry.
    int nth = 0;
    if (const size_t hash = label.rfind(L'#'); hash != std::wstring::npos && hash + 1 < label.size() &&
                                               label.find_first_not_of(L"0123456789", hash + 1) == std::wstring::npos &&
                                               label.size() - hash <= 4) {
        nth = std::stoi(label.substr(hash + 1));
        label.resize(hash);
    }
    CRhinoUiOptionsListCtrl* list = nullptr;
    int index = -1, found = 0;
    for (HWND w : Descendants(dialog)) {
        CRhinoUiOptionsListCtrl* l = CRhinoUiOptionsListCtrl::FromWindow(w);
        for (int i = 0; l && i < l->GetItemCount(); ++i) {
            if (WithoutMarks(l->GetItem(i)->RowLabel()) != label) continue;
            ++found;
            if (nth == 0 || found == nth) list = l, index = i;
        }
    }
    const std::string name = "dialog \"" + t[0].text + "\": row \"" + t[2].text + "\"";
    if (nth > 0 && (nth > found || !list)) Error("no row \"" + t[2].text + "\" in the dialog's options lists");
    if (found == 0) Error("no row \"" + t[2].text + "\" in the dialog's options lists");
    if (found > 1 && nth == 0) Error("\"" + t[2].text + "\" names " + std::to_string(found) + " rows of the dialog");
    CheckActable(list->m_hWnd, name);
    const CRhinoUiOptionsListCtrlItem& item = *list->GetItem(index);
    if (!item.Enabled()) Error(name + " is greyed");
    using K = CRhinoUiOptionsListCtrlItem;
    const K::item_type wanted = action == "check"   ? K::check_box
                                : action == "press" ? K::push_button
                                : action == "type"  ? K::edit_box
                                                    : K::combo_box;
    if (item.Type() != wanted) Error(name + " is not a row that takes " + action);
    const std::wstring value = valued ? WideFromUtf8(t[4].text) : std::wstring();
    bool done = false;
    if (action == "check")
        done = list->ToggleCheck(index);
    else if (action == "press")
        done = list->PressButton(index);
    else if (action == "type")
        done = list->EnterText(index, value.c_str());
    else
        done = list->ChooseEntry(index, value.c_str());
    if (!done) Error(name + " refuses \"" + (valued ? t[4].text : action) + "\"");
}

json WindowJson(HWND w, HWND parent) {
    RECT r{};
    (void)GetWindowRect(w, &r);
    if (parent) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        (void)ScreenToClient(parent, &a);
        (void)ScreenToClient(parent, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    const std::wstring cls = ClassOf(w);
    json j{{"class", Utf8FromWide(cls)},
           {"text", Utf8FromWide(Text(w))},
           {"rect", {r.left, r.top, r.right, r.bottom}},
           {"visible", (StyleOf(w) & WS_VISIBLE) != 0},
           {"enabled", (StyleOf(w) & WS_DISABLED) == 0},
           {"style", StyleOf(w)}};
    if (parent) j["id"] = GetDlgCtrlID(w);
    if (const wchar_t* key = KeyOf(w)) j["key"] = Utf8FromWide(key);
    if (IsCheckable(w)) j["checked"] = static_cast<int>(SendMessageW(w, BM_GETCHECK, 0, 0));
    if (cls == WC_COMBOBOXW) {
        json items = json::array();
        const int n = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            std::wstring item(static_cast<size_t>(SendMessageW(w, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                              L'\0');
            (void)SendMessageW(w, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(item.find(L'\0'));
            items.push_back(Utf8FromWide(item));
        }
        j["items"] = items;
        j["selection"] = static_cast<int>(SendMessageW(w, CB_GETCURSEL, 0, 0));
    }
    if (!parent && (StyleOf(w) & WS_SYSMENU)) {
        const HMENU menu = GetSystemMenu(w, FALSE);
        j["close"] = !menu || !(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    }
    if (const std::wstring tip = WinToolTipText(w); !tip.empty()) j["tip"] = Utf8FromWide(tip);
    if (cls == WC_STATICW && (StyleOf(w) & SS_TYPEMASK) == SS_OWNERDRAW) {
        // What its owner drew on it last through GDI+: a picture stretched into a rectangle, or a fill.
        const GdipWindowDrawing drawn = GdipLastDrawing(w);
        json d{{"kind", drawn.kind.empty() ? json(nullptr) : json(drawn.kind)}};
        if (!drawn.kind.empty())
            d["rect"] = {drawn.rect.X, drawn.rect.Y, drawn.rect.X + drawn.rect.Width, drawn.rect.Y + drawn.rect.Height};
        if (drawn.kind == "image") d["picture"] = {drawn.image_width, drawn.image_height};
        if (drawn.kind == "fill")
            d["colour"] = {(drawn.colour >> 16) & 0xFF, (drawn.colour >> 8) & 0xFF, drawn.colour & 0xFF};
        j["drawn"] = d;
    }
    if (cls == WC_LISTVIEWW) {
        // Rows in their shown order: text, whether selected, and the image index (-1 for none).
        json rows = json::array();
        const int n = static_cast<int>(SendMessageW(w, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buffer[512] = L"";
            LVITEMW item{};
            item.iSubItem = 0;
            item.pszText = buffer;
            item.cchTextMax = 512;
            (void)SendMessageW(w, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            const auto state = static_cast<UINT>(
                SendMessageW(w, LVM_GETITEMSTATE, static_cast<WPARAM>(i), static_cast<LPARAM>(LVIS_SELECTED)));
            LVITEMW image{};
            image.mask = LVIF_IMAGE;
            image.iItem = i;
            image.iImage = -1;
            (void)SendMessageW(w, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image));
            rows.push_back(
                {{"text", Utf8FromWide(buffer)}, {"selected", (state & LVIS_SELECTED) != 0}, {"image", image.iImage}});
        }
        j["rows"] = rows;
    }
    if (cls == TRACKBAR_CLASSW) j["position"] = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
    if (cls == UPDOWN_CLASSW) j["position"] = static_cast<int>(SendMessageW(w, UDM_GETPOS32, 0, 0));
    if (const CRhinoUiOptionsListCtrl* list = CRhinoUiOptionsListCtrl::FromWindow(w)) {
        const RECT b = list->Borders();
        j["options_list"] = {{"list_style", list->ListStyle()},
                             {"indent_items", list->IndentItems()},
                             {"borders", {b.left, b.top, b.right, b.bottom}},
                             {"rows", RowsJson(*list)}};
    }
    json children = json::array();
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(WindowJson(c, w));
    if (!children.empty()) j["children"] = children;
    return j;
}

}  // namespace

void ActOnDialogWindow(const std::vector<ScriptToken>& t) {
    const char* usage =
        "@dlg \"TITLE\" click|check|type|set|select|paste|hold|release|help|pick|addpick|dblclick TARGET [VALUE], "
        "rename TARGET ROW TEXT, or close";
    if (t.size() < 2 || t.size() > 5 || t[0].kind != ScriptToken::Kind::text || t[1].kind != ScriptToken::Kind::word)
        Error(usage);
    const HWND dialog = FindDialog(t[0].text);
    if (!IsWindowVisible(dialog)) Error("dialog \"" + t[0].text + "\" is hidden");
    const std::string& action = t[1].text;
    if (action == "row") return ActOnRow(dialog, t);
    if (action == "close") {
        if (t.size() != 2) Error("@dlg close takes no target");
        CheckActable(dialog, "dialog \"" + t[0].text + "\"");
        (void)WinUserClose(dialog);  // a greyed close box does nothing
        return;
    }
    if (action == "rename") {
        // A list row renamed in place, as a person's label edit.
        if (t.size() != 5) Error("@dlg rename takes the list, the row and the new text");
        const HWND list = FindTarget(dialog, t[2]);
        CheckActable(list, "dialog \"" + t[0].text + "\": " + t[2].text);
        if (ClassOf(list) != WC_LISTVIEWW) Error(t[2].text + " is not a list view");
        if (!WinUserRenameListItem(list, WholeNumber(t[3].text), WideFromUtf8(t[4].text).c_str()))
            Error("row " + t[3].text + " of " + t[2].text + " cannot be renamed");
        return;
    }
    if (t.size() < 3 || t.size() > 4) Error(usage);
    const HWND target = FindTarget(dialog, t[2]);
    const std::string name = "dialog \"" + t[0].text + "\": " + t[2].text;
    CheckActable(target, name);
    const bool valued = t.size() == 4;
    const std::string value = valued ? t[3].text : std::string();
    const std::wstring cls = ClassOf(target);
    if (action == "help") {
        if (valued) Error("@dlg help takes no value");
        (void)WinUserKey(target, VK_F1);  // F1 with the focus on it: WM_HELP, recorded as help_key
    } else if (action == "click") {
        if (valued) Error("@dlg click takes no value");
        (void)WinUserClick(target);
    } else if (action == "check") {
        if (!IsCheckable(target)) Error(name + " is not a check box or radio button");
        if (valued && value != "on" && value != "off") Error("@dlg check takes on or off");
        const bool on = SendMessageW(target, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
        if (!valued || on != (value == "on")) (void)WinUserClick(target);
    } else if (action == "type") {
        if (!valued) Error("@dlg type takes the text typed");
        (void)WinUserType(target, WideFromUtf8(value));
    } else if (action == "paste") {
        // A value pasted over the edit's whole text: one change, where set types it key by key.
        if (!valued) Error("@dlg paste takes the text pasted");
        if (cls != WC_EDITW) Error(name + " is a " + Utf8FromWide(cls) + ", not an edit");
        (void)SetFocus(target);
        (void)SendMessageW(target, EM_SETSEL, 0, static_cast<LPARAM>(-1));
        const std::wstring text = WideFromUtf8(value);
        (void)SendMessageW(target, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    } else if (action == "set" || action == "select") {
        if (!valued) Error("@dlg " + action + " takes a value");
        if (cls == WC_COMBOBOXW) {
            PickCombo(target, value);
        } else if (action == "select") {
            Error(name + " is a " + Utf8FromWide(cls) + ", not a combo box");
        } else if (cls == WC_EDITW) {
            (void)SetFocus(target);
            (void)SendMessageW(target, EM_SETSEL, 0, static_cast<LPARAM>(-1));
            (void)WinUserType(target, value.empty() ? std::wstring(1, L'\b') : WideFromUtf8(value));
        } else if (cls == TRACKBAR_CLASSW || cls == UPDOWN_CLASSW) {
            const int n = WholeNumber(value);
            if (cls == TRACKBAR_CLASSW) {
                (void)WinUserDragTrackbar(target, &n, 1);
            } else {
                const int now = static_cast<int>(SendMessageW(target, UDM_GETPOS32, 0, 0));
                if (n != now) (void)WinUserSpin(target, n - now);
            }
        } else {
            Error(name + " is a " + Utf8FromWide(cls) + ", which @dlg set does not know");
        }
    } else if (action == "pick" || action == "addpick" || action == "dblclick") {
        // A click on a list row by its shown position (-1 the empty area); addpick holds control.
        if (cls != WC_LISTVIEWW) Error(name + " is a " + Utf8FromWide(cls) + ", not a list view");
        if (!valued) Error("@dlg " + action + " takes the row");
        const int row = WholeNumber(value);
        const bool done = action == "dblclick" ? WinUserDoubleClickListItem(target, row)
                                               : WinUserClickListItem(target, row, action == "addpick");
        if (!done) Error(name + " has no row " + value);
    } else if (action == "hold" || action == "release") {
        if (cls != TRACKBAR_CLASSW) Error(name + " is a " + Utf8FromWide(cls) + ", not a trackbar");
        if (action == "release") {
            if (valued) Error("@dlg release takes no value");
            (void)WinUserReleaseTrackbar(target);
        } else {
            if (!valued) Error("@dlg hold takes the position the thumb is held at");
            const int n = WholeNumber(value);
            (void)WinUserHoldTrackbar(target, &n, 1);
        }
    } else {
        Error(usage);
    }
}

json DialogJson(const std::string& title) {
    const HWND dialog = FindDialog(title);
    json j = WindowJson(dialog, nullptr);
    j["title"] = title;
    return j;
}

}  // namespace kamhost
