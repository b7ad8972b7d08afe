// KAM_SurfaceMatchingControl: set-up, the reaction to each parameter change, the tools and the
// instant analyses of a Surface Matching run.
#include "commands/matching/surface_matching_control.h"

#include <algorithm>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/key_reactions.h"
#include "framework/commands/transaction.h"
#include "framework/commands/transaction_manager.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/approximate_curve_on_knots.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "platform/windows/win_keyboard.h"

using namespace surface_matching;

namespace {

constexpr int kPolysurfaceFilter = 0x200000;
constexpr int kEdgeSubObjects = 2;
constexpr int kReferenceSurfaceColour = 0x00FFFF;
constexpr int kFeedbackShown = 2;
constexpr int kFeedbackDimmed = 1;
const wchar_t* const kSuffixes[5] = {L" (P)", L" (T)", L" (C)", L" (F)", L" (S)"};

}  // namespace

KAM_SurfaceMatchingControl::KAM_SurfaceMatchingControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                       const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    m_matching = op;
}

KAM_ValueParameterUI_ptr KAM_SurfaceMatchingControl::UI(const char* key) const {
    KAM_ValueParameterUI_ptr out;
    if (m_listUI) (void)m_listUI->GetValueParameterUI(key, out);
    return out;
}

bool KAM_SurfaceMatchingControl::IsOn(const char* key) const { return ::IsOn(UI(key)); }

int KAM_SurfaceMatchingControl::IntOf(const char* key) const { return ::IntOf(UI(key)); }

KAM_Point3d KAM_SurfaceMatchingControl::PointOf(const char* key) const { return ::PointOf(UI(key)); }

void KAM_SurfaceMatchingControl::SetBool(const char* key, bool value) const {
    if (const KAM_ValueParameterUI_ptr p = UI(key))
        if (p->GetBoolValue() != value) p->SetBoolValue(value, true);
}

KAM_String KAM_SurfaceMatchingControl::DeviationKey(int i, const char* key) const {
    return KAM_String(key) + (i == 0 ? kMatchingSurfaceInstance : kReferenceSurfaceInstance);
}

void KAM_SurfaceMatchingControl::Apply(int mode) {
    m_needsApply = true;
    ForceApply(kStepName, mode);
}

bool KAM_SurfaceMatchingControl::CanRun() { return m_matching && m_matching->CanExecute(nullptr, 0); }

bool KAM_SurfaceMatchingControl::AverageOn() const {
    const KAM_ValueParameterUI_ptr p = UI(kAverageFlag);
    return p && p->GetAttributes().m_enabled && p->GetBoolValue();
}

