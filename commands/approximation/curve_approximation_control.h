// KAM_CurveApproximationControl: the Curve Approximation command's control. It sets up the curve and
// split-point selections and the option ranges, finds split points at the kinks of the picked chain,
// adds, relabels and removes split points (point tools of "CA_ToolArray" with their continuity in
// "CA_Continuity"), and applies the step "Approximate" as the inputs and options change.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/approximation/curve_approximation_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/selection_parameter.h"

class KAM_CurveApproximationControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_CurveApproximationControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_CurveApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void UpdateActiveSelection();
    void UpdateAnalysesUI(const KAM_String& key);
    // Split points at the chain's junctions that kink above "CA_SplitTolerance" (every junction of a
    // chain of polylines); reduces the selection to the first chain.
    void DetectSplitPoints();
    void AddSplitPoint(const KAM_Point3d& point, int continuity);
    // The later split points move down one place, each keeping its position, continuity and label.
    void RemoveSplitPoint(int index);
    void ClearSplitPoints();
    void UpdateToolReferenceGeometry();

    int SplitPointCount() const { return m_toolArray ? m_toolArray->GetElementCount() : 0; }
    int CurrentSplitPoint() const { return m_current; }
    void SetCurrentSplitPoint(int index) { m_current = index; }
    KAM_WString SplitPointLabel(int index) const;
    KAM_Point3d SplitPointPosition(int index) const;

    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviationAnalysis; }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvatureAnalysis; }

private:
    // One row a key: its reaction (false when it ends early) and whether the active selection follows.
    struct Reaction {
        const char* key;
        bool (KAM_CurveApproximationControl::*react)();
        bool reselects;
    };
    static const Reaction kModelReactions[];
    static const Reaction kUiReactions[];
    bool FollowStep();
    bool FollowUndoRedo();
    // A new pick from the model: split points at the kinks of its first chain.
    bool FollowCurves();
    // The deviation graphs' filter a little above what the fit reached.
    bool FollowAchievedDeviation();
    bool PickCurves();
    bool PickSplitPoint();
    bool TakeCurves();
    bool TakeSplitPoint();
    bool TakeChainTolerances();
    bool TakeSplitSwitch();
    bool TakeGlobalContinuity();
    bool TakeToolContinuity();
    bool RemoveCurrentSplitPoint();
    bool RemoveAllSplitPoints();
    // A split-point tool clicked or dragged: the current one, a copy with Ctrl at a drag's start, the step.
    bool TakeToolEvent();
    bool ApplyOption();

    bool SelectionComplete() const;
    void ApplyStep(int mode);
    void RelabelTool(int index, int continuity);
    void UpdateDeviationLine();

    KAM_SelectionParameter_ptr m_curveSelection, m_splitPoint, m_splitBase;
    KAM_ValueParameterUI_ptr m_selectCurve, m_selectSplitPoint, m_solitary, m_splitCurve, m_singleCurve, m_continuity,
        m_globalContinuity, m_gap, m_angle, m_splitTolerance, m_toolContinuity, m_toolHeader;
    KAM_ValueParameterUI_ptr m_maxFilterValue, m_adjustScale;
    KAM_ParameterArray_ptr m_toolArray;
    KAM_DeviationAnalysisDefinition_ptr m_deviationAnalysis;
    KAM_CurvatureAnalysisDefinition_ptr m_curvatureAnalysis;
    int m_current = -1;
    KAM_CurveApproximationOperator_ptr m_approx;
};
KAM_DECLARE_PTR(KAM_CurveApproximationControl);

// "(P)", "(T)", "(C)", "(F)", "(S)" for the continuity orders 0 to 4; empty otherwise.
KAM_WString ContinuityToolText(int order);
