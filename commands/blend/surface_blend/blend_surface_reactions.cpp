// The Surface Blend control's reactions: one dispatch by key for the widgets, the context-menu
// parameters of the tools and the analyses (UI path), and for the results and restored values that
// reach the UI list from the model (model path).
#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "framework/commands/cmd_operator_base.h"

using namespace blend_control;
using namespace surface_blend;

namespace {

// What the debug options' reset writes back, in this order; per side after these the degree raise
// and the smoothing.
constexpr const char* kDebugOptions[] = {kMaxNbSegmentsFlag,
                                         kAvoidMultipleKnotsFlag,
                                         kSkipPettySegmentsFlag,
                                         kKeepLinkKnotsFlag,
                                         kForceLinkCouplingFlag,
                                         kArcLengthCorrelationFlag,
                                         kForceCubicCouplingMappingFlag,
                                         kForceKnotAtCouplingFlag,
                                         kDiscreteSeamShiftFlag,
                                         kForceC1ApproximationFlag,
                                         kMatchingFlag,
                                         kShapingFlag,
                                         kCrossDirectionFlag,
                                         kOrthogonalFlag,
                                         kGapTolerance,
                                         kAngleTolerance,
                                         kDeviationFlag,
                                         kDeviationTolerance,
                                         kShortEdgeFlag,
                                         kShortEdgeTolerance};

// How an edit ends: a step asked for when automatic apply is on, a step asked for, the analyses
// switched, only the enable states, or nothing.
enum Ending { kNone, kAutomatic, kApply, kAnalyses, kRefreshOnly };

// The keys whose reaction is only its ending, and whether the enable states follow it.
struct EndingRow {
    const char* key;
    bool sided;
    Ending ending;
    bool refresh;
};
constexpr EndingRow kEndings[] = {
    {kMergeKnotsFlag, false, kAutomatic, true},
    {kShortEdgeFlag, false, kAutomatic, true},
    {kJoinFlag, false, kAutomatic, true},
    {kDeviationFlag, false, kAutomatic, true},
    {kDiscreteSeamShiftFlag, false, kAutomatic, true},
    {kFixParameterizationFlag, false, kAutomatic, true},
    {kMaxNbSegmentsFlag, false, kAutomatic, true},
    {kSkipPettySegmentsFlag, false, kAutomatic, true},
    {kSmoothFlag, true, kAutomatic, true},
    {kAngleMinFlag, true, kApply, true},
    {kAngleMaxFlag, true, kApply, true},
    {kAngleMinEdge, true, kAutomatic, false},
    {kAngleMaxEdge, true, kAutomatic, false},
    {kLimitMinFlag, true, kApply, false},
    {kLimitMaxFlag, true, kApply, false},
    {kInvertFlag, true, kApply, false},
    {kMergeKnotsTolerance, false, kAutomatic, false},
    {kDegree, false, kAutomatic, false},
    {kSegments, false, kAutomatic, false},
    {kAvoidMultipleKnotsFlag, false, kAutomatic, false},
    {kArcLengthCorrelationFlag, false, kAutomatic, false},
    {kForceC1ApproximationFlag, false, kAutomatic, false},
    {kRaiseDegreeFlag, true, kAutomatic, false},
    {kKeepLinkKnotsFlag, false, kAutomatic, false},
    {kForceLinkCouplingFlag, false, kAutomatic, false},
    {kForceCubicCouplingMappingFlag, false, kAutomatic, false},
    {kForceKnotAtCouplingFlag, false, kAutomatic, false},
    {kMatchingFlag, false, kAutomatic, false},
    {kShapingFlag, false, kAutomatic, false},
    {kCrossDirectionFlag, false, kAutomatic, false},
};

const EndingRow* FindEnding(const KAM_String& key) {
    for (const EndingRow& row : kEndings)
        if (row.sided ? SideOf(key, row.key) >= 0 : key == row.key) return &row;
    return nullptr;
}

}  // namespace

double KAM_BlendSurfaceControl::Mean(int side) const {
    return 0.5 * ReadDouble(m_listUI, SideKey(kScaleFactorMaxEdge, side)) +
           0.5 * ReadDouble(m_listUI, SideKey(kScaleFactorMinEdge, side));
}

