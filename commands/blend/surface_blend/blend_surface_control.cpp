// The Surface Blend control's life cycle: interface-only parameters, the table's ranges, the curve
// selections, the six vector tools, the stored settings and the instant analyses.
#include "commands/blend/surface_blend/blend_surface_control.h"

#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "commands/blend/shared/blend_instant_analyses.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/control_base_impl.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/vector_tool_rest.h"

namespace {

constexpr double kPi = 3.141592653589793;

bool ThreeValues(const KAM_ValueParameter_ptr& p, KAM_Point3d& out) {
    if (!p || p->GetListCount() != 3) return false;
    p->GetPointValue(out);
    return true;
}

// An array's elements leave the UI list (notified) and the model (silently) together.
void ClearArray(const KAM_ParameterArrayUI_ptr& a) {
    if (!a) return;
    a->RemoveAllElements(true);
    if (a->GetModel()) a->GetModel()->RemoveAllElements(false);
}

void RemoveArrayElement(const KAM_ParameterArrayUI_ptr& a, int index) {
    if (!a) return;
    a->RemoveElement(index, true);
    if (a->GetModel()) a->GetModel()->RemoveElement(index, false);
}

// The diagram mode of a continuity code 0 to 4.
int DiagramMode(int code) {
    static const int modes[5] = {1, 2, 8, 16, 32};
    return modes[code];
}

}  // namespace

using namespace tool_bits;
using namespace blend_control;
using namespace surface_blend;

const char* const KAM_BlendSurfaceControl::kInstance[2] = {"Edge0", "Edge1"};

KAM_BlendSurfaceControl::KAM_BlendSurfaceControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                 const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* blend = dynamic_cast<KAM_BlendSurfaceOperator*>(op.Get())) m_blend = KAM_BlendSurfaceOperator_ptr(blend);
}

KAM_ValueParameterUI_ptr KAM_BlendSurfaceControl::UI(const KAM_String& key) const { return ValueUI(m_listUI, key); }

