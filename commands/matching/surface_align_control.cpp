// KAM_SurfaceAlignControl: the Surface Align command's control; see surface_align_control.h.
#include "commands/matching/surface_align_control.h"

#include <algorithm>
#include <string>

#include "framework/analysis/instant_analysis_setup.h"
#include "framework/commands/control_base_impl.h"
#include "framework/commands/key_reactions.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "kernel/base/kernel_constants.h"

using namespace surface_align;

namespace {

constexpr int kShownAndEnabled = tool_bits::kShown | tool_bits::kEnabled;
constexpr double kChainAngleCap = kFiveDegrees;

const char* const (&kSuffixes)[4] = kEdgeInstance;
const int kDiagModes[5] = {1, 2, 8, 16, 32};

KAM_String K(const std::string& s) { return KAM_String(s.c_str()); }

const wchar_t* OrderSuffix(int order) {
    static const wchar_t* const kSuffix[5] = {L" (P)", L" (T)", L" (C)", L" (F)", L" (S)"};
    return order >= 0 && order <= 4 ? kSuffix[order] : L"";
}

}  // namespace

KAM_SurfaceAlignControl::KAM_SurfaceAlignControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                 const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* align = dynamic_cast<KAM_SurfaceAlignCmdOperator*>(op.Get()))
        m_align = KAM_SurfaceAlignCmdOperator_ptr(align);
}

int KAM_SurfaceAlignControl::Mode(int side) const { return IntOf(m_alignMode[side & 3], -1); }
bool KAM_SurfaceAlignControl::CurveFlag(int side) const { return IsOn(m_curveFlag[side & 3]); }
bool KAM_SurfaceAlignControl::HasReferences(int side) const {
    return m_references[side & 3] && m_references[side & 3]->GetCount() > 0;
}
bool KAM_SurfaceAlignControl::SurfaceSelected() const { return m_surface && m_surface->GetCount() > 0; }

bool KAM_SurfaceAlignControl::ToolIsActive(const KAM_UiPointToolParameterAccess_ptr& tool) {
    const KAM_ValueParameter_ptr& a = tool ? tool->GetUiTool()->GetAttributes() : KAM_ValueParameter_ptr();
    return a && (a->GetIntValue() & kShownAndEnabled) == kShownAndEnabled;
}