double KAM_BlendSurfaceControl::Weighted(int side) const {
    return kGolden * ReadDouble(m_listUI, SideKey(kScaleFactorMaxEdge, side)) +
           (1 - kGolden) * ReadDouble(m_listUI, SideKey(kScaleFactorMinEdge, side));
}

void KAM_BlendSurfaceControl::CoupleFrom(int side) {
    if (!ReadBool(m_listUI, kScaleFactorCoupling)) return;
    const int s = side & 1, o = 1 - s;
    const double avgO = ReadDouble(m_listUI, SideKey(kAverageScaleFactorEdge, o));
    if (avgO == 0.0) return;
    const double r = ReadDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s)) / avgO;
    for (const char* stem : {kScaleFactorMinEdge, kScaleFactorMaxEdge})
        WriteDouble(m_listUI, SideKey(stem, o), Clamp(r * ReadDouble(m_listUI, SideKey(stem, o))));
    WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, o), Mean(o));
}

void KAM_BlendSurfaceControl::ShowDeviationLabel(int side) {
    const int s = side & 1;
    if (!m_blend) return;
    const bool show = m_matching[s] && m_analysisUI[0][s] && m_analysisUI[0][s]->GetBoolValue() && m_analysisUI[1][s] &&
                      m_analysisUI[1][s]->GetIntValue() == 1;
    const double factor = show && m_analysisUI[4][s] ? m_analysisUI[4][s]->GetDoubleValue() : 1.0;
    m_blend->UpdateMaxDeviationLabel(s, show, factor);
}

void KAM_BlendSurfaceControl::RequestStep(int mode) {
    m_needsApply = true;
    ForceApply(kStepName, mode);
}

