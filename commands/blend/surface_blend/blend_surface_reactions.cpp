// The Surface Blend control's reactions: a table from key to reaction for the widgets and the
// context-menu parameters of the tools, then the tool gestures and the analyses (UI path), each edit
// ended in one place; and a dispatch for the results and restored values that reach the UI list
// from the model (model path).
#include <cmath>

#include "commands/blend/shared/vector_tool_sync.h"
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

// The side of a key made of a start stem (end 0) or an end stem (end 1); -1 for any other key.
int SideAndEnd(const KAM_String& key, const char* startStem, const char* endStem, int& end) {
    for (end = 0; end < 2; ++end)
        if (const int side = SideOf(key, end == 0 ? startStem : endStem); side >= 0) return side;
    return -1;
}

}  // namespace

// One edit from the UI as its reaction sees it: the key and its side (or -1), the current tool's side
// and end, the state when it came, and how it ends, which the reaction may change.
struct KAM_BlendSurfaceControl::Edit {
    const KAM_String& key;
    int side;
    int s, e;
    bool can, autoApply;
    int forced, dynamic;
    int ending;
    bool refresh;
    int mode;
};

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
    using C = KAM_BlendSurfaceControl;
    // A key (a side's, when sided) and what follows its edit: how the edit ends, whether the enable
    // states are refreshed, and the reaction before that (none for the keys that only end).
    struct Row {
        const char* key;
        bool sided;
        int ending;
        bool refresh;
        void (*react)(C&, Edit&);
    };
    static const Row kRows[] = {
        {kMergeKnotsFlag, false, kAutomatic, true, nullptr},
        {kShortEdgeFlag, false, kAutomatic, true, nullptr},
        {kJoinFlag, false, kAutomatic, true, nullptr},
        {kDeviationFlag, false, kAutomatic, true, nullptr},
        {kDiscreteSeamShiftFlag, false, kAutomatic, true, nullptr},
        {kFixParameterizationFlag, false, kAutomatic, true, nullptr},
        {kMaxNbSegmentsFlag, false, kAutomatic, true, nullptr},
        {kSkipPettySegmentsFlag, false, kAutomatic, true, nullptr},
        {kSmoothFlag, true, kAutomatic, true, nullptr},
        {kAngleMinFlag, true, kApply, true, nullptr},
        {kAngleMaxFlag, true, kApply, true, nullptr},
        {kAngleMinEdge, true, kAutomatic, false, nullptr},
        {kAngleMaxEdge, true, kAutomatic, false, nullptr},
        {kLimitMinFlag, true, kApply, false, nullptr},
        {kLimitMaxFlag, true, kApply, false, nullptr},
        {kInvertFlag, true, kApply, false, nullptr},
        {kMergeKnotsTolerance, false, kAutomatic, false, nullptr},
        {kDegree, false, kAutomatic, false, nullptr},
        {kSegments, false, kAutomatic, false, nullptr},
        {kAvoidMultipleKnotsFlag, false, kAutomatic, false, nullptr},
        {kArcLengthCorrelationFlag, false, kAutomatic, false, nullptr},
        {kForceC1ApproximationFlag, false, kAutomatic, false, nullptr},
        {kRaiseDegreeFlag, true, kAutomatic, false, nullptr},
        {kKeepLinkKnotsFlag, false, kAutomatic, false, nullptr},
        {kForceLinkCouplingFlag, false, kAutomatic, false, nullptr},
        {kForceCubicCouplingMappingFlag, false, kAutomatic, false, nullptr},
        {kForceKnotAtCouplingFlag, false, kAutomatic, false, nullptr},
        {kMatchingFlag, false, kAutomatic, false, nullptr},
        {kShapingFlag, false, kAutomatic, false, nullptr},
        {kCrossDirectionFlag, false, kAutomatic, false, nullptr},
        {kStartCurvesEdgeSelection, true, kNone, false,
         [](C& c, Edit& x) {
             if (ReadBool(c.m_listUI, x.key.c_str())) (void)c.StartSelection(c.m_selectedCurves[x.side], false);
         }},
        {kSelectedCurvesEdge, true, kRefreshOnly, false,
         [](C& c, Edit& x) {
             const int side = x.side;
             if (c.m_selectedCurves[side] && c.m_blendEdgeCurve[side]) {
                 const KAM_FeatureList copy = c.m_selectedCurves[side]->GetFeatures();
                 if (!IsEqual(c.m_blendEdgeCurve[side]->GetFeatures(), copy)) {
                     c.m_blendEdgeCurve[side]->Clear(false);
                     (void)c.m_blendEdgeCurve[side]->AddObjects(copy);
                     c.m_blendEdgeCurve[side]->SetModified(true);
                 }
             }
             WriteBool(c.m_listUI, SideKey(kPartialMinFlag, side), false);
             WriteBool(c.m_listUI, SideKey(kPartialMaxFlag, side), false);
             c.UpdateEdgeTools(side, -1, false);
             if (!(c.m_operator && c.m_operator->CanExecute(kStepName, 0)))
                 (void)c.StartSelection(c.m_selectedCurves[1 - side], false);
             c.m_needsApply = true;
         }},
        {kResetDebugOptionsButton, false, kAutomatic, true,
         [](C& c, Edit&) {
             const bool orthogonal = ReadBool(c.m_listUI, kOrthogonalFlag);
             for (const char* k : kDebugOptions) {
                 if (k == kKeepLinkKnotsFlag)
                     WriteBool(c.m_listUI, k, false);  // not its initial value
                 else
                     ResetToDefault(c.m_listUI, RowOf(kParameters, k));
             }
             for (int k = 0; k < 2; ++k)
                 for (const char* stem : {kRaiseDegreeFlag, kSmoothFlag, kSmoothFactor})
                     ResetToDefault(c.m_listUI, RowOf(kParameters, stem), SideKey(stem, k).c_str());
             if (ReadBool(c.m_listUI, kOrthogonalFlag) != orthogonal) c.UpdateEdgeTools(-1, -1, false);
         }},
        {kGapTolerance, false, kNone, false, [](C& c, Edit&) { c.SetChainTolerances(); }},
        {kAngleTolerance, false, kNone, false, [](C& c, Edit&) { c.SetChainTolerances(); }},
        {kScaleFactorsEdge, true, kNone, false, [](C& c, Edit& x) { c.ScalingToolsFollowFactors(x.side); }},
        {kScaleFactorMinEdge, true, kApply, false, [](C& c, Edit& x) { c.EndFactorEdited(x); }},
        {kScaleFactorMaxEdge, true, kApply, false, [](C& c, Edit& x) { c.EndFactorEdited(x); }},
        {kAverageScaleFactorEdge, true, kApply, false,
         [](C& c, Edit& x) {
             const int side = x.side, other = 1 - side;
             const bool coupled = ReadBool(c.m_listUI, kScaleFactorCoupling);
             const double mean = c.Mean(side);
             const double f = mean != 0.0 ? ReadDouble(c.m_listUI, x.key.c_str()) / mean : 1.0;
             for (const char* stem : {kScaleFactorMinEdge, kScaleFactorMaxEdge}) {
                 WriteDouble(c.m_listUI, SideKey(stem, side), Clamp(f * ReadDouble(c.m_listUI, SideKey(stem, side))));
                 if (coupled)
                     WriteDouble(c.m_listUI, SideKey(stem, other),
                                 Clamp(f * ReadDouble(c.m_listUI, SideKey(stem, other))));
             }
             WriteDouble(c.m_listUI, x.key.c_str(), c.Mean(side));
             if (coupled) WriteDouble(c.m_listUI, SideKey(kAverageScaleFactorEdge, other), c.Mean(other));
             x.mode = x.dynamic;
         }},
        {kLengthRatioEdge, true, kApply, false,
         [](C& c, Edit& x) {
             if (ReadBool(c.m_listUI, kLengthRatioCoupling))
                 WriteDouble(c.m_listUI, SideKey(kLengthRatioEdge, 1 - x.side), ReadDouble(c.m_listUI, x.key.c_str()));
             x.mode = x.dynamic;
         }},
        {kScaleFactorCoupling, false, kApply, false,
         [](C& c, Edit& x) {
             if (ReadBool(c.m_listUI, x.key.c_str())) c.CoupleFrom(0);
         }},
        {kLengthRatioCoupling, false, kApply, false,
         [](C& c, Edit& x) {
             if (ReadBool(c.m_listUI, x.key.c_str()))
                 WriteDouble(c.m_listUI, SideKey(kLengthRatioEdge, 1),
                             ReadDouble(c.m_listUI, SideKey(kLengthRatioEdge, 0)));
         }},
        {kPartialMinFlag, true, kApply, false, [](C& c, Edit& x) { c.UpdateEdgeTools(x.side, 0, true); }},
        {kPartialMaxFlag, true, kApply, false, [](C& c, Edit& x) { c.UpdateEdgeTools(x.side, 1, true); }},
        {kContinuityEdge, true, kApply, true, [](C& c, Edit& x) { c.ContinuityEdited(x.side, x.key); }},
        {kOrthogonalFlag, false, kAutomatic, false, [](C& c, Edit&) { c.UpdateEdgeTools(-1, -1, false); }},
        {kContinuityMinEdge, true, kApply, false, [](C& c, Edit& x) { c.UpdateEndToolLabels(x.side); }},
        {kContinuityMaxEdge, true, kApply, false, [](C& c, Edit& x) { c.UpdateEndToolLabels(x.side); }},
        {kSmoothFactor, true, kApply, false,
         [](C&, Edit& x) {
             if (!x.can) x.ending = kNone;
             x.mode = x.forced == 2 || x.forced == 3 || x.forced == 4 ? x.forced : KAM_TransactionApply;
         }},
        {kToolSelectReferenceEdge, false, kNone, false,
         [](C& c, Edit& x) { (void)c.StartSelection(c.m_selectedCurves[x.s], false); }},
        {kToolMatching, false, kAnalyses, false,
         [](C& c, Edit& x) {
             const KAM_String flag = KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[x.s]);
             WriteBool(c.m_listUI, flag.c_str(), ReadBool(c.m_listUI, kToolMatching));
             c.ForwardKeyToAnalyses(flag);
         }},
        {kToolAdjustScale, false, kAnalyses, false,
         [](C& c, Edit& x) {
             if (const KAM_ValueParameterUI_ptr& b = c.m_analysisUI[3][x.s]) b->SetBoolValue(!b->GetBoolValue(), true);
             c.ForwardKeyToAnalyses(SideKey(kAdjustScaleButtonEdge, x.s));
         }},
        {kToolPartial, false, kApply, false,
         [](C& c, Edit& x) {
             WriteBool(c.m_listUI, SideKey(kPartialMinFlag, x.s), ReadBool(c.m_listUI, kToolPartial));
             WriteBool(c.m_listUI, SideKey(kPartialMaxFlag, x.s), ReadBool(c.m_listUI, kToolPartial));
             c.UpdateEdgeTools(x.s, -1, true);
         }},
        {kToolInvert, false, kApply, false,
         [](C& c, Edit& x) { WriteBool(c.m_listUI, SideKey(kInvertFlag, x.s), ReadBool(c.m_listUI, kToolInvert)); }},
        {kToolAutoCoupling, false, kApply, false, [](C& c, Edit&) { c.AutoCoupling(); }},
        {kToolRemoveAllCouplings, false, kApply, false, [](C& c, Edit&) { c.RemoveAllCouplings(); }},
        {kToolAddAnyCoupling, false, kApply, true, [](C& c, Edit& x) { c.AddCoupling(x.s, -1); }},
        {kToolRemoveAllScalings, false, kApply, false, [](C& c, Edit& x) { c.RemoveAllScalings(x.s); }},
        {kToolAddAnyScaling, false, kApply, true, [](C& c, Edit& x) { c.AddScaling(x.s, -1); }},
        {kToolMidContinuity, false, kApply, true,
         [](C& c, Edit& x) {
             const KAM_String continuity = SideKey(kContinuityEdge, x.s);
             WriteInt(c.m_listUI, continuity.c_str(), ReadInt(c.m_listUI, kToolMidContinuity));
             c.ContinuityEdited(x.s, continuity);
         }},
        {kToolEndContinuity, false, kApply, false,
         [](C& c, Edit& x) {
             WriteInt(c.m_listUI, SideKey(kContinuityEnd[x.e], x.s), ReadInt(c.m_listUI, kToolEndContinuity));
             c.UpdateEndToolLabels(x.s);
         }},
        {kToolAngleFlag, false, kApply, true,
         [](C& c, Edit& x) {
             WriteBool(c.m_listUI, SideKey(kAngleMinFlag, x.s), ReadBool(c.m_listUI, kToolAngleFlag));
             WriteBool(c.m_listUI, SideKey(kAngleMaxFlag, x.s), ReadBool(c.m_listUI, kToolAngleFlag));
         }},
        {kToolEndAngleFlag, false, kApply, true,
         [](C& c, Edit& x) {
             WriteBool(c.m_listUI, SideKey(kAngleFlagEnd[x.e], x.s), ReadBool(c.m_listUI, kToolEndAngleFlag));
         }},
        {kToolEndPartial, false, kApply, false,
         [](C& c, Edit& x) {
             WriteBool(c.m_listUI, SideKey(kPartialEnd[x.e], x.s), ReadBool(c.m_listUI, kToolEndPartial));
             c.UpdateEdgeTools(x.s, x.e, true);
         }},
        {kToolLimit, false, kNone, false,
         [](C& c, Edit& x) {
             // A current tool past the list (a coupling selection set it, an undo shortened the list)
             // has no entry to write.
             const KAM_ValueParameterUI_ptr& limits = c.m_scaleLimits[x.s];
             if (!limits || c.m_currentTool < 0 || c.m_currentTool >= limits->GetBoolListValue().GetCount()) return;
             KAM_Array<bool> values = limits->GetBoolListValue();
             values[c.m_currentTool] = ReadBool(c.m_listUI, kToolLimit);
             limits->SetBoolListValue(values, true);
             x.ending = kApply;
         }},
        {kToolEndLimit, false, kApply, false,
         [](C& c, Edit& x) { WriteBool(c.m_listUI, SideKey(kLimitEnd[x.e], x.s), ReadBool(c.m_listUI, kToolEndLimit)); }},
        {kToolResetShape, false, kApply, false,
         [](C& c, Edit& x) {
             WriteDouble(c.m_listUI, SideKey(kScaleFactorMinEdge, x.s), 1.0);
             WriteDouble(c.m_listUI, SideKey(kScaleFactorMaxEdge, x.s), 1.0);
             WriteDouble(c.m_listUI, SideKey(kAverageScaleFactorEdge, x.s), 1.0);
             c.CoupleFrom(x.s);
         }},
        {kToolResetEndShape, false, kApply, false,
         [](C& c, Edit& x) {
             WriteDouble(c.m_listUI, SideKey(kScaleFactorEnd[x.e], x.s), 1.0);
             WriteDouble(c.m_listUI, SideKey(kAverageScaleFactorEdge, x.s), c.Mean(x.s));
             c.CoupleFrom(x.s);
         }},
        {kToolAddCoupling, false, kApply, true, [](C& c, Edit& x) { c.AddCoupling(x.s, c.m_currentTool); }},
        {kToolRemoveCoupling, false, kApply, true, [](C& c, Edit& x) { c.RemoveCoupling(x.s, c.m_currentTool); }},
        {kToolAddScaling, false, kApply, true, [](C& c, Edit& x) { c.AddScaling(x.s, c.m_currentTool); }},
        {kToolRemoveScaling, false, kApply, true, [](C& c, Edit& x) { c.RemoveScaling(x.s, c.m_currentTool); }},
    };

    const int forced = GetForcedTransactionMode();
    Edit x{key,
           -1,
           m_currentSide & 1,
           m_currentEnd & 1,
           m_operator && m_operator->CanExecute(kStepName, 0),
           ReadBool(m_listUI, kAutoApplyFlag),
           forced,
           forced == KAM_TransactionDynamicEnd ? KAM_TransactionDynamicEnd : KAM_TransactionDynamicStep,
           kNone,
           false,
           KAM_TransactionApply};
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        x.side = r.sided ? SideOf(key, r.key) : (key == r.key ? 0 : -1);
        if (x.side >= 0) {
            row = &r;
            break;
        }
    }
    if (row) {
        x.ending = row->ending;
        x.refresh = row->refresh;
        if (row->react) row->react(*this, x);
    } else if (HandleToolGesture(key)) {
        return;
    } else {
        ReactToAnalysisKey(x);
    }
    EndEdit(x);
}

