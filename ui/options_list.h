// The program's wrappers of the host's options list and of its row kinds, and the two row
// preparations the dock-bar pages share. The check-box and static rows are also components, so that
// they carry a control id, colours and a settings key like a widget.
#pragma once

#include "platform/rhino/rhino_ui_options_list.h"
#include "ui/ui_component.h"

class KAM_OptionsListCtrl : public CRhinoUiOptionsListCtrl {
public:
    void OnEndEditItem(CRhinoUiOptionsListCtrlEditBox& item) override;
    bool PopulateItemComboBox(CRhinoUiOptionsListCtrlComboBox& item) override;
    // False when the combo box has no entries; else selects the last entry equal to the row's text
    // (case aside), or none when no entry is, and answers true.
    bool OnComboBoxPopulated(CRhinoUiOptionsListCtrlComboBox& item) override;
    void OnItemComboBoxSelChanged(CRhinoUiOptionsListCtrlComboBox& item) override;
};

class KAM_OptionsListCtrlCheckBox : public CRhinoUiOptionsListCtrlCheckBox, public KAM_2DUIComponent {
    KAM_DECLARE_KIND(KAM_OptionsListCtrlCheckBox, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    KAM_OptionsListCtrlCheckBox() = default;
    // Repaints the row's window at once.
    void Redraw() override { CRhinoUiOptionsListCtrlItem::Redraw(); }
};

class KAM_OptionsListCtrlStatic : public CRhinoUiOptionsListCtrlStaticText, public KAM_2DUIComponent {
    KAM_DECLARE_KIND(KAM_OptionsListCtrlStatic, "KAM_2DUIComponent", "KAM_UIComponent")
};

class KAM_OptionsListCtrlButton : public CRhinoUiOptionsListCtrlPushButton {};

class KAM_OptionsListCtrlEditBox : public CRhinoUiOptionsListCtrlEditBox {};

// Automatic deletion off, the indent, the text as check text and row text, full row, unchecked.
void InitOptionsListCheckBox(KAM_OptionsListCtrlCheckBox& item, int indent, const wchar_t* text);
// A real-number row with a spinner labelled "Scale: ", 4 decimals, the value; minimum and maximum as
// enabled limits only when they differ; empty input refused, zero allowed.
void InitOptionsListRealEdit(KAM_OptionsListCtrlEditBox& item, double value, double minimum, double maximum);