void KAM_SurfaceMatchingControl::CreateParameterUI() {
    if (!m_listUI) return;
    using F = KAM_ParFactory;
    const KAM_ParameterListUI_ptr& l = m_listUI;
    for (const char* key :
         {kStartMatchingEdgeSelection, kStartReferenceEdgesSelection, kStartReferenceSurfacesSelection})
        (void)F::CreateBoolParameterUI(l, key, true);
    (void)F::CreateWStringParameterUI(l, kToolMidHeaderText, L"Edge");
    for (const char* key : {kToolMatching, kToolOptions, kToolAdjustScale, kToolSelectReferenceEdge})
        (void)F::CreateBoolParameterUI(l, key, false);
    (void)F::CreateWStringParameterUI(l, kToolEndHeaderText, L"Start/End");
    (void)F::CreateIntParameterUI(l, kToolEndContinuity, 0);
    (void)F::CreateBoolParameterUI(l, kToolEndFixLength, false);
    (void)F::CreateBoolParameterUI(l, kToolEndPartial, false);
    (void)F::CreateBoolParameterUI(l, kAnalysisShowButton, false);
    (void)F::CreateBoolParameterUI(l, kDeviationShowButton, true);
    (void)F::CreateIntParameterUI(l, kMatchingEdgeSide, -1);
    (void)F::CreateIntParameterUI(l, kReferenceEdgeSide, -1);
    (void)F::CreateBoolParameterUI(l, kAutoApplyFlag, false);

    ApplyRanges(l, kParameters);

    const auto selection = [this](const char* key) {
        KAM_SelectionParameter_ptr s(FindParameter(key));
        return s;
    };
    m_matchingEdge = selection(kSelectedMatchingEdge);
    m_referenceEdge = selection(kSelectedReferenceEdge);
    m_matchingSurface = selection(kSelectedMatchingSurface);
    m_referenceSurface = selection(kSelectedReferenceSurface);
    m_referenceSurfaces = selection(kSelectedReferenceSurfaces);
    m_modifiedEdge = selection(kModifiedMatchingEdge);
    m_matchingReference = selection(kMatchingReference);

    if (AskFor(m_matchingEdge, {L"Select matching edge", {KAM_ObjectType::kCurve}, 1, 1})) {
        m_matchingEdge->AddSubObjectFilter(kEdgeSubObjects);
        ShowAndBind(m_matchingEdge, l, kStartMatchingEdgeSelection);
    }
    if (AskFor(m_referenceEdge, {L"Select reference curve(s)", {KAM_ObjectType::kCurve}, 1, 0}))
        ShowAndBind(m_referenceEdge, l, kStartReferenceEdgesSelection);
    for (const KAM_SelectionParameter_ptr& s : {m_matchingSurface, m_referenceSurface})
        if (s) s->SetHighlight(true, false);
    if (m_matchingSurface && m_matchingSurface->GetSelectionFeedback())
        m_matchingSurface->GetSelectionFeedback()->SetMode(kFeedbackDimmed);
    if (m_referenceSurface && m_referenceSurface->GetSelectionFeedback()) {
        KAM_DisplayParameterSurface_ptr yellow =
            KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
        yellow->m_borderColor = kReferenceSurfaceColour;
        yellow->m_isoColor = kReferenceSurfaceColour;
        m_referenceSurface->GetSelectionFeedback()->SetDisplayParameter(KAM_DisplayParameter_ptr(yellow));
    }
    const KAM_ValueParameterUI_ptr angleUI = UI(kAngleTolerance);
    const double angle = std::min(angleUI ? angleUI->GetDoubleValue() : kFiveDegrees, kFiveDegrees);
    if (m_matchingEdge)
        m_matchingEdge->SetChainSelection(m_referenceEdge, 1, UI(kSlotTolerance)->GetDoubleValue(),
                                          UI(kGapTolerance)->GetDoubleValue(), angle);
    if (m_referenceEdge) m_referenceEdge->SetChainTolerances(UI(kGapTolerance)->GetDoubleValue(), angle);
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_referenceSurfaces, {L"Select reference surface(s)",
                                         {KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurface, kPolysurfaceFilter},
                                         1,
                                         0})) {
        info->m_allowTemporaryResults = false;
        ShowAndBind(m_referenceSurfaces, l, kStartReferenceSurfacesSelection);
    }

    const auto tool = [this](const char* key) {
        KAM_ParameterList_ptr list(FindParameter(key));
        KAM_UiPointToolParameterAccess_ptr access;
        if (list) access = KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(list));
        if (access && access->GetToolPosition()) {
            access->GetToolPosition()->SetPointValue(KAM_Point3d(0, 0, 0), false);
            SetBits(access->GetAttributes(), tool_bits::kPointFixed, 0, false);
            SetBits(access->GetUiTool()->GetAttributes(), tool_bits::kLabelOnlyWhenHot, tool_bits::kShown, false);
            access->GetUiTool()->SetToolFlag2(false);
        }
        return access;
    };
    m_endTools[0] = tool(kPointToolMinEdge);
    m_endTools[1] = tool(kPointToolMaxEdge);
    m_midTool = tool(kPointToolMidEdge);
    SetToolReferenceGeometry();

    if (GetImpl() && m_operator)
        m_operator->RegisterInputRecord(kSelectedReferenceEdge, GetImpl()->GetDocumentSettings());
    EnableSettingsPersistence();
    for (const char* key : {kContinuity, kKeepMatchingEdgeFlag, kKeepOppositeEdgeFlag, kContinuityFix, kProjectionFlag,
                            kFixLengthMinFlag, kFixLengthMaxFlag, kPartialFlag, kAdoptFlag, kAdaptFlag})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SurfaceMatchingControl::CreateAnalyses() {
    if (!m_listUI) return;
    const auto list = [this](const KAM_AnalysisDefinition_ptr& d) {
        (void)KAM_AnalysisManager::EnlistInstantAnalysis(d, m_runId);
    };
    m_matchingAnalysis = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
    if (m_matchingAnalysis) {
        m_matchingAnalysis->SetInputGroup(0, kInputObjectList, kModifiedMatchingEdge);
        m_matchingAnalysis->SetInputGroup(1, kInputObjectList, kMatchingReference);
        m_matchingAnalysis->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        m_matchingAnalysis->BuildLocalParameterListUI(m_listUI, "");
        list(KAM_AnalysisDefinition_ptr(m_matchingAnalysis));
        if (const KAM_ValueParameterUI_ptr p = UI(kShowMinDeviation)) p->SetBoolValue(false, true);
    }
    for (int i = 0; i < 2; ++i) {
        KAM_DeviationAnalysisDefinition_ptr d =
            KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
        if (!d) continue;
        d->SetInputGroup(0, kInputObjectList, i == 0 ? kSelectedMatchingSurface : kSelectedReferenceSurface);
        d->SetInputGroup(1, kInputReferences, "");
        d->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        d->BuildLocalParameterListUI(m_listUI, i == 0 ? kMatchingSurfaceInstance : kReferenceSurfaceInstance);
        list(KAM_AnalysisDefinition_ptr(d));
        m_deviation[i] = d;
    }
    if (m_matchingAnalysis) {
        (void)m_listUI->SetPersistent(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(""));
        for (const char* key : {kNumberOfPoints, kShowMinDeviation, kShowMaxDeviation})
            (void)m_listUI->SetPersistent(key);
    }
    for (int i = 0; i < 2; ++i) {
        if (!m_deviation[i]) continue;
        KAM_String activity;
        KAM_DeviationAnalysisDefinition::ActivityFlagKey(activity,
                                                         i == 0 ? kMatchingSurfaceInstance : kReferenceSurfaceInstance);
        (void)m_listUI->SetPersistent(activity);
        for (const char* key : {kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
            (void)m_listUI->SetPersistent(DeviationKey(i, key));
    }
}

void KAM_SurfaceMatchingControl::SetSubObjectKinds(bool edges) {
    if (!m_referenceEdge || !m_referenceEdge->GetSelectionInfo()) return;
    KAM_SelectionInfo& info = *m_referenceEdge->GetSelectionInfo();
    info.m_attributeFilter.SetCount(0);
    if (edges) m_referenceEdge->AddSubObjectFilter(kEdgeSubObjects);
}

void KAM_SurfaceMatchingControl::RestartMatchingEdgeSelection() {
    if (IntOf(kContinuity) > 0) SetSubObjectKinds(true);
    if (GetSelector()) m_selectionRunning = StartSelection(m_matchingEdge, false);
}

void KAM_SurfaceMatchingControl::RestartReferenceEdgeSelection() {
    SetSubObjectKinds(false);
    if (GetSelector()) m_selectionRunning = StartSelection(m_referenceEdge, false);
}

void KAM_SurfaceMatchingControl::RecalculateAnalyses() {
    if (!m_operator) return;
    if (m_matchingAnalysis) m_operator->ToggleAnalysis(m_runId, m_matchingAnalysis->GetSerialNumber());
    for (const KAM_DeviationAnalysisDefinition_ptr& d : m_deviation)
        if (d) m_operator->ToggleAnalysis(m_runId, d->GetSerialNumber());
}

void KAM_SurfaceMatchingControl::UpdateAnalysisUI(const KAM_String& key) {
    if (m_matchingAnalysis) m_matchingAnalysis->UpdateUI(KAM_ParameterList_ptr(m_listUI), key);
    for (const KAM_DeviationAnalysisDefinition_ptr& d : m_deviation)
        if (d) d->UpdateUI(m_listUI, key);
}

void KAM_SurfaceMatchingControl::RefreshAnalyses(bool applyFollows, const KAM_String& key) {
    if (applyFollows)
        UpdateAnalysisUI(key);
    else
        RecalculateAnalyses();
}

KAM_WString KAM_SurfaceMatchingControl::MakeContinuityLabel() const {
    const int k = IsOn(kReferenceEdgeIsCurveFlag) ? 0 : std::clamp(IntOf(kContinuity), 0, 4);
    return KAM_WString(L"Edge") + kSuffixes[k];
}

KAM_WString KAM_SurfaceMatchingControl::MakeEndToolLabel(int end) const {
    const int k =
        IsOn(kReferenceEdgeIsCurveFlag)
            ? 0
            : std::clamp(std::min(IntOf(kContinuity), IntOf(end == 0 ? kContinuityMin : kContinuityMax)), 0, 4);
    return KAM_WString(end == 0 ? L"Start" : L"End") + kSuffixes[k];
}

void KAM_SurfaceMatchingControl::UpdateTools() {
    const bool edge = m_matchingEdge && m_matchingEdge->GetCount() > 0;
    if (m_midTool && m_midTool->GetToolPosition()) {
        m_midTool->GetToolPosition()->SetPointValue(PointOf(kPositionMidEdge), false);
        const KAM_WString label = MakeContinuityLabel();
        m_midTool->SetLabel(label);
        m_midTool->SetText(label);
        SetBit(m_midTool->GetUiTool()->GetAttributes(), tool_bits::kShown, edge, false);
        m_midTool->GetUiTool()->SetToolFlag2(edge);
        m_midTool->DispatchModified();
    }
    const bool reference = m_referenceEdge && m_referenceEdge->GetCount() > 0;
    for (int i = 0; i < 2; ++i) {
        const KAM_UiPointToolParameterAccess_ptr& t = m_endTools[i];
        if (!t || !t->GetToolPosition()) continue;
        t->GetToolPosition()->SetPointValue(PointOf(i == 0 ? kPositionMinEdge : kPositionMaxEdge), false);
        const KAM_WString label = MakeEndToolLabel(i);
        t->SetLabel(label);
        t->SetText(label);
        SetBits(t->GetUiTool()->GetAttributes(), reference ? tool_bits::kShown | tool_bits::kEnabled : 0,
                reference ? 0 : tool_bits::kShown | tool_bits::kEnabled, false);
        if (!reference) t->GetUiTool()->SetSelected(false);
        t->DispatchModified();
    }
}

void KAM_SurfaceMatchingControl::UpdateMidToolLabel() {
    if (!m_midTool) return;
    const KAM_WString label = MakeContinuityLabel();
    m_midTool->SetLabel(label);
    m_midTool->SetText(label);
    SetBits(m_midTool->GetAttributes(), tool_bits::kPointLabelShown, 0, false);
    m_midTool->DispatchModified();
}

void KAM_SurfaceMatchingControl::UpdateEndToolLabel(int end) {
    const KAM_UiPointToolParameterAccess_ptr& t = m_endTools[end & 1];
    if (!t) return;
    const KAM_WString label = MakeEndToolLabel(end & 1);
    t->SetLabel(label);
    t->SetText(label);
    SetBits(t->GetAttributes(), tool_bits::kPointLabelShown, 0, false);
    t->DispatchModified();
}

void KAM_SurfaceMatchingControl::ApplyDeviationDirectionRule() {
    if (!m_deviation[0] || !m_deviation[1]) return;
    const auto reduce = [](int side) { return side < 0 ? -1 : side % 2; };
    const bool same = reduce(IntOf(kMatchingEdgeSide)) == reduce(IntOf(kReferenceEdgeSide));
    const KAM_ValueParameterUI_ptr a = UI(DeviationKey(0, kDeviationInvertUV)),
                                   b = UI(DeviationKey(1, kDeviationInvertUV));
    if (!a || !b) return;
    if ((a->GetBoolValue() == b->GetBoolValue()) != same) {
        b->SetBoolValue(!b->GetBoolValue(), true);
        m_deviation[1]->UpdateUI(m_listUI, DeviationKey(1, kDeviationInvertUV));
    }
}

void KAM_SurfaceMatchingControl::UpdateMatchingEdgeState() {
    const bool edge = m_matchingEdge && m_matchingEdge->GetCount() > 0;
    if (edge) {
        if (const KAM_ValueParameterUI_ptr p = UI(kMatchingEdgeSide)) {
            const int side = KAM_SurfaceMatchingOperator::GetEdgeSide(KAM_ObjListParameter_ptr(m_matchingEdge));
            if (p->GetIntValue() != side) p->SetIntValue(side, true);
        }
        ApplyDeviationDirectionRule();
        if (const KAM_Curve3d_ptr curve = GetFeatureCurve3d(m_matchingEdge->GetObject(0))) {
            const KAM_Interval d = curve->Domain();
            if (KAM_IsSet(d.Min()) && KAM_IsSet(d.Max()))
                if (const KAM_ValueParameterUI_ptr p = UI(kPositionMidEdge))
                    p->SetPointValue(curve->PointAt((d.Min() + d.Max()) / 2, 0), true);
        }
        UpdateTools();
    }
    if (m_matchingEdge && m_matchingSurface) {
        KAM_FeatureList owners;
        if (KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter())
            converter->GetEdgeOwnerFeatures(m_matchingEdge->GetFeatures(), owners);
        if (owners.GetCount() > 0 && owners.GetCount() == m_matchingEdge->GetCount())
            TakeFeatures(m_matchingSurface, owners);
        (void)m_matchingSurface->UpdateFeedback(true);
        m_matchingSurface->UpdateDocumentSelection();
    }
}

void KAM_SurfaceMatchingControl::TakeFeatures(const KAM_SelectionParameter_ptr& target,
                                              const KAM_FeatureList& features) const {
    if (!target || IsEqual(target->GetFeatures(), features)) return;
    KAM_SelectionParameter_ptr t = target;
    t->Clear(false);
    (void)t->AddObjects(features);
    t->SetModified(true);
}

void KAM_SurfaceMatchingControl::UpdateReferenceSurface(const KAM_FeatureList& references) {
    if (!m_referenceSurface) return;
    KAM_FeatureList owners;
    if (KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter())
        converter->GetEdgeOwnerFeatures(references, owners);
    m_referenceSurface->Clear(true);
    if (owners.GetCount() == 1 && references.GetCount() == 1) {
        int side = -1;
        bool reversed = false;
        const KAM_Surface_ptr surface = ::GetEdgeSurface(references[0], side, reversed);
        if (!surface) side = -1;
        if (const KAM_ValueParameterUI_ptr p = UI(kReferenceEdgeSide))
            if (p->GetIntValue() != side) p->SetIntValue(side, true);
        if (side != -1 && owners[0] && KAM_Surface_ptr(owners[0]->GetKernelGeometry()))
            (void)m_referenceSurface->AddObject(owners[0], true);
    }
    (void)m_referenceSurface->UpdateFeedback(true);
}

void KAM_SurfaceMatchingControl::UpdateEndPositions(int end, bool partial, bool average) {
    const bool refresh = !partial && !average;
    if (refresh && m_referenceEdge) {
        UpdateReferenceSurface(m_referenceEdge->GetFeatures());
        if (m_referenceEdge->GetCount() == 1) ApplyDeviationDirectionRule();
        bool curve = false;
        if (!m_referenceSurfaces || m_referenceSurfaces->GetCount() == 0)
            for (const KAM_FeatureObj_ptr& f : m_referenceEdge->GetFeatures())
                if (f && (f->GetFeatureKind() == KAM_FeatureObj::kFeatureCurve ||
                          f->GetFeatureKind() == KAM_FeatureObj::kFeaturePolylineCurve))
                    curve = true;
        if (const KAM_ValueParameterUI_ptr p = UI(kReferenceEdgeIsCurveFlag))
            if (p->GetBoolValue() != curve) p->SetBoolValue(curve, true);
        if (m_referenceEdge->GetCount() > 0) (void)SyncDiagnosisMode();
    }
    KAM_Point3d current[2] = {PointOf(kPositionMinEdge), PointOf(kPositionMaxEdge)};
    KAM_Point3d ends[2] = {KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 0)}, nearest[2] = {ends[0], ends[1]};
    if (m_matching) m_matching->GetReferenceEndPoints(ends, nearest);
    const bool a = AverageOn();
    for (int i = 0; i < 2; ++i) {
        const bool endPartial = IsOn(i == 0 ? kPartialMinFlag : kPartialMaxFlag);
        KAM_Point3d p = current[i];
        if (a || !endPartial)
            p = ends[i];
        else if (refresh || (partial && (end == i || end == -1)))
            p = nearest[i];
        else if (average)
            p = ends[i];
        if (const KAM_ValueParameterUI_ptr q = UI(i == 0 ? kPositionMinEdge : kPositionMaxEdge))
            q->SetPointValue(p, true);
        const KAM_UiPointToolParameterAccess_ptr& t = m_endTools[i];
        if (!t || !t->GetToolPosition()) continue;
        t->GetToolPosition()->SetPointValue(p, false);
        SetBit(t->GetAttributes(), tool_bits::kPointFixed, a, false);
        if (m_referenceEdge) t->GetUiTool()->SetReferenceGeometry(m_referenceEdge->GetFeatures());
        SetBits(t->GetUiTool()->GetAttributes(), tool_bits::kKeepOnReference, 0, false);
        t->DispatchModified();
    }
    UpdateTools();
}

void KAM_SurfaceMatchingControl::ReferenceCurveFromSurfaces() {
    if (!m_referenceEdge || !m_matching) return;
    m_referenceEdge->Clear(true);
    const KAM_Strip_ptr strip = m_matching->ReferenceStripFromSurfaces();
    if (!strip) return;
    KAM_KnotVector knots = strip->GetKnotVector();
    KAM_Curve3d_ptr approximation;
    double deviation = KAM_NO_APPROXIMATION, weight1 = 0.01, weight2 = 0.01;
    const double fraction = 0.01;
    ApproximateCurveOnKnots(KAM_Curve3d_ptr(strip), knots, approximation, deviation, std::max(9, knots.Degree()), 50, 3,
                            strip->IsClosed(0.001), false, 0.01, fraction, weight1, weight2);
    const KAM_NurbsCurve3d_ptr curve = approximation;
    if (!curve) return;
    const KAM_FeatureObj_ptr made(
        CreateRhinoObjectFromGeometryLike(KAM_Rhino_Object_ptr(), KAM_Geometry_ptr(curve), false));
    if (made) {
        (void)m_referenceEdge->AddObject(made, true);
        (void)m_referenceEdge->UpdateFeedback(true);
    }
}

void KAM_SurfaceMatchingControl::SetToolReferenceGeometry() {
    if (!m_referenceEdge) return;
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_endTools) {
        if (!t) continue;
        t->GetUiTool()->SetReferenceGeometry(m_referenceEdge->GetFeatures());
        SetBits(t->GetUiTool()->GetAttributes(), tool_bits::kKeepOnReference, 0, false);
    }
}

