// KAM_FlangeControl: the Flange command's control. It sets up the edge selection with its chain
// tolerances, keeps the vector tool on the first chained edge in step with the direction, length and
// angle, and turns the tool's handle events into parameter values and the step "Flange". Dialog
// edits only move the tool; the flange is computed on Apply, OK and the tool's events.
#pragma once

#include "commands/patches/flange_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_FlangeControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_FlangeControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_FlangeControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    // Places the tool at the start of the first chain with the flange's direction and length, or
    // hides it while no edge is selected; publishes the change when show is set.
    void UpdateVectorTool(bool show);
    // The pending event of the tool taken and answered.
    void HandleToolEvent();

    const KAM_UiVectorToolParameterAccess_ptr& GetVectorTool() const { return m_tool; }

private:
    // The reactions to the dialog's edits.
    void StartEdgeSelection();
    void ShowVectorTool();
    int Mode() const;
    void SetChainTolerances();
    void ApplyRule();

    KAM_SelectionParameter_ptr m_edgeSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_gapTolerance, m_angleTolerance, m_directionMode, m_direction, m_length,
        m_angle, m_bothSides, m_singleSurface, m_invert;
    KAM_FlangeOperator_ptr m_flange;
    KAM_UiVectorToolParameterAccess_ptr m_tool;
};
KAM_DECLARE_PTR(KAM_FlangeControl);
