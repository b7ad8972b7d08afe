// KAM_FilletSurfaceControl: the user-interface side of one Fillet Surface run. It prepares the two
// surface-set selections and their reference picks, the two vector tools that show each side's start
// point and direction, the run's five instant analyses (matching and fitting per side, curvature)
// and the stored settings. It never computes by itself: a computing change only marks the run out of
// date, and Apply or OK computes. Set picks, reference picks and tool clicks act on the shared fillet
// creator at once, because choosing the fillet's start is interactive.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "commands/blend/fillet_surface/fillet_surface_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"
#include "framework/parameters/tool_attribute_bits.h"

class KAM_FilletSurfaceControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_FilletSurfaceControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static const char* const kMatchingInstance[2];  // "Edge0", "Edge1"
    static const char* const kFittingInstance[2];   // "FittingEdge0", "FittingEdge1"
    static constexpr int kClickEvent = tool_bits::kEventVectorClicked;

    KAM_FilletSurfaceControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    // The run's own vector tools start and end no dynamic step.
    void StartDynamic(const KAM_String& toolName) override;
    void EndDynamic(const KAM_String& toolName) override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void UpdateAnalysesUI(const KAM_String& key);
    void ToggleAnalyses();
    // A side's set changed: its faces go to the creator, its tool follows the start point.
    void UpdateSide(int side, bool fromSelection);
    // A new reference pick on a side.
    void UpdateReferencePoints(int side);
    // Every object of the side's set is a whole document object (true for an empty set).
    bool IsSetOfWholeObjects(int side) const;

    // Read-outs for the dialog and the tests
    const KAM_FilletSurfaceOperator_ptr& GetFilletOperator() const { return m_fillet; }
    const KAM_SelectionParameter_ptr& GetSetSelection(int side) const { return m_sets[side & 1]; }
    const KAM_SelectionParameter_ptr& GetReferenceSelection(int side) const { return m_references[side & 1]; }
    const KAM_UiVectorToolParameterAccess_ptr& GetVectorTool(int side) const { return m_tools[side & 1]; }
    const KAM_SurfaceMatchingAnalysisDefinition_ptr& GetMatchingAnalysis(int side) const {
        return m_matching[side & 1];
    }
    const KAM_SurfaceMatchingAnalysisDefinition_ptr& GetFittingAnalysis(int side) const { return m_fitting[side & 1]; }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvature; }
    KAM_ValueParameterUI_ptr UI(const KAM_String& key) const;
    bool IsModified() const { return m_needsApply; }

private:
    void Modified() { m_needsApply = true; }
    bool ToolShown(int side) const;
    void PlaceTool(int side, const KAM_Point3d& point, const KAM_Point3d& direction);
    bool ReferencePickPoint(int side, KAM_Point3d& point) const;
    void StartSetSelection(int side);
    void ToolClick(int side);
    void HandleMatchingKey(const KAM_String& key);
    // Each answers whether anything changed, so that the enable states follow.
    bool HandleActivity(bool matching);
    bool HandleAdjustScale(bool matching);
    void ShowLabel(int side);
    void ModelReaction(const KAM_String& key);
    bool SetComplete(int side) const;

    KAM_SelectionParameter_ptr m_sets[2], m_references[2];
    KAM_ValueParameterUI_ptr m_startSet[2], m_startReference[2];
    KAM_ValueParameterUI_ptr m_invert[2], m_radius, m_smoothing, m_shape, m_filletType, m_match[2], m_trim[2], m_join,
        m_enlargeMin[2], m_enlargeMax[2], m_position[2], m_normal[2];
    KAM_UiVectorToolParameterAccess_ptr m_tools[2];
    // Per side, matching [0] and fitting [1]: activity flag, diagram mode, adjust-scale button,
    // scaling factor, number of points, show minimum, show maximum.
    KAM_ValueParameterUI_ptr m_analysisUI[2][2][7];
    KAM_ValueParameterUI_ptr m_curvatureAdjustScale;
    KAM_SurfaceMatchingAnalysisDefinition_ptr m_matching[2], m_fitting[2];
    KAM_CurvatureAnalysisDefinition_ptr m_curvature;
    KAM_FilletSurfaceOperator_ptr m_fillet;
};
KAM_DECLARE_PTR(KAM_FilletSurfaceControl);