void KAM_SurfaceAlignControl::CreateParameterUI() {
    const KAM_ParameterListUI_ptr& l = m_listUI;
    auto boolUI = [&](const KAM_String& key, bool value) {
        (void)KAM_ParFactory::CreateBoolParameterUI(l, key, value);
        return ValueUI(l, key);
    };
    m_startSurface = boolUI(kStartAlignSurfaceSelection, true);
    for (int s = 0; s < 4; ++s) m_startReference[s] = boolUI(kStartReferenceEdgeSelection[s], true);
    m_deviationShow = boolUI(kDeviationShowButton, true);
    m_matchingActivity = boolUI(kMatchingAnalysisActivityFlag, false);
    m_matchingOptions = boolUI(kMatchingAnalysisOptionsButton, false);
    m_matchingAdjust = boolUI(kMatchingAnalysisAdjustScaleButton, false);
    for (int s = 0; s < 4; ++s) m_matchingShow[s] = boolUI(kMatchingShowButton[s], false);
    (void)KAM_ParFactory::CreateIntParameterUI(l, kToolMidContinuity, 0);
    m_toolMidContinuity = ValueUI(l, kToolMidContinuity);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolMidHeaderText, L"Edge #");
    m_toolMidHeader = ValueUI(l, kToolMidHeaderText);
    m_toolAdopt = boolUI(kToolAdopt, false);
    m_toolMatching = boolUI(kToolMatching, false);
    m_toolOptions = boolUI(kToolOptions, false);
    m_toolAdjustScale = boolUI(kToolAdjustScale, false);
    m_toolSelectReference = boolUI(kToolSelectReferenceEdge, false);
    (void)KAM_ParFactory::CreateIntParameterUI(l, kToolEndContinuity, 3);
    m_toolEndContinuity = ValueUI(l, kToolEndContinuity);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolEndHeaderText, L"Start/End #");
    m_toolEndHeader = ValueUI(l, kToolEndHeaderText);

    m_surface = Selection(l, kSelectedAlignSurface);
    (void)AskFor(m_surface, {L"Select Align Surface", {KAM_ObjectType::kSurface}, 1, 1});
    ShowAndBind(m_surface, l, kStartAlignSurfaceSelection, true);
    for (int s = 0; s < 4; ++s) {
        m_edges[s] = Selection(l, kAlignSurfaceEdge[s]);
        m_references[s] = Selection(l, kSelectedReferenceEdge[s]);
        const std::wstring prompt = L"Select reference edge " + std::to_wstring(s + 1);
        (void)AskFor(m_references[s], {prompt.c_str(), {KAM_ObjectType::kCurve}, 1, 0});
        ShowAndBind(m_references[s], l, kStartReferenceEdgeSelection[s]);
    }
    m_blendFactor = ValueUI(l, kBlendFactor);
    m_smoothFactor = ValueUI(l, kSmoothFactor);
    m_blendFlag = ValueUI(l, kBlendFlag);
    m_smoothFlag = ValueUI(l, kSmoothFlag);
    m_slotTolerance = ValueUI(l, kSlotTolerance);
    m_gapTolerance = ValueUI(l, kGapTolerance);
    m_angleTolerance = ValueUI(l, kAngleTolerance);
    ApplyRanges(l, kParameters);
    SetChainSettings();

    for (int s = 0; s < 4; ++s) {
        m_alignMode[s] = ValueUI(l, kAlignMode[s]);
        m_continuity[s][0] = ValueUI(l, kContinuityEdge[s][0]);
        m_continuity[s][1] = ValueUI(l, kContinuityEdge[s][1]);
        m_adopt[s] = ValueUI(l, kAdoptFlag[s]);
        m_curveFlag[s] = ValueUI(l, kReferenceEdgeIsCurveFlag[s]);
        m_position[s][0] = ValueUI(l, kPositionEdge[s][0]);
        m_position[s][1] = ValueUI(l, kPositionEdge[s][1]);
        m_position[s][2] = ValueUI(l, kPositionEdge[s][2]);
    }
    m_adapt = ValueUI(l, kAdaptFlag);
    m_projection = ValueUI(l, kProjectionFlag);
    m_raiseDegree = ValueUI(l, kRaiseDegreeFlag);

    for (int i = 0; i < 12; ++i) {
        const int s = i < 8 ? i / 2 : i - 8;
        const int end = i < 8 ? i % 2 : 2;
        if (const KAM_ParameterList_ptr list = ToolList(l, kPointToolEdge[s][end]))
            m_tools[i] = KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(list));
        const KAM_UiPointToolParameterAccess_ptr& t = m_tools[i];
        if (!t || !t->GetToolPosition()) continue;
        t->GetToolPosition()->SetPointValue(KAM_Point3d(0, 0, 0), false);
        SetBits(t->GetAttributes(), tool_bits::kPointFixed, 0);
        SetBits(t->GetUiTool()->GetAttributes(), i < 8 ? tool_bits::kLabelOnlyWhenHot : 0, tool_bits::kShown);
        t->GetUiTool()->SetToolFlag2(false);
    }
    if (m_align && GetImpl()) {
        const double tolerance = GetImpl()->GetDocumentSettings();
        for (int s = 0; s < 4; ++s) m_align->RegisterInputRecord(kSelectedReferenceEdge[s], tolerance);
    }
    EnableSettingsPersistence();
    for (const char* key : {kMatchingAnalysisActivityFlag, kAlignMode[0], kAlignMode[1], kAlignMode[2], kAlignMode[3]})
        (void)l->SetPersistent(key);
}

void KAM_SurfaceAlignControl::SetChainSettings() {
    const double slot = DoubleOf(m_slotTolerance, RowOf(kParameters, kSlotTolerance).value),
                 gap = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    const double angle = std::min(DoubleOf(m_angleTolerance, kChainAngleCap), kChainAngleCap);
    for (int s = 0; s < 4; ++s) {
        if (m_edges[s] && m_references[s]) m_edges[s]->SetChainSelection(m_references[s], 1, slot, gap, angle);
        if (m_references[s]) m_references[s]->SetChainTolerances(gap, angle);
    }
}