bool KAM_SurfaceMatchingControl::SyncDiagnosisMode() {
    const int k = IsOn(kReferenceEdgeIsCurveFlag) ? 0 : IntOf(kContinuity);
    if (k < 0 || k > 4) return false;
    const int d = KAM_SurfaceMatchingOperator::kDiagnosisModes[k];
    const KAM_ValueParameterUI_ptr mode = UI(kDiagMode);
    if (!mode || mode->GetIntValue() == d) return false;
    mode->SetIntValue(d, true);
    SetEnabledIfChanged(UI(kInvertGraph), d != 1);
    SetEnabledIfChanged(UI(kAdjustScaleButton), d != 1);
    return true;
}

void KAM_SurfaceMatchingControl::Refresh() {
    const bool partial = IsOn(kPartialFlag);
    SetBool(kPartialMinFlag, partial);
    SetBool(kPartialMaxFlag, partial);
    UpdateEnableStates();
    UpdateAnalysisUI("");
    UpdateTools();
    if (IntOf(kContinuity) > 0) SetSubObjectKinds(true);
    if (GetSelector()) m_selectionRunning = StartSelection(m_matchingEdge, false);
}

void KAM_SurfaceMatchingControl::UpdateEnableStates() {
    const bool adapt = IsOn(kAdaptFlag);
    SetEnabledIfChanged(UI(kForceC1Flag), adapt);
    SetEnabledIfChanged(UI(kRaiseDegreeFlag), adapt && !IsOn(kProjectionFlag));
    SetEnabledIfChanged(UI(kContinuityFix), IsOn(kKeepOppositeEdgeFlag));
    SetEnabledIfChanged(UI(kBlendFactor), IsOn(kBlendFlag));
    SetEnabledIfChanged(UI(kSmoothFactor), IsOn(kSmoothFlag));
    const bool one = m_referenceSurface && m_referenceSurface->GetCount() == 1;
    SetEnabledIfChanged(UI(kAverageFlag), one);
    const bool a = one && IsOn(kAverageFlag);
    for (const char* key : {kPartialFlag, kPartialMinFlag, kPartialMaxFlag}) SetEnabledIfChanged(UI(key), !a);
    const bool n = !IsOn(kReferenceEdgeIsCurveFlag);
    for (const char* key : {kContinuity, kContinuityMin, kContinuityMax, kFixLengthMinFlag, kFixLengthMaxFlag})
        SetEnabledIfChanged(UI(key), n);
    for (const char* key : {kKeepMatchingEdgeFlag, kInvertFlag})
        SetEnabledIfChanged(UI(key), n && !a && IntOf(kContinuity) >= 1);
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_endTools)
        if (t) SetBit(t->GetAttributes(), tool_bits::kPointFixed, a, false);
    SetEnabledIfChanged(UI(kDeviationShowButton), m_deviation[0] && m_deviation[0]->IsActive());
    const bool matchingActive = m_matchingAnalysis && m_matchingAnalysis->IsActive();
    SetEnabledIfChanged(UI(kAnalysisShowButton), matchingActive);
    SetEnabledIfChanged(UI(kAdjustScaleButton), matchingActive && IntOf(kDiagMode) != 1);
    const bool can = CanRun();
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
    const bool results = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
    const auto mode = [](const KAM_SelectionParameter_ptr& s, int m) {
        if (s && s->GetSelectionFeedback()) s->GetSelectionFeedback()->SetMode(m);
    };
    if (!results) {
        if (m_matchingEdge) m_matchingEdge->SetHighlight(true, false);
        mode(m_matchingSurface, kFeedbackShown);
        return;
    }
    if (m_matchingEdge) m_matchingEdge->SetHighlight(false, false);
    mode(m_matchingSurface, kFeedbackDimmed);
    if (a) {
        if (m_referenceEdge) m_referenceEdge->SetHighlight(false, false);
        mode(m_referenceSurface, kFeedbackDimmed);
        return;
    }
    if (m_referenceEdge) m_referenceEdge->SetHighlight(true, false);
    mode(m_referenceSurface, kFeedbackShown);
}

