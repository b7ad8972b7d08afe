// The dynamic section control: the manipulator placed in the middle of the inputs, its label and the
// viewports' clipping plane following it, and the reactions to the widgets and to the drags.
#include "analysis/geometry/analysis_values.h"
#include "analysis/sections/section_dynamic_control.h"

#include <cstdio>

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_control.h"
#include "analysis/sections/section_control_support.h"
#include "document/wrappers/construction_plane_list.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/commands/reaction_table.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_keyboard.h"

using namespace KAM_SectionControlSupport;

namespace {

constexpr double kShortTangent = 1.490116119385e-8;

// Bits of "PlaneToolAttributes".
constexpr int kOriginHandle = 1 << 0;
constexpr int kXHandle = 1 << 1;
constexpr int kYHandle = 1 << 2;
constexpr int kNormalHandle = 1 << 3;
constexpr int kFlipHandle = 1 << 5;
constexpr int kAlongReference = 1 << 11;
constexpr int kXLine = 1 << 13;
constexpr int kYLine = 1 << 14;
constexpr int kFlipMarker = 1 << 16;
// Bits of "UiTool_Attributes".
constexpr int kShown = 1 << 0;
constexpr int kOnReference = 1 << 16;
constexpr int kSnap = 1 << 17;
constexpr int kIncrementChanged = 1 << 25;
// Kinds of "UiTool_Event" (its top four bits).
constexpr int kFlipClicked = 10;
constexpr int kOriginMoved = 11;
constexpr int kNormalMoved = 14;

void ChangeBits(const KAM_ValueParameter_ptr& p, int set, int clear) {
    if (!p) return;
    const int value = p->GetIntValue();
    const int changed = (value | set) & ~clear;
    if (changed != value) p->SetIntValue(changed, false);
}

KAM_Point3d AxisOf(int mode) {
    switch (mode) {
        case kSectionPlaneY: return {0, 1, 0};
        case kSectionPlaneZ: return {0, 0, 1};
        // A stored mode outside the list gets the x axis instead of a plane without a normal.
        default: return {1, 0, 0};
    }
}

bool IsKnownMode(int mode) { return mode >= kSectionPlaneX && mode <= kSectionPlaneCPlane; }

}  // namespace

void SetViewportClippingPlane(const KAM_Plane& plane, const ON_UUID& id, bool redraw) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    ON_PlaneEquation equation;
    if (!equation.Create(ON_3dPoint(plane.origin.x, plane.origin.y, plane.origin.z),
                         ON_3dVector(plane.zAxis.x, plane.zAxis.y, plane.zAxis.z)))
        return;
    ON_SimpleArray<CRhinoView*> views;
    (void)doc->GetViewList(views, true, true);
    for (int i = 0; i < views.Count(); ++i)
        if (views[i]) (void)views[i]->ActiveViewport().AddClippingPlane(id, equation);
    if (redraw) doc->DeferredRedraw();
}

void RemoveViewportClippingPlane(const ON_UUID& id, bool redraw) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    ON_SimpleArray<CRhinoView*> views;
    (void)doc->GetViewList(views, true, true);
    for (int i = 0; i < views.Count(); ++i)
        if (views[i]) (void)views[i]->ActiveViewport().RemoveClippingPlane(id);
    if (redraw) doc->DeferredRedraw();
}

KAM_SectionDynamicControl::KAM_SectionDynamicControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                     const KAM_ParameterListUI_ptr& list)
    : KAM_SectionControlBase(runId, op, list) {
    (void)ON_CreateUuid(m_clippingId);
}

void KAM_SectionDynamicControl::Close() {
    RemoveViewportClippingPlane(m_clippingId, true);
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_selection.Reset();
    m_radialSelection.Reset();
    m_tool.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectButton, &m_useAll,         &m_plane,    &m_selectRadial, &m_selectCPlane, &m_definedPlane,
          &m_offsetMode,   &m_count,          &m_offset,   &m_discrete,     &m_color,        &m_clipping,
          &m_cap,          &m_checkCurvature, &m_activity, &m_displayMode,  &m_scaling,      &m_scaleCurvature,
          &m_scaleRadius,  &m_invert,         &m_suggest,  &m_save,         &m_dynamicPlane})
        p->Reset();
}

