// KAM_ComboBox, a drop-down list whose items carry ints, bound to an int parameter that holds the item
// data of the selected item (not its index or text).
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

class KAM_ComboBox : public CComboBox, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_ComboBox)
    KAM_DECLARE_KIND(KAM_ComboBox, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CComboBox::Create;
    using CObject::IsKindOf;
    KAM_ComboBox() = default;
    ~KAM_ComboBox() override;

    BOOL Create(CWnd* dialog, bool sorted);
    // Adds the text and selects it, with its data.
    void AddItem(const wchar_t* text, int itemData);
    // The first item of the data, in list order; the selection stays without one.
    void SelectByItemData(int value);

    void WriteToParameter(int code, NMHDR* record) override;
    void UpdateFromParameter() override;
};