void KAM_SurfaceAlignControl::CreateAnalyses() {
    for (int s = 0; s < 4; ++s) {
        const KAM_String suffix(kSuffixes[s]);
        auto def = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
        m_matching[s] = def;
        // The side as the step left it against its references as picked: paired with the
        // transaction's references (the input surface), the reference edges would name the input's
        // opposite side, and the input's edge would never show the result.
        def->SetInputGroup(0, 1, kAlignSurfaceEdge[s]);
        def->SetInputGroup(1, 1, kSelectedReferenceEdge[s]);
        EnlistAnalysis(def, m_listUI, suffix, m_runId);
        m_analysisActivity[s] = ValueUI(m_listUI, KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(suffix));
        m_diagMode[s] = ValueUI(m_listUI, K(std::string(kDiagMode) + kSuffixes[s]));
        m_invertGraph[s] = ValueUI(m_listUI, K(std::string(kInvertGraph) + kSuffixes[s]));
        m_adjustScale[s] = ValueUI(m_listUI, K(std::string(kAdjustScaleButton) + kSuffixes[s]));
        m_showMin[s] = ValueUI(m_listUI, K(std::string(kShowMinDeviation) + kSuffixes[s]));
        if (m_showMin[s]) m_showMin[s]->SetBoolValue(false, true);
    }
    m_deviation = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    m_deviation->SetInputGroup(1, 2, KAM_String(""));
    m_deviation->SetInputGroup(0, 1, kSelectedAlignSurface);
    EnlistAnalysis(m_deviation, m_listUI, KAM_String(""), m_runId);
    for (int s = 0; s < 4; ++s)
        for (const char* key : {kNumberOfPoints, kShowMinDeviation, kShowMaxDeviation})
            (void)m_listUI->SetPersistent(K(std::string(key) + kSuffixes[s]));
    for (const char* key :
         {kDeviationActivityFlag, kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SurfaceAlignControl::Close() {
    for (KAM_SurfaceMatchingAnalysisDefinition_ptr& m : m_matching) m.Reset();
    m_deviation.Reset();
    KAM_ControlBase::Close();
}

void KAM_SurfaceAlignControl::Refresh() {
    for (int s = 0; s < 4; ++s)
        if (m_analysisActivity[s]) m_analysisActivity[s]->SetBoolValue(IsOn(m_matchingActivity), true);
    UpdateEnableStates();
    UpdateAnalysesUI(KAM_String(""));
    UpdateAllTools();
    if (GetSelector()) m_selectionStarted = GetSelector()->StartSelection(m_surface, false);
}

void KAM_SurfaceAlignControl::ApplyStep() { ForceApply(kStepName, KAM_TransactionApply); }

bool KAM_SurfaceAlignControl::FirstStepRule() {
    const bool can = m_align && m_align->CanExecute(kStepName, 0);
    if (!can) {
        StartPendingReferenceSelection();
    } else if (m_newSurface) {
        m_align->SetPassThrough(true);
        m_newSurface = false;
    }
    return can;
}

namespace {

// The keys of a row: one, one per side, or one per end (or per middle) of each side.
enum class Family { kOne, kSide, kContinuityEnd, kToolEnd, kToolMiddle };

}  // namespace

// A UI edit: the reaction of its key (with the side and end the key stands for), then the step as
// its row says, then the enable states once when the row says so.
struct KAM_SurfaceAlignControl::Reaction {
    Family family;
    const char* key;              // of a row of one key
    const char* const* sideKeys;  // of a row of one key per side
    void (KAM_SurfaceAlignControl::*react)(int side, int end, bool can);
    KAM_StepRule step;
    bool enables;

    bool Matches(const KAM_String& k, int& side, int& end) const {
        for (int s = 0; s < 4; ++s)
            for (int e = 0; e < 2; ++e) {
                const bool hit = family == Family::kOne             ? s == 0 && e == 0 && k == key
                                 : family == Family::kSide          ? e == 0 && k == sideKeys[s]
                                 : family == Family::kContinuityEnd ? k == kContinuityEdge[s][e]
                                 : family == Family::kToolEnd       ? k == kPointToolEdge[s][e]
                                                                    : e == 0 && k == kPointToolEdge[s][2];
                if (!hit) continue;
                side = s;
                end = e;
                return true;
            }
        return false;
    }
};

void KAM_SurfaceAlignControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        ModelReaction(key);
        return;
    }
    using C = KAM_SurfaceAlignControl;
    using enum Family;
    using enum KAM_StepRule;
    static constexpr Reaction kReactions[] = {
        {kOne, kStartAlignSurfaceSelection, nullptr, &C::StartSurfaceSelection, kNone, false},
        {kSide, nullptr, kStartReferenceEdgeSelection, &C::StartReferenceSelection, kNone, false},
        {kOne, kSelectedAlignSurface, nullptr, &C::OnSurfacePicked, kNone, true},
        {kOne, kSlotTolerance, nullptr, &C::OnChainSetting, kNone, false},
        {kOne, kGapTolerance, nullptr, &C::OnChainSetting, kNone, false},
        {kOne, kAngleTolerance, nullptr, &C::OnChainSetting, kNone, false},
        {kOne, kToolSelectReferenceEdge, nullptr, &C::StartCurrentReferenceSelection, kNone, false},
        {kOne, kToolMatching, nullptr, &C::OnToolMatching, kNone, false},
        {kOne, kToolAdjustScale, nullptr, &C::OnToolAdjustScale, kNone, false},
        {kOne, kToolMidContinuity, nullptr, &C::OnToolMode, kNone, true},
        {kSide, nullptr, kAlignMode, &C::OnModeChanged, kNone, true},
        {kOne, kToolAdopt, nullptr, &C::OnToolAdopt, kAlways, true},
        {kOne, kToolEndContinuity, nullptr, &C::OnToolEndContinuity, kWhenRunnable, false},
        {kSide, nullptr, kSelectedReferenceEdge, &C::OnReferencePicked, kNone, true},
        {kContinuityEnd, nullptr, nullptr, &C::OnEndContinuity, kWhenRunnable, false},
        {kSide, nullptr, kAdoptFlag, nullptr, kWhenRunnable, true},
        {kOne, kAdaptFlag, nullptr, nullptr, kNone, true},
        {kOne, kProjectionFlag, nullptr, nullptr, kNone, true},
        {kToolMiddle, nullptr, nullptr, &C::OnMiddleTool, kNone, false},
        {kToolEnd, nullptr, nullptr, &C::OnEndTool, kNone, false},
        {kOne, kBlendFactor, nullptr, &C::OnFactor, kNone, false},
        {kOne, kSmoothFactor, nullptr, &C::OnFactor, kNone, false},
        {kOne, kBlendFlag, nullptr, nullptr, kWhenRunnable, true},
        {kOne, kSmoothFlag, nullptr, nullptr, kWhenRunnable, true},
    };
    const bool canExec = m_align && m_align->CanExecute(kStepName, 0);
    int side = -1, end = -1;
    for (const Reaction& row : kReactions) {
        if (!row.Matches(key, side, end)) continue;
        if (row.react) (this->*row.react)(side, end, canExec);
        if (StepFollows(row.step, canExec, false)) ApplyStep();
        if (row.enables) UpdateEnableStates();
        return;
    }
    AnalysisReaction(key);
}

void KAM_SurfaceAlignControl::ModelReaction(const KAM_String& key) {
    if (key == "TransactionDone") {
        UpdateEnableStates();
        UpdateAnalysesUI(KAM_String(""));
    } else if (key == "UndoRedoDone") {
        if (m_align) m_align->CollectInputGeometry();
        UpdateAllTools();
        UpdateEnableStates();
        UpdateAnalysesUI(KAM_String(""));
    } else if (key == kSelectedAlignSurface) {
        OnAlignSurfaceChanged(false);
    } else {
        for (int s = 0; s < 4; ++s)
            for (int e = 0; e < 3; ++e)
                if (key == kPositionEdge[s][e]) {
                    const KAM_UiPointToolParameterAccess_ptr& t = m_tools[e < 2 ? 2 * s + e : 8 + s];
                    if (t && t->GetToolPosition())
                        t->GetToolPosition()->SetPointValue(PointOf(m_position[s][e]), false);
                }
    }
}

void KAM_SurfaceAlignControl::StartSurfaceSelection(int, int, bool) {
    if (IsOn(m_startSurface) && GetSelector()) m_selectionStarted = GetSelector()->StartSelection(m_surface, false);
}

void KAM_SurfaceAlignControl::StartReferenceSelection(int side, int, bool) {
    if (IsOn(m_startReference[side])) (void)StartSelection(m_references[side], false);
}

void KAM_SurfaceAlignControl::StartCurrentReferenceSelection(int, int, bool) {
    (void)StartSelection(m_references[m_side], false);
}

void KAM_SurfaceAlignControl::OnSurfacePicked(int, int, bool) {
    OnAlignSurfaceChanged(true);
    m_newSurface = true;
    if (!(m_align && m_align->CanExecute(kStepName, 0))) {
        StartPendingReferenceSelection();
        ToggleAnalyses();
    } else {
        m_align->SetPassThrough(true);
        m_newSurface = false;
        if (m_deviation || m_matching[0]) UpdateAnalysesUI(kSelectedAlignSurface);
        ApplyStep();
    }
}

void KAM_SurfaceAlignControl::OnChainSetting(int, int, bool) { SetChainSettings(); }

void KAM_SurfaceAlignControl::OnToolMatching(int, int, bool) {
    if (m_analysisActivity[m_side]) {
        m_analysisActivity[m_side]->SetBoolValue(IsOn(m_toolMatching), true);
        UpdateAnalysesUI(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kSuffixes[m_side]));
    }
    ToggleAnalyses();
}