void KAM_BlendSurfaceControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        HandleModelChange(key);
        return;
    }
    const bool autoApply = ReadBool(m_listUI, kAutoApplyFlag);
    const bool can = m_operator && m_operator->CanExecute(kStepName, 0);
    const int forced = GetForcedTransactionMode();
    const int dynamic = forced == KAM_TransactionDynamicEnd ? KAM_TransactionDynamicEnd : KAM_TransactionDynamicStep;
    Ending ending = kNone;
    bool refresh = false;
    int mode = KAM_TransactionApply;
    const int s = m_currentSide & 1, o = 1 - s;
    const int e = m_currentEnd & 1;
    int side = -1;

    if (const EndingRow* row = FindEnding(key)) {
        ending = row->ending;
        refresh = row->refresh;
    } else if ((side = SideOf(key, kStartCurvesEdgeSelection)) >= 0) {
        if (ReadBool(m_listUI, key.c_str())) (void)StartSelection(m_selectedCurves[side], false);
    } else if ((side = SideOf(key, kSelectedCurvesEdge)) >= 0) {
        if (m_selectedCurves[side] && m_blendEdgeCurve[side]) {
            const KAM_FeatureList copy = m_selectedCurves[side]->GetFeatures();
            if (!IsEqual(m_blendEdgeCurve[side]->GetFeatures(), copy)) {
                m_blendEdgeCurve[side]->Clear(false);
                (void)m_blendEdgeCurve[side]->AddObjects(copy);
                m_blendEdgeCurve[side]->SetModified(true);
            }
        }
        WriteBool(m_listUI, SideKey(kPartialMinFlag, side), false);
        WriteBool(m_listUI, SideKey(kPartialMaxFlag, side), false);
        UpdateEdgeTools(side, -1, false);
        if (!(m_operator && m_operator->CanExecute(kStepName, 0)))
            (void)StartSelection(m_selectedCurves[1 - side], false);
        m_needsApply = true;
        ending = kRefreshOnly;
    } else if (key == kResetDebugOptionsButton) {
        const bool orthogonal = ReadBool(m_listUI, kOrthogonalFlag);
        for (const char* k : kDebugOptions) {
            if (k == kKeepLinkKnotsFlag)
                WriteBool(m_listUI, k, false);  // not its initial value
            else
                ResetToDefault(m_listUI, RowOf(kParameters, k));
        }
        for (int k = 0; k < 2; ++k)
            for (const char* stem : {kRaiseDegreeFlag, kSmoothFlag, kSmoothFactor})
                ResetToDefault(m_listUI, RowOf(kParameters, stem), SideKey(stem, k).c_str());
        if (ReadBool(m_listUI, kOrthogonalFlag) != orthogonal) UpdateEdgeTools(-1, -1, false);
        ending = kAutomatic;
        refresh = true;
    } else if (key == kGapTolerance || key == kAngleTolerance) {
        for (const KAM_SelectionParameter_ptr& p : m_selectedCurves)
            if (p) p->SetChainTolerances(ReadDouble(m_listUI, kGapTolerance), ReadDouble(m_listUI, kAngleTolerance));
    } else if ((side = SideOf(key, kScaleFactorsEdge)) >= 0) {
        ScalingToolsFollowFactors(side);
    } else if ((side = SideOf(key, kScaleFactorMinEdge)) >= 0 || (side = SideOf(key, kScaleFactorMaxEdge)) >= 0) {
        WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, side), Mean(side));
        CoupleFrom(side);
        mode = dynamic;
        ending = kApply;
    } else if ((side = SideOf(key, kAverageScaleFactorEdge)) >= 0) {
        const int other = 1 - side;
        const bool coupled = ReadBool(m_listUI, kScaleFactorCoupling);
        const double mean = Mean(side);
        const double f = mean != 0.0 ? ReadDouble(m_listUI, key.c_str()) / mean : 1.0;
        for (const char* stem : {kScaleFactorMinEdge, kScaleFactorMaxEdge}) {
            WriteDouble(m_listUI, SideKey(stem, side), Clamp(f * ReadDouble(m_listUI, SideKey(stem, side))));
            if (coupled)
                WriteDouble(m_listUI, SideKey(stem, other), Clamp(f * ReadDouble(m_listUI, SideKey(stem, other))));
        }
        WriteDouble(m_listUI, key.c_str(), Mean(side));
        if (coupled) WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, other), Mean(other));
        mode = dynamic;
        ending = kApply;
    } else if ((side = SideOf(key, kLengthRatioEdge)) >= 0) {
        if (ReadBool(m_listUI, kLengthRatioCoupling))
            WriteDouble(m_listUI, SideKey(kLengthRatioEdge, 1 - side), ReadDouble(m_listUI, key.c_str()));
        mode = dynamic;
        ending = kApply;
    } else if (key == kScaleFactorCoupling) {
        if (ReadBool(m_listUI, key.c_str())) CoupleFrom(0);
        ending = kApply;
    } else if (key == kLengthRatioCoupling) {
        if (ReadBool(m_listUI, key.c_str()))
            WriteDouble(m_listUI, SideKey(kLengthRatioEdge, 1), ReadDouble(m_listUI, SideKey(kLengthRatioEdge, 0)));
        ending = kApply;
    } else if ((side = SideOf(key, kPartialMinFlag)) >= 0) {
        UpdateEdgeTools(side, 0, true);
        ending = kApply;
    } else if ((side = SideOf(key, kPartialMaxFlag)) >= 0) {
        UpdateEdgeTools(side, 1, true);
        ending = kApply;
    } else if ((side = SideOf(key, kContinuityEdge)) >= 0) {
        UpdateEdgeToolLabel(side);
        UpdateEndToolLabels(side);
        refresh = true;
        if (SyncMatchingDiagMode(side) && (m_matching[0] || m_matching[1] || m_curvature)) ForwardKeyToAnalyses(key);
        ending = kApply;
    } else if (key == kOrthogonalFlag) {
        UpdateEdgeTools(-1, -1, false);
        ending = kAutomatic;
    } else if ((side = SideOf(key, kContinuityMinEdge)) >= 0 || (side = SideOf(key, kContinuityMaxEdge)) >= 0) {
        UpdateEndToolLabels(side);
        ending = kApply;
    } else if (SideOf(key, kSmoothFactor) >= 0) {
        if (!can) return;
        mode = forced == 2 || forced == 3 || forced == 4 ? forced : KAM_TransactionApply;
        ending = kApply;
    } else if (key == kToolSelectReferenceEdge) {
        (void)StartSelection(m_selectedCurves[s], false);
    } else if (key == kToolMatching) {
        const KAM_String flag = KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]);
        WriteBool(m_listUI, flag.c_str(), ReadBool(m_listUI, kToolMatching));
        ForwardKeyToAnalyses(flag);
        ending = kAnalyses;
    } else if (key == kToolAdjustScale) {
        if (m_analysisUI[3][s]) m_analysisUI[3][s]->SetBoolValue(!m_analysisUI[3][s]->GetBoolValue(), true);
        ForwardKeyToAnalyses(SideKey(kAdjustScaleButtonEdge, s));
        ending = kAnalyses;
    } else if (key == kToolPartial) {
        WriteBool(m_listUI, SideKey(kPartialMinFlag, s), ReadBool(m_listUI, kToolPartial));
        WriteBool(m_listUI, SideKey(kPartialMaxFlag, s), ReadBool(m_listUI, kToolPartial));
        UpdateEdgeTools(s, -1, true);
        ending = kApply;
    } else if (key == kToolInvert) {
        WriteBool(m_listUI, SideKey(kInvertFlag, s), ReadBool(m_listUI, kToolInvert));
        ending = kApply;
    } else if (key == kToolAutoCoupling) {
        AutoCoupling();
        ending = kApply;
    } else if (key == kToolRemoveAllCouplings) {
        RemoveAllCouplings();
        ending = kApply;
    } else if (key == kToolAddAnyCoupling) {
        AddCoupling(s, -1);
        refresh = true;
        ending = kApply;
    } else if (key == kToolRemoveAllScalings) {
        RemoveAllScalings(s);
        ending = kApply;
    } else if (key == kToolAddAnyScaling) {
        AddScaling(s, -1);
        refresh = true;
        ending = kApply;
    } else if (key == kToolMidContinuity) {
        const KAM_String continuity = SideKey(kContinuityEdge, s);
        WriteInt(m_listUI, continuity.c_str(), ReadInt(m_listUI, kToolMidContinuity));
        UpdateEdgeToolLabel(s);
        UpdateEndToolLabels(s);
        refresh = true;
        if (SyncMatchingDiagMode(s) && (m_matching[0] || m_matching[1] || m_curvature))
            ForwardKeyToAnalyses(continuity);
        ending = kApply;
    } else if (key == kToolEndContinuity) {
        WriteInt(m_listUI, SideKey(kContinuityEnd[e], s), ReadInt(m_listUI, kToolEndContinuity));
        UpdateEndToolLabels(s);
        ending = kApply;
    } else if (key == kToolAngleFlag) {
        WriteBool(m_listUI, SideKey(kAngleMinFlag, s), ReadBool(m_listUI, kToolAngleFlag));
        WriteBool(m_listUI, SideKey(kAngleMaxFlag, s), ReadBool(m_listUI, kToolAngleFlag));
        refresh = true;
        ending = kApply;
    } else if (key == kToolEndAngleFlag) {
        WriteBool(m_listUI, SideKey(kAngleFlagEnd[e], s), ReadBool(m_listUI, kToolEndAngleFlag));
        refresh = true;
        ending = kApply;
    } else if (key == kToolEndPartial) {
        WriteBool(m_listUI, SideKey(kPartialEnd[e], s), ReadBool(m_listUI, kToolEndPartial));
        UpdateEdgeTools(s, e, true);
        ending = kApply;
    } else if (key == kToolLimit) {
        // A current tool past the list (a coupling selection set it, an undo shortened the list)
        // has no entry to write.
        if (m_scaleLimits[s] && m_currentTool >= 0 && m_currentTool < m_scaleLimits[s]->GetBoolListValue().GetCount()) {
            KAM_Array<bool> limits = m_scaleLimits[s]->GetBoolListValue();
            limits[m_currentTool] = ReadBool(m_listUI, kToolLimit);
            m_scaleLimits[s]->SetBoolListValue(limits, true);
            ending = kApply;
        }
    } else if (key == kToolEndLimit) {
        WriteBool(m_listUI, SideKey(kLimitEnd[e], s), ReadBool(m_listUI, kToolEndLimit));
        ending = kApply;
    } else if (key == kToolResetShape) {
        WriteDouble(m_listUI, SideKey(kScaleFactorMinEdge, s), 1.0);
        WriteDouble(m_listUI, SideKey(kScaleFactorMaxEdge, s), 1.0);
        WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s), 1.0);
        CoupleFrom(s);
        ending = kApply;
    } else if (key == kToolResetEndShape) {
        WriteDouble(m_listUI, SideKey(kScaleFactorEnd[e], s), 1.0);
        WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s), Mean(s));
        CoupleFrom(s);
        ending = kApply;
    } else if (key == kToolAddCoupling) {
        AddCoupling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == kToolRemoveCoupling) {
        RemoveCoupling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == kToolAddScaling) {
        AddScaling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == kToolRemoveScaling) {
        RemoveScaling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (HandleToolGesture(key)) {
        return;
    } else if ((m_matching[0] && m_matching[0]->NeedsRecalculation(key)) ||
               (m_matching[1] && m_matching[1]->NeedsRecalculation(key))) {
        HandleAnalysisKey(key);
        refresh = true;
        ending = kAnalyses;
    } else if (m_curvature && m_curvature->NeedsRecalculation(key)) {
        refresh = true;
        ForwardKeyToAnalyses(key);
        ending = kAnalyses;
    } else if (key == kMatchingAnalysisActivityFlag) {
        const bool a = ReadBool(m_listUI, key.c_str());
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& flag = m_analysisUI[0][k];
            if (!m_matching[k] || !flag || !flag->GetAttributes().m_enabled || flag->GetBoolValue() == a) continue;
            flag->SetBoolValue(a, true);
            refresh = true;
            ending = kAnalyses;
            ForwardKeyToAnalyses(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[k]));
            ShowDeviationLabel(k);
        }
    } else if (key == kMatchingAnalysisAdjustScaleButton) {
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& button = m_analysisUI[3][k];
            if (!m_matching[k] || !button || !button->GetAttributes().m_enabled) continue;
            button->SetBoolValue(!button->GetBoolValue(), true);
            refresh = true;
            ending = kAnalyses;
            ForwardKeyToAnalyses(SideKey(kAdjustScaleButtonEdge, k));
        }
    }
    (void)o;

    switch (ending) {
        case kAutomatic:
            m_needsApply = true;
            if (autoApply) ForceApply(kStepName, mode);
            if (refresh) UpdateEnableStates();
            break;
        case kApply:
            RequestStep(mode);
            if (refresh) UpdateEnableStates();
            break;
        case kAnalyses:
            ToggleAnalyses();
            if (refresh) UpdateEnableStates();
            break;
        case kRefreshOnly: UpdateEnableStates(); break;
        case kNone: break;
    }
}