void KAM_BlendSurfaceControl::CreateParameterUI() {
    m_applyOnDemand = true;
    m_needsApply = false;
    const KAM_ParameterListUI_ptr& l = m_listUI;
    if (!l) return;
    // Interface-only parameters.
    for (const char* k : {kCurvatureShowButton, kResetDebugOptionsButton, kMatchingAnalysisActivityFlag,
                          kMatchingAnalysisOptionsButton, kMatchingAnalysisAdjustScaleButton})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    for (int s = 0; s < 2; ++s)
        (void)KAM_ParFactory::CreateBoolParameterUI(l, KAM_String(kMatchingShowButton) + kInstance[s], false);
    for (int s = 0; s < 2; ++s)
        (void)KAM_ParFactory::CreateBoolParameterUI(l, SideKey(kStartCurvesEdgeSelection, s), false);
    (void)KAM_ParFactory::CreateIntParameterUI(l, kToolMidContinuity, 0);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolMidHeaderText, L"Edge #");
    for (const char* k : {kToolAngleFlag, kToolPartial, kToolInvert, kToolResetShape})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolShapeText, L"Factor ...");
    for (const char* k : {kToolMatching, kToolOptions, kToolAdjustScale, kToolSelectReferenceEdge, kToolAddAnyCoupling,
                          kToolRemoveAllCouplings, kToolAutoCoupling, kToolAddAnyScaling, kToolRemoveAllScalings})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolEndHeaderText, L"Start/End");
    (void)KAM_ParFactory::CreateIntParameterUI(l, kToolEndContinuity, 0);
    for (const char* k : {kToolEndAngleFlag, kToolEndPartial, kToolEndLimit, kToolResetEndShape})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolEdgeCouplingHeaderText, L"Coupling #");
    for (const char* k : {kToolAddCoupling, kToolRemoveCoupling})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolEdgeScalingHeaderText, L"Shape #");
    for (const char* k : {kToolAddScaling, kToolRemoveScaling, kToolLimit})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(l, kAutoApplyFlag, false);
    KAM_ParFactory::CreateParametersUI(l, kControlParameters);

    // The ranges of the table's rows, the model's and the control's own, in one pass.
    ApplyRanges(l, kParameters);
    ApplyRanges(l, kControlParameters);
    for (int s = 0; s < 2; ++s) {
        m_continuity[s] = UI(SideKey(kContinuityEdge, s));
        m_scaleFactors[s] = UI(SideKey(kScaleFactorsEdge, s));
        m_scaleLimits[s] = UI(SideKey(kScaleLimitsEdge, s));
        m_scaleTangents[s] = UI(SideKey(kScaleTangentsEdge, s));
    }
    m_gapTolerance = UI(kGapTolerance);
    m_angleTolerance = UI(kAngleTolerance);
    if (m_angleTolerance) m_angleTolerance->SetDoubleValue(kPi, true);

    // Curve selections: one side's curves cannot be picked for the other.
    for (int s = 0; s < 2; ++s) {
        m_selectedCurves[s] = Find<KAM_SelectionParameter_ptr>(l, SideKey(kSelectedCurvesEdge, s));
        const KAM_SelectionParameter_ptr& p = m_selectedCurves[s];
        if (!p) continue;
        p->GetSelectionInfo()->m_prompt =
            KAM_WString(s == 0 ? L"Select curves for edge 1" : L"Select curves for edge 2");
        p->BindStartParameter(KAM_ParameterList_ptr(l), SideKey(kStartCurvesEdgeSelection, s));
        if (s == 0) p->SetReferenceSelection(true);
        p->GetSelectionInfo()->m_acceptExtrusions = true;
    }
    for (int s = 0; s < 2; ++s) {
        const KAM_SelectionParameter_ptr& p = m_selectedCurves[s];
        if (!p) continue;
        p->SetExclusionList(KAM_ObjListParameter_ptr(m_selectedCurves[1 - s]));
        p->GetSelectionInfo()->m_distinctFromOthers = true;
    }
    for (int s = 0; s < 2; ++s) {
        const KAM_SelectionParameter_ptr& p = m_selectedCurves[s];
        if (p) {
            const KAM_SelectionInfo_ptr info = p->GetSelectionInfo();
            info->AddGeometryFilter(4);
            p->AddSubObjectFilter(2);
            p->AddSubObjectFilter(1);
            p->SetHighlight(true, false);
            info->m_minimumCount = 1;
            info->m_maximumCount = 0;
            info->m_acceptExtrusions = true;
            p->SetChainTolerances(DoubleOf(m_gapTolerance, kDefaultGapTolerance),
                                  DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value));
        }
        const KAM_ValueParameterUI_ptr average = UI(SideKey(kAverageScaleFactorEdge, s));
        const KAM_ValueParameterUI_ptr minimum = UI(SideKey(kScaleFactorMinEdge, s));
        const KAM_ValueParameterUI_ptr maximum = UI(SideKey(kScaleFactorMaxEdge, s));
        if (average && minimum && maximum)
            average->SetDoubleValue(0.5 * maximum->GetDoubleValue() + 0.5 * minimum->GetDoubleValue(), true);
    }
    for (int s = 0; s < 2; ++s) {
        m_selectedSurface[s] = Find<KAM_SelectionParameter_ptr>(l, SideKey(kSelectedSurface, s));
        m_blendEdgeCurve[s] = Find<KAM_SelectionParameter_ptr>(l, SideKey(kBlendEdgeCurve, s));
        m_crossIsoCurve[s] = Find<KAM_SelectionParameter_ptr>(l, SideKey(kCrossIsoCurve, s));
        m_snapObjects[s] = Find<KAM_SelectionParameter_ptr>(l, SideKey(kSnapObjEdge, s));
        m_isCurve[s] = UI(s == 0 ? kEdge0IsCurveFlag : kEdge1IsCurveFlag);
        m_positionMid[s] = UI(SideKey(kPositionMidEdge, s));
    }
    m_autoCouplingFlag = UI(kEnableAutoCouplingFlag);
    for (int s = 0; s < 2; ++s) {
        m_couplingArrays[s] = Find<KAM_ParameterArrayUI_ptr>(l, SideKey(kToolArrayCouplingEdge, s));
        m_scalingArrays[s] = Find<KAM_ParameterArrayUI_ptr>(l, SideKey(kToolArrayScalingEdge, s));
    }

    // The six vector tools: hidden, disabled, (0, 0, 1) times 50 at the origin.
    auto toolOf = [&](const char* stem, int s) {
        const KAM_ParameterList_ptr list = Find<KAM_ParameterList_ptr>(l, SideKey(stem, s));
        return list ? KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(list))
                    : KAM_UiVectorToolParameterAccess_ptr();
    };
    auto prepare = [](const KAM_UiVectorToolParameterAccess_ptr& t, bool endTool) {
        if (!t || !t->IsValid()) return;
        SetVectorToolAtRest(*t);
        SetBits(t->GetAttributes(), kVectorBaseFixed, kVectorInRotationPlane);
        if (endTool) {
            t->GetAngleMinValue()->SetDoubleValue(kFiveDegrees, true);
            t->GetAngleMaxValue()->SetDoubleValue(kHundredSeventyFiveDegrees, true);
        }
        SetBits(t->GetAttributes(), kVectorDirectionFixed, kVectorSnapAngle);
        SetBits(t->GetUiTool()->GetAttributes(), 0, kShown);
        t->GetUiTool()->SetToolFlag2(false);
        SetBits(t->GetUiTool()->GetAttributes(), kLabelOnlyWhenHot, 0);
        SetBits(t->GetAttributes(), 0, kVectorLengthShown);
    };
    for (int s = 0; s < 2; ++s) {
        m_endTools[s][0] = toolOf(kVectorToolMinEdge, s);
        m_endTools[s][1] = toolOf(kVectorToolMaxEdge, s);
        m_edgeTools[s] = toolOf(kVectorToolMidEdge, s);
    }
    for (int s = 0; s < 2; ++s) {
        for (int e = 0; e < 2; ++e) {
            if (const KAM_ValueParameterUI_ptr p = UI(SideKey(e == 0 ? kPositionMinEdge : kPositionMaxEdge, s)))
                p->SetPointValue(KAM_Point3d(0, 0, 0), true);
            if (const KAM_ValueParameterUI_ptr p = UI(SideKey(e == 0 ? kTangentMinEdge : kTangentMaxEdge, s)))
                p->SetVectorValue(KAM_Point3d(0, 0, 1), true);
            prepare(m_endTools[s][e], true);
        }
        if (m_positionMid[s]) m_positionMid[s]->SetPointValue(KAM_Point3d(0, 0, 0), true);
        if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kTangentMidEdge, s)))
            p->SetVectorValue(KAM_Point3d(0, 0, 1), true);
        prepare(m_edgeTools[s], false);
    }
    // Input records and persistence.
    if (m_impl && m_operator)
        for (int s = 0; s < 2; ++s)
            m_operator->RegisterInputRecord(SideKey(kSelectedCurvesEdge, s), m_impl->GetDocumentSettings());
    EnableSettingsPersistence();
    // The stored settings, in the order the store keeps them.
    const KAM_String stored[] = {kMatchingAnalysisActivityFlag,
                                 SideKey(kContinuityEdge, 0),
                                 SideKey(kContinuityEdge, 1),
                                 kMergeKnotsFlag,
                                 kMergeKnotsTolerance,
                                 kShortEdgeFlag,
                                 kShortEdgeTolerance,
                                 kJoinFlag,
                                 kDeviationFlag,
                                 kDeviationTolerance,
                                 kFixParameterizationFlag,
                                 kMaxNbSegmentsFlag,
                                 kSkipPettySegmentsFlag,
                                 kKeepLinkKnotsFlag,
                                 kForceLinkCouplingFlag,
                                 kDiscreteSeamShiftFlag,
                                 kForceCubicCouplingMappingFlag,
                                 kForceKnotAtCouplingFlag,
                                 kSegments,
                                 kDegree,
                                 kScaleFactorCoupling,
                                 kLengthRatioCoupling};
    for (const KAM_String& k : stored) (void)l->SetPersistent(k);
}