void KAM_SectionDynamicControl::CreateParameterUI() {
    m_applyOnDemand = true;
    m_needsApply = false;
    if (!m_listUI) return;
    for (const char* key :
         {kSectionSelectButton, kSectionSelectRadialButton, kSectionSelectCPlane, kSectionCurvatureActivityFlag})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    const KAM_ParameterList_ptr list(m_listUI);
    m_selection = KAM_SelectionParameter_ptr(FindParameter(kSectionSelectedObjects));
    SetUpSelection(m_selection, L"Select Surfaces and/or Meshes", {0x200000, 8, 0x20}, false, 0, list,
                   kSectionSelectButton);
    m_radialSelection = KAM_SelectionParameter_ptr(FindParameter(kSectionSelectedRadialObjects));
    SetUpSelection(m_radialSelection, L"Select Curve", {4}, true, 1, list, kSectionSelectRadialButton);

    m_clipping = Find(kSectionClippingPlane);
    m_cap = Find(kSectionPlaneCap);
    if (m_clipping) m_clipping->SetBoolValue(true, true);
    if (m_cap) m_cap->SetBoolValue(false, true);

    (void)KAM_ParFactory::CreateDoubleParameterUI(m_listUI, kSectionScaleFactorCurvature, 10.0);
    (void)KAM_ParFactory::CreateDoubleParameterUI(m_listUI, kSectionScaleFactorRadius, 1.0);
    m_scaleCurvature = Find(kSectionScaleFactorCurvature);
    m_scaleRadius = Find(kSectionScaleFactorRadius);
    SetRangeIfDifferent(m_scaleCurvature, 0, kMaxGraphScalingFactor, 1);
    SetRangeIfDifferent(m_scaleRadius, 0, kMaxGraphScalingFactor, 1);

    m_offsetMode = Find(kSectionOffsetMode);
    m_discrete = Find(kSectionDiscrete);
    m_offset = Find(kSectionOffset);
    m_count = Find(kSectionNbOfPlanes);
    m_scaling = Find(kSectionCurvatureScalingFactor);
    if (m_offsetMode) m_offsetMode->SetIntValue(kSectionByNumber, true);
    SetRangeIfDifferent(m_discrete, -100000, 100000, 10);
    if (m_discrete) m_discrete->SetDoubleValue(0.0, true);
    SetRangeIfDifferent(m_offset, 0, 1000, 1);
    if (m_offset) m_offset->SetDoubleValue(0.1, true);
    if (m_count) m_count->SetIntValue(1, true);
    SetRangeIfDifferent(m_scaling, 0, kMaxGraphScalingFactor, 1);

    m_selectButton = Find(kSectionSelectButton);
    m_selectRadial = Find(kSectionSelectRadialButton);
    m_selectCPlane = Find(kSectionSelectCPlane);
    m_activity = Find(kSectionCurvatureActivityFlag);
    m_useAll = Find(kSectionUseAllObjects);
    m_plane = Find(kSectionPlane);
    m_definedPlane = Find(kSectionDefinedPlane);
    m_color = Find(kSectionColor);
    m_checkCurvature = Find(kSectionCheckCurvature);
    m_displayMode = Find(kSectionCurvatureDisplayMode);
    m_invert = Find(kSectionCurvatureInvertGraphDirection);
    m_suggest = Find(kSectionSuggestScale);
    m_save = Find(kSectionSaveButton);
    m_dynamicPlane = Find(kDynamicSectionPlane);
    m_planeIndex = -1;
    if (const KAM_ParameterBase_ptr tool = FindParameter(kSectionPlaneToolArray)) {
        m_tool =
            KAM_UiPlaneToolParameterAccess_ptr::Adopt(new KAM_UiPlaneToolParameterAccess(KAM_ParameterList_ptr(tool)));
        if (!m_tool->IsValid()) m_tool.Reset();
    }
    if (m_tool) ChangeBits(m_tool->GetAttributes(), kFlipHandle | kFlipMarker, kXLine | kYLine);

    EnableSettingsPersistence();
    for (const char* key :
         {kSectionUseAllObjects, kSectionPlane, kSectionColor, kSectionOffset, kSectionClippingPlane, kSectionPlaneCap,
          kSectionCheckCurvature, kSectionCurvatureDisplayMode, kSectionCurvatureInvertGraphDirection})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SectionDynamicControl::ResetOffset() {
    SetRangeIfDifferent(m_offset, 0, 1000, 1);
    if (m_offset) m_offset->SetDoubleValue(0.0, true);
}

KAM_Plane KAM_SectionDynamicControl::ToolPlane() const {
    KAM_Plane plane;
    if (m_tool && m_tool->GetPlane()) (void)m_tool->GetPlane()->GetPlaneValue(plane);
    return plane;
}

void KAM_SectionDynamicControl::SetToolPlane(const KAM_Plane& plane) {
    if (m_tool && m_tool->GetPlane()) m_tool->GetPlane()->SetPlaneValue(plane, true);
}

KAM_Point3d KAM_SectionDynamicControl::DefinedNormal() const {
    KAM_Plane defined;
    if (m_definedPlane && m_definedPlane->GetPlaneValue(defined)) return defined.zAxis;
    return {0, 0, 1};
}

void KAM_SectionDynamicControl::Refresh() {
    KAM_AnalysisControlBase::Refresh();
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (op && op->IsKindOf("KAM_SectionDynamicOperator") && BoolOf(m_useAll)) op->SetInputsSelected(true);
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (m_scaling && remembered) m_scaling->SetDoubleValue(remembered->GetDoubleValue(), true);
    if (!IsKnownMode(IntOf(m_plane))) SetPlaneMode(kSectionPlaneX);
    InitPlaneTool();
    UpdateEnableStates();
    UpdatePlaneTool();
    m_savedPlaneMode = IntOf(m_plane);
    if (BoolOf(m_useAll)) Apply(KAM_TransactionApply, "Analyze");
}

void KAM_SectionDynamicControl::OnNewAnalysis() {
    if (!BoolOf(m_useAll) && m_selector) (void)StartSelection(m_selection, false);
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial || mode == kSectionPlaneCPlane || !IsKnownMode(mode)) {
        m_planeIndex = -1;
        SetPlaneMode(kSectionPlaneX);
    }
}

