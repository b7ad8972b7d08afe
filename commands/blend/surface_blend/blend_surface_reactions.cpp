// The Surface Blend control's reactions: one dispatch by key for the widgets, the context-menu
// parameters of the tools and the analyses (UI path), and for the results and restored values that
// reach the UI list from the model (model path).
#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "framework/commands/cmd_operator_base.h"

using namespace blend_control;

bool KAM_BlendSurfaceControl::ReadBool(const char* key) const {
    const KAM_ValueParameterUI_ptr p = UI(key);
    return p && p->GetBoolValue();
}

int KAM_BlendSurfaceControl::ReadInt(const char* key) const {
    const KAM_ValueParameterUI_ptr p = UI(key);
    return p ? p->GetIntValue() : 0;
}

double KAM_BlendSurfaceControl::ReadDouble(const char* key) const {
    const KAM_ValueParameterUI_ptr p = UI(key);
    return p ? p->GetDoubleValue() : 0.0;
}

KAM_Point3d KAM_BlendSurfaceControl::ReadPoint(const char* key) const {
    KAM_Point3d out(0, 0, 0);
    const KAM_ValueParameterUI_ptr p = UI(key);
    if (p && p->GetListCount() == 3) p->GetPointValue(out);
    return out;
}

void KAM_BlendSurfaceControl::WriteBool(const char* key, bool value) {
    if (const KAM_ValueParameterUI_ptr p = UI(key)) p->SetBoolValue(value, true);
}

void KAM_BlendSurfaceControl::WriteInt(const char* key, int value) {
    if (const KAM_ValueParameterUI_ptr p = UI(key)) p->SetIntValue(value, true);
}

void KAM_BlendSurfaceControl::WriteDouble(const char* key, double value) {
    if (const KAM_ValueParameterUI_ptr p = UI(key)) p->SetDoubleValue(value, true);
}

bool KAM_BlendSurfaceControl::EnabledOf(const char* key) const {
    const KAM_ValueParameterUI_ptr p = UI(key);
    return p && p->GetAttributes().m_enabled;
}

void KAM_BlendSurfaceControl::Enable(const char* key, bool on) {
    const KAM_ValueParameterUI_ptr p = UI(key);
    if (!p) return;
    KAM_UIAttributes& a = p->GetAttributes();
    if (a.m_enabled != on) {
        a.m_enabled = on;
        a.m_changed = true;
    }
    p->SendAttributeChange(true);
}

double KAM_BlendSurfaceControl::Mean(int side) const {
    return 0.5 * ReadDouble(Key("SB_ScaleFactorMaxEdge", side).c_str()) +
           0.5 * ReadDouble(Key("SB_ScaleFactorMinEdge", side).c_str());
}

double KAM_BlendSurfaceControl::Weighted(int side) const {
    return kGolden * ReadDouble(Key("SB_ScaleFactorMaxEdge", side).c_str()) +
           (1 - kGolden) * ReadDouble(Key("SB_ScaleFactorMinEdge", side).c_str());
}

void KAM_BlendSurfaceControl::CoupleFrom(int side) {
    if (!ReadBool("SB_ScaleFactorCoupling")) return;
    const int s = side & 1, o = 1 - s;
    const double avgO = ReadDouble(Key("SB_AverageScaleFactorEdge", o).c_str());
    if (avgO == 0.0) return;
    const double r = ReadDouble(Key("SB_AverageScaleFactorEdge", s).c_str()) / avgO;
    for (const char* stem : {"SB_ScaleFactorMinEdge", "SB_ScaleFactorMaxEdge"})
        WriteDouble(Key(stem, o).c_str(), Clamp(r * ReadDouble(Key(stem, o).c_str())));
    WriteDouble(Key("SB_AverageScaleFactorEdge", o).c_str(), Mean(o));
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
    ForceApply("Blend", mode);
}