void KAM_BlendSurfaceControl::HandleAnalysisKey(const KAM_String& key) {
    const KAM_String activity[2] = {KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[0]),
                                    KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[1])};
    if (key == activity[0])
        (void)SyncMatchingDiagMode(0);
    else if (key == activity[1])
        (void)SyncMatchingDiagMode(1);
    ForwardKeyToAnalyses(key);
    if (!m_blend) return;
    for (int k = 0; k < 2; ++k) {
        const KAM_ValueParameterUI_ptr &flag = m_analysisUI[0][k], &diag = m_analysisUI[1][k],
                                       &factor = m_analysisUI[4][k], &showMax = m_analysisUI[7][k];
        if (!flag || !diag) continue;
        const double scaling = factor ? factor->GetDoubleValue() : 1.0;
        bool shown = false;
        if (key == activity[k] && diag->GetIntValue() == 1) {
            shown = flag->GetBoolValue();
        } else if (key == diag->GetKey() && flag->GetBoolValue()) {
            shown = diag->GetIntValue() == 1;
        } else if (factor && key == factor->GetKey() && flag->GetBoolValue() && diag->GetIntValue() == 1) {
            m_blend->UpdateMaxDeviationLabel(k, true, scaling);
            continue;
        } else {
            continue;
        }
        m_blend->UpdateMaxDeviationLabel(k, shown, shown ? scaling : 1.0);
        // While the label shows the largest deviation, the analysis's own maximum display is off.
        if (showMax && showMax->GetBoolValue() == shown) {
            showMax->SetBoolValue(!shown, true);
            ForwardKeyToAnalyses(showMax->GetKey());
        }
    }
}