void KAM_BlendSurfaceControl::CreateAnalyses() {
    const char* const keys[8] = {nullptr,
                                 "SMD_DiagMode",
                                 "SMD_InvertGraph",
                                 "SMD_AdjustScaleButton",
                                 "SMD_ScalingFactor",
                                 "SMD_NumberOfPoints",
                                 "SMD_ShowMinDeviation",
                                 "SMD_ShowMaxDeviation"};
    for (int s = 0; s < 2; ++s) {
        m_matching[s] = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
        blend_analyses::SetInput(*m_matching[s], 1, 1, SideKey(kBlendEdgeCurve, s));
        blend_analyses::SetInput(*m_matching[s], 0, 5, SideKey(kBlendSurfaceEdge, s));
        EnlistAnalysis(m_matching[s], m_listUI, kInstance[s], m_runId);
        for (int k = 0; k < 8; ++k) {
            const KAM_String key = k == 0 ? KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s])
                                          : KAM_String(keys[k]) + kInstance[s];
            m_analysisUI[k][s] = UI(key.c_str());
        }
        blend_analyses::StartMatchingValues(m_listUI, kInstance[s]);
    }
    m_curvature = blend_analyses::NewCurvature(m_listUI, m_runId, 2, KAM_String(""));
    m_curvatureAdjustScale = UI(kCurvatureAdjustScale);
    for (int s = 0; s < 2; ++s) blend_analyses::PersistMatchingSettings(m_listUI, kInstance[s]);
    blend_analyses::PersistCurvatureSettings(
        m_listUI, {kCurvatureNbOfPoints, kCurvatureDisplayMode, kCurvatureUDirection, kCurvatureVDirection,
                   kCurvatureShowMin, kCurvatureShowMax});
}

