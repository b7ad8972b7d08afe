// The construction-plane chooser of the symmetry dialogs' plane kind "CPlane"; see cplane_chooser.h.
#include "commands/symmetry/cplane_chooser.h"

#include "document/wrappers/construction_plane_list.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "ui/selection_list.h"

namespace {
constexpr int kComboAccepted = 9;  // CBN_SELENDOK
}  // namespace

void RunConstructionPlaneChooser(CWnd* owner, const KAM_3DUIPlaneTool_ptr& tool,
                                 KAM_UiPlaneToolParameterAccess_ptr& access, KAM_ComboBox& kindCombo, int cplaneKind,
                                 int code, int id) {
    if (tool && !access) {
        KAM_ParameterList_ptr list;
        list = tool->GetParameter();
        if (list) access = KAM_UiPlaneToolParameterAccess_ptr::Adopt(new KAM_UiPlaneToolParameterAccess(list));
    }
    if (!tool || !access || !access->GetPlane()) return;
    if (code != kComboAccepted || !kindCombo.HasControlId(id) || !kindCombo.GetSafeHwnd()) return;
    const int selected = kindCombo.GetCurSel();
    if (selected < 0 || static_cast<int>(kindCombo.GetItemData(selected)) != cplaneKind) return;
    const KAM_UiToolParameterAccess_ptr& ui = access->GetUiTool();
    const KAM_ValueParameter_ptr& attributes = ui->GetAttributes();
    if (attributes && (attributes->GetIntValue() & tool_bits::kPlaneShown))
        attributes->SetIntValue(attributes->GetIntValue() & ~tool_bits::kPlaneShown, true);
    if (ui->GetSelectionFlag() && ui->GetSelectionFlag()->GetBoolValue()) {
        if (const KAM_ValueParameterUI_ptr& item = ui->GetItemUI()) {
            KAM_UIAttributes& a = item->GetAttributes();
            a.m_selected = false;
            a.m_changed = true;
            item->SendAttributeChange(true);
        }
        ui->GetSelectionFlag()->SetBoolValue(false, false);
    }
    {
        KAM_Dlg_CPlaneSelectionList chooser(owner);
        chooser.SetSelectFlag(true);
        if (chooser.DoModal() == IDOK && chooser.GetSelectedKeys().GetCount() > 0) {
            const int entry = chooser.GetSelectedKeys()[0];
            KAM_ConstructionPlaneList planes;
            planes.Collect();
            if (entry >= 0 && entry < planes.Count()) access->GetPlane()->SetPlaneValue(planes.GetPlane(entry), true);
        }
    }
    if (attributes) attributes->SetIntValue(attributes->GetIntValue() | tool_bits::kPlaneShown, false);
    access->DispatchModified();
}
