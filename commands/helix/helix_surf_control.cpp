// KAM_HelixSurfControl: the Helix Surface command's control; see helix_surf_control.h.
#include "commands/helix/helix_surf_control.h"

#include <cmath>
#include <span>
#include <string>

#include "commands/helix/helix_surf_keys.h"
#include "document/wrappers/construction_plane_list.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_point_object.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "ui/tools/point_tool.h"
#include "ui/tools/vector_tool.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/line.h"
#include "kernel/creators/helix_surface_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_keyboard.h"

using namespace helix_surf;

namespace {

constexpr int kOpenCurves = 8;

bool AnyUnset(const KAM_Point3d& p) {
    return p.x == KAM_UNSET_VALUE || p.y == KAM_UNSET_VALUE || p.z == KAM_UNSET_VALUE;
}
bool AllUnset(const KAM_Point3d& p) {
    return p.x == KAM_UNSET_VALUE && p.y == KAM_UNSET_VALUE && p.z == KAM_UNSET_VALUE;
}

KAM_Point3d Unit(const KAM_Point3d& v) {
    KAM_Point3d u = v;
    u.Normalize();
    return u;
}

}  // namespace

bool FindFreeHelixCPlaneName(const CRhinoDocProperties& properties, KAM_WString& name) {
    for (int i = 1; i <= 9; ++i) {
        const std::wstring candidate = L"HSC-CPlane 0" + std::to_wstring(i);
        if (properties.FindNamedConstructionPlane(candidate.c_str()) < 0) {
            name = KAM_WString(candidate.c_str());
            return true;
        }
    }
    name = KAM_WString();
    return false;
}

KAM_HelixSurfControl::KAM_HelixSurfControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* helix = dynamic_cast<KAM_HelixSurfOperator*>(op.Get())) m_helix = KAM_HelixSurfOperator_ptr(helix);
}

KAM_HelixSurfControl::~KAM_HelixSurfControl() = default;