void KAM_BlendSurfaceControl::ToggleAnalyses() {
    if (!m_operator) return;
    for (const KAM_AnalysisDefinition* d : {static_cast<const KAM_AnalysisDefinition*>(m_matching[0].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_matching[1].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_curvature.Get())})
        if (d) m_operator->ToggleAnalysis(m_runId, d->GetSerialNumber());
}

void KAM_BlendSurfaceControl::ForwardKeyToAnalyses(const KAM_String& key) {
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr& d : m_matching)
        if (d) d->UpdateUI(KAM_ParameterList_ptr(m_listUI), key);
    if (m_curvature) m_curvature->UpdateUI(m_listUI, key);
}

bool KAM_BlendSurfaceControl::SyncMatchingDiagMode(int side) {
    const int s = side & 1;
    const KAM_ValueParameterUI_ptr& mode = m_analysisUI[1][s];
    const int code =
        m_isCurve[s] && m_isCurve[s]->GetBoolValue() ? 0 : (m_continuity[s] ? m_continuity[s]->GetIntValue() : 0);
    // A stored code outside the table (a negative one included) leaves the mode alone.
    if (!mode || code < 0 || code >= 5) return false;
    const int m = DiagramMode(code);
    if (mode->GetIntValue() == m) return false;
    mode->SetIntValue(m, true);
    for (const KAM_ValueParameterUI_ptr& p : {m_analysisUI[2][s], m_analysisUI[3][s]}) {
        if (!p) continue;
        KAM_UIAttributes& a = p->GetAttributes();
        if (a.m_enabled != (m != 1)) {
            a.m_enabled = m != 1;
            a.m_changed = true;
        }
        p->SendAttributeChange(true);
    }
    return true;
}