void KAM_SurfaceMatchingControl::AfterReferenceChange(bool canRun) {
    const bool results = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
    if (canRun && !results) {
        if (m_matching) m_matching->SetPassThrough(true);
        RefreshAnalyses(true, kSelectedReferenceEdge);
        Apply(KAM_TransactionApply);
    } else if (canRun) {
        // A new reference after a result is a state of its own that can be undone; it computes
        // nothing, the next change does.
        if (!m_pendingApply) {
            m_pendingStepName = KAM_String("Selected Reference");
            StoreParameterState();
        }
        RecalculateAnalyses();
    } else {
        RestartMatchingEdgeSelection();
        RecalculateAnalyses();
    }
    UpdateEnableStates();
}

void KAM_SurfaceMatchingControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (m_inHandler) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inHandler);

    if (!fromUI) {
        ModelReaction(key);
        return;
    }
    using C = KAM_SurfaceMatchingControl;
    using enum KAM_StepRule;
    static constexpr KAM_KeyReaction<C> kReactions[] = {
        {kStartMatchingEdgeSelection, &C::StartMatchingEdgeSelection, kNone, false},
        {kStartReferenceEdgesSelection, &C::StartReferenceEdgesSelection, kNone, false},
        {kStartReferenceSurfacesSelection, &C::StartReferenceSurfacesSelection, kNone, false},
        {kSelectedMatchingEdge, &C::OnMatchingEdge, kNone, true},
        {kSelectedReferenceEdge, &C::OnReferenceEdge, kNone, false},
        {kSelectedReferenceSurfaces, &C::OnReferenceSurfaces, kNone, false},
        {kSlotTolerance, &C::OnChainSetting, kNone, false},
        {kGapTolerance, &C::OnChainSetting, kNone, false},
        {kAngleTolerance, &C::OnChainSetting, kNone, false},
        {kAverageFlag, &C::OnAverage, kWhenRunnable, true},
        {kInvertFlag, nullptr, kWhenRunnable, false},
        {kPartialFlag, &C::OnPartial, kWhenRunnable, false},
        {kPartialMinFlag, &C::OnPartialEnd, kWhenRunnable, false},
        {kPartialMaxFlag, &C::OnPartialEnd, kWhenRunnable, false},
        {kContinuity, &C::OnContinuity, kNone, true},
        {kAdaptFlag, nullptr, kWhenRunnableAndAuto, true},
        {kProjectionFlag, nullptr, kWhenRunnableAndAuto, true},
        {kKeepOppositeEdgeFlag, nullptr, kWhenRunnableAndAuto, true},
        {kAdoptFlag, nullptr, kWhenRunnableAndAuto, false},
        {kForceC1Flag, nullptr, kWhenRunnableAndAuto, false},
        {kContinuityFix, nullptr, kWhenRunnableAndAuto, false},
        {kAdaptDegreeFlag, nullptr, kWhenRunnableAndAuto, false},
        {kRaiseDegreeFlag, nullptr, kWhenRunnableAndAuto, false},
        {kKeepMatchingEdgeFlag, nullptr, kWhenRunnableAndAuto, false},
        {kContinuityMin, &C::OnEndContinuity, kWhenRunnable, false},
        {kContinuityMax, &C::OnEndContinuity, kWhenRunnable, false},
        {kFixLengthMinFlag, nullptr, kWhenRunnable, false},
        {kFixLengthMaxFlag, nullptr, kWhenRunnable, false},
        {kToolSelectReferenceEdge, &C::OnToolSelectReferenceEdge, kNone, false},
        {kToolMatching, &C::OnToolMatching, kNone, false},
        {kToolAdjustScale, &C::OnToolAdjustScale, kNone, false},
        {kToolEndContinuity, &C::OnToolEndContinuity, kAlways, false},
        {kToolEndFixLength, &C::OnToolEndFixLength, kAlways, false},
        {kToolEndPartial, &C::OnToolEndPartial, kAlways, false},
        {kPointToolMidEdge, &C::OnMiddleTool, kNone, false},
        {kPointToolMinEdge, &C::OnEndTool, kNone, false},
        {kPointToolMaxEdge, &C::OnEndTool, kNone, false},
        {kBlendFactor, &C::OnFactor, kNone, false},
        {kSmoothFactor, &C::OnFactor, kNone, false},
        {kBlendFlag, nullptr, kWhenRunnable, true},
        {kSmoothFlag, nullptr, kWhenRunnable, true},
    };
    const bool can = CanRun();
    const bool autoApply = IsOn(kAutoApplyFlag);
    if (const KAM_KeyReaction<C>* row = FindReaction<C>(kReactions, key)) {
        if (row->react) (this->*row->react)(key, can);
        if (StepFollows(row->step, can, autoApply)) Apply(KAM_TransactionApply);
        if (row->enables) UpdateEnableStates();
        return;
    }
    AnalysisReaction(key);
}