void KAM_HelixSurfControl::CreateParameterUI() {
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDeviationValueFlag, false);
    m_curveSelection = Selection(m_listUI, kSelectedCurve);
    if (m_curveSelection) {
        AskFor(m_curveSelection, {L"Select Curve for Helix Surface Definition", {KAM_ObjectType::kCurve}, 1, 1})
            ->AddAttributeFilter(kOpenCurves);
        ShowAndBind(m_curveSelection, m_listUI, kSelectCurveButton, true);
    }
    m_stopPointSelection = Selection(m_listUI, kSelectedStopPoint);
    if (m_stopPointSelection) {
        AskFor(m_stopPointSelection, {L"Select Body Stop Point for Helix Surface Definition", {}, 1, 1})->m_kind =
            KAM_SelectionInfo::kPickPoints;
        ShowAndBind(m_stopPointSelection, m_listUI, kSelectStopPointButton, true);
    }
    m_selectCurve = ValueUI(m_listUI, kSelectCurveButton);
    m_selectStopPoint = ValueUI(m_listUI, kSelectStopPointButton);
    m_pointOnAxis = ValueUI(m_listUI, kPointOnAxis);
    m_typeOfAxis = ValueUI(m_listUI, kTypeOfAxis);
    m_directionOfAxis = ValueUI(m_listUI, kDirectionOfAxis);
    m_createCPlane = ValueUI(m_listUI, kCreateCPlane);
    m_selectCPlane = ValueUI(m_listUI, kSelectCPlane);
    m_suggestAxis = ValueUI(m_listUI, kSuggestAxisButton);
    m_useStopPoint = ValueUI(m_listUI, kCheckUseStopPoint);
    m_stopPoint = ValueUI(m_listUI, kStopPoint);
    m_liftAngle = ValueUI(m_listUI, kLiftAngle);
    m_from = ValueUI(m_listUI, kRangeRotationFrom);
    m_to = ValueUI(m_listUI, kRangeRotationTo);
    m_deviationFlag = ValueUI(m_listUI, kDeviationValueFlag);
    if (m_stopPoint) m_stopPoint->SetPointValue(KAM_UNSET_POINT, true);
    ApplyRanges(m_listUI, kParameters);

    if (const KAM_ParameterList_ptr arrow = ToolList(m_listUI, kVectorTool))
        m_arrow = KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(arrow));
    if (m_arrow && m_arrow->IsValid()) {
        m_arrow->GetOrigin()->SetPointValue(KAM_Point3d(0, 0, 0), false);
        m_arrow->SetToolFlag8(true);
        m_arrow->GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 1), true);
        SetBits(m_arrow->GetAttributes(), KAM_3DUIVectorTool::kDirectionFixed | KAM_3DUIVectorTool::kHideClickMarker,
                0);
        m_arrow->SetLength(50.0);
        SetBits(m_arrow->GetAttributes(), KAM_3DUIVectorTool::kTipFixed,
                KAM_3DUIVectorTool::kKeepInRotationPlane | KAM_3DUIVectorTool::kSnapAngle);
        SetBits(m_arrow->GetUiTool()->GetAttributes(), 0, tool_bits::kShown);
        m_arrow->GetUiTool()->SetToolFlag2(false);
    }
    m_positions[0] = ValueUI(m_listUI, kPositionMin);
    m_positions[1] = ValueUI(m_listUI, kPositionMax);
    const char* tools[2] = {kPointToolMin, kPointToolMax};
    for (int i = 0; i < 2; ++i) {
        if (const KAM_ParameterList_ptr list = ToolList(m_listUI, tools[i]))
            m_pointTools[i] = KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(list));
        const KAM_UiPointToolParameterAccess_ptr& t = m_pointTools[i];
        if (!t || !t->GetToolPosition()) continue;
        t->GetToolPosition()->SetPointValue(KAM_Point3d(0, 0, 0), false);
        SetBits(t->GetAttributes(), 0, KAM_3DUIPointTool::kFixed);
        SetBits(t->GetUiTool()->GetAttributes(), 0, tool_bits::kShown);
        t->GetUiTool()->SetToolFlag2(false);
    }
    EnableSettingsPersistence();
    for (const char* key : {kLiftAngle, kRangeRotationFrom, kRangeRotationTo, kDeviationValueFlag})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_HelixSurfControl::CurvePicked() const { return IsSelectionComplete(m_curveSelection); }

void KAM_HelixSurfControl::Apply(int mode) {
    m_needsApply = true;
    ForceApply(kStepName, mode);
}

void KAM_HelixSurfControl::SetArrow(const KAM_Point3d& origin, const KAM_Point3d& direction, bool dispatch) {
    if (!m_arrow || !m_arrow->IsValid()) return;
    const double length = m_arrow->GetLength();
    m_arrow->GetOrigin()->SetPointValue(origin, false);
    m_arrow->GetDirection()->SetVectorValue(direction, true);
    if (length > 0) m_arrow->SetLength(length);
    if (dispatch) m_arrow->DispatchModified();
}

// The model's notifications: after a step or an undo the deviation display and the enable states
// (which the base control does not refresh after a dynamic step or an undo), otherwise the tools follow
// the values they show.
const KAM_HelixSurfControl::Reaction KAM_HelixSurfControl::kModelReactions[] = {
    {"TransactionDone", 0, &KAM_HelixSurfControl::FollowStep},
    {"UndoRedoDone", 0, &KAM_HelixSurfControl::FollowStep},
    {kSelectedCurve, 0, &KAM_HelixSurfControl::FollowCurve},
    {kPointOnAxis, 0, &KAM_HelixSurfControl::FollowAxisPoint},
    {kDirectionOfAxis, 0, &KAM_HelixSurfControl::FollowAxisDirection},
    {kPositionMin, 0, &KAM_HelixSurfControl::FollowPosition},
    {kPositionMax, 1, &KAM_HelixSurfControl::FollowPosition},
};