void KAM_SurfaceAlignControl::OnToolAdjustScale(int, int, bool) {
    if (m_adjustScale[m_side]) {
        m_adjustScale[m_side]->SetBoolValue(!m_adjustScale[m_side]->GetBoolValue(), true);
        UpdateAnalysesUI(K(std::string(kAdjustScaleButton) + kSuffixes[m_side]));
    }
    ToggleAnalyses();
}

void KAM_SurfaceAlignControl::OnToolMode(int, int, bool canExecute) {
    if (m_alignMode[m_side]) m_alignMode[m_side]->SetIntValue(IntOf(m_toolMidContinuity), true);
    OnModeChanged(m_side, 0, canExecute);
}

void KAM_SurfaceAlignControl::OnModeChanged(int side, int, bool) {
    RefreshEdge(side);
    const bool can = FirstStepRule();
    const bool changed = UpdateMatchingContinuity(side);
    if (can) {
        if (changed && m_matching[side]) UpdateAnalysesUI(kAlignMode[side]);
        ApplyStep();
    } else if (changed) {
        ToggleAnalyses();
    }
}

void KAM_SurfaceAlignControl::OnToolAdopt(int, int, bool) {
    if (m_adopt[m_side]) m_adopt[m_side]->SetBoolValue(IsOn(m_toolAdopt), true);
}