void KAM_SurfaceMatchingControl::ModelReaction(const KAM_String& key) {
    if (key == "TransactionDone") {
        UpdateEnableStates();
        UpdateAnalysisUI("");
    } else if (key == "UndoRedoDone") {
        if (m_matching) m_matching->CollectInputGeometry();
        SetToolReferenceGeometry();
        UpdateTools();
        UpdateEnableStates();
        UpdateAnalysisUI("");
    } else if (key == kSelectedReferenceEdge) {
        SetToolReferenceGeometry();
    } else if (key == kSelectedReferenceSurfaces) {
        ReferenceCurveFromSurfaces();
        SetToolReferenceGeometry();
    } else if (key == kPositionMinEdge || key == kPositionMaxEdge || key == kPositionMidEdge) {
        const KAM_UiPointToolParameterAccess_ptr& t = key == kPositionMinEdge   ? m_endTools[0]
                                                      : key == kPositionMaxEdge ? m_endTools[1]
                                                                                : m_midTool;
        if (t && t->GetToolPosition()) t->GetToolPosition()->SetPointValue(PointOf(key.c_str()), false);
    }
}

void KAM_SurfaceMatchingControl::StartMatchingEdgeSelection(const KAM_String&, bool) {
    if (IsOn(kStartMatchingEdgeSelection)) RestartMatchingEdgeSelection();
}