void KAM_BlendSurfaceControl::Refresh() {
    const KAM_ValueParameterUI_ptr activity = UI(kMatchingAnalysisActivityFlag);
    const bool v = activity && activity->GetBoolValue();
    for (int s = 0; s < 2; ++s)
        if (m_analysisUI[0][s]) m_analysisUI[0][s]->SetBoolValue(v, true);
    UpdateEnableStates();
    if (m_selector) (void)StartSelection(m_selectedCurves[0], false);
}

void KAM_BlendSurfaceControl::Close() {
    m_matching[0].Reset();
    m_matching[1].Reset();
    m_curvature.Reset();
    KAM_CmdControlBase::Close();
}

// Tool arrays

KAM_Curve3d_ptr KAM_BlendSurfaceControl::SideStrip(int side) const {
    if (!m_blendEdgeCurve[side & 1] || m_blendEdgeCurve[side & 1]->GetCount() == 0) return KAM_Curve3d_ptr();
    KAM_Strip_ptr strip;
    BuildBlendSideStrip(m_blendEdgeCurve[side & 1]->GetFeatures(), DoubleOf(m_gapTolerance, kDefaultGapTolerance),
                        DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value), strip);
    return KAM_Curve3d_ptr(strip);
}

void KAM_BlendSurfaceControl::DispatchArray(const KAM_ParameterArrayUI_ptr& array) {
    if (array) array->DispatchModified();
}

void KAM_BlendSurfaceControl::PlaceNextToolOnEdge(int side, KAM_Point3d& point, KAM_Point3d& direction) {
    const KAM_Curve3d_ptr strip = SideStrip(side);
    double t = KAM_UNSET_VALUE;
    KAM_Interval domain;
    if (strip) {
        KAM_Point3d foot;
        ClosestPointOnCurve(point, strip, foot, &t, nullptr, nullptr);
        domain = strip->Domain();
    }
    const double t0 = domain.t0, t1 = domain.t1;
    double r = KAM_UNSET_VALUE;
    if (KAM_IsSet(t0) && KAM_IsSet(t1) && KAM_IsSet(t)) r = t == t0 ? 0.0 : (t == t1 ? 1.0 : (t - t0) / (t1 - t0));
    if (KAM_IsSet(r)) r = r < 0.5 ? r + 0.05 : r - 0.05;
    double tp = KAM_UNSET_VALUE;
    if (KAM_IsSet(t0) && KAM_IsSet(t1) && KAM_IsSet(r)) tp = t1 == t0 ? t0 : (1 - r) * t0 + r * t1;
    if (!strip || !KAM_IsSet(tp)) {
        point = KAM_UNSET_POINT;
        direction = KAM_UNSET_POINT;
        return;
    }
    point = strip->PointAt(tp, 0);
    direction = strip->TangentAt(tp, 0);
}

void KAM_BlendSurfaceControl::AppendCouplingTool(int side, const KAM_Point3d& p) {
    const KAM_ParameterArrayUI_ptr& array = m_couplingArrays[side & 1];
    if (!array) return;
    const int number = array->GetElementCount();
    (void)array->GetOrAddElement(number, -1, false);
    const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccessById(array, number);
    if (!tool || !tool->IsValid()) return;
    const KAM_UiToolParameterAccess_ptr& ui = tool->GetUiTool();
    SetBits(ui->GetAttributes(), kShown | kEnabled, 0);
    SetBits(tool->GetAttributes(), 0, 2);
    if (m_blendEdgeCurve[side & 1]) ui->SetReferenceGeometry(m_blendEdgeCurve[side & 1]->GetFeatures());
    SetBits(ui->GetAttributes(), kKeepOnReference, 0);
    if (ui->GetSnappingGeometry() && m_snapObjects[side & 1]) {
        ui->GetSnappingGeometry()->Clear(false);
        (void)ui->GetSnappingGeometry()->AddObjects(m_snapObjects[side & 1]->GetFeatures());
        ui->GetSnappingGeometry()->SetModified(true);
    }
    SetBits(ui->GetAttributes(), kSnappingChanged | kSnapToSnapping, 0);
    tool->GetToolPosition()->SetPointValue(p, false);
}