void KAM_SurfaceAlignControl::OnToolEndContinuity(int, int, bool) {
    if (m_continuity[m_side][m_end]) m_continuity[m_side][m_end]->SetIntValue(IntOf(m_toolEndContinuity), true);
    UpdateEndToolLabels(m_side);
}

void KAM_SurfaceAlignControl::OnReferencePicked(int side, int, bool) {
    OnReferenceChanged(side);
    if (!(m_align && m_align->CanExecute(kStepName, 0))) {
        StartPendingReferenceSelection();
    } else if (m_newSurface) {
        m_align->SetPassThrough(true);
        m_newSurface = false;
        ApplyStep();
    } else if (!m_pendingApply) {
        m_pendingStepName = KAM_String("Selected Reference");
        StoreParameterState();
    }
}

void KAM_SurfaceAlignControl::OnEndContinuity(int side, int, bool) { UpdateEndToolLabels(side); }

void KAM_SurfaceAlignControl::OnMiddleTool(int s, int, bool) {
    m_side = s;
    if (m_toolMidHeader)
        m_toolMidHeader->SetWStringValue(std::wstring(L"Edge " + std::to_wstring(s + 1)).c_str(), true);
    if (m_toolMidContinuity) m_toolMidContinuity->SetIntValue(Mode(s), true);
    if (m_toolAdopt) {
        m_toolAdopt->SetBoolValue(IsOn(m_adopt[s]), true);
        SetEnabledIfChanged(m_toolAdopt, IsEnabled(m_adopt[s]));
    }
    if (m_toolMatching) {
        m_toolMatching->SetBoolValue(IsOn(m_analysisActivity[s]), true);
        SetEnabledIfChanged(m_toolMatching, IsEnabled(m_analysisActivity[s]));
    }
    SetEnabledIfChanged(m_toolOptions, IsEnabled(m_matchingShow[s]));
    SetEnabledIfChanged(m_toolAdjustScale, IsEnabled(m_adjustScale[s]));
}

void KAM_SurfaceAlignControl::OnEndTool(int s, int e, bool) {
    m_side = s;
    m_end = e;
    const KAM_UiPointToolParameterAccess_ptr& t = m_tools[2 * s + e];
    const int event = t ? t->TakeEvent() : 0;
    if (m_toolEndHeader)
        m_toolEndHeader->SetWStringValue(std::wstring((e == 0 ? L"Start " : L"End ") + std::to_wstring(s + 1)).c_str(),
                                         true);
    if (m_toolEndContinuity) m_toolEndContinuity->SetIntValue(IntOf(m_continuity[s][e]), true);
    if (event == tool_bits::kEventMoved && m_position[s][e]) {
        KAM_Point3d p(0, 0, 0);
        if (t->GetToolPosition()) t->GetToolPosition()->GetPointValue(p);
        m_position[s][e]->SetPointValue(p, true);
    }
}

void KAM_SurfaceAlignControl::OnFactor(int, int, bool canExecute) {
    // A drag of the factor's slider is a dynamic step.
    if (!canExecute) return;
    const int forced = GetForcedTransactionMode();
    ForceApply(kStepName, forced >= 2 && forced <= 4 ? forced : KAM_TransactionApply);
}

