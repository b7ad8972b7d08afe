// The combo box.
#include "ui/combo_box.h"

#include "framework/parameters/value_parameter.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_ComboBox, CComboBox)

KAM_ComboBox::~KAM_ComboBox() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_ComboBox::Create(CWnd* dialog, bool sorted) {
    BeginCreate(dialog, -1, this);
    if (!dialog) return FALSE;
    int width = GetTextWidth(dialog->GetSafeHwnd(), L"Test");
    if (width < 0) width = 0;
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | (sorted ? CBS_SORT : 0);
    if (!CComboBox::Create(style, CRect(0, 0, width, 21), dialog, static_cast<UINT>(m_controlId))) return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_ComboBox::AddItem(const wchar_t* text, int itemData) {
    const int index = AddString(text);
    if (index < 0) return;
    (void)SetCurSel(index);
    (void)SetItemData(index, static_cast<DWORD_PTR>(static_cast<intptr_t>(itemData)));
}

void KAM_ComboBox::SelectByItemData(int value) {
    const int count = GetCount();
    for (int k = 0; k < count; ++k)
        if (static_cast<int>(static_cast<intptr_t>(GetItemData(k))) == value) {
            (void)SetCurSel(k);
            return;
        }
}

void KAM_ComboBox::WriteToParameter(int, NMHDR*) {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    const int selected = GetSafeHwnd() ? GetCurSel() : -1;
    if (!p || selected < 0) return;
    p->SetIntValue(static_cast<int>(static_cast<intptr_t>(GetItemData(selected))), true);
}

void KAM_ComboBox::UpdateFromParameter() {
    if (const auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get())) SelectByItemData(p->GetIntValue());
}