void KAM_BlendSurfaceControl::AddCoupling(int side, int toolNumber) {
    KAM_Point3d p = KAM_UNSET_POINT;
    if (toolNumber < 0) {
        if (m_positionMid[side & 1]) m_positionMid[side & 1]->GetPointValue(p);
    } else if (const KAM_UiPointToolParameterAccess_ptr tool =
                   GetPointToolAccessById(m_couplingArrays[side & 1], toolNumber)) {
        KAM_Point3d q;
        if (ThreeValues(tool->GetToolPosition(), q)) p = q;
    }
    if (p.x == KAM_UNSET_VALUE && p.y == KAM_UNSET_VALUE && p.z == KAM_UNSET_VALUE) return;
    KAM_Point3d direction;
    PlaceNextToolOnEdge(side, p, direction);
    AddCouplingPair(side, p, direction);
}

void KAM_BlendSurfaceControl::AddCouplingPair(int side, const KAM_Point3d& point, const KAM_Point3d& direction) {
    for (int i = 0; i < 2; ++i) {
        KAM_Point3d position = point;
        if (i != (side & 1)) {
            const KAM_Curve3d_ptr strip = SideStrip(i);
            KAM_Plane plane;
            KAM_Point3d q = KAM_UNSET_POINT;
            if (!strip || !plane.CreateFromNormal(point, direction) || !plane.IntersectCurve(strip, q, nullptr)) {
                q = KAM_UNSET_POINT;
                if (strip) ClosestPointOnCurve(point, strip, q, nullptr, nullptr, nullptr);
            }
            position = q;
        }
        AppendCouplingTool(i, position);
    }
    DispatchArray(m_couplingArrays[0]);
    DispatchArray(m_couplingArrays[1]);
}

void KAM_BlendSurfaceControl::AutoCoupling() {
    for (const KAM_ParameterArrayUI_ptr& a : m_couplingArrays) ClearArray(a);
    KAM_ArrayHolder<KAM_Point3d> samples[2];
    if (m_blend) m_blend->SampleBlendBoundaries(samples[0], samples[1]);
    if (m_autoCouplingFlag) m_autoCouplingFlag->SetBoolValue(samples[0].GetCount() > 0, true);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < samples[s].GetCount(); ++k) AppendCouplingTool(s, samples[s][k]);
    DispatchArray(m_couplingArrays[0]);
    DispatchArray(m_couplingArrays[1]);
}

void KAM_BlendSurfaceControl::RemoveCoupling(int side, int toolNumber) {
    const int s = side & 1, o = 1 - s;
    const KAM_ParameterArrayUI_ptr& own = m_couplingArrays[s];
    const KAM_ParameterArrayUI_ptr& other = m_couplingArrays[o];
    if (own && GetPointToolAccessById(own, toolNumber)) {
        int d = toolNumber;
        for (int i = toolNumber + 1; i < own->GetElementCount(); ++i) {
            const KAM_UiPointToolParameterAccess_ptr a = GetPointToolAccessById(own, i),
                                                     b = GetPointToolAccessById(other, i);
            if (!a || !b) continue;
            const KAM_UiPointToolParameterAccess_ptr ad = GetPointToolAccessById(own, d),
                                                     bd = GetPointToolAccessById(other, d);
            KAM_Point3d p(0, 0, 0);
            if (ad) {
                a->GetToolPosition()->GetPointValue(p);
                ad->GetToolPosition()->SetPointValue(p, false);
            }
            if (bd) {
                b->GetToolPosition()->GetPointValue(p);
                bd->GetToolPosition()->SetPointValue(p, false);
            }
            d = i;
        }
        for (const KAM_ParameterArrayUI_ptr& a : m_couplingArrays) RemoveArrayElement(a, d);
    }
    DispatchArray(m_couplingArrays[0]);
    DispatchArray(m_couplingArrays[1]);
}

void KAM_BlendSurfaceControl::RemoveAllCouplings() {
    for (const KAM_ParameterArrayUI_ptr& a : m_couplingArrays) ClearArray(a);
    DispatchArray(m_couplingArrays[0]);
    DispatchArray(m_couplingArrays[1]);
}