void KAM_SectionDynamicControl::InitPlaneTool() {
    if (!m_tool) return;
    ChangeBits(m_tool->GetUiTool()->GetAttributes(), 0, kShown);
    m_tool->GetUiTool()->SetToolFlag2(false);
    ChangeBits(m_tool->GetAttributes(), 0, kXHandle | kYHandle);
    PlacePlane();
    m_tool->DispatchModified();
}

void KAM_SectionDynamicControl::SyncStep() {
    if (!m_tool) return;
    const KAM_UiToolParameterAccess_ptr& ui = m_tool->GetUiTool();
    const double step = m_offset ? m_offset->GetDoubleValue() : 0.0;
    if (const KAM_ValueParameter_ptr& increment = ui->GetMovementIncrement();
        increment && increment->GetDoubleValue() != step) {
        increment->SetDoubleValue(step, true);
        ChangeBits(ui->GetAttributes(), kIncrementChanged, 0);
    }
    ChangeBits(ui->GetAttributes(), step > 0 ? kSnap : 0, step > 0 ? 0 : kSnap);
}

void KAM_SectionDynamicControl::PlacePlane() {
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial || !m_tool) return;
    KAM_FeatureList features;
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (op && op->GetDefinition()) op->GetDefinition()->GetInputFeatures(0, op->GetParameterList(), features);
    const KAM_Point3d normal = mode == kSectionPlaneCPlane ? DefinedNormal() : AxisOf(mode);
    KAM_Point3d origin(0, 0, 0);
    if (features.GetCount() > 0) {
        ON_3dPoint lo, hi, centre;
        GetFeaturesBoundingBox(features, lo, hi, centre);
        if (centre.IsValid()) origin = KAM_Point3d(centre.x, centre.y, centre.z);
    }
    KAM_Plane plane;
    if (plane.CreateFromNormal(origin, normal)) SetToolPlane(plane);
    SyncStep();
    m_tool->DispatchModified();
    UpdateClippingPlane(true);
    UpdatePlaneTool();
}

