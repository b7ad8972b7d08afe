// The options-list wrappers and row preparations.
#include "ui/options_list.h"

#include <cwchar>

void KAM_OptionsListCtrl::OnEndEditItem(CRhinoUiOptionsListCtrlEditBox& item) {
    CRhinoUiOptionsListCtrl::OnEndEditItem(item);
}

bool KAM_OptionsListCtrl::PopulateItemComboBox(CRhinoUiOptionsListCtrlComboBox& item) {
    (void)CRhinoUiOptionsListCtrl::PopulateItemComboBox(item);
    return true;
}

bool KAM_OptionsListCtrl::OnComboBoxPopulated(CRhinoUiOptionsListCtrlComboBox& item) {
    (void)CRhinoUiOptionsListCtrl::OnComboBoxPopulated(item);
    if (item.GetCount() == 0) return false;
    int selection = -1;
    for (int i = 0; i < item.GetCount(); ++i)
        if (wcscasecmp(item.GetString(i), item.Text()) == 0) selection = i;
    (void)item.SetCurSel(selection);
    return true;
}

void KAM_OptionsListCtrl::OnItemComboBoxSelChanged(CRhinoUiOptionsListCtrlComboBox& item) {
    CRhinoUiOptionsListCtrl::OnItemComboBoxSelChanged(item);
}

void InitOptionsListCheckBox(KAM_OptionsListCtrlCheckBox& item, int indent, const wchar_t* text) {
    item.SetAutoDelete(false);
    item.SetIndentLevel(indent);
    item.SetCheckText(text);
    item.SetText(text);
    item.SetFullRowItem(true);
    item.SetCheck(0);
}

void InitOptionsListRealEdit(KAM_OptionsListCtrlEditBox& item, double value, double minimum, double maximum) {
    item.SetAutoDelete(false);
    item.SetEditType(CRhinoUiOptionsListCtrlEditBox::text_edit);
    item.SetIndentLevel(1);
    item.SetLabel(L"Scale: ");
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", value);
    item.SetText(text);
    item.SetEditType(CRhinoUiOptionsListCtrlEditBox::real_edit);
    item.SetIncludeSpinner(true);
    item.SetNumber(value);
    item.SetNumberOfDecimals(4);
    if (minimum != maximum) {
        item.SetMin(true, minimum);
        item.SetMax(true, maximum);
    }
    item.SetAllowEmpty(false);
    item.SetNonZero(false);
}