void KAM_BlendSurfaceControl::ProjectPartner(int side, const KAM_Point3d& p, KAM_Point3d& q) {
    const KAM_Curve3d_ptr own = SideStrip(side), other = SideStrip(1 - (side & 1));
    if (!own || !other) return;
    double t = KAM_UNSET_VALUE;
    KAM_Point3d foot;
    ClosestPointOnCurve(p, own, foot, &t, nullptr, nullptr);
    const KAM_Point3d tangent = KAM_IsSet(t) ? own->TangentAt(t, 0) : KAM_Point3d(KAM_UNSET_POINT);
    double t2 = KAM_UNSET_VALUE;
    KAM_Point3d near;
    ClosestPointOnCurve(q, other, near, &t2, nullptr, nullptr);
    KAM_Plane plane;
    KAM_Interval window;
    KAM_Point3d crossing;
    if (tangent.IsSet() && KAM_IsSet(t2) && plane.CreateFromNormal(p, tangent) &&
        plane.IntersectCurveFrom(other, t2, window, crossing)) {
        q = crossing;
        return;
    }
    if (!KAM_IsSet(t2)) return;
    KAM_Interval span;
    double refined = t2;
    KAM_Point3d r = near;
    RefineClosestPointOnCurve(p, other, t2, span, r, &refined, nullptr, nullptr);
    q = r;
}

void KAM_BlendSurfaceControl::UpdateCouplingPartner(int side, int toolNumber) {
    const int s = side & 1, o = 1 - s;
    const KAM_UiPointToolParameterAccess_ptr own = GetPointToolAccessById(m_couplingArrays[s], toolNumber);
    const KAM_UiPointToolParameterAccess_ptr partner = GetPointToolAccessById(m_couplingArrays[o], toolNumber);
    if (own && partner) {
        KAM_Point3d p(0, 0, 0), q(0, 0, 0);
        own->GetToolPosition()->GetPointValue(p);
        partner->GetToolPosition()->GetPointValue(q);
        ProjectPartner(s, p, q);
        partner->GetToolPosition()->SetPointValue(q, false);
    }
    DispatchArray(m_couplingArrays[o]);
}

void KAM_BlendSurfaceControl::AddScaling(int side, int toolNumber) {
    KAM_Point3d p = KAM_UNSET_POINT;
    if (toolNumber < 0) {
        if (m_positionMid[side & 1]) m_positionMid[side & 1]->GetPointValue(p);
    } else if (const KAM_UiVectorToolParameterAccess_ptr tool =
                   GetVectorToolAccessById(m_scalingArrays[side & 1], toolNumber)) {
        KAM_Point3d q;
        if (ThreeValues(tool->GetOrigin(), q)) p = q;
    }
    if (p == KAM_UNSET_POINT) return;
    KAM_Point3d direction;
    PlaceNextToolOnEdge(side, p, direction);
    AddScalingTool(side, p);
}