void KAM_SurfaceMatchingControl::StartReferenceEdgesSelection(const KAM_String&, bool) {
    if (IsOn(kStartReferenceEdgesSelection)) {
        for (const KAM_SelectionParameter_ptr& s : {m_referenceSurface, m_referenceSurfaces, m_matchingReference})
            if (s) s->Clear(true);
        SetSubObjectKinds(false);
        if (GetSelector()) m_selectionRunning = StartSelection(m_referenceEdge, false);
    }
}

void KAM_SurfaceMatchingControl::StartReferenceSurfacesSelection(const KAM_String&, bool) {
    if (IsOn(kStartReferenceSurfacesSelection)) {
        for (const KAM_SelectionParameter_ptr& s : {m_referenceEdge, m_referenceSurface, m_matchingReference})
            if (s) s->Clear(true);
        if (GetSelector()) m_selectionRunning = StartSelection(m_referenceSurfaces, false);
    }
}

void KAM_SurfaceMatchingControl::OnMatchingEdge(const KAM_String& key, bool) {
    if (m_matchingEdge) TakeFeatures(m_modifiedEdge, m_matchingEdge->GetFeatures());
    if (m_referenceSurfaces && m_referenceSurfaces->GetCount() > 0 && m_referenceEdge &&
        m_referenceEdge->GetCount() == 0)
        ReferenceCurveFromSurfaces();
    UpdateMatchingEdgeState();
    if (m_matching) m_matching->CollectInputGeometry();
    if (CanRun()) {
        UpdateEndPositions(-1, false, false);
        if (m_matching) m_matching->SetPassThrough(true);
        RefreshAnalyses(true, key);
        Apply(KAM_TransactionApply);
    } else {
        RestartReferenceEdgeSelection();
        RecalculateAnalyses();
    }
}

void KAM_SurfaceMatchingControl::OnReferenceEdge(const KAM_String&, bool can) {
    if (m_referenceEdge) TakeFeatures(m_matchingReference, m_referenceEdge->GetFeatures());
    if (can && m_matchingEdge) {
        TakeFeatures(m_modifiedEdge, m_matchingEdge->GetFeatures());
        UpdateMatchingEdgeState();
    }
    if (m_matching) m_matching->CollectInputGeometry();
    UpdateEndPositions(-1, false, false);
    AfterReferenceChange(can);
}