void KAM_SurfaceAlignControl::AnalysisReaction(const KAM_String& key) {
    for (int s = 0; s < 4; ++s)
        if (m_matching[s] && m_matching[s]->NeedsRecalculation(key)) {
            // Any setting of a side's analysis (its mode, points, scale typed in its window) shows at
            // once; only switching it on takes the side's continuity as its mode.
            if (key == KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kSuffixes[s]))
                (void)UpdateMatchingContinuity(s);
            UpdateAnalysesUI(key);
            ToggleAnalyses();
            UpdateEnableStates();
            return;
        }
    if (m_deviation && m_deviation->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        ToggleAnalyses();
        UpdateEnableStates();
        return;
    }
    if (key == kMatchingAnalysisActivityFlag) {
        bool any = false;
        for (int s = 0; s < 4; ++s) {
            const KAM_ValueParameterUI_ptr& a = m_analysisActivity[s];
            if (!m_matching[s] || !a || !IsEnabled(a) || a->GetBoolValue() == IsOn(m_matchingActivity)) continue;
            a->SetBoolValue(IsOn(m_matchingActivity), true);
            UpdateAnalysesUI(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kSuffixes[s]));
            any = true;
        }
        if (any) {
            ToggleAnalyses();
            UpdateEnableStates();
        }
        return;
    }
    if (key == kMatchingAnalysisAdjustScaleButton) {
        bool any = false;
        for (int s = 0; s < 4; ++s) {
            const KAM_ValueParameterUI_ptr& a = m_adjustScale[s];
            if (!m_matching[s] || !a || !IsEnabled(a)) continue;
            a->SetBoolValue(!a->GetBoolValue(), true);
            UpdateAnalysesUI(K(std::string(kAdjustScaleButton) + kSuffixes[s]));
            any = true;
        }
        if (any) {
            ToggleAnalyses();
            UpdateEnableStates();
        }
    }
}

void KAM_SurfaceAlignControl::UpdateEnableStates() {
    const bool can = m_align && m_align->CanExecute(kStepName, 0);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
    if (m_surface && m_align)
        if (KAM_SelectionFeedback_ptr feedback = m_surface->GetSelectionFeedback())
            feedback->SetMode(m_align->GetOutputFeatures().IsEmpty() ? 2 : 1);
    SetEnabledIfChanged(m_blendFactor, IsOn(m_blendFlag));
    SetEnabledIfChanged(m_smoothFactor, IsOn(m_smoothFlag));
    SetEnabledIfChanged(m_deviationShow, m_deviation && m_deviation->IsActive());
    const bool anyAdopt = IsOn(m_adopt[0]) || IsOn(m_adopt[1]) || IsOn(m_adopt[2]) || IsOn(m_adopt[3]);
    SetEnabledIfChanged(m_adapt, anyAdopt);
    SetEnabledIfChanged(m_raiseDegree, anyAdopt && IsOn(m_adapt) && !IsOn(m_projection));
    bool anyH = false, anyOptions = false, anyAdjust = false;
    for (int s = 0; s < 4; ++s) {
        SetEnabledIfChanged(m_continuity[s][0],
                            IsAligned(s) && IsFree(KAM_SurfaceAlignCmdOperator::NeighbourAtStart(s)));
        SetEnabledIfChanged(m_continuity[s][1], IsAligned(s) && IsFree(KAM_SurfaceAlignCmdOperator::NeighbourAtEnd(s)));
        SetEnabledIfChanged(m_adopt[s], !IsFree(s));
        const bool h = m_matching[s] && HasReferences(s);
        const bool active = h && m_matching[s]->IsActive();
        SetEnabledIfChanged(m_analysisActivity[s], h);
        SetEnabledIfChanged(m_matchingShow[s], active);
        const bool adjust = active && IntOf(m_diagMode[s], 1) != 1;
        SetEnabledIfChanged(m_adjustScale[s], adjust);
        anyH = anyH || h;
        anyOptions = anyOptions || active;
        anyAdjust = anyAdjust || adjust;
    }
    SetEnabledIfChanged(m_matchingActivity, anyH);
    SetEnabledIfChanged(m_matchingOptions, anyOptions);
    SetEnabledIfChanged(m_matchingAdjust, anyAdjust);
}

void KAM_SurfaceAlignControl::OnAlignSurfaceChanged(bool full) {
    if (m_align) {
        KAM_ObjListParameter_ptr lists[4];
        for (int s = 0; s < 4; ++s) lists[s] = m_edges[s];
        m_align->AssignSurfaceEdges(lists);
    }
    if (full && SurfaceSelected()) {
        for (int s = 0; s < 4; ++s) {
            if (m_references[s]) m_references[s]->Clear(true);
            if (m_edges[s] && m_edges[s]->GetCount() > 0) (void)AutoSelect(m_edges[s]);
        }
        PlaceToolsOnSurfaceEdges();
        for (int s = 0; s < 4; ++s) OnReferenceChanged(s);
    }
    UpdateAllTools();
}