void KAM_BlendSurfaceControl::SetChainTolerances() {
    for (const KAM_SelectionParameter_ptr& p : m_selectedCurves)
        if (p) p->SetChainTolerances(ReadDouble(m_listUI, kGapTolerance), ReadDouble(m_listUI, kAngleTolerance));
}

void KAM_BlendSurfaceControl::EndFactorEdited(Edit& x) {
    WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, x.side), Mean(x.side));
    CoupleFrom(x.side);
    x.mode = x.dynamic;
}

void KAM_BlendSurfaceControl::ContinuityEdited(int side, const KAM_String& key) {
    UpdateEdgeToolLabel(side);
    UpdateEndToolLabels(side);
    if (SyncMatchingDiagMode(side) && (m_matching[0] || m_matching[1] || m_curvature)) ForwardKeyToAnalyses(key);
}

void KAM_BlendSurfaceControl::ReactToAnalysisKey(Edit& x) {
    const KAM_String& key = x.key;
    if ((m_matching[0] && m_matching[0]->NeedsRecalculation(key)) ||
        (m_matching[1] && m_matching[1]->NeedsRecalculation(key))) {
        HandleAnalysisKey(key);
        x.refresh = true;
        x.ending = kAnalyses;
    } else if (m_curvature && m_curvature->NeedsRecalculation(key)) {
        x.refresh = true;
        ForwardKeyToAnalyses(key);
        x.ending = kAnalyses;
    } else if (key == kMatchingAnalysisActivityFlag) {
        const bool a = ReadBool(m_listUI, key.c_str());
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& flag = m_analysisUI[0][k];
            if (!m_matching[k] || !flag || !flag->GetAttributes().m_enabled || flag->GetBoolValue() == a) continue;
            flag->SetBoolValue(a, true);
            x.refresh = true;
            x.ending = kAnalyses;
            ForwardKeyToAnalyses(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[k]));
            ShowDeviationLabel(k);
        }
    } else if (key == kMatchingAnalysisAdjustScaleButton) {
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& button = m_analysisUI[3][k];
            if (!m_matching[k] || !button || !button->GetAttributes().m_enabled) continue;
            button->SetBoolValue(!button->GetBoolValue(), true);
            x.refresh = true;
            x.ending = kAnalyses;
            ForwardKeyToAnalyses(SideKey(kAdjustScaleButtonEdge, k));
        }
    }
}