void KAM_SurfaceMatchingControl::OnReferenceSurfaces(const KAM_String&, bool) {
    // A polysurface stands for its faces: the first in its place, the others appended.
    KAM_FeatureList faces, appended;
    if (m_referenceSurfaces)
        for (const KAM_FeatureObj_ptr& f : m_referenceSurfaces->GetFeatures()) {
            const KAM_Rhino_Brep_Object_ptr brep(f);
            KAM_FeatureList own;
            if (brep) GetFaceFeatures(*brep, own);
            if (own.IsEmpty()) {
                faces.Append(f);
                continue;
            }
            faces.Append(own[0]);
            for (int k = 1; k < own.GetCount(); ++k) appended.Append(own[k]);
        }
    for (const KAM_FeatureObj_ptr& f : appended) faces.Append(f);
    TakeFeatures(m_matchingReference, faces);
    if (m_matchingEdge && m_matchingEdge->GetCount() > 0) {
        ReferenceCurveFromSurfaces();
        if (m_matching) m_matching->CollectInputGeometry();
        UpdateEndPositions(-1, false, false);
        AfterReferenceChange(CanRun());
    } else {
        RestartMatchingEdgeSelection();
    }
}

void KAM_SurfaceMatchingControl::OnChainSetting(const KAM_String&, bool) {
    const double angle = std::min(UI(kAngleTolerance)->GetDoubleValue(), kFiveDegrees);
    if (m_matchingEdge)
        m_matchingEdge->SetChainSelection(m_referenceEdge, 1, UI(kSlotTolerance)->GetDoubleValue(),
                                          UI(kGapTolerance)->GetDoubleValue(), angle);
    if (m_referenceEdge) m_referenceEdge->SetChainTolerances(UI(kGapTolerance)->GetDoubleValue(), angle);
    if (m_referenceSurfaces && m_referenceSurfaces->GetCount() > 0) {
        ReferenceCurveFromSurfaces();
        UpdateMatchingEdgeState();
    } else if (m_referenceEdge && m_referenceEdge->GetCount() > 0) {
        UpdateMatchingEdgeState();
    }
}

void KAM_SurfaceMatchingControl::OnAverage(const KAM_String&, bool) {
    if (m_deviation[1]) {
        KAM_String activity;
        KAM_DeviationAnalysisDefinition::ActivityFlagKey(activity, kReferenceSurfaceInstance);
        const bool on = m_deviation[0] && m_deviation[0]->IsActive() && IsOn(kAverageFlag);
        if (const KAM_ValueParameterUI_ptr p = UI(activity))
            if (p->GetBoolValue() != on) {
                p->SetBoolValue(on, true);
                m_deviation[1]->UpdateUI(m_listUI, activity);
                m_operator->ToggleAnalysis(m_runId, m_deviation[1]->GetSerialNumber());
            }
    }
    UpdateEndPositions(-1, false, true);
}

void KAM_SurfaceMatchingControl::OnPartial(const KAM_String&, bool) {
    const bool on = IsOn(kPartialFlag);
    SetBool(kPartialMinFlag, on);
    SetBool(kPartialMaxFlag, on);
    UpdateEndPositions(-1, true, false);
}

void KAM_SurfaceMatchingControl::OnPartialEnd(const KAM_String& key, bool) {
    if (IsOn(kPartialMinFlag) || IsOn(kPartialMaxFlag)) SetBool(kPartialFlag, true);
    UpdateEndPositions(key == kPartialMinFlag ? 0 : 1, true, false);
}

void KAM_SurfaceMatchingControl::OnContinuity(const KAM_String&, bool can) {
    if (GetActiveSelectionParameter() && m_matchingEdge && GetActiveSelectionParameter().Get() == m_matchingEdge.Get())
        SetSubObjectKinds(IntOf(kContinuity) > 0);
    UpdateMidToolLabel();
    UpdateEndToolLabel(0);
    UpdateEndToolLabel(1);
    const bool changed = SyncDiagnosisMode();
    if (can) {
        if (changed) UpdateAnalysisUI(kDiagMode);
        Apply(KAM_TransactionApply);
    } else if (changed) {
        RecalculateAnalyses();
    }
}

void KAM_SurfaceMatchingControl::OnEndContinuity(const KAM_String& key, bool) {
    UpdateEndToolLabel(key == kContinuityMin ? 0 : 1);
}

void KAM_SurfaceMatchingControl::OnToolSelectReferenceEdge(const KAM_String&, bool) {
    SetSubObjectKinds(false);
    if (GetSelector()) m_selectionRunning = StartSelection(m_referenceEdge, false);
}

void KAM_SurfaceMatchingControl::OnToolMatching(const KAM_String& key, bool) {
    if (const KAM_ValueParameterUI_ptr p = UI(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey("")))
        p->SetBoolValue(IsOn(kToolMatching), true);
    UpdateAnalysisUI(key);
    RecalculateAnalyses();
}

void KAM_SurfaceMatchingControl::OnToolAdjustScale(const KAM_String&, bool) {
    if (const KAM_ValueParameterUI_ptr p = UI(kAdjustScaleButton)) p->ToggleBoolValue(true);
    UpdateAnalysisUI(kAdjustScaleButton);
    RecalculateAnalyses();
}

void KAM_SurfaceMatchingControl::OnToolEndContinuity(const KAM_String&, bool) {
    if (const KAM_ValueParameterUI_ptr p = UI(m_currentEnd == 0 ? kContinuityMin : kContinuityMax))
        p->SetIntValue(IntOf(kToolEndContinuity), true);
    UpdateEndToolLabel(m_currentEnd);
}