void KAM_SurfaceAlignControl::PlaceToolsOnSurfaceEdges() {
    for (int s = 0; s < 4; ++s) {
        KAM_Point3d middle(0, 0, 0), start(0, 0, 0), end(0, 0, 0);
        if (m_align) m_align->GetEdgePoints(s, middle, start, end);
        const KAM_Point3d points[3] = {start, end, middle};
        for (int e = 0; e < 3; ++e) {
            if (m_position[s][e]) m_position[s][e]->SetPointValue(points[e], true);
            const KAM_UiPointToolParameterAccess_ptr& t = m_tools[e < 2 ? 2 * s + e : 8 + s];
            if (!t || !t->GetToolPosition()) continue;
            t->GetToolPosition()->SetPointValue(points[e], false);
            t->DispatchModified();
        }
    }
}

void KAM_SurfaceAlignControl::SetModeWithNotice(int side, int mode) {
    if (m_alignMode[side]) m_alignMode[side]->SetIntValue(mode, true);
    RefreshEdge(side);
}

void KAM_SurfaceAlignControl::OnReferenceChanged(int side) {
    const int b = IsAligned(side) ? Mode(side) : -1;
    if (HasReferences(side)) {
        const KAM_Strip_ptr r = m_align ? m_align->ReferenceStrip(side) : KAM_Strip_ptr();
        if (r) {
            const int o = r->Order();
            if (!IsAligned(side))
                SetModeWithNotice(side, o == 0 ? 0 : 1);
            else if (o < b)
                SetModeWithNotice(side, o);
            if (m_curveFlag[side]) m_curveFlag[side]->SetBoolValue(o == 0, true);
        } else if (IsAligned(side)) {
            SetModeWithNotice(side, KAM_SurfaceAlignCmdOperator::kFree);
        }
    } else if (IsAligned(side)) {
        SetModeWithNotice(side, KAM_SurfaceAlignCmdOperator::kFree);
    }
    UpdateToolReferenceGeometry(side);
    KAM_Point3d q[8];
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 2; ++e) q[2 * s + e] = PointOf(m_position[s][e]);
    if (m_align) m_align->AdjustCornerPositions(side, q);
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 2; ++e) {
            if (m_position[s][e]) m_position[s][e]->SetPointValue(q[2 * s + e], true);
            const KAM_UiPointToolParameterAccess_ptr& t = m_tools[2 * s + e];
            if (!t || !t->GetToolPosition()) continue;
            t->GetToolPosition()->SetPointValue(q[2 * s + e], false);
            t->DispatchModified();
        }
    UpdateToolStates(side);
    (void)UpdateMatchingContinuity(side);
    if (m_matching[side] && m_align) m_align->ToggleAnalysis(m_runId, m_matching[side]->GetSerialNumber());
}

void KAM_SurfaceAlignControl::RefreshEdge(int side) {
    UpdateMidToolLabel(side);
    UpdateEndToolLabels(side);
    UpdateToolStates(side);
    if (!HasReferences(side) && IsAligned(side)) {
        if (GetSelector()) m_selectionStarted = GetSelector()->StartSelection(m_references[side], false);
        return;
    }
    if (GetSelector() && GetActiveSelectionParameter() && m_references[side] &&
        GetActiveSelectionParameter().Get() == m_references[side].Get() &&
        GetSelector()->StopSelection(m_references[side]))
        m_selectionStarted = false;
}

void KAM_SurfaceAlignControl::StartPendingReferenceSelection() {
    for (int s = 0; s < 4; ++s) {
        if (HasReferences(s)) continue;
        if (IsAligned(s)) {
            if (GetSelector()) m_selectionStarted = GetSelector()->StartSelection(m_references[s], false);
            return;
        }
    }
}

void KAM_SurfaceAlignControl::UpdateToolReferenceGeometry(int side) {
    KAM_FeatureList features;
    if (m_references[side]) features = m_references[side]->GetFeatures();
    for (int e = 0; e < 2; ++e) {
        const KAM_UiPointToolParameterAccess_ptr& t = m_tools[2 * side + e];
        if (!t) continue;
        t->GetUiTool()->SetReferenceGeometry(features);
        SetBits(t->GetUiTool()->GetAttributes(), tool_bits::kKeepOnReference, 0);
        SetBits(t->GetAttributes(), features.IsEmpty() ? tool_bits::kPointFixed : 0,
                features.IsEmpty() ? 0 : tool_bits::kPointFixed);
    }
}

void KAM_SurfaceAlignControl::SetToolActive(const KAM_UiPointToolParameterAccess_ptr& tool, bool active) {
    if (!tool) return;
    SetBit(tool->GetUiTool()->GetAttributes(), tool_bits::kShown, active);
    tool->GetUiTool()->SetToolFlag2(active);
}