// The one place an edit ends: its step or analyses, then the enable states once when asked.
void KAM_BlendSurfaceControl::EndEdit(const Edit& x) {
    bool refresh = x.refresh;
    switch (x.ending) {
        case kAutomatic:
            m_needsApply = true;
            if (x.autoApply) ForceApply(kStepName, x.mode);
            break;
        case kApply: RequestStep(x.mode); break;
        case kAnalyses: ToggleAnalyses(); break;
        case kRefreshOnly: refresh = true; break;
        default: return;
    }
    if (refresh) UpdateEnableStates();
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
    int side = -1, end = 0;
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
    } else if ((side = SideAndEnd(key, kPositionMinEdge, kPositionMaxEdge, end)) >= 0) {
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
    } else if ((side = SideAndEnd(key, kTangentMinEdge, kTangentMaxEdge, end)) >= 0) {
        const double scale = ReadDouble(m_listUI, SideKey(end == 0 ? kScaleFactorMinEdge : kScaleFactorMaxEdge, side));
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, key.c_str()) * scale, true);
    } else if ((side = SideOf(key, kTangentMidEdge)) >= 0) {
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[side]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, key.c_str()) * Weighted(side), true);
    } else if ((side = SideAndEnd(key, kRotPlaneMinEdge, kRotPlaneMaxEdge, end)) >= 0) {
        SetToolRotationPlane(m_endTools[side][end], UI(key.c_str()));
    } else if ((side = SideOf(key, kScaleTangentsEdge)) >= 0) {
        ScalingToolsFollowTangents(side);
    }
    ForwardKeyToAnalyses(key);
}