void KAM_SurfaceMatchingControl::OnToolEndFixLength(const KAM_String&, bool) {
    if (const KAM_ValueParameterUI_ptr p = UI(m_currentEnd == 0 ? kFixLengthMinFlag : kFixLengthMaxFlag))
        p->SetBoolValue(IsOn(kToolEndFixLength), true);
}

void KAM_SurfaceMatchingControl::OnToolEndPartial(const KAM_String&, bool) {
    if (const KAM_ValueParameterUI_ptr p = UI(m_currentEnd == 0 ? kPartialMinFlag : kPartialMaxFlag))
        p->SetBoolValue(IsOn(kToolEndPartial), true);
    UpdateEndPositions(m_currentEnd, true, false);
}

void KAM_SurfaceMatchingControl::OnMiddleTool(const KAM_String&, bool) {
    const KAM_ValueParameterUI_ptr activity = UI(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(""));
    if (const KAM_ValueParameterUI_ptr p = UI(kToolMatching)) {
        if (activity) p->SetBoolValue(activity->GetBoolValue(), true);
        SetEnabledIfChanged(p, activity && activity->GetAttributes().m_enabled);
    }
    SetEnabledIfChanged(UI(kToolOptions), activity && activity->GetBoolValue() && activity->GetAttributes().m_enabled);
    const KAM_ValueParameterUI_ptr adjust = UI(kAdjustScaleButton);
    SetEnabledIfChanged(UI(kToolAdjustScale), adjust && adjust->GetAttributes().m_enabled);
}

void KAM_SurfaceMatchingControl::OnEndTool(const KAM_String& key, bool) {
    const int i = key == kPointToolMinEdge ? 0 : 1;
    m_currentEnd = i;
    const KAM_UiPointToolParameterAccess_ptr& t = m_endTools[i];
    const int event = t ? t->TakeEvent() : 0;
    if (const KAM_ValueParameterUI_ptr p = UI(kToolEndHeaderText)) p->SetWStringValue(i == 0 ? L"Start" : L"End", true);
    const auto mirror = [this](const char* target, const char* source) {
        const KAM_ValueParameterUI_ptr to = UI(target), from = UI(source);
        if (!to || !from) return;
        to->CopyData(*from, true);
        SetEnabledIfChanged(to, from->GetAttributes().m_enabled);
    };
    mirror(kToolEndContinuity, i == 0 ? kContinuityMin : kContinuityMax);
    mirror(kToolEndFixLength, i == 0 ? kFixLengthMinFlag : kFixLengthMaxFlag);
    mirror(kToolEndPartial, i == 0 ? kPartialMinFlag : kPartialMaxFlag);
    if (event == tool_bits::kEventMoved && t && t->GetToolPosition()) {
        KAM_Point3d p(0, 0, 0);
        t->GetToolPosition()->GetPointValue(p);
        if (const KAM_ValueParameterUI_ptr q = UI(i == 0 ? kPositionMinEdge : kPositionMaxEdge))
            q->SetPointValue(p, true);
        SetBool(i == 0 ? kPartialMinFlag : kPartialMaxFlag, true);
        SetBool(kPartialFlag, true);
        // While the tool is dragged the surface follows only with Shift held; the release computes.
        const int mode = GetForcedTransactionMode();
        if (mode == KAM_TransactionDynamicEnd)
            Apply(KAM_TransactionDynamicEnd);
        else if (mode != KAM_TransactionDynamicStep || GetAsyncKeyState(VK_SHIFT) < 0)
            Apply(KAM_TransactionDynamicStep);
    }
}

void KAM_SurfaceMatchingControl::OnFactor(const KAM_String&, bool can) {
    const int mode = m_CurrentTransactionMode;
    if (can)
        Apply(mode == KAM_TransactionDynamicStart || mode == KAM_TransactionDynamicStep ||
                      mode == KAM_TransactionDynamicEnd
                  ? mode
                  : KAM_TransactionApply);
}

void KAM_SurfaceMatchingControl::AnalysisReaction(const KAM_String& key) {
    if (m_matchingAnalysis && m_matchingAnalysis->NeedsRecalculation(key)) {
        if (key == KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey("")) (void)SyncDiagnosisMode();
        UpdateAnalysisUI(key);
    } else if (m_deviation[0] && m_deviation[1] && m_deviation[0]->NeedsRecalculation(key)) {
        KAM_String activity0, activity1;
        KAM_DeviationAnalysisDefinition::ActivityFlagKey(activity0, kMatchingSurfaceInstance);
        KAM_DeviationAnalysisDefinition::ActivityFlagKey(activity1, kReferenceSurfaceInstance);
        if (key == activity0) {
            const bool on = m_deviation[0]->IsActive() && IsOn(kAverageFlag);
            if (const KAM_ValueParameterUI_ptr p = UI(activity1))
                if (p->GetBoolValue() != on) p->SetBoolValue(on, true);
        }
        for (const char* k : {kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
            if (key == DeviationKey(0, k)) {
                const KAM_ValueParameterUI_ptr to = UI(DeviationKey(1, k)), from = UI(key);
                if (to && from) {
                    to->CopyData(*from, true);
                    m_deviation[1]->UpdateUI(m_listUI, DeviationKey(1, k));
                }
            }
        if (key == DeviationKey(0, kDeviationInvertUV)) ApplyDeviationDirectionRule();
        UpdateAnalysisUI(key);
    }
    RecalculateAnalyses();
    UpdateEnableStates();
}

void KAM_SurfaceMatchingControl::Close() {
    m_matchingAnalysis.Reset();
    m_deviation[0].Reset();
    m_deviation[1].Reset();
    for (KAM_UiPointToolParameterAccess_ptr& t : m_endTools) t.Reset();
    m_midTool.Reset();
    for (KAM_SelectionParameter_ptr* s : {&m_matchingEdge, &m_referenceEdge, &m_matchingSurface, &m_referenceSurface,
                                          &m_referenceSurfaces, &m_modifiedEdge, &m_matchingReference})
        s->Reset();
    KAM_CmdControlBase::Close();
    m_matching.Reset();
}