void KAM_SurfaceAlignControl::ApplyActivityRule(int side) {
    const bool surface = SurfaceSelected();
    SetToolActive(m_tools[2 * side],
                  surface && IsAligned(side) && IsFree(KAM_SurfaceAlignCmdOperator::NeighbourAtStart(side)));
    SetToolActive(m_tools[2 * side + 1],
                  surface && IsAligned(side) && IsFree(KAM_SurfaceAlignCmdOperator::NeighbourAtEnd(side)));
    SetToolActive(m_tools[8 + side], surface);
}

void KAM_SurfaceAlignControl::WriteLabel(const KAM_UiPointToolParameterAccess_ptr& tool, const KAM_WString& text) {
    if (!tool) return;
    tool->SetText(text);
    SetBits(tool->GetAttributes(), tool_bits::kPointLabelShown, 0);
}

void KAM_SurfaceAlignControl::UpdateAllTools() {
    for (int s = 0; s < 4; ++s) {
        for (int e = 0; e < 2; ++e) {
            KAM_WString label;
            MakeEndToolLabel(s, e, label);
            WriteLabel(m_tools[2 * s + e], label);
        }
        KAM_WString label;
        MakeContinuityLabel(s, label);
        WriteLabel(m_tools[8 + s], label);
        ApplyActivityRule(s);
    }
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_tools)
        if (t) t->DispatchModified();
}

void KAM_SurfaceAlignControl::UpdateMidToolLabel(int side) {
    KAM_WString label;
    MakeContinuityLabel(side, label);
    WriteLabel(m_tools[8 + side], label);
    if (m_tools[8 + side]) m_tools[8 + side]->DispatchModified();
}

void KAM_SurfaceAlignControl::UpdateEndToolLabels(int side) {
    for (int e = 0; e < 2; ++e) {
        KAM_WString label;
        MakeEndToolLabel(side, e, label);
        WriteLabel(m_tools[2 * side + e], label);
        if (m_tools[2 * side + e]) m_tools[2 * side + e]->DispatchModified();
    }
}

void KAM_SurfaceAlignControl::UpdateToolStates(int side) {
    const int opposite = KAM_SurfaceAlignCmdOperator::OppositeSide(side);
    for (int s = 0; s < 4; ++s)
        if (s != opposite) ApplyActivityRule(s);
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_tools)
        if (t) t->DispatchModified();
}

bool KAM_SurfaceAlignControl::UpdateMatchingContinuity(int side) {
    if (!IsAligned(side)) return false;
    const int c = CurveFlag(side) ? 0 : Mode(side);
    const KAM_ValueParameterUI_ptr& diag = m_diagMode[side];
    if (!diag) return false;
    const int d = kDiagModes[c];
    if (diag->GetIntValue() == d) return false;
    diag->SetIntValue(d, true);
    SetEnabledIfChanged(m_invertGraph[side], d != 1);
    SetEnabledIfChanged(m_adjustScale[side], d != 1);
    return true;
}

void KAM_SurfaceAlignControl::ToggleAnalyses() {
    if (!m_align) return;
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr& m : m_matching)
        if (m) m_align->ToggleAnalysis(m_runId, m->GetSerialNumber());
    if (m_deviation) m_align->ToggleAnalysis(m_runId, m_deviation->GetSerialNumber());
}

void KAM_SurfaceAlignControl::UpdateAnalysesUI(const KAM_String& key) {
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr& m : m_matching)
        if (m) m->UpdateUI(KAM_ParameterList_ptr(m_listUI), key);
    if (m_deviation) m_deviation->UpdateUI(m_listUI, key);
}

void KAM_SurfaceAlignControl::MakeContinuityLabel(int side, KAM_WString& out) const {
    if (side < 0) return;
    std::wstring text = L"#" + std::to_wstring(side + 1);
    const int mode = Mode(side);
    static const wchar_t* const kKept[5] = {L" (Keep)", L" (Keep T)", L" (Keep C)", L" (Keep F)", L" (Keep S)"};
    if (KAM_SurfaceAlignCmdOperator::IsAligned(mode))
        text += OrderSuffix(CurveFlag(side) ? 0 : mode);
    else if (mode >= 10 && mode <= 14)
        text += kKept[mode - 10];
    out = KAM_WString(text.c_str());
}

void KAM_SurfaceAlignControl::MakeEndToolLabel(int side, int end, KAM_WString& out) const {
    if (side < 0) return;
    const int mode = Mode(side);
    const int x = CurveFlag(side) ? 0 : (mode >= 1 && mode <= 4 ? mode : 0);
    const int b = std::min(x, IntOf(m_continuity[side & 3][end & 1]));
    std::wstring text = (end == 0 ? L"Start " : L"End ") + std::to_wstring(side + 1) + OrderSuffix(b);
    out = KAM_WString(text.c_str());
}
