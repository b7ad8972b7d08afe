// KAM_ProjectionControl: the Projection command's control; see projection_control.h.
#include "commands/approximation/projection_control.h"

#include <cmath>

#include "commands/approximation/projection_basic_operator.h"
#include "document/wrappers/feature_geometry.h"
#include "commands/approximation/approximation_instant_analyses.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

using namespace projection_cmd;

namespace {

constexpr int kFreeCurves = 1;
constexpr int kSurfaceEdges = 2;
// Shorter CPlane directions count as none.
constexpr double kShortestDirection = 1e-5;

}  // namespace

void KAM_ProjectionControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_deviationShow = ValueUI(m_listUI, kDeviationShowButton);
    m_curvatureShow = ValueUI(m_listUI, kCurvatureShowButton);
    m_selectObject = ValueUI(m_listUI, kSelectObjectButton);
    m_selectTarget = ValueUI(m_listUI, kSelectTargetButton);
    m_maxDegree = ValueUI(m_listUI, kDegree);
    m_mode = ValueUI(m_listUI, kProjectionMode);
    m_direction = ValueUI(m_listUI, kProjectionDirection);
    m_tolerance = ValueUI(m_listUI, kTolerance);
    m_join = ValueUI(m_listUI, kJoinResultCurves);
    ApplyRanges(m_listUI, kParameters);
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kObjectSelection, found, true)) m_objectSelection = found;
    if (m_objectSelection) {
        const KAM_SelectionInfo_ptr info =
            AskFor(m_objectSelection, {L"Select point, curve or surface to project",
                                       {KAM_ObjectType::kSurface, KAM_ObjectType::kPoint, KAM_ObjectType::kCurve},
                                       1,
                                       1});
        info->AddAttributeFilter(kFreeCurves);
        info->AddAttributeFilter(kSurfaceEdges);
        info->m_acceptExtrusions = true;
        ShowAndBind(m_objectSelection, m_listUI, kSelectObjectButton);
    }
    if (m_listUI && m_listUI->FindParameter(kTargetSelection, found, true)) m_targetSelection = found;
    if (m_targetSelection) {
        AskFor(m_targetSelection,
               {L"Select target surface or mesh", {KAM_ObjectType::kSurface, KAM_ObjectType::kMesh}, 1, 0})
            ->m_acceptExtrusions = true;
        ShowAndBind(m_targetSelection, m_listUI, kSelectTargetButton);
    }
    EnableSettingsPersistence();
    for (const char* key : {kDegree, kProjectionMode, kTolerance, kJoinResultCurves})
        (void)m_listUI->SetPersistent(key);
}

void KAM_ProjectionControl::CreateAnalyses() {
    // Both measure what the run projected: its results against the targets, and their curvature.
    m_deviation =
        EnlistDeviationAnalysis(m_listUI, GetRunId(), kInputResults, "", kInputObjectList, kTargetSelection, false);
    m_curvature = EnlistCurvatureAnalysis(m_listUI, GetRunId());
    m_adjustScale = ValueUI(m_listUI, kCurvatureAdjustScale);
    for (const char* key : {kCurvatureActivityFlag, kCurvatureNbOfGraphs, kCurvatureNbOfPoints, kCurvatureDisplayMode,
                            kCurvatureUDirection, kCurvatureVDirection, kCurvatureShowMin, kCurvatureShowMax})
        (void)m_listUI->SetPersistent(key);
}

void KAM_ProjectionControl::UpdateAnalysesUI(const KAM_String& key) {
    if (m_deviation) m_deviation->UpdateUI(m_listUI, key);
    if (m_curvature) m_curvature->UpdateUI(m_listUI, key);
}

bool KAM_ProjectionControl::IsComplete(const KAM_SelectionParameter_ptr& selection) {
    return IsSelectionComplete(selection);
}

void KAM_ProjectionControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") UpdateEnableStates();
        UpdateAnalysesUI(key);
        return;
    }
    // The base control refreshes the enable states once after each edit.
    if (key == kSelectObjectButton) {
        if (m_selectObject && m_selectObject->GetBoolValue() && GetSelector())
            m_selectionRunning = StartSelection(m_objectSelection, false);
    } else if (key == kObjectSelection) {
        if (IsComplete(m_objectSelection) && !IsComplete(m_targetSelection))
            (void)StartSelection(m_targetSelection, false);
    } else if (key == kSelectTargetButton) {
        if (m_selectTarget && m_selectTarget->GetBoolValue()) (void)StartSelection(m_targetSelection, false);
    } else if (key == kTargetSelection) {
        // The targets are the deviation's input, yet only the enable states follow their pick.
    } else if (key == kProjectionMode) {
        // "CPlane" chosen waits for the dialog's plane list, which then runs the fallback to "Normal".
        m_planeListPending = m_mode && m_mode->GetIntValue() == kProjectCPlane;
    } else if (m_deviation && m_deviation->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviation->GetSerialNumber());
    } else if (m_curvature && m_curvature->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_curvature->GetSerialNumber());
    }
    // No option starts a computation.
}