void KAM_BlendSurfaceControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        HandleModelChange(key);
        return;
    }
    const bool autoApply = ReadBool("SB_AutoApplyFlag");
    const bool can = m_operator && m_operator->CanExecute("Blend", 0);
    const int forced = GetForcedTransactionMode();
    const int dynamic = forced == KAM_TransactionDynamicEnd ? KAM_TransactionDynamicEnd : KAM_TransactionDynamicStep;
    enum Ending { kNone, kAutomatic, kApply, kAnalyses, kRefreshOnly };
    Ending ending = kNone;
    bool refresh = false;
    int mode = KAM_TransactionApply;
    const int s = m_currentSide & 1, o = 1 - s;
    const int e = m_currentEnd & 1;
    const char* const minMax[2] = {"Min", "Max"};
    auto endKey = [&](const char* before, const char* after, int side) {
        return KAM_String(before) + minMax[e] + after + ((side & 1) ? "1" : "0");
    };
    int side = -1;

    if ((side = SideOf(key, "StartCurvesEdgeSelection")) >= 0) {
        if (ReadBool(key.c_str())) (void)StartSelection(m_selectedCurves[side], false);
    } else if ((side = SideOf(key, "SelectedCurvesEdge")) >= 0) {
        if (m_selectedCurves[side] && m_blendEdgeCurve[side]) {
            const KAM_FeatureList copy = m_selectedCurves[side]->GetFeatures();
            if (!IsEqual(m_blendEdgeCurve[side]->GetFeatures(), copy)) {
                m_blendEdgeCurve[side]->Clear(false);
                (void)m_blendEdgeCurve[side]->AddObjects(copy);
                m_blendEdgeCurve[side]->SetModified(true);
            }
        }
        WriteBool(Key("SB_PartialMinFlag", side).c_str(), false);
        WriteBool(Key("SB_PartialMaxFlag", side).c_str(), false);
        UpdateEdgeTools(side, -1, false);
        if (!(m_operator && m_operator->CanExecute("Blend", 0)))
            (void)StartSelection(m_selectedCurves[1 - side], false);
        m_needsApply = true;
        ending = kRefreshOnly;
    } else if (key == "ResetDebugOptionsButton") {
        const bool orthogonal = ReadBool("SB_OrthogonalFlag");
        const struct {
            const char* key;
            bool value;
        } flags[] = {{"SB_MaxNbSegmentsFlag", false},
                     {"SB_AvoidMultipleKnotsFlag", false},
                     {"SB_SkipPettySegmentsFlag", false},
                     {"SB_KeepLinkKnotsFlag", false},
                     {"SB_ForceLinkCouplingFlag", false},
                     {"SB_ArcLengthCorrelationFlag", false},
                     {"SB_ForceCubicCouplingMappingFlag", true},
                     {"SB_ForceKnotAtCouplingFlag", false},
                     {"SB_DiscreteSeamShiftFlag", true},
                     {"SB_ForceC1ApproximationFlag", true},
                     {"SB_MatchingFlag", true},
                     {"SB_ShapingFlag", true},
                     {"SB_CrossDirectionFlag", false},
                     {"SB_OrthogonalFlag", true}};
        for (const auto& f : flags) WriteBool(f.key, f.value);
        WriteDouble("SB_GapTolerance", 0.01);
        WriteDouble("SB_AngleTolerance", 0.08726646259971647);
        WriteBool("SB_DeviationFlag", false);
        WriteDouble("SB_DeviationTolerance", 0.001);
        WriteBool("SB_ShortEdgeFlag", false);
        WriteDouble("SB_ShortEdgeTolerance", 1.0);
        for (int k = 0; k < 2; ++k) {
            WriteBool(Key("SB_RaiseDegreeFlag", k).c_str(), false);
            WriteBool(Key("SB_SmoothFlag", k).c_str(), false);
            WriteDouble(Key("SB_SmoothFactor", k).c_str(), 0.02);
        }
        if (ReadBool("SB_OrthogonalFlag") != orthogonal) UpdateEdgeTools(-1, -1, false);
        ending = kAutomatic;
        refresh = true;
    } else if (key == "SB_GapTolerance" || key == "SB_AngleTolerance") {
        for (const KAM_SelectionParameter_ptr& p : m_selectedCurves)
            if (p) p->SetChainTolerances(ReadDouble("SB_GapTolerance"), ReadDouble("SB_AngleTolerance"));
    } else if (key == "SB_MergeKnotsFlag" || key == "SB_ShortEdgeFlag" || key == "SB_JoinFlag" ||
               key == "SB_DeviationFlag" || key == "SB_DiscreteSeamShiftFlag" || key == "SB_FixParameterizationFlag" ||
               key == "SB_MaxNbSegmentsFlag") {
        ending = kAutomatic;
        refresh = true;
    } else if (SideOf(key, "SB_AngleMinFlag") >= 0 || SideOf(key, "SB_AngleMaxFlag") >= 0) {
        refresh = true;
        ending = kApply;
    } else if (SideOf(key, "SB_AngleMinEdge") >= 0 || SideOf(key, "SB_AngleMaxEdge") >= 0) {
        ending = kAutomatic;
    } else if ((side = SideOf(key, "SB_ScaleFactorsEdge")) >= 0) {
        ScalingToolsFollowFactors(side);
    } else if ((side = SideOf(key, "SB_ScaleFactorMinEdge")) >= 0 ||
               (side = SideOf(key, "SB_ScaleFactorMaxEdge")) >= 0) {
        WriteDouble(Key("SB_AverageScaleFactorEdge", side).c_str(), Mean(side));
        CoupleFrom(side);
        mode = dynamic;
        ending = kApply;
    } else if ((side = SideOf(key, "SB_AverageScaleFactorEdge")) >= 0) {
        const int other = 1 - side;
        const bool coupled = ReadBool("SB_ScaleFactorCoupling");
        const double mean = Mean(side);
        const double f = mean != 0.0 ? ReadDouble(key.c_str()) / mean : 1.0;
        for (const char* stem : {"SB_ScaleFactorMinEdge", "SB_ScaleFactorMaxEdge"}) {
            WriteDouble(Key(stem, side).c_str(), Clamp(f * ReadDouble(Key(stem, side).c_str())));
            if (coupled) WriteDouble(Key(stem, other).c_str(), Clamp(f * ReadDouble(Key(stem, other).c_str())));
        }
        WriteDouble(key.c_str(), Mean(side));
        if (coupled) WriteDouble(Key("SB_AverageScaleFactorEdge", other).c_str(), Mean(other));
        mode = dynamic;
        ending = kApply;
    } else if ((side = SideOf(key, "SB_LengthRatioEdge")) >= 0) {
        if (ReadBool("SB_LengthRatioCoupling"))
            WriteDouble(Key("SB_LengthRatioEdge", 1 - side).c_str(), ReadDouble(key.c_str()));
        mode = dynamic;
        ending = kApply;
    } else if (key == "SB_ScaleFactorCoupling") {
        if (ReadBool(key.c_str())) CoupleFrom(0);
        ending = kApply;
    } else if (key == "SB_LengthRatioCoupling") {
        if (ReadBool(key.c_str())) WriteDouble("SB_LengthRatioEdge1", ReadDouble("SB_LengthRatioEdge0"));
        ending = kApply;
    } else if ((side = SideOf(key, "SB_PartialMinFlag")) >= 0) {
        UpdateEdgeTools(side, 0, true);
        ending = kApply;
    } else if ((side = SideOf(key, "SB_PartialMaxFlag")) >= 0) {
        UpdateEdgeTools(side, 1, true);
        ending = kApply;
    } else if ((side = SideOf(key, "SB_ContinuityEdge")) >= 0) {
        UpdateEdgeToolLabel(side);
        UpdateEndToolLabels(side);
        refresh = true;
        if (SyncMatchingDiagMode(side) && (m_matching[0] || m_matching[1] || m_curvature)) ForwardKeyToAnalyses(key);
        ending = kApply;
    } else if (SideOf(key, "SB_LimitMinFlag") >= 0 || SideOf(key, "SB_LimitMaxFlag") >= 0 ||
               SideOf(key, "SB_InvertFlag") >= 0) {
        ending = kApply;
    } else if (key == "SB_MergeKnotsTolerance" || key == "SB_Degree" || key == "SB_Segments" ||
               key == "SB_AvoidMultipleKnotsFlag" || key == "SB_ArcLengthCorrelationFlag" ||
               key == "SB_ForceC1ApproximationFlag" || key == "SB_RaiseDegreeFlag0" || key == "SB_RaiseDegreeFlag1" ||
               key == "SB_KeepLinkKnotsFlag" || key == "SB_ForceLinkCouplingFlag" ||
               key == "SB_ForceCubicCouplingMappingFlag" || key == "SB_ForceKnotAtCouplingFlag" ||
               key == "SB_MatchingFlag" || key == "SB_ShapingFlag" || key == "SB_CrossDirectionFlag") {
        ending = kAutomatic;
    } else if (key == "SB_OrthogonalFlag") {
        UpdateEdgeTools(-1, -1, false);
        ending = kAutomatic;
    } else if ((side = SideOf(key, "SB_ContinuityMinEdge")) >= 0 || (side = SideOf(key, "SB_ContinuityMaxEdge")) >= 0) {
        UpdateEndToolLabels(side);
        ending = kApply;
    } else if (SideOf(key, "SB_SmoothFactor") >= 0) {
        if (!can) return;
        mode = forced == 2 || forced == 3 || forced == 4 ? forced : KAM_TransactionApply;
        ending = kApply;
    } else if (SideOf(key, "SB_SmoothFlag") >= 0 || key == "SB_SkipPettySegmentsFlag") {
        ending = kAutomatic;
        refresh = true;
    } else if (key == "ToolSelectReferenceEdge") {
        (void)StartSelection(m_selectedCurves[s], false);
    } else if (key == "ToolMatching") {
        const KAM_String flag = KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]);
        WriteBool(flag.c_str(), ReadBool("ToolMatching"));
        ForwardKeyToAnalyses(flag);
        ending = kAnalyses;
    } else if (key == "ToolAdjustScale") {
        if (m_analysisUI[3][s]) m_analysisUI[3][s]->SetBoolValue(!m_analysisUI[3][s]->GetBoolValue(), true);
        ForwardKeyToAnalyses(Key("SMD_AdjustScaleButtonEdge", s));
        ending = kAnalyses;
    } else if (key == "ToolPartial") {
        WriteBool(Key("SB_PartialMinFlag", s).c_str(), ReadBool("ToolPartial"));
        WriteBool(Key("SB_PartialMaxFlag", s).c_str(), ReadBool("ToolPartial"));
        UpdateEdgeTools(s, -1, true);
        ending = kApply;
    } else if (key == "ToolInvert") {
        WriteBool(Key("SB_InvertFlag", s).c_str(), ReadBool("ToolInvert"));
        ending = kApply;
    } else if (key == "ToolAutoCoupling") {
        AutoCoupling();
        ending = kApply;
    } else if (key == "ToolRemoveAllCouplings") {
        RemoveAllCouplings();
        ending = kApply;
    } else if (key == "ToolAddAnyCoupling") {
        AddCoupling(s, -1);
        refresh = true;
        ending = kApply;
    } else if (key == "ToolRemoveAllScalings") {
        RemoveAllScalings(s);
        ending = kApply;
    } else if (key == "ToolAddAnyScaling") {
        AddScaling(s, -1);
        refresh = true;
        ending = kApply;
    } else if (key == "ToolMidContinuity") {
        const KAM_String continuity = Key("SB_ContinuityEdge", s);
        WriteInt(continuity.c_str(), ReadInt("ToolMidContinuity"));
        UpdateEdgeToolLabel(s);
        UpdateEndToolLabels(s);
        refresh = true;
        if (SyncMatchingDiagMode(s) && (m_matching[0] || m_matching[1] || m_curvature))
            ForwardKeyToAnalyses(continuity);
        ending = kApply;
    } else if (key == "ToolEndContinuity") {
        WriteInt(endKey("SB_Continuity", "Edge", s).c_str(), ReadInt("ToolEndContinuity"));
        UpdateEndToolLabels(s);
        ending = kApply;
    } else if (key == "ToolAngleFlag") {
        WriteBool(Key("SB_AngleMinFlag", s).c_str(), ReadBool("ToolAngleFlag"));
        WriteBool(Key("SB_AngleMaxFlag", s).c_str(), ReadBool("ToolAngleFlag"));
        refresh = true;
        ending = kApply;
    } else if (key == "ToolEndAngleFlag") {
        WriteBool(endKey("SB_Angle", "Flag", s).c_str(), ReadBool("ToolEndAngleFlag"));
        refresh = true;
        ending = kApply;
    } else if (key == "ToolEndPartial") {
        WriteBool(endKey("SB_Partial", "Flag", s).c_str(), ReadBool("ToolEndPartial"));
        UpdateEdgeTools(s, e, true);
        ending = kApply;
    } else if (key == "ToolLimit") {
        // A current tool past the list (a coupling selection set it, an undo shortened the list)
        // has no entry to write.
        if (m_scaleLimits[s] && m_currentTool >= 0 && m_currentTool < m_scaleLimits[s]->GetBoolListValue().GetCount()) {
            KAM_Array<bool> limits = m_scaleLimits[s]->GetBoolListValue();
            limits[m_currentTool] = ReadBool("ToolLimit");
            m_scaleLimits[s]->SetBoolListValue(limits, true);
            ending = kApply;
        }
    } else if (key == "ToolEndLimit") {
        WriteBool(endKey("SB_Limit", "Flag", s).c_str(), ReadBool("ToolEndLimit"));
        ending = kApply;
    } else if (key == "ToolResetShape") {
        WriteDouble(Key("SB_ScaleFactorMinEdge", s).c_str(), 1.0);
        WriteDouble(Key("SB_ScaleFactorMaxEdge", s).c_str(), 1.0);
        WriteDouble(Key("SB_AverageScaleFactorEdge", s).c_str(), 1.0);
        CoupleFrom(s);
        ending = kApply;
    } else if (key == "ToolResetEndShape") {
        WriteDouble(endKey("SB_ScaleFactor", "Edge", s).c_str(), 1.0);
        WriteDouble(Key("SB_AverageScaleFactorEdge", s).c_str(), Mean(s));
        CoupleFrom(s);
        ending = kApply;
    } else if (key == "ToolAddCoupling") {
        AddCoupling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == "ToolRemoveCoupling") {
        RemoveCoupling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == "ToolAddScaling") {
        AddScaling(s, m_currentTool);
        refresh = true;
        ending = kApply;
    } else if (key == "ToolRemoveScaling") {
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
    } else if (key == "SB_MatchingAnalysisActivityFlag") {
        const bool a = ReadBool(key.c_str());
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& flag = m_analysisUI[0][k];
            if (!m_matching[k] || !flag || !flag->GetAttributes().m_enabled || flag->GetBoolValue() == a) continue;
            flag->SetBoolValue(a, true);
            refresh = true;
            ending = kAnalyses;
            ForwardKeyToAnalyses(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[k]));
            ShowDeviationLabel(k);
        }
    } else if (key == "SB_MatchingAnalysisAdjustScaleButton") {
        for (int k = 0; k < 2; ++k) {
            const KAM_ValueParameterUI_ptr& button = m_analysisUI[3][k];
            if (!m_matching[k] || !button || !button->GetAttributes().m_enabled) continue;
            button->SetBoolValue(!button->GetBoolValue(), true);
            refresh = true;
            ending = kAnalyses;
            ForwardKeyToAnalyses(Key("SMD_AdjustScaleButtonEdge", k));
        }
    }
    (void)o;

    switch (ending) {
        case kAutomatic:
            m_needsApply = true;
            if (autoApply) ForceApply("Blend", mode);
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
            WriteDouble(Key("SB_AverageScaleFactorEdge", k).c_str(), Mean(k));
            UpdateToolReferenceGeometry(k);
        }
        for (int k = 0; k < 2; ++k) {
            if (m_blend) m_blend->RemoveMaxDeviationLabel(k);
            ShowDeviationLabel(k);
        }
        UpdateToolLabelsAndStates();
        UpdateEnableStates();
        NotifyToolsModified();
    } else if ((side = SideOf(key, "SelectedCurvesEdge")) >= 0) {
        UpdateToolReferenceGeometry(side);
        UpdateToolLabelsAndStates();
    } else if ((side = SideOf(key, "SB_PositionMinEdge")) >= 0 || (side = SideOf(key, "SB_PositionMaxEdge")) >= 0) {
        const int end = SideOf(key, "SB_PositionMinEdge") >= 0 ? 0 : 1;
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end]; t && t->IsValid())
            t->GetOrigin()->SetPointValue(ReadPoint(key.c_str()), false);
    } else if ((side = SideOf(key, "SB_PositionMidEdge")) >= 0) {
        const KAM_Point3d point = ReadPoint(key.c_str());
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
    } else if ((side = SideOf(key, "SB_TangentMinEdge")) >= 0 || (side = SideOf(key, "SB_TangentMaxEdge")) >= 0) {
        const int end = SideOf(key, "SB_TangentMinEdge") >= 0 ? 0 : 1;
        const double scale =
            ReadDouble(Key(end == 0 ? "SB_ScaleFactorMinEdge" : "SB_ScaleFactorMaxEdge", side).c_str());
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(key.c_str()) * scale, true);
    } else if ((side = SideOf(key, "SB_TangentMidEdge")) >= 0) {
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[side]; t && t->IsValid())
            t->GetDirection()->SetVectorValue(ReadPoint(key.c_str()) * Weighted(side), true);
    } else if ((side = SideOf(key, "SB_RotPlaneMinEdge")) >= 0 || (side = SideOf(key, "SB_RotPlaneMaxEdge")) >= 0) {
        const int end = SideOf(key, "SB_RotPlaneMinEdge") >= 0 ? 0 : 1;
        KAM_Plane plane;
        const KAM_ValueParameterUI_ptr p = UI(key.c_str());
        if (!p || !p->GetPlaneValue(plane)) plane = KAM_Plane();
        const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[side][end];
        if (t && t->IsValid() && t->GetRotationPlaneParameter())
            t->GetRotationPlaneParameter()->SetPlaneValue(plane, true);
    } else if ((side = SideOf(key, "SB_ScaleTangentsEdge")) >= 0) {
        ScalingToolsFollowTangents(side);
    }
    ForwardKeyToAnalyses(key);
}