void KAM_SectionDynamicControl::UpdatePlaneTool() {
    if (!m_tool) return;
    const KAM_Plane current = ToolPlane();
    const KAM_Point3d origin = current.origin;
    KAM_Point3d normal = current.zAxis;
    SyncStep();
    const KAM_UiToolParameterAccess_ptr& ui = m_tool->GetUiTool();
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial) {
        if (m_radialSelection && m_radialSelection->GetCount() > 0) {
            ChangeBits(ui->GetAttributes(), kOnReference, 0);
            ChangeBits(m_tool->GetAttributes(), kAlongReference | kOriginHandle, kNormalHandle);
            ui->SetReferenceGeometry(m_radialSelection->GetFeatures());
        }
    } else {
        if (mode == kSectionPlaneCPlane) normal = DefinedNormal();
        ChangeBits(m_tool->GetAttributes(), kNormalHandle, kOriginHandle);
        ChangeBits(ui->GetAttributes(), 0, kOnReference);
        ui->SetReferenceGeometry(KAM_FeatureList());
    }
    KAM_Plane plane;
    if (plane.CreateFromNormal(origin, normal)) {
        SetToolPlane(plane);
        if (m_dynamicPlane) m_dynamicPlane->SetPlaneValue(plane, true);
    }
    UpdatePlaneLabel();
    ChangeBits(ui->GetAttributes(), m_showTool ? kShown : 0, m_showTool ? 0 : kShown);
    ui->SetToolFlag2(m_showTool);
    m_showTool = true;
    m_tool->DispatchModified();
    UpdateClippingPlane(true);
}

void KAM_SectionDynamicControl::PlaceOnRadialCurve() {
    if (!m_radialSelection || m_radialSelection->GetCount() < 1) return;
    const KAM_Curve3d_ptr curve = GetFeatureCurve3d(m_radialSelection->GetObject(0));
    const auto* nurbs = curve ? KAM_KindCast<KAM_NurbsCurve3d>(curve.Get()) : nullptr;
    if (!nurbs) return;
    const double t = nurbs->Domain().Mid();
    KAM_Point3d point;
    if (!nurbs->EvPoint(t, point, 0)) return;
    KAM_Point3d tangent = nurbs->DerivativeAt(t, 0);
    if (tangent.SquaredLength() < kShortTangent) return;
    tangent.UnitizeAndGetLength();
    KAM_Plane plane;
    if (plane.CreateFromNormal(point, tangent)) SetToolPlane(plane);
}

void KAM_SectionDynamicControl::UpdateClippingPlane(bool redraw) {
    const bool clipping = BoolOf(m_clipping);
    RemoveViewportClippingPlane(m_clippingId, redraw && !clipping);
    if (clipping && m_tool) SetViewportClippingPlane(ToolPlane(), m_clippingId, redraw);
}