// The edits in the dialog and the views; the base control refreshes the enable states once after each.
const KAM_HelixSurfControl::Reaction KAM_HelixSurfControl::kUiReactions[] = {
    {kSelectCurveButton, 0, &KAM_HelixSurfControl::PickCurve},
    {kSelectedCurve, 0, &KAM_HelixSurfControl::TakeCurve},
    {kSelectStopPointButton, 0, &KAM_HelixSurfControl::PickStopPoint},
    {kSelectedStopPoint, 0, &KAM_HelixSurfControl::TakePickedStopPoint},
    {kPointOnAxis, 0, &KAM_HelixSurfControl::MoveAxisPoint},
    {kDirectionOfAxis, 0, &KAM_HelixSurfControl::TurnAxis},
    {kTypeOfAxis, 0, &KAM_HelixSurfControl::TakeAxisType},
    {kCreateCPlane, 0, &KAM_HelixSurfControl::NewConstructionPlane},
    {kSuggestAxisButton, 0, &KAM_HelixSurfControl::SuggestAxisAndApply},
    {kCheckUseStopPoint, 0, &KAM_HelixSurfControl::TakeUseStopPoint},
    {kStopPoint, 0, &KAM_HelixSurfControl::TakeStopPointValue},
    {kLiftAngle, 0, &KAM_HelixSurfControl::ApplySetting},
    {kRangeRotationFrom, 0, &KAM_HelixSurfControl::ApplySetting},
    {kRangeRotationTo, 0, &KAM_HelixSurfControl::ApplySetting},
    {kPointToolMin, 0, &KAM_HelixSurfControl::DragLimit},
    {kPointToolMax, 1, &KAM_HelixSurfControl::DragLimit},
    {kDeviationValueFlag, 0, &KAM_HelixSurfControl::ShowDeviation},
};

void KAM_HelixSurfControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    const std::span<const Reaction> rows =
        fromUI ? std::span<const Reaction>(kUiReactions) : std::span<const Reaction>(kModelReactions);
    for (const Reaction& row : rows) {
        if (key != row.key) continue;
        (this->*row.react)(row.side);
        return;
    }
}

void KAM_HelixSurfControl::FollowStep(int) {
    ShowDeviation(0);
    UpdateEnableStates();
}

void KAM_HelixSurfControl::ShowDeviation(int) {
    if (m_helix) m_helix->UpdateDeviationDisplay(IsOn(m_deviationFlag));
}

void KAM_HelixSurfControl::FollowCurve(int) { UpdatePositionTools(false); }

void KAM_HelixSurfControl::FollowAxisPoint(int) {
    if (m_arrow && m_arrow->IsValid()) m_arrow->GetOrigin()->SetPointValue(PointOf(m_pointOnAxis), false);
}

void KAM_HelixSurfControl::FollowAxisDirection(int) {
    if (m_arrow && m_arrow->IsValid())
        SetArrow(m_arrow->GetOrigin() ? PointOf(m_arrow->GetOrigin()) : KAM_Point3d(0, 0, 0),
                 PointOf(m_directionOfAxis), false);
}

void KAM_HelixSurfControl::FollowPosition(int side) {
    if (m_pointTools[side] && m_pointTools[side]->GetToolPosition())
        m_pointTools[side]->GetToolPosition()->SetPointValue(PointOf(m_positions[side]), false);
}

void KAM_HelixSurfControl::PickCurve(int) {
    if (IsOn(m_selectCurve) && GetSelector()) (void)StartSelection(m_curveSelection, false);
}

