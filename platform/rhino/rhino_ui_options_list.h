// The host's options list: a child window holding a vertical list of rows (static texts, check
// boxes, push buttons, edit boxes, combo boxes). The headless list keeps its rows as records, and a
// user's action on a row (PressButton, ToggleCheck, EnterText, ChooseEntry; `@dlg "TITLE" row
// "Label" press|check|type TEXT|choose TEXT` in the host) is answered as a person's would be:
// refused on a greyed row, else the row's state changes and the list's parent gets
// m_custom_win_msg_id (wParam the list's control id, lParam a CRhinoUiOptionsListCtrlNotification*).
//
// Rows are owned by the caller unless their automatic deletion is set, in which case the list deletes
// them when it is destroyed. A row deleted while in a list leaves it.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/afx_wnd.h"

class CRhinoUiOptionsListCtrl;

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlItem {
public:
    enum item_type : int { static_text = 0, check_box = 1, push_button = 2, edit_box = 3, combo_box = 4 };
    explicit CRhinoUiOptionsListCtrlItem(item_type type) : m_type(type) {}
    CRhinoUiOptionsListCtrlItem(const CRhinoUiOptionsListCtrlItem&) = delete;
    CRhinoUiOptionsListCtrlItem& operator=(const CRhinoUiOptionsListCtrlItem&) = delete;
    virtual ~CRhinoUiOptionsListCtrlItem();  // leaves its list

    item_type Type() const { return m_type; }
    void SetAutoDelete(bool b) { m_auto_delete = b; }
    bool AutoDelete() const { return m_auto_delete; }
    void SetIndentLevel(int level) { m_indent = level < 0 ? 0 : level; }
    int IndentLevel() const { return m_indent; }
    // The row's text: a header's or button's caption, a check box's row text, an edit's value text.
    void SetText(const wchar_t* text) { m_text = text ? text : L""; }
    const wchar_t* Text() const { return m_text.c_str(); }
    void SetFullRowItem(bool b) { m_full_row = b; }
    bool FullRowItem() const { return m_full_row; }
    // A greyed row refuses the user; redraw repaints its row at once.
    void SetEnabled(bool enabled, bool redraw = false);
    bool Enabled() const { return m_enabled; }
    // Repaints the row (the list's window); nothing outside a list.
    void Redraw();
    CRhinoUiOptionsListCtrl* OptionsList() const { return m_list; }
    // The row's index in its list, -1 outside one.
    int Index() const;
    // What `@dlg ... row "Label"` matches: the label where the kind has one, else the row text.
    virtual std::wstring RowLabel() const { return m_text; }

private:
    friend class CRhinoUiOptionsListCtrl;
    item_type m_type;
    bool m_auto_delete = false;
    int m_indent = 0;
    std::wstring m_text;
    bool m_full_row = false;
    bool m_enabled = true;
    CRhinoUiOptionsListCtrl* m_list = nullptr;
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlStaticText : public CRhinoUiOptionsListCtrlItem {
public:
    CRhinoUiOptionsListCtrlStaticText() : CRhinoUiOptionsListCtrlItem(static_text) {}
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlCheckBox : public CRhinoUiOptionsListCtrlItem {
public:
    CRhinoUiOptionsListCtrlCheckBox() : CRhinoUiOptionsListCtrlItem(check_box) {}
    void SetCheckText(const wchar_t* text) { m_check_text = text ? text : L""; }
    const wchar_t* CheckText() const { return m_check_text.c_str(); }
    // 0 unchecked, 1 checked.
    void SetCheck(int state) { m_check = state ? 1 : 0; }
    int GetCheck() const { return m_check; }

private:
    std::wstring m_check_text;
    int m_check = 0;
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlPushButton : public CRhinoUiOptionsListCtrlItem {
public:
    CRhinoUiOptionsListCtrlPushButton() : CRhinoUiOptionsListCtrlItem(push_button) {}
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlEditBox : public CRhinoUiOptionsListCtrlItem {
public:
    enum edit_type : int { text_edit = 0, integer_edit = 1, real_edit = 2 };
    CRhinoUiOptionsListCtrlEditBox() : CRhinoUiOptionsListCtrlItem(edit_box) {}
    // The caption before the edit ("Scale: ").
    void SetLabel(const wchar_t* label) { m_label = label ? label : L""; }
    const wchar_t* Label() const { return m_label.c_str(); }
    std::wstring RowLabel() const override { return m_label; }
    void SetEditType(int type) { m_edit_type = type < text_edit || type > real_edit ? text_edit : type; }
    int EditType() const { return m_edit_type; }
    void SetIncludeSpinner(bool b) { m_spinner = b; }
    bool IncludeSpinner() const { return m_spinner; }
    // The number; the row text becomes it, written with the shown decimals (whole for integers).
    void SetNumber(double value);
    double Number() const { return m_value; }
    int IntValue() const { return static_cast<int>(m_value); }
    void SetNumberOfDecimals(int n) { m_decimals = n < 0 ? 0 : n; }
    int NumberOfDecimals() const { return m_decimals; }
    void SetMin(bool enabled, double value) { m_min_on = enabled, m_min = value; }
    void SetMax(bool enabled, double value) { m_max_on = enabled, m_max = value; }
    bool MinEnabled() const { return m_min_on; }
    bool MaxEnabled() const { return m_max_on; }
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    void SetAllowEmpty(bool b) { m_allow_empty = b; }
    bool AllowEmpty() const { return m_allow_empty; }
    void SetNonZero(bool b) { m_non_zero = b; }
    bool NonZero() const { return m_non_zero; }
    // Whether a typed text is accepted: a number of the edit type within the enabled limits, non-zero
    // when required, empty only when allowed; text edits take anything.
    bool Accepts(const std::wstring& text, double& value) const;

private:
    std::wstring m_label;
    int m_edit_type = text_edit;
    bool m_spinner = false;
    double m_value = 0.0;
    int m_decimals = 2;
    bool m_min_on = false, m_max_on = false;
    double m_min = 0.0, m_max = 0.0;
    bool m_allow_empty = true;
    bool m_non_zero = false;
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrlComboBox : public CRhinoUiOptionsListCtrlItem {
public:
    CRhinoUiOptionsListCtrlComboBox() : CRhinoUiOptionsListCtrlItem(combo_box) {}
    void SetLabel(const wchar_t* label) { m_label = label ? label : L""; }
    const wchar_t* Label() const { return m_label.c_str(); }
    std::wstring RowLabel() const override { return m_label; }
    // The entries of the drop-down, filled when it opens (PopulateItemComboBox).
    int AddString(const wchar_t* text);
    void ResetContent() { m_entries.clear(), m_selection = -1; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const wchar_t* GetString(int i) const;  // null outside the range
    int GetCurSel() const { return m_selection; }
    bool SetCurSel(int i);  // -1 clears; false outside the range

private:
    std::wstring m_label;
    std::vector<std::wstring> m_entries;
    int m_selection = -1;
};

// The record a notification carries.
struct CRhinoUiOptionsListCtrlNotification {
    enum code : int {
        button_pressed = 0,
        check_changed = 1,
        combo_selection_changed = 2,
        edit_changed = 6,
    };
    int m_code = 0;
    CRhinoUiOptionsListCtrlItem* m_item = nullptr;
};

class KAM_PLATFORM_API CRhinoUiOptionsListCtrl : public CWnd {
public:
    CRhinoUiOptionsListCtrl();
    ~CRhinoUiOptionsListCtrl() override;  // rows with automatic deletion are deleted, the others left

    // A child window of parent; false without a parent window or when this has a window already.
    BOOL CreateOptionsList(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Style bits of the list (kept and shown by the host's dump): the bits in remove go, then add's come.
    void ModifyListStyle(DWORD remove, DWORD add) { m_list_style = (m_list_style & ~remove) | add; }
    DWORD ListStyle() const { return m_list_style; }
    void SetIndentItems(bool b) { m_indent_items = b; }
    bool IndentItems() const { return m_indent_items; }
    void SetBorders(int left, int top, int right, int bottom);
    RECT Borders() const { return m_borders; }

    // Appends the row (or inserts it before index); its index, or -1 for a null row or one already in
    // a list.
    int AddItem(CRhinoUiOptionsListCtrlItem* item) { return InsertItem(-1, item); }
    int InsertItem(int index, CRhinoUiOptionsListCtrlItem* item);
    // Takes the row out (deleted when its automatic deletion is set); false outside the range.
    bool RemoveItem(int index);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CRhinoUiOptionsListCtrlItem* GetItem(int index) const;

    // The message the list sends its parent for a user's action.
    static const UINT m_custom_win_msg_id;

    // Overridable steps of the host's handling.
    virtual void OnEndEditItem(CRhinoUiOptionsListCtrlEditBox&) {}
    // Fills the combo box's entries before it opens; the base adds none.
    virtual bool PopulateItemComboBox(CRhinoUiOptionsListCtrlComboBox&) { return true; }
    // After filling: false keeps it closed (no entries to choose from).
    virtual bool OnComboBoxPopulated(CRhinoUiOptionsListCtrlComboBox& item) { return item.GetCount() > 0; }
    virtual void OnItemComboBoxSelChanged(CRhinoUiOptionsListCtrlComboBox&) {}

    // A user's actions on row index. False, and nothing changed or sent, for a row outside the range,
    // of another kind, greyed, or (list) hidden; for a typed text the edit refuses; for an entry the
    // filled combo box does not hold.
    bool PressButton(int index);
    bool ToggleCheck(int index);
    bool EnterText(int index, const wchar_t* text);
    bool ChooseEntry(int index, const wchar_t* entry);

    // The live list whose window this is, whatever module made it; null for none.
    static CRhinoUiOptionsListCtrl* FromWindow(HWND window);

protected:
    void PostNcDestroy() override;

private:
    friend class CRhinoUiOptionsListCtrlItem;
    bool Actable(int index, CRhinoUiOptionsListCtrlItem::item_type type) const;
    // Sends the notification; false when the row has left the list during it.
    void Notify(int code, CRhinoUiOptionsListCtrlItem* item);
    void ReleaseItems();
    std::vector<CRhinoUiOptionsListCtrlItem*> m_items;
    DWORD m_list_style = 0;
    bool m_indent_items = false;
    RECT m_borders{0, 0, 0, 0};
    UINT m_id = 0;
};