void KAM_SectionDynamicControl::UpdatePlaneLabel() {
    if (!m_tool || !m_tool->GetTextParameter()) return;
    const KAM_Plane plane = ToolPlane();
    wchar_t text[256] = L"Dynamic Section";
    switch (IntOf(m_plane)) {
        case kSectionPlaneX: std::swprintf(text, 256, L"X = %.3lf", plane.origin.x); break;
        case kSectionPlaneY: std::swprintf(text, 256, L"Y = %.3lf", plane.origin.y); break;
        case kSectionPlaneZ: std::swprintf(text, 256, L"Z = %.3lf", plane.origin.z); break;
        case kSectionPlaneRadial: {
            text[0] = 0;
            const KAM_UiToolParameterAccess_ptr& ui = m_tool->GetUiTool();
            const KAM_ValueParameter_ptr& used = ui->GetUsedReferenceParameters();
            const KAM_ObjListParameter_ptr& reference = ui->GetReferenceGeometry();
            if (used && reference && used->GetDoubleListValue().GetCount() == 1) {
                const double t = used->GetDoubleListValue()[0];
                const int index = ui->GetUsedReferenceGeometry() ? ui->GetUsedReferenceGeometry()->GetIntValue() : 0;
                const KAM_Curve3d_ptr curve = GetFeatureCurve3d(reference->GetObject(index));
                if (curve) {
                    const KAM_Interval part(curve->Domain().t0, t);
                    std::swprintf(text, 256, L"%.3lf", CurveLength3d(curve, &part));
                }
            }
            break;
        }
        case kSectionPlaneCPlane: {
            std::swprintf(text, 256, L"CPlane Section");
            KAM_ConstructionPlaneList planes;
            planes.Collect();
            if (m_planeIndex >= 0 && m_planeIndex < planes.Count()) {
                const KAM_Plane cplane = planes.GetPlane(m_planeIndex);
                const ON_wString name = planes.GetName(m_planeIndex);
                std::swprintf(text, 256, L"%ls%.3lf", static_cast<const wchar_t*>(name),
                              (plane.origin - cplane.origin).Length());
            }
            break;
        }
        default: break;
    }
    m_tool->GetTextParameter()->SetWStringValue(text, false);
}

void KAM_SectionDynamicControl::ApplyConstructionPlane(int index) {
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    if (index < 0 || index >= planes.Count()) return;
    m_planeIndex = index;
    if (m_definedPlane) m_definedPlane->SetPlaneValue(planes.GetPlane(index), true);
    UpdatePlaneTool();
}

void KAM_SectionDynamicControl::OnOk() { m_needsApply = true; }

namespace {

// What follows a key's own reaction, in this order: the edit marked as not applied yet, the
// calculation marked, the enable states refreshed once, an apply forced.
constexpr int kModified = 1;
constexpr int kCalculate = 2;
constexpr int kStates = 4;
constexpr int kApply = 8;
constexpr int kAll = kModified | kCalculate | kStates | kApply;

using DynamicControl = KAM_SectionDynamicControl;

// A key's reaction: its own action (none for the plain settings; false from it ends the reaction
// there) and what follows it.
struct DynamicReaction {
    const char* key;
    bool (DynamicControl::*act)();
    int follows;
};

}  // namespace

