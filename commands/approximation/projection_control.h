// KAM_ProjectionControl: the Projection command's control. It binds the dialog, starts the object
// selection and then the target selection, keeps "Join Result" enabled only for curves and edges, and
// computes only at Apply or OK; "View" takes the active view's direction at that moment.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/approximation/projection_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "platform/opennurbs/on_point.h"

class KAM_ProjectionControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_ProjectionControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnApply() override;
    void OnOk() override { OnApply(); }

    // The pick line's direction in the active view through the point, or through the view's centre
    // without one; false without an active view or a valid line.
    static bool ViewDirection(const KAM_Point3d* through, ON_3dVector& direction);
    // Writes the direction into "PR_ProjectionDirection" with notification.
    void SetDirection(const ON_3dVector& direction);
    // After the dialog's construction-plane list: the fallback to "Normal" without a usable direction.
    void EndPlaneList();
    void UpdateAnalysesUI(const KAM_String& key);

    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvature; }

protected:
    static bool IsComplete(const KAM_SelectionParameter_ptr& selection);

    KAM_SelectionParameter_ptr m_objectSelection, m_targetSelection;
    KAM_ValueParameterUI_ptr m_selectObject, m_selectTarget, m_maxDegree, m_mode, m_direction, m_tolerance, m_join;
    KAM_ValueParameterUI_ptr m_deviationShow, m_curvatureShow, m_adjustScale;
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
    KAM_CurvatureAnalysisDefinition_ptr m_curvature;
    bool m_selectionRunning = false;
    bool m_planeListPending = false;
};
KAM_DECLARE_PTR(KAM_ProjectionControl);
