// KAM_MultiBlendControl: the Multi Blend command's control. It reruns the chain analysis when the
// edges or a split definition change, keeps one point tool per split point and one per star point in
// step with the operator's lists, carries the tool menus' choices into the per-edge and per-hole
// lists, switches the options by the kinds of holes present, and forces the step "MultiBlend".
#pragma once

#include "commands/patches/multi_blend_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_MultiBlendControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_MultiBlendControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_MultiBlendControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void RebuildEdgeTools();
    void UpdateEdgeToolLabels(int edge, int continuity, int splitDefinition);
    void RebuildStarTools();
    void ClearStarTools();

    int GetCurrentEdgeTool() const { return m_currentEdgeTool; }
    int GetCurrentEdge() const { return m_currentEdge; }
    int GetCurrentHole() const { return m_currentHole; }
    int GetCurrentStar() const { return m_currentStar; }

private:
    void Apply(int mode);
    bool Possible();
    // The reactions to the dialog's edits; each answers false when the edit changed nothing.
    bool StartEdgeSelection();
    bool TakeNewEdges();
    bool SpreadEdgeContinuity();
    bool SpreadSplitDefinition();
    bool TakeStarDefinition();
    bool TakeToolInvert();
    bool TakeToolContinuity();
    bool TakeToolSplitDefinition();
    bool HandleEdgeTools();
    bool HandleStarTools();
    // The split points placed again by the chain analysis under the per-edge definitions.
    void ResplitEdges(const KAM_Array<int>& definitions);
    // The tool mode after a move: a step at every move with Shift held, else once at the drag's end.
    void ApplyAfterMove(bool moved);
    bool EdgeValid() const;
    bool HoleValid() const;

    KAM_MultiBlendOperator_ptr m_blend;
    KAM_SelectionParameter_ptr m_selection;
    KAM_ValueParameterUI_ptr m_selectButton, m_degreeFlag, m_degreeU, m_degreeV, m_edgeContinuity, m_seamContinuity,
        m_singleFlag, m_crossVariationFlag, m_curvatureFlag, m_shapeFlag, m_shapeFactor, m_gapTolerance,
        m_angleTolerance, m_splitDefinition, m_starDefinition;
    KAM_MultiBlendChainParameters m_chain;
    KAM_ValueParameterUI_ptr m_starPositions, m_starNormals, m_starCounts;
    KAM_ValueParameterUI_ptr m_toolEdgeContinuity, m_toolEdgeHeader, m_toolEdgeInvert, m_toolSplitDefinition,
        m_toolStarHeader;
    KAM_ParameterArrayUI_ptr m_edgeTools, m_starTools;
    KAM_Array<int> m_selectedTools{10};
    int m_currentEdgeTool = -1, m_currentEdge = -1, m_currentHole = -1, m_currentStar = -1;
    bool m_selecting = false;
};
KAM_DECLARE_PTR(KAM_MultiBlendControl);

// "#" and the side from 1, "/1" to "/4" for the point when several, and " (P)", " (T)", " (C)" or
// " (F)" for the continuity.
KAM_WString MakeEdgeToolLabel(int side, int point, bool several, int continuity);
// The unit normal at the point of the nearest surface among the features; false when none has one.
bool StarNormalFromSurfaces(const KAM_FeatureList& features, const KAM_Point3d& point, KAM_Point3d& normal);