void KAM_BlendSurfaceControl::HandleModelChange(const KAM_String& key) {
    int side = -1;
    if (key == "TransactionDone") {
        ShowDeviationLabel(0);
        ShowDeviationLabel(1);
        UpdateEnableStates();
        NotifyToolsModified();
    } else if (key == "UndoRedoDone") {
        for (int k = 0; k < 2; ++k) {
            WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, k), Mean(k));
            UpdateToolReferenceGeometry(k);
        }
        for (int k = 0; k < 2; ++k) {
            if (m_blend) m_blend->RemoveMaxDeviationLabel(k);
            ShowDeviationLabel(k);
        }
        UpdateToolLabelsAndStates();
        UpdateEnableStates();
        NotifyToolsModified();
    } else if ((side = SideOf(key, kSelectedCurvesEdge)) >= 0) {
        UpdateToolReferenceGeometry(side);
        UpdateToolLabelsAndStates();
    } else if ((side = SideOf(key, kPositionMinEdge)) >= 0 || (side = SideOf(key, kPositionMaxEdge)) >= 0) {
        const int end = SideOf(key, kPositionMinEdge) >= 0 ? 0 : 1;
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end]; t && t->IsValid())
            t->GetOrigin()->SetPointValue(ReadPoint(m_listUI, key.c_str()), false);
    } else if ((side = SideOf(key, kPositionMidEdge)) >= 0) {
        const KAM_Point3d point = ReadPoint(m_listUI, key.c_str());
        const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[side];
        if (t && t->IsValid()) {
            t->GetOrigin()->SetPointValue(point, false);
            if (m_blend && m_selectedSurface[side] && m_selectedSurface[side]->GetCount() == 1) {
                KAM_FeatureList cross{10};
                m_blend->MakeCrossIsoCurve(side, point, cross);
                t->GetUiTool()->SetReferenceGeometry(cross);
                t->GetUiTool()->SetToolFlagsBit16(cross.GetCount() > 0);
                t->SetToolFlag8(cross.GetCount() == 0);
            }
        }
    } else if ((side = SideOf(key, kTangentMinEdge)) >= 0 || (side = SideOf(key, kTangentMaxEdge)) >= 0) {
        const int end = SideOf(key, kTangentMinEdge) >= 0 ? 0 : 1;
        const double scale = ReadDouble(m_listUI, SideKey(end == 0 ? kScaleFactorMinEdge : kScaleFactorMaxEdge, side));
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, key.c_str()) * scale, true);
    } else if ((side = SideOf(key, kTangentMidEdge)) >= 0) {
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[side]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, key.c_str()) * Weighted(side), true);
    } else if ((side = SideOf(key, kRotPlaneMinEdge)) >= 0 || (side = SideOf(key, kRotPlaneMaxEdge)) >= 0) {
        const int end = SideOf(key, kRotPlaneMinEdge) >= 0 ? 0 : 1;
        KAM_Plane plane;
        const KAM_ValueParameterUI_ptr p = UI(key.c_str());
        if (!p || !p->GetPlaneValue(plane)) plane = KAM_Plane();
        const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end];
        if (t && t->IsValid() && t->GetRotationPlaneParameter())
            t->GetRotationPlaneParameter()->SetPlaneValue(plane, true);
    } else if ((side = SideOf(key, kScaleTangentsEdge)) >= 0) {
        ScalingToolsFollowTangents(side);
    }
    ForwardKeyToAnalyses(key);
}