void KAM_HelixSurfControl::TakeCurve(int) {
    if (m_curveSelection) m_curveSelection->SetHighlight(true, false);
    UpdatePositionTools(true);
    (void)SuggestAxis();
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::PickStopPoint(int) {
    if (IsOn(m_selectStopPoint)) {
        SetEnabled(m_stopPoint, false);
        (void)StartSelection(m_stopPointSelection, false);
    }
}

void KAM_HelixSurfControl::TakePickedStopPoint(int) {
    if (!IsSelectionComplete(m_stopPointSelection)) return;
    TakeStopPoint();
    (void)SuggestAxis();
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::MoveAxisPoint(int) {
    if (m_arrow && m_arrow->IsValid()) {
        m_arrow->GetOrigin()->SetPointValue(PointOf(m_pointOnAxis), false);
        m_arrow->DispatchModified();
    }
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::TurnAxis(int) {
    if (m_arrow && m_arrow->IsValid()) SetArrow(PointOf(m_arrow->GetOrigin()), PointOf(m_directionOfAxis), true);
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::TakeAxisType(int) {
    const int type = IntOf(m_typeOfAxis);
    if (type >= 0 && type <= 2) {
        const KAM_Point3d d(type == 0 ? 1 : 0, type == 1 ? 1 : 0, type == 2 ? 1 : 0);
        if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(d, true);
        if (m_arrow && m_arrow->IsValid()) SetArrow(PointOf(m_arrow->GetOrigin()), d, true);
    } else if (m_arrow && m_arrow->IsValid()) {
        m_arrow->DispatchModified();
    }
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::NewConstructionPlane(int) { (void)CreateConstructionPlane(); }

void KAM_HelixSurfControl::SuggestAxisAndApply(int) {
    (void)SuggestAxis();
    Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::TakeUseStopPoint(int) {
    if (IsOn(m_useStopPoint)) {
        if (m_typeOfAxis) m_typeOfAxis->SetIntValue(KAM_HelixSurfOperator::kAxisFree, true);
        if (AllUnset(PointOf(m_stopPoint)))
            (void)StartSelection(m_stopPointSelection, false);
        else if (SuggestAxis())
            Apply(KAM_TransactionApply);
    }
}

void KAM_HelixSurfControl::TakeStopPointValue(int) {
    if (SuggestAxis()) Apply(KAM_TransactionApply);
}

void KAM_HelixSurfControl::ApplySetting(int) { Apply(KAM_TransactionApply); }

void KAM_HelixSurfControl::DragLimit(int side) {
    m_lastTool = side;
    if (!m_pointTools[side] || m_pointTools[side]->TakeEvent() != KAM_3DUIPointTool::kEventMoved) return;
    KAM_Point3d p(0, 0, 0);
    if (m_pointTools[side]->GetToolPosition()) p = PointOf(m_pointTools[side]->GetToolPosition());
    if (m_positions[side]) m_positions[side]->SetPointValue(p, true);
    if (IsOn(m_useStopPoint)) (void)SuggestAxis();
    const int mode = GetForcedTransactionMode();
    if (mode == KAM_TransactionDynamicEnd)
        Apply(KAM_TransactionDynamicEnd);
    else if (mode == KAM_TransactionDynamicStep) {
        // Without Shift a drag recomputes once, at its end.
        if (GetAsyncKeyState(VK_SHIFT) < 0) Apply(KAM_TransactionDynamicStep);
    } else
        Apply(KAM_TransactionDynamicStep);
}

void KAM_HelixSurfControl::Refresh() {
    UpdateEnableStates();
    if (GetSelector()) (void)StartSelection(m_curveSelection, false);
}

void KAM_HelixSurfControl::UpdateEnableStates() {
    const bool curve = CurvePicked(), stop = IsOn(m_useStopPoint), free = IntOf(m_typeOfAxis) < 0;
    SetEnabled(m_typeOfAxis, !stop);
    SetEnabled(m_pointOnAxis, !stop);
    SetEnabled(m_directionOfAxis, !stop && free);
    SetEnabled(m_createCPlane, curve && !stop && free);
    SetEnabled(m_selectCPlane, curve && !stop);
    SetEnabled(m_suggestAxis, curve && !stop && free);
    SetEnabled(m_useStopPoint, true);
    SetEnabled(m_selectStopPoint, stop);
    SetEnabled(m_stopPoint, stop);
    SetEnabled(m_liftAngle, !stop);
    SetEnabled(m_from, true);
    SetEnabled(m_to, true);
    SetButtonEnabled(kAttributeOkButton, curve);
    SetButtonEnabled(kAttributeApplyButton, curve);
}

void KAM_HelixSurfControl::UpdatePositionTools(bool placeAtEnds) {
    const KAM_FeatureList objects = m_curveSelection ? m_curveSelection->GetFeatures() : KAM_FeatureList();
    const bool selected = objects.GetCount() > 0;
    KAM_Point3d p[2] = {KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 0)};
    if (selected) {
        KAM_Curve3d_ptr profile = GetFeatureStrip(objects[0]);
        if (profile && placeAtEnds) {
            p[0] = profile->PointAtStart();
            p[1] = profile->PointAtEnd();
        } else if (profile) {
            for (int i = 0; i < 2; ++i) {
                const KAM_Point3d at = m_pointTools[i] && m_pointTools[i]->GetToolPosition()
                                           ? PointOf(m_pointTools[i]->GetToolPosition())
                                           : KAM_Point3d(0, 0, 0);
                ClosestPointOnCurve(at, profile, p[i], nullptr, nullptr, nullptr);
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (m_positions[i]) m_positions[i]->SetPointValue(p[i], true);
        const KAM_UiPointToolParameterAccess_ptr& t = m_pointTools[i];
        if (!t || !t->GetToolPosition()) continue;
        t->GetToolPosition()->SetPointValue(p[i], false);
        t->GetUiTool()->SetReferenceGeometry(objects);
        const KAM_ValueParameter_ptr& ui = t->GetUiTool()->GetAttributes();
        SetBits(ui, KAM_3DUIPointTool::kKeepOnReference, 0);
        SetBit(ui, tool_bits::kShown, selected);
        t->GetUiTool()->SetToolFlag2(selected);
        t->DispatchModified();
    }
}

void KAM_HelixSurfControl::TakeStopPoint() {
    if (!m_stopPointSelection || m_stopPointSelection->GetCount() != 1 || !m_stopPoint) return;
    const auto* point = dynamic_cast<const KAM_Rhino_Point_Object*>(m_stopPointSelection->GetObject(0).Get());
    if (!point) return;
    const ON_3dPoint at = point->GetLocation();
    m_stopPoint->SetPointValue(KAM_Point3d(at.x, at.y, at.z), true);
}

bool KAM_HelixSurfControl::SuggestAxis() {
    const bool stop = IsOn(m_useStopPoint);
    const KAM_Point3d s = PointOf(m_stopPoint);
    if (stop && AnyUnset(s)) return false;
    if (!m_curveSelection || m_curveSelection->GetCount() == 0) return false;
    KAM_NurbsCurve3d_ptr nurbs = GetFeatureNurbsCurve3d(m_curveSelection->GetObject(0));
    KAM_Curve3d_ptr profile;
    profile = nurbs;
    if (!profile) return false;
    KAM_Point3d origin, direction;
    if (!stop) {
        SuggestHelixAxis(profile, origin, direction);
        if (m_pointOnAxis) m_pointOnAxis->SetPointValue(origin, true);
        if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(direction, true);
    } else {
        KAM_Point3d p1, p2;
        double t1 = KAM_UNSET_VALUE, t2 = KAM_UNSET_VALUE;
        ClosestPointOnCurve(PointOf(m_positions[0]), profile, p1, &t1, nullptr, nullptr);
        ClosestPointOnCurve(PointOf(m_positions[1]), profile, p2, &t2, nullptr, nullptr);
        const bool swap = t1 != KAM_UNSET_VALUE && t2 != KAM_UNSET_VALUE && t1 > t2;
        const KAM_Point3d q0 = swap ? p2 : p1, q1 = swap ? p1 : p2;
        KAM_Point3d c = PointOf(m_pointOnAxis), d = PointOf(m_directionOfAxis);
        if (AllUnset(c) || AllUnset(d) || d.x * d.x + d.y * d.y + d.z * d.z < 1e-5) SuggestHelixAxis(profile, c, d);
        KAM_Point3d centre;
        double lift = 0, from = 0, to = 0;
        ComputeHelixAxisFromPoints(q0, q1, s, c, d, origin, centre, lift, from, to);
        direction = Unit(KAM_Point3d(centre.x - origin.x, centre.y - origin.y, centre.z - origin.z));
        const double distance = KAM_Line(origin, direction).DistanceTo(q0);
        if (m_pointOnAxis) m_pointOnAxis->SetPointValue(origin, true);
        if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(direction, true);
        if (m_from) m_from->SetDoubleValue(from, true);
        if (m_to) m_to->SetDoubleValue(to, true);
        if (m_liftAngle) m_liftAngle->SetDoubleValue(distance > 0 ? std::atan(lift / distance) : 0.0, true);
    }
    SetArrow(origin, direction, false);
    if (m_arrow && m_arrow->IsValid()) {
        SetBits(m_arrow->GetUiTool()->GetAttributes(), tool_bits::kEnabled | tool_bits::kShown, 0);
        m_arrow->DispatchModified();
    }
    return true;
}

bool KAM_HelixSurfControl::CreateConstructionPlane() {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    KAM_WString name;
    const CRhinoView* view = RhinoApp().ActiveView();
    const KAM_Point3d o = PointOf(m_pointOnAxis), n = PointOf(m_directionOfAxis);
    // A zero or unset axis gives no plane: the world plane must not be stored under the name.
    const bool axisValid = !AnyUnset(o) && !AnyUnset(n) && KAM_Line(o, n).IsValid();
    if (!doc || !FindFreeHelixCPlaneName(doc->Properties(), name) || !view || !axisValid) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return false;
    }
    ON_3dmConstructionPlane cplane = view->ActiveViewport().ConstructionPlane();
    cplane.m_plane = ON_Plane(ON_3dPoint(o.x, o.y, o.z), ON_3dVector(n.x, n.y, n.z));
    cplane.m_name = ON_wString(name.c_str());
    if (doc->Properties().AddNamedConstructionPlane(cplane) < 0) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return false;
    }
    RhinoApp().Print(L"CPlane '%s' has been successfully created.\n", name.c_str());
    return true;
}

void KAM_HelixSurfControl::ApplyConstructionPlane(int index) {
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    if (index < 0 || index >= planes.Count()) return;
    const KAM_Plane plane = planes.GetPlane(index);
    const KAM_Point3d& n = plane.zAxis;
    if (m_pointOnAxis) m_pointOnAxis->SetPointValue(plane.origin, false);
    if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(n, false);
    int type = KAM_HelixSurfOperator::kAxisFree;
    if (n.x == 1 && n.y == 0 && n.z == 0) type = KAM_HelixSurfOperator::kAxisX;
    if (n.x == 0 && n.y == 1 && n.z == 0) type = KAM_HelixSurfOperator::kAxisY;
    if (n.x == 0 && n.y == 0 && n.z == 1) type = KAM_HelixSurfOperator::kAxisZ;
    if (m_typeOfAxis) m_typeOfAxis->SetIntValue(type, false);
    SetArrow(plane.origin, n, true);
    if (m_listUI) m_listUI->DispatchModified();
}

void KAM_HelixSurfControl::Close() {
    m_pointTools[0].Reset();
    m_pointTools[1].Reset();
    m_arrow.Reset();
    m_helix.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectCurve, &m_selectStopPoint, &m_pointOnAxis, &m_typeOfAxis, &m_directionOfAxis, &m_createCPlane,
          &m_selectCPlane, &m_suggestAxis, &m_useStopPoint, &m_stopPoint, &m_liftAngle, &m_from, &m_to,
          &m_deviationFlag, &m_positions[0], &m_positions[1]})
        p->Reset();
    m_curveSelection.Reset();
    m_stopPointSelection.Reset();
    KAM_ControlBase::Close();
}