void KAM_ProjectionControl::Refresh() {
    UpdateEnableStates();
    UpdateAnalysesUI("");
    if (GetSelector()) m_selectionRunning = StartSelection(m_objectSelection, false);
}

void KAM_ProjectionControl::UpdateEnableStates() {
    if (m_mode && m_mode->GetIntValue() == kProjectCPlane && !m_planeListPending) {
        KAM_Point3d d(0, 0, 0);
        if (m_direction) m_direction->GetPointValue(d);
        if (!(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= kShortestDirection))
            m_mode->SetIntValue(kProjectNormal, true);
    }
    bool curve = false;
    if (m_objectSelection && m_objectSelection->GetCount() > 0) {
        const KAM_FeatureObj_ptr object = m_objectSelection->GetFeatures()[0];
        const int kind = object ? object->GetFeatureKind() : KAM_FeatureObj::kFeatureNone;
        // A host polyline reports the curve kind; it is projected as a polyline, never joined.
        curve = (kind == KAM_FeatureObj::kFeatureCurve && !ON_PolylineCurve::Cast(GetFeatureONCurve(object))) ||
                kind == KAM_FeatureObj::kFeatureEdge;
    }
    SetEnabled(m_join, curve);
    const bool curvature = m_curvature && m_curvature->IsActive();
    SetEnabled(m_deviationShow, m_deviation && m_deviation->IsActive());
    SetEnabled(m_curvatureShow, curvature);
    SetEnabled(m_adjustScale, curvature);
    const bool can = m_operator && m_operator->CanExecute(nullptr, KAM_TransactionOk);
    SetButtonEnabled(kAttributeApplyButton, can);
    SetButtonEnabled(kAttributeOkButton, can);
}

bool KAM_ProjectionControl::ViewDirection(const KAM_Point3d* through, ON_3dVector& direction) {
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return false;
    const ON_Viewport& vp = view->ActiveViewport().VP();
    if (!vp.IsValid()) return false;
    int left = 0, right = 0, bottom = 0, top = 0;
    if (!vp.GetScreenPort(&left, &right, &bottom, &top)) return false;
    double sx = 0.5 * (left + right), sy = 0.5 * (bottom + top);
    if (through) {
        ON_Xform toScreen;
        if (vp.GetXform(ON::world_cs, ON::screen_cs, toScreen)) {
            const ON_3dPoint s = toScreen * ON_3dPoint(through->x, through->y, through->z);
            if (s.IsValid()) sx = s.x, sy = s.y;
        }
    }
    ON_Line line;
    if (!vp.GetFrustumLine(sx, sy, line) || !line.IsValid()) return false;
    ON_3dVector d = line.Direction();
    if (!d.Unitize()) return false;
    direction = d;
    return true;
}

void KAM_ProjectionControl::EndPlaneList() {
    m_planeListPending = false;
    UpdateEnableStates();
}

void KAM_ProjectionControl::SetDirection(const ON_3dVector& direction) {
    if (m_direction) m_direction->SetPointValue(KAM_Point3d(direction.x, direction.y, direction.z), true);
}

void KAM_ProjectionControl::OnApply() {
    if (!m_mode || m_mode->GetIntValue() != kProjectView) return;
    KAM_Point3d picked;
    const bool hasPick = m_objectSelection && m_objectSelection->GetPickPoint(picked);
    ON_3dVector d(1, 0, 0);
    if (!ViewDirection(hasPick ? &picked : nullptr, d)) d = ON_3dVector(1, 0, 0);
    SetDirection(d);
}

void KAM_ProjectionControl::Close() {
    m_deviation.Reset();
    m_curvature.Reset();
    m_deviationShow.Reset();
    m_curvatureShow.Reset();
    m_adjustScale.Reset();
    m_objectSelection.Reset();
    m_targetSelection.Reset();
    m_selectObject.Reset();
    m_selectTarget.Reset();
    m_maxDegree.Reset();
    m_mode.Reset();
    m_direction.Reset();
    m_tolerance.Reset();
    m_join.Reset();
    KAM_ControlBase::Close();
}