void KAM_SectionDynamicControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "UndoRedoDone") {
            UpdateEnableStates();
            UpdatePlaneTool();
        }
        return;
    }
    static const DynamicReaction kReactions[] = {
        {kSectionSelectButton, &DynamicControl::StartObjectSelection, 0},
        {kSectionSelectedObjects, &DynamicControl::TakeObjectSelection, kCalculate | kStates | kApply},
        {kSectionUseAllObjects, &DynamicControl::FollowUseAll, kAll},
        {kSectionSelectCPlane, &DynamicControl::HideToolForPlaneList, 0},
        {kSectionDefinedPlane, &DynamicControl::ShowToolOnDefinedPlane, kAll},
        {kSectionSelectRadialButton, &DynamicControl::StartRadialSelection, kCalculate | kStates},
        {kSectionSelectedRadialObjects, &DynamicControl::TakeRadialSelection, kAll},
        {kSectionOffset, &DynamicControl::FollowOffset, kAll},
        {kSectionPlane, &DynamicControl::FollowPlaneMode, kAll},
        {kSectionColor, nullptr, kModified | kStates | kApply},
        {kSectionPlaneCap, nullptr, kModified | kStates | kApply},
        {kSectionCurvatureInvertGraphDirection, nullptr, kModified | kStates | kApply},
        {kSectionCurvatureScalingFactor, &DynamicControl::RememberScale, kModified | kStates | kApply},
        {kSectionSuggestScale, &DynamicControl::PressSuggestScale, kModified | kStates | kApply},
        {kSectionClippingPlane, &DynamicControl::FollowClipping, kStates},
        {kSectionCurvatureActivityFlag, &DynamicControl::FollowCurvatureActivity, kAll},
        {kSectionCheckCurvature, &DynamicControl::FollowCurvatureCheck, kModified | kStates | kApply},
        {kSectionCurvatureDisplayMode, &DynamicControl::RestoreRememberedScale, kAll},
        {kSectionSaveButton, &DynamicControl::RequestCommit, kApply},
    };
    if (key == kSectionPlaneToolArray) {
        HandlePlaneToolEvent();
        return;
    }
    const DynamicReaction* row = RowOfKey(kReactions, key);
    if (!row) {
        (void)HandleExternalNameChange(key);
        return;
    }
    if (row->act && !(this->*row->act)()) return;
    if (row->follows & kModified) m_needsApply = true;
    if (row->follows & kCalculate) MarkCalculation();
    if (row->follows & kStates) UpdateEnableStates();
    if (row->follows & kApply) ForceApply("Analyze", KAM_TransactionApply);
}

bool KAM_SectionDynamicControl::StartObjectSelection() {
    if (!BoolOf(m_selectButton)) return false;
    if (m_selector) (void)StartSelection(m_selection, false);
    PlacePlane();
    return false;
}

bool KAM_SectionDynamicControl::TakeObjectSelection() {
    if (IsSelectionComplete(m_selection)) (void)StopSelection(m_selection);
    PlacePlane();
    return true;
}

bool KAM_SectionDynamicControl::FollowUseAll() {
    if (BoolOf(m_useAll))
        (void)StopSelection(m_selection);
    else if (m_selector)
        (void)StartSelection(m_selection, false);
    PlacePlane();
    return true;
}

bool KAM_SectionDynamicControl::HideToolForPlaneList() {
    m_showTool = false;
    PlacePlane();
    return false;
}

bool KAM_SectionDynamicControl::ShowToolOnDefinedPlane() {
    m_showTool = true;
    PlacePlane();
    return true;
}

bool KAM_SectionDynamicControl::StartRadialSelection() {
    if (BoolOf(m_selectRadial) && m_selector) (void)StartSelection(m_radialSelection, false);
    UpdatePlaneTool();
    return true;
}

bool KAM_SectionDynamicControl::TakeRadialSelection() {
    if (IsSelectionComplete(m_radialSelection)) {
        (void)StopSelection(m_radialSelection);
        m_savedPlaneMode = kSectionPlaneRadial;
        SetPlaneMode(kSectionPlaneRadial);
        PlaceOnRadialCurve();
    } else {
        SetPlaneMode(m_savedPlaneMode == kSectionPlaneRadial ? kSectionPlaneX : m_savedPlaneMode);
    }
    UpdatePlaneTool();
    return true;
}

bool KAM_SectionDynamicControl::FollowOffset() {
    UpdatePlaneTool();
    return true;
}

bool KAM_SectionDynamicControl::FollowPlaneMode() {
    if (m_offsetMode) m_offsetMode->SetIntValue(kSectionByNumber, true);
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial) {
        // The radial curve is asked for first; nothing is computed before it is picked.
        m_showTool = false;
        if (m_radialSelection) m_radialSelection->Clear(true);
        if (m_selector) (void)StartSelection(m_radialSelection, false);
        ResetOffset();
        return false;
    }
    (void)StopSelection(m_radialSelection);
    if (m_radialSelection) m_radialSelection->Clear(true);
    m_savedPlaneMode = mode;
    m_showTool = true;
    ResetOffset();
    if (m_tool) ChangeBits(m_tool->GetUiTool()->GetAttributes(), 0, kOnReference);
    PlacePlane();
    return true;
}