void KAM_BlendSurfaceControl::AddScalingTool(int side, const KAM_Point3d& point) {
    const int s = side & 1;
    if (m_scaleFactors[s]) {
        KAM_Array<double> f = m_scaleFactors[s]->GetDoubleListValue();
        f.Append(1.0);
        m_scaleFactors[s]->SetDoubleListValue(f, true);
    }
    if (m_scaleLimits[s]) {
        KAM_Array<bool> b = m_scaleLimits[s]->GetBoolListValue();
        b.Append(false);
        m_scaleLimits[s]->SetBoolListValue(b, true);
    }
    if (m_scaleTangents[s]) {
        KAM_Array<KAM_Point3d> t;
        if (!m_scaleTangents[s]->GetPointListValue(t)) t.SetCount(0);
        t.Append(KAM_Point3d(0, 0, 1));
        m_scaleTangents[s]->SetVectorListValue(t, true);
    }
    const KAM_ParameterArrayUI_ptr& array = m_scalingArrays[s];
    if (!array) return;
    const int number = array->GetElementCount();
    (void)array->GetOrAddElement(number, -1, false);
    const KAM_UiVectorToolParameterAccess_ptr tool = GetVectorToolAccessById(array, number);
    if (tool && tool->IsValid()) {
        const KAM_UiToolParameterAccess_ptr& ui = tool->GetUiTool();
        SetBits(ui->GetAttributes(), kShown | kEnabled, 0);
        SetBits(tool->GetAttributes(), kVectorDirectionFixed, kVectorTipFixed);
        SetBits(tool->GetAttributes(), 0, kVectorLengthShown);
        SetBits(tool->GetAttributes(), 0, kVectorInRotationPlane);
        SetBits(tool->GetAttributes(), kVectorClickHidden, 0);
        SetBits(tool->GetAttributes(), 0, kVectorBaseFixed);
        if (m_blendEdgeCurve[s]) ui->SetReferenceGeometry(m_blendEdgeCurve[s]->GetFeatures());
        SetBits(ui->GetAttributes(), kKeepOnReference, 0);
        tool->GetOrigin()->SetPointValue(point, false);
        tool->GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 1), true);
    }
    DispatchArray(array);
}

void KAM_BlendSurfaceControl::RemoveScaling(int side, int toolNumber) {
    const int s = side & 1;
    const KAM_ParameterArrayUI_ptr& array = m_scalingArrays[s];
    const int entries = m_scaleFactors[s] ? m_scaleFactors[s]->GetListCount() : 0;
    const bool exists = array && GetVectorToolAccessById(array, toolNumber);
    // Out of range of the lists and of the tools: nothing to remove and nothing to announce.
    if (toolNumber < 0 || (toolNumber >= entries && !exists)) return;
    if (m_scaleFactors[s] && toolNumber < m_scaleFactors[s]->GetListCount())
        (void)m_scaleFactors[s]->RemoveListElement(toolNumber, true);
    if (m_scaleLimits[s] && toolNumber < m_scaleLimits[s]->GetListCount())
        (void)m_scaleLimits[s]->RemoveListElement(toolNumber, true);
    if (m_scaleTangents[s]) {
        KAM_Array<KAM_Point3d> t;
        if (m_scaleTangents[s]->GetPointListValue(t) && toolNumber < t.GetCount()) {
            KAM_Array<KAM_Point3d> kept;
            for (int i = 0; i < t.GetCount(); ++i)
                if (i != toolNumber) kept.Append(t[i]);
            m_scaleTangents[s]->SetVectorListValue(kept, true);
        }
    }
    if (exists) {
        int d = toolNumber;
        for (int i = toolNumber + 1; i < array->GetElementCount(); ++i) {
            const KAM_UiVectorToolParameterAccess_ptr from = GetVectorToolAccessById(array, i);
            const KAM_UiVectorToolParameterAccess_ptr to = GetVectorToolAccessById(array, d);
            if (!from) continue;
            if (to) {
                KAM_Point3d p(0, 0, 0), v(0, 0, 1);
                from->GetOrigin()->GetPointValue(p);
                from->GetDirection()->GetPointValue(v);
                to->GetOrigin()->SetPointValue(p, false);
                to->GetDirection()->SetVectorValue(v, true);
            }
            d = i;
        }
        RemoveArrayElement(array, d);
    }
    DispatchArray(array);
}

void KAM_BlendSurfaceControl::RemoveAllScalings(int side) {
    const int s = side & 1;
    if (m_scaleFactors[s]) m_scaleFactors[s]->SetDoubleListValue(KAM_Array<double>(), true);
    if (m_scaleLimits[s]) m_scaleLimits[s]->SetBoolListValue(KAM_Array<bool>(), true);
    if (m_scaleTangents[s]) m_scaleTangents[s]->SetVectorListValue(KAM_Array<KAM_Point3d>(), true);
    ClearArray(m_scalingArrays[s]);
    DispatchArray(m_scalingArrays[s]);
}
