// KAM_SmoothCmdControl: the Smoothing command's control. It sets up the pick of the one curve or
// surface, keeps the six marker tools (two curve ends, four surface edges) labelled with their kept
// continuity, placed and offered, turns every change into the step "Smooth" (a blend change into a
// re-blend, everything else into a full smoothing) and enables the dialog's options.
#pragma once

#include "commands/smoothing/smooth_cmd_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_SmoothCmdControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SmoothCmdControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr int kEnds = 2;
    static constexpr int kEdges = 4;  // the kernel's order: v = min, u = max, v = max, u = min

    KAM_SmoothCmdControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void OnSelectionDone() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    // The dialog's Apply always smooths fully.
    void OnApplyButton() override;

    // "U", then " (P)" for position or " (T)" for tangency (any value above 0).
    KAM_WString EndToolLabel(int end) const;
    // "V", "U", "V", "U" in edge order, with the same suffixes.
    KAM_WString EdgeToolLabel(int edge) const;
    void UpdateEndTool(int end);
    void UpdateEdgeTool(int edge);
    void UpdateTools();

    int GetCurrentEnd() const { return m_currentEnd; }
    int GetCurrentEdge() const { return m_currentEdge; }
    const KAM_UiPointToolParameterAccess_ptr& GetEndTool(int end) const { return m_endTools[end]; }
    const KAM_UiPointToolParameterAccess_ptr& GetEdgeTool(int edge) const { return m_edgeTools[edge]; }

private:
    // What the edits of one call ask of the step: whether it can run, its kind and mode, and whether to run.
    struct StepRequest {
        bool executable = false;
        int kind = KAM_SmoothCmdOperator::kFullSmoothing;
        int mode = KAM_TransactionApply;
        bool apply = false;
    };
    // One row a key: its reaction, for the end, edge or direction of keys that come in several.
    struct Reaction {
        const char* key;
        int index;
        void (KAM_SmoothCmdControl::*react)(int index, StepRequest& step);
    };
    static const Reaction kModelReactions[];
    static const Reaction kUiReactions[];
    void FollowEndPosition(int end, StepRequest&);
    void FollowEdgePosition(int edge, StepRequest&);
    void RestartSmoothing(int, StepRequest&);
    void PickObject(int, StepRequest&);
    void TakeObject(int, StepRequest& step);
    // A blend change: a re-blend, live while dragging.
    void Reblend(int, StepRequest& step);
    void SmoothWhileDragging(int, StepRequest& step);
    // U (0) or V (1); with the coupling on, the other factor follows.
    void TakeFactor(int direction, StepRequest& step);
    void TakeCoupling(int, StepRequest& step);
    void TakeFixContinuity(int, StepRequest& step);
    void ShowDeviation(int, StepRequest&);
    void MarkOutOfDate(int, StepRequest&);
    void TakeEndToolContinuity(int, StepRequest& step);
    void TakeEdgeToolContinuity(int, StepRequest& step);
    void PickEndTool(int end, StepRequest&);
    void PickEdgeTool(int edge, StepRequest&);

    int DynamicMode() const;
    int IntOf(const KAM_ValueParameterUI_ptr& p, int fallback = 0) const { return p ? p->GetIntValue() : fallback; }
    bool IsOn(const KAM_ValueParameterUI_ptr& p) const { return p && p->GetBoolValue(); }
    void OfferTool(const KAM_UiPointToolParameterAccess_ptr& tool, bool offered);
    void PlaceTool(const KAM_UiPointToolParameterAccess_ptr& tool, const KAM_Point3d& at);

    KAM_SelectionParameter_ptr m_selection;
    KAM_ValueParameterUI_ptr m_selectButton, m_factorU, m_factorV, m_coupling, m_edgeInfluence, m_efficiency,
        m_fixContinuity;
    KAM_ValueParameterUI_ptr m_endContinuity[kEnds], m_edgeContinuity[kEdges];
    KAM_ValueParameterUI_ptr m_deviationFlag;
    KAM_ValueParameterUI_ptr m_endPosition[kEnds], m_edgePosition[kEdges];
    KAM_ValueParameterUI_ptr m_endClosed, m_edgeUClosed, m_edgeVClosed, m_geometryType, m_toolEndContinuity,
        m_toolEdgeContinuity, m_toolEndHeader, m_toolEdgeHeader;
    KAM_ValueParameterUI_ptr m_iterative, m_keepControlPoints;
    int m_currentEnd = 0;
    int m_currentEdge = 0;
    KAM_UiPointToolParameterAccess_ptr m_endTools[kEnds], m_edgeTools[kEdges];
    KAM_SmoothCmdOperator_ptr m_smooth;
};
KAM_DECLARE_PTR(KAM_SmoothCmdControl);