bool KAM_SectionDynamicControl::FollowClipping() {
    UpdatePlaneTool();
    UpdateClippingPlane(true);
    return true;
}

bool KAM_SectionDynamicControl::FollowCurvatureCheck() {
    const bool on = BoolOf(m_checkCurvature);
    if (m_activity) m_activity->SetBoolValue(on, true);
    // Switched off, the sections are only redrawn without their graphs.
    if (on) MarkCalculation();
    return true;
}

void KAM_SectionDynamicControl::HandlePlaneToolEvent() {
    if (!m_tool) return;
    const int kind = static_cast<int>(static_cast<unsigned int>(m_tool->GetUiTool()->TakeEvent()) >> 28);
    const int forced = GetForcedTransactionMode();
    bool calc = false, apply = false;
    int step = KAM_TransactionApply;
    if (kind == kOriginMoved || kind == kNormalMoved) {
        const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
        apply = !(forced == KAM_TransactionDynamicStep && !shift);
        step = KAM_TransactionDynamicStep;
        UpdatePlaneLabel();
        calc = true;
        // Also while applying (Shift held): a clipping plane left where the drag began would cut
        // the model away from the sections.
        UpdateClippingPlane(true);
        if (m_dynamicPlane) m_dynamicPlane->SetPlaneValue(ToolPlane(), true);
    }
    if (forced == KAM_TransactionDynamicEnd) {
        apply = calc = true;
        step = KAM_TransactionDynamicEnd;
    }
    if (kind == kFlipClicked) UpdateClippingPlane(true);
    if (apply && m_offsetMode) m_offsetMode->SetIntValue(kSectionDiscreteMode, true);
    if (calc) MarkCalculation();
    if (apply) ForceApply("Analyze", step);
}

void KAM_SectionDynamicControl::UpdateEnableStates() {
    SetEnabledIfChanged(m_selectButton, !BoolOf(m_useAll));
    SetEnabledIfChanged(m_selectCPlane, false);
    SetEnabledIfChanged(m_cap, BoolOf(m_clipping));
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial) {
        if (IsSelectionComplete(m_radialSelection)) {
            SetEnabledIfChanged(m_selectRadial, true);
        } else {
            SetPlaneMode(m_savedPlaneMode == kSectionPlaneRadial ? kSectionPlaneX : m_savedPlaneMode);
            SetEnabledIfChanged(m_selectRadial, false);
        }
    } else if (mode == kSectionPlaneCPlane) {
        SetEnabledIfChanged(m_selectRadial, false);
        SetEnabledIfChanged(m_selectCPlane, true);
        SetEnabledIfChanged(m_offset, true);
    } else {
        SetEnabledIfChanged(m_selectRadial, false);
        SetEnabledIfChanged(m_selectCPlane, false);
        SetEnabledIfChanged(m_offset, true);
    }
    const bool curvature = BoolOf(m_checkCurvature);
    for (const KAM_ValueParameterUI_ptr& p : {m_suggest, m_displayMode, m_scaling, m_invert})
        SetEnabledIfChanged(p, curvature);
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (remembered && m_scaling && remembered->GetDoubleValue() != m_scaling->GetDoubleValue())
        remembered->SetDoubleValue(m_scaling->GetDoubleValue(), true);
    const bool ok = BoolOf(m_useAll) || IsSelectionComplete(m_selection);
    SetButtonEnabled(kAttributeOkButton, ok);
    SetButtonEnabled(kAttributeApplyButton, ok && (m_needsApply || !m_applyOnDemand));
}
