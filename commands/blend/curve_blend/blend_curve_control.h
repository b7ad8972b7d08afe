// KAM_BlendCurveControl: the user-interface side of one Curve Blend run. It mirrors the operator's
// list with the interface-only parameters of the dialog and the tool menu, prepares the two
// reference selections and the two end tools, keeps the instant curvature analysis over the blend
// and its neighbours, and after every change decides what follows, what is enabled and whether the
// step "Blend" runs.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "commands/blend/curve_blend/blend_curve_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_BlendCurveControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_BlendCurveControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_BlendCurveControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void CreateAnalyses() override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;

    // End tools: "End 1 (C)" and the like; a point reference reads " (P)" whatever its continuity.
    void MakeEndToolLabel(int end, KAM_WString& label) const;
    void UpdateEndToolLabel(int end);
    // Labels, and the tools shown and enabled only while both references are chosen.
    void RefreshEndTools();
    void SyncToolReference(int end);
    // Records the pick, the reference kind and edge side, and places the end (both ends the first time).
    void OnReferenceSelected(int end);

    // The suffix of a continuity code; a code outside 0 to 4 is taken to the nearer end.
    static const wchar_t* ContinuitySuffix(int code);

    const KAM_BlendCurveOperator_ptr& GetBlendOperator() const { return m_blend; }
    const KAM_UiVectorToolParameterAccess_ptr& GetEndTool(int end) const { return m_tools[end & 1]; }
    const KAM_SelectionParameter_ptr& GetReferenceSelection(int end) const { return m_selections[end & 1]; }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvature; }
    KAM_ValueParameterUI_ptr UI(const KAM_String& key) const;
    int GetToolEnd() const { return m_toolEnd; }

private:
    void ToolEvent(int end);
    void Recompute(int mode);
    int DynamicMode() const;

    KAM_BlendCurveOperator_ptr m_blend;
    KAM_UiVectorToolParameterAccess_ptr m_tools[2];
    KAM_SelectionParameter_ptr m_selections[2];
    KAM_CurvatureAnalysisDefinition_ptr m_curvature;
    int m_toolEnd = 0;
};
KAM_DECLARE_PTR(KAM_BlendCurveControl);
