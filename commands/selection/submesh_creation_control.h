// KAM_SubmeshCreationControl: the Submesh Creation command's control. It owns the submesh selection
// control and hands it the parameter handling, refresh and enable updates; its own part is the mode
// and boundary widgets, the blue wire display of the region and the settings it keeps.
#pragma once

#include "commands/selection/submesh_creation_operator.h"
#include "commands/selection/submesh_selection_control.h"
#include "framework/commands/control_base.h"

class KAM_SubmeshCreationControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SubmeshCreationControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    const KAM_SubmeshSelectionControl_ptr& GetSelectionControl() const { return m_selection; }

private:
    KAM_SubmeshSelectionControl_ptr m_selection;
    KAM_ValueParameterUI_ptr m_modeUI, m_createBoundaryUI, m_createInverseUI;
};
KAM_DECLARE_PTR(KAM_SubmeshCreationControl);
