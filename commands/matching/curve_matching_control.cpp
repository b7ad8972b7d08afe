// KAM_CurveMatchingControl: the Curve Matching command's control; see curve_matching_control.h.
#include "commands/matching/curve_matching_control.h"

#include "document/wrappers/feature_converter.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/control_base_impl.h"
#include "framework/commands/key_reactions.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/vector_tool_rest.h"

using namespace curve_matching;

namespace {

constexpr int kWireCurves = 1;
const wchar_t* const kSuffixes[5] = {L" (P)", L" (T)", L" (C)", L" (F)", L" (S)"};
constexpr int kDiagModes[5] = {1, 2, 4, 8, 16};

// The selection's features into the mirror list when they differ.
void TakeFeatures(const KAM_SelectionParameter_ptr& from, const KAM_SelectionParameter_ptr& to) {
    if (!from || !to) return;
    if (IsEqual(from->GetFeatures(), to->GetFeatures())) return;
    to->Clear(false);
    (void)to->AddObjects(from->GetFeatures());
    to->SetModified(true);
}

}  // namespace

KAM_CurveMatchingControl::KAM_CurveMatchingControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                   const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    m_curveOperator = op;
}

void KAM_CurveMatchingControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_startMatchingSelection = ValueUI(m_listUI, kStartMatchingCurveSelection);
    m_startReferenceSelection = ValueUI(m_listUI, kStartReferenceSelection);
    m_analysisShowButton = ValueUI(m_listUI, kAnalysisShowButton);
    m_deviationShowButton = ValueUI(m_listUI, kDeviationShowButton);
    m_curvatureShowButton = ValueUI(m_listUI, kCurvatureShowButton);
    m_autoApply = ValueUI(m_listUI, kAutoApplyFlag);

    m_continuity = ValueUI(m_listUI, kContinuity);
    m_continuityFix = ValueUI(m_listUI, kContinuityFix);
    m_blendFactor = ValueUI(m_listUI, kBlendFactor);
    ApplyRanges(m_listUI, kParameters);
    m_keepOppositeEnd = ValueUI(m_listUI, kKeepOppositeEndFlag);
    m_blendFlag = ValueUI(m_listUI, kBlendFlag);
    m_averageFlag = ValueUI(m_listUI, kAverageFlag);
    m_invertFlag = ValueUI(m_listUI, kInvertFlag);
    m_mergeCurves = ValueUI(m_listUI, kMergeCurves);
    m_trimReference = ValueUI(m_listUI, kTrimRefCurve);
    m_pickPosOnMatchingCurve = ValueUI(m_listUI, kPickPosOnMatchingCurve);
    m_validPickPos = ValueUI(m_listUI, kValidPickPosOnMatchingCurve);
    m_isPolyline = ValueUI(m_listUI, kMatchingCurveIsPolylineFlag);
    m_pickPosOnReference = ValueUI(m_listUI, kPickPosOnReferenceCurve);
    m_endPosition = ValueUI(m_listUI, kEndPosition);
    m_endTangent = ValueUI(m_listUI, kEndTangent);

    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kVectorTool, found, true)) {
        KAM_ParameterList_ptr tool;
        tool = found;
        if (tool) m_tool = KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(tool));
    }

    m_matchingSelection = Selection(m_listUI, kSelectedMatchingCurve);
    if (m_matchingSelection) {
        AskFor(m_matchingSelection, {L"Select matching curve", {KAM_ObjectType::kCurve}, 1, 1})->m_distinctFromOthers =
            true;
        // Wire curves only: a surface edge is no matching curve.
        m_matchingSelection->AddSubObjectFilter(kWireCurves);
        ShowAndBind(m_matchingSelection, m_listUI, kStartMatchingCurveSelection);
    }
    m_referenceSelection = Selection(m_listUI, kSelectedReference);
    if (m_referenceSelection) {
        const KAM_SelectionInfo_ptr info =
            AskFor(m_referenceSelection, {L"Select reference", {KAM_ObjectType::kPoint, KAM_ObjectType::kCurve}, 1, 1});
        info->m_distinctFromOthers = true;
        info->m_acceptExtrusions = true;
        ShowAndBind(m_referenceSelection, m_listUI, kStartReferenceSelection);
    }
    m_referenceGeoType = ValueUI(m_listUI, kReferenceGeoType);
    m_referenceEdgeSide = ValueUI(m_listUI, kReferenceEdgeSide);
    m_modifiedMatchingCurve = Selection(m_listUI, kModifiedMatchingCurve);
    m_modifiedReference = Selection(m_listUI, kModifiedReference);
    if (m_matchingSelection && m_referenceSelection)
        m_matchingSelection->SetChainSelection(m_referenceSelection, 2, 5.0, 5.0, 0.08726646259971647);

    if (m_tool) {
        SetVectorToolAtRest(*m_tool);
        const KAM_ValueParameter_ptr& attributes = m_tool->GetAttributes();
        SetBit(attributes,
               tool_bits::kVectorLengthShown | tool_bits::kVectorInRotationPlane | tool_bits::kVectorSnapAngle, false);
        SetBit(attributes, tool_bits::kVectorBaseFixed | tool_bits::kVectorDirectionFixed, true);
        SetBit(m_tool->GetUiTool()->GetAttributes(), tool_bits::kShown, false);
        m_tool->GetUiTool()->SetToolFlag2(false);
    }
    if (m_operator && m_impl) m_operator->RegisterInputRecord(kSelectedReference, m_impl->GetDocumentSettings());
    EnableSettingsPersistence();
    for (const char* key : {kContinuity, kKeepOppositeEndFlag, kContinuityFix}) (void)m_listUI->SetPersistent(key);
}

void KAM_CurveMatchingControl::CreateAnalyses() {
    auto enlist = [&](const KAM_AnalysisDefinition_ptr& d) {
        (void)KAM_AnalysisManager::EnlistInstantAnalysis(d, GetRunId());
    };
    m_matchingAnalysis = KAM_CurveMatchingAnalysisDefinition_ptr::Adopt(new KAM_CurveMatchingAnalysisDefinition);
    if (m_matchingAnalysis) {
        m_matchingAnalysis->SetInputGroup(0, 1, kModifiedMatchingCurve);
        m_matchingAnalysis->SetInputGroup(1, 1, kModifiedReference);
        m_matchingAnalysis->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        m_matchingAnalysis->BuildParameterListUI(m_listUI);
        enlist(KAM_AnalysisDefinition_ptr(m_matchingAnalysis));
    }
    m_analysisActivity = ValueUI(m_listUI, kMatchingAnalysisActivityFlag);
    m_diagMode = ValueUI(m_listUI, kDiagMode);
    m_adjustScaleButton = ValueUI(m_listUI, kAdjustScaleButton);
    m_deviationAnalysis = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    if (m_deviationAnalysis) {
        m_deviationAnalysis->SetInputGroup(0, 1, kSelectedMatchingCurve);
        m_deviationAnalysis->SetInputGroup(1, 2, "");
        m_deviationAnalysis->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        m_deviationAnalysis->BuildLocalParameterListUI(m_listUI, "");
        enlist(KAM_AnalysisDefinition_ptr(m_deviationAnalysis));
    }
    m_curvatureAnalysis = KAM_CurvatureAnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
    if (m_curvatureAnalysis) {
        m_curvatureAnalysis->SetInputGroup(0, 1, kCurveChain);
        m_curvatureAnalysis->SetInputGroup(1, 0, "");
        m_curvatureAnalysis->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        m_curvatureAnalysis->BuildLocalParameterListUI(m_listUI, "");
        enlist(KAM_AnalysisDefinition_ptr(m_curvatureAnalysis));
    }
    m_curvatureAdjustScale = ValueUI(m_listUI, kCurvatureAdjustScale);
    for (const char* key :
         {kMatchingAnalysisActivityFlag, kShowLabel, kDeviationActivityFlag, kDeviationNbOfPoints,
          kCurvatureActivityFlag, kCurvatureNbOfPoints, kCurvatureDisplayMode, kCurvatureShowMin, kCurvatureShowMax})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_CurveMatchingControl::HasOutput() const { return m_operator && !m_operator->GetOutputFeatures().IsEmpty(); }

int KAM_CurveMatchingControl::ContinuityIndex() const {
    if (m_referenceGeoType && m_referenceGeoType->GetIntValue() == KAM_FeatureObj::kFeaturePoint) return 0;
    const int c = m_continuity ? m_continuity->GetIntValue() : 0;
    return c < 0 ? 0 : (c > 4 ? 4 : c);
}

void KAM_CurveMatchingControl::ApplyStep(int mode) { ForceApply(kStepName, mode); }

void KAM_CurveMatchingControl::RefreshEmbeddedAnalyses() {
    if (!m_operator) return;
    if (m_matchingAnalysis) m_operator->ToggleAnalysis(GetRunId(), m_matchingAnalysis->GetSerialNumber());
    if (m_deviationAnalysis) m_operator->ToggleAnalysis(GetRunId(), m_deviationAnalysis->GetSerialNumber());
}

void KAM_CurveMatchingControl::UpdateAnalysesUI(const KAM_String& key) {
    if (m_matchingAnalysis) m_matchingAnalysis->UpdateUI(KAM_ParameterList_ptr(m_listUI), key);
    if (m_deviationAnalysis) m_deviationAnalysis->UpdateUI(m_listUI, key);
    if (m_curvatureAnalysis) m_curvatureAnalysis->UpdateUI(m_listUI, key);
}

void KAM_CurveMatchingControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    KAM_CurveMatchingOperator* op = Operator();
    if (!op) return;
    if (!fromUI) {
        ModelReaction(key);
        return;
    }
    using C = KAM_CurveMatchingControl;
    using enum KAM_StepRule;
    static constexpr KAM_KeyReaction<C> kReactions[] = {
        {kStartMatchingCurveSelection, &C::StartMatchingCurveSelection, kNone, false},
        {kStartReferenceSelection, &C::StartReferenceSelection, kNone, false},
        {kSelectedMatchingCurve, &C::OnMatchingCurve, kWhenRunnable, true},
        {kSelectedReference, &C::OnReference, kNone, true},
        {kContinuity, &C::OnContinuity, kWhenRunnable, false},
        {kAverageFlag, &C::OnAverage, kWhenRunnable, true},
        {kInvertFlag, nullptr, kWhenRunnable, false},
        {kKeepOppositeEndFlag, nullptr, kWhenRunnableAndAuto, true},
        {kContinuityFix, nullptr, kWhenRunnableAndAuto, false},
        {kMergeCurves, &C::OnMergeOrTrim, kNone, true},
        {kTrimRefCurve, &C::OnMergeOrTrim, kNone, true},
        {kVectorTool, &C::OnToolEvent, kNone, false},
        {kBlendFactor, &C::OnBlendFactor, kNone, false},
        {kBlendFlag, nullptr, kWhenRunnable, true},
    };
    const bool can = op->CanExecute(kStepName, 0);
    if (const KAM_KeyReaction<C>* row = FindReaction<C>(kReactions, key)) {
        if (row->react) (this->*row->react)(key, can);
        if (StepFollows(row->step, can, IsOn(m_autoApply))) ApplyStep(KAM_TransactionApply);
        if (row->enables) UpdateEnableStates();
        return;
    }
    AnalysisReaction(key);
}

void KAM_CurveMatchingControl::ModelReaction(const KAM_String& key) {
    KAM_CurveMatchingOperator* op = Operator();
    if (key == "TransactionDone") {
        UpdateEnableStates();
        UpdateAnalysesUI("");
    } else if (key == "UndoRedoDone") {
        op->CollectInputGeometry();
        UpdateToolReferenceGeometry();
        SyncEndTool();
        UpdateEnableStates();
        UpdateAnalysesUI("");
    } else if (key == kSelectedReference || key == kSelectedMatchingCurve || key == kMatchCurveRelParam ||
               key == kReferenceCurveRelParam) {
        if (key == kSelectedReference) {
            UpdateToolReferenceGeometry();
            KAM_Point3d p;
            op->GetReferencePoint(p);
            if (m_endPosition) m_endPosition->SetPointValue(p, true);
            if (m_tool && m_tool->GetOrigin()) m_tool->GetOrigin()->SetPointValue(p, false);
            UpdateEnableStates();
        }
        if (m_matchingAnalysis)
            m_matchingAnalysis->SetEvaluationParameters(op->GetMatchCurveParameter(), op->GetReferenceCurveParameter());
    } else if (key == kEndPosition) {
        if (m_tool && m_tool->GetOrigin()) m_tool->GetOrigin()->SetPointValue(PointOf(m_endPosition), false);
    } else if (key == kEndTangent) {
        if (m_tool && m_tool->GetDirection()) m_tool->GetDirection()->SetVectorValue(PointOf(m_endTangent), true);
    }
}

void KAM_CurveMatchingControl::StartMatchingCurveSelection(const KAM_String&, bool) {
    if (!IsOn(m_startMatchingSelection)) return;
    if (m_matchingSelection) m_matchingSelection->Clear(true);
    if (m_modifiedMatchingCurve) m_modifiedMatchingCurve->Clear(true);
    UpdateReferenceAndEndTool(true);
    m_selectionStarted = StartSelection(m_matchingSelection, false);
    if (m_validPickPos) m_validPickPos->SetBoolValue(false, true);
}

void KAM_CurveMatchingControl::StartReferenceSelection(const KAM_String&, bool) {
    if (!IsOn(m_startReferenceSelection)) return;
    if (m_referenceSelection) m_referenceSelection->Clear(true);
    if (m_modifiedReference) m_modifiedReference->Clear(true);
    UpdateReferenceAndEndTool(true);
    (void)StartSelection(m_referenceSelection, false);
}

void KAM_CurveMatchingControl::UpdatePolylineFlag() {
    const KAM_FeatureObj_ptr first = m_matchingSelection ? m_matchingSelection->GetObject(0) : KAM_FeatureObj_ptr();
    if (m_isPolyline)
        m_isPolyline->SetBoolValue(first && first->GetFeatureKind() == KAM_FeatureObj::kFeaturePolylineCurve, true);
}

void KAM_CurveMatchingControl::OnMatchingCurve(const KAM_String& key, bool can) {
    KAM_CurveMatchingOperator* op = Operator();
    TakeFeatures(m_matchingSelection, m_modifiedMatchingCurve);
    if (can)
        op->SetPassThrough(true);
    else if (m_referenceSelection && m_referenceSelection->GetCount() == 0)
        (void)StartSelection(m_referenceSelection, false);
    KAM_Point3d pick;
    const bool picked = m_matchingSelection && m_matchingSelection->GetPickPoint(pick);
    if (m_validPickPos) m_validPickPos->SetBoolValue(picked, true);
    if (picked && m_pickPosOnMatchingCurve) m_pickPosOnMatchingCurve->SetPointValue(pick, true);
    UpdatePolylineFlag();
    UpdateReferenceAndEndTool(true);
    UpdateAnalysesUI(key);
}

void KAM_CurveMatchingControl::OnReference(const KAM_String& key, bool) {
    KAM_CurveMatchingOperator* op = Operator();
    TakeFeatures(m_referenceSelection, m_modifiedReference);
    const bool can = op->CanExecute(kStepName, 0);
    KAM_Point3d pick;
    if (m_referenceSelection && m_referenceSelection->GetPickPoint(pick) && m_pickPosOnReference)
        m_pickPosOnReference->SetPointValue(pick, true);
    UpdateReferenceAndEndTool(true);
    bool apply = false;
    if (can) {
        (void)StopSelection(m_referenceSelection);
        if (HasOutput()) {
            // A new reference after a result is a step of its own that can be undone; it computes nothing.
            if (!m_pendingApply) {
                m_pendingStepName = "Selected Reference";
                StoreParameterState();
            }
        } else {
            TakeFeatures(m_matchingSelection, m_modifiedMatchingCurve);
            op->SetPassThrough(true);
            UpdatePolylineFlag();
            apply = true;
        }
    } else if (m_matchingSelection && m_matchingSelection->GetCount() == 0) {
        (void)StartSelection(m_matchingSelection, false);
    } else {
        (void)StopSelection(m_referenceSelection);
    }
    UpdateAnalysesUI(key);
    if (apply) ApplyStep(KAM_TransactionApply);
}

void KAM_CurveMatchingControl::OnContinuity(const KAM_String& key, bool) {
    UpdateEndToolLabel();
    if (SyncAnalysisDiagMode()) UpdateAnalysesUI(key);
}

void KAM_CurveMatchingControl::OnAverage(const KAM_String&, bool) { UpdateReferenceAndEndTool(false); }

void KAM_CurveMatchingControl::OnMergeOrTrim(const KAM_String& key, bool) {
    // Merging and trimming the reference exclude each other.
    const KAM_ValueParameterUI_ptr& changed = key == kMergeCurves ? m_mergeCurves : m_trimReference;
    const KAM_ValueParameterUI_ptr& other = key == kMergeCurves ? m_trimReference : m_mergeCurves;
    if (IsOn(changed) && other) other->SetBoolValue(false, true);
    // Applied whenever the command applies automatically, runnable or not.
    if (IsOn(m_autoApply)) ApplyStep(KAM_TransactionApply);
}

void KAM_CurveMatchingControl::OnToolEvent(const KAM_String&, bool) { HandleToolEvent(); }

void KAM_CurveMatchingControl::OnBlendFactor(const KAM_String&, bool can) {
    // A drag of the factor's slider is a dynamic step.
    const int mode = m_CurrentTransactionMode;
    const int forced = GetForcedTransactionMode();
    const int current = forced != KAM_TransactionApply ? forced : mode;
    const bool dynamic = current == KAM_TransactionDynamicStart || current == KAM_TransactionDynamicStep ||
                         current == KAM_TransactionDynamicEnd;
    if (can) ApplyStep(dynamic ? current : KAM_TransactionApply);
}

void KAM_CurveMatchingControl::AnalysisReaction(const KAM_String& key) {
    bool handled = false;
    if (m_matchingAnalysis && m_matchingAnalysis->NeedsRecalculation(key)) {
        if (key == kMatchingAnalysisActivityFlag) (void)SyncAnalysisDiagMode();
        UpdateAnalysesUI(key);
        handled = true;
    } else if (m_deviationAnalysis && m_deviationAnalysis->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        handled = true;
    } else if (m_curvatureAnalysis && m_curvatureAnalysis->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        m_operator->ToggleAnalysis(GetRunId(), m_curvatureAnalysis->GetSerialNumber());
        handled = true;
    }
    if (handled) {
        RefreshEmbeddedAnalyses();
        UpdateEnableStates();
    }
}

void KAM_CurveMatchingControl::HandleToolEvent() {
    KAM_CurveMatchingOperator* op = Operator();
    if (!m_tool || !op) return;
    const int event = m_tool->TakeEvent();
    if (event == tool_bits::kEventVectorClicked) {
        if (m_invertFlag) m_invertFlag->SetBoolValue(!m_invertFlag->GetBoolValue(), true);
        ApplyStep(KAM_TransactionApply);
    } else if (event == tool_bits::kEventMoved) {
        KAM_Point3d origin(0, 0, 0);
        if (m_tool->GetOrigin()) m_tool->GetOrigin()->GetPointValue(origin);
        if (m_endPosition) m_endPosition->SetPointValue(origin, true);
        if (m_matchingAnalysis) {
            op->UpdateReferenceRelParam();
            m_matchingAnalysis->SetEvaluationParameters(op->GetMatchCurveParameter(), op->GetReferenceCurveParameter());
        }
        const int forced = GetForcedTransactionMode();
        ApplyStep(forced == KAM_TransactionDynamicEnd ? KAM_TransactionDynamicEnd : KAM_TransactionDynamicStep);
    } else if (event == tool_bits::kEventVectorTipMoved) {
        KAM_Point3d direction(0, 0, 0);
        if (m_tool->GetDirection()) m_tool->GetDirection()->GetPointValue(direction);
        if (m_endTangent) m_endTangent->SetVectorValue(direction, true);
    }
}

void KAM_CurveMatchingControl::UpdateEnableStates() {
    KAM_CurveMatchingOperator* op = Operator();
    if (!op) return;
    const int g = m_referenceGeoType ? m_referenceGeoType->GetIntValue() : 0;
    const bool m = op->IsReferenceModifiable();
    const int c = m_continuity ? m_continuity->GetIntValue() : 0;
    SetEnabledIfChanged(m_continuityFix, IsOn(m_keepOppositeEnd));
    SetEnabledIfChanged(m_blendFactor, IsOn(m_blendFlag));
    const bool can = op->CanExecute(kStepName, 0);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
    const bool matchingActive = m_matchingAnalysis && m_matchingAnalysis->IsActive();
    SetEnabledIfChanged(m_analysisShowButton, matchingActive);
    SetEnabledIfChanged(m_deviationShowButton, m_deviationAnalysis && m_deviationAnalysis->IsActive());
    SetEnabledIfChanged(m_adjustScaleButton, matchingActive && m_diagMode && m_diagMode->GetIntValue() != 1);
    const bool curvatureActive = m_curvatureAnalysis && m_curvatureAnalysis->IsActive();
    SetEnabledIfChanged(m_curvatureShowButton, curvatureActive);
    SetEnabledIfChanged(m_curvatureAdjustScale, curvatureActive);
    SetEnabledIfChanged(m_averageFlag, m && g != KAM_FeatureObj::kFeatureEdge);
    SetEnabledIfChanged(m_mergeCurves, m);
    SetEnabledIfChanged(m_continuity, g != KAM_FeatureObj::kFeaturePoint);
    const bool v = IsOn(m_averageFlag) && IsEnabled(m_averageFlag);
    const bool invert = g != KAM_FeatureObj::kFeaturePoint && c > 0 && !v;
    SetEnabledIfChanged(m_invertFlag, invert);
    SetEnabledIfChanged(m_trimReference, m && !v);
    if (m_tool) {
        SetBit(m_tool->GetAttributes(), tool_bits::kVectorClickHidden, !invert);
        SetBit(m_tool->GetAttributes(), tool_bits::kVectorBaseFixed, g == KAM_FeatureObj::kFeaturePoint || v);
        m_tool->GetUiTool()->SetToolFlagsBit16(!(g == KAM_FeatureObj::kFeaturePoint || v));
    }
    const bool output = HasOutput();
    if (m_matchingSelection && m_matchingSelection->GetSelectionFeedback())
        m_matchingSelection->GetSelectionFeedback()->SetMode(output ? 1 : 0);
    if (m_referenceSelection && m_referenceSelection->GetSelectionFeedback())
        m_referenceSelection->GetSelectionFeedback()->SetMode(output && m && IsOn(m_averageFlag) ? 1 : 0);
}

void KAM_CurveMatchingControl::Refresh() {
    UpdateEnableStates();
    if (m_matchingAnalysis) m_matchingAnalysis->UpdateUI(KAM_ParameterList_ptr(m_listUI), "");
    if (m_deviationAnalysis) m_deviationAnalysis->UpdateUI(m_listUI, "");
    if (m_curvatureAnalysis) m_curvatureAnalysis->UpdateUI(m_listUI, "");
    SyncEndTool();
    if (GetSelector()) m_selectionStarted = StartSelection(m_matchingSelection, false);
}

void KAM_CurveMatchingControl::MakeEndToolLabel(KAM_WString& label) const {
    label = KAM_WString(L"End");
    label += kSuffixes[ContinuityIndex()];
}

void KAM_CurveMatchingControl::UpdateEndToolLabel() {
    if (!m_tool) return;
    KAM_WString label;
    MakeEndToolLabel(label);
    if (m_tool->GetTextParameter()) m_tool->GetTextParameter()->SetWStringValue(label.c_str(), true);
    SetBit(m_tool->GetAttributes(), tool_bits::kVectorTextShown, true);
}

void KAM_CurveMatchingControl::SyncEndTool() {
    if (!m_tool) return;
    UpdateEndToolLabel();
    const bool e = Operator() && Operator()->CanExecute(kStepName, 0);
    SetBit(m_tool->GetUiTool()->GetAttributes(), tool_bits::kShown, e);
    m_tool->GetUiTool()->SetToolFlag2(e);
    if (m_tool->GetOrigin()) m_tool->GetOrigin()->SetPointValue(PointOf(m_endPosition), false);
    if (m_tool->GetDirection()) m_tool->GetDirection()->SetVectorValue(PointOf(m_endTangent), true);
    m_tool->DispatchModified();
}

void KAM_CurveMatchingControl::UpdateReferenceAndEndTool(bool sync) {
    KAM_CurveMatchingOperator* op = Operator();
    if (!op) return;
    if (m_referenceSelection && m_referenceSelection->GetCount() > 0) {
        const KAM_FeatureObj_ptr f = m_referenceSelection->GetObject(0);
        const int kind = f ? f->GetFeatureKind() : 0;
        if (m_referenceGeoType) m_referenceGeoType->SetIntValue(kind, true);
        int side = -1;
        if (kind == KAM_FeatureObj::kFeatureEdge) {
            bool reversed = false;
            if (!GetEdgeSurface(f, side, reversed)) side = -1;
        }
        if (m_referenceEdgeSide) m_referenceEdgeSide->SetIntValue(side, true);
        if (m_matchingAnalysis)
            m_matchingAnalysis->UpdateUI(KAM_ParameterList_ptr(m_listUI), kMatchingAnalysisActivityFlag);
        (void)SyncAnalysisDiagMode();
    }
    KAM_Point3d position(0, 0, 0), vector(0, 0, 0);
    if (!op->InitEndTool(position, vector)) position = vector = KAM_Point3d(0, 0, 0);
    if (m_matchingAnalysis)
        m_matchingAnalysis->SetEvaluationParameters(op->GetMatchCurveParameter(), op->GetReferenceCurveParameter());
    if (m_endPosition) m_endPosition->SetPointValue(position, true);
    if (m_endTangent) m_endTangent->SetVectorValue(vector, true);
    if (m_tool && m_referenceSelection) {
        const KAM_ObjListParameter_ptr& reference = m_tool->GetUiTool()->GetReferenceGeometry();
        if (reference && !IsEqual(reference->GetFeatures(), m_referenceSelection->GetFeatures())) {
            reference->Clear(false);
            (void)reference->AddObjects(m_referenceSelection->GetFeatures());
            reference->SetModified(false);
        }
        if (reference && reference->IsModified())
            SetBit(m_tool->GetUiTool()->GetAttributes(), tool_bits::kReferenceChanged, true);
        if (m_tool->GetOrigin()) m_tool->GetOrigin()->SetPointValue(position, false);
        if (m_tool->GetDirection()) m_tool->GetDirection()->SetVectorValue(vector, true);
    }
    if (sync) SyncEndTool();
}

void KAM_CurveMatchingControl::UpdateToolReferenceGeometry() {
    if (!m_tool || !m_referenceSelection) return;
    m_tool->GetUiTool()->SetReferenceGeometry(m_referenceSelection->GetFeatures());
    m_tool->DispatchModified();
}

bool KAM_CurveMatchingControl::SyncAnalysisDiagMode() {
    const int i = ContinuityIndex();
    if (!m_diagMode || i >= 5 || m_diagMode->GetIntValue() == kDiagModes[i]) return false;
    m_diagMode->SetIntValue(kDiagModes[i], true);
    SetEnabledIfChanged(m_adjustScaleButton, kDiagModes[i] != 1);
    return true;
}

void KAM_CurveMatchingControl::Close() {
    m_matchingAnalysis.Reset();
    m_deviationAnalysis.Reset();
    m_curvatureAnalysis.Reset();
    KAM_CmdControlBase::Close();
    m_tool.Reset();
    for (KAM_SelectionParameter_ptr* p :
         {&m_matchingSelection, &m_referenceSelection, &m_modifiedMatchingCurve, &m_modifiedReference})
        p->Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_referenceGeoType,
                                        &m_referenceEdgeSide,
                                        &m_validPickPos,
                                        &m_isPolyline,
                                        &m_pickPosOnMatchingCurve,
                                        &m_pickPosOnReference,
                                        &m_continuity,
                                        &m_keepOppositeEnd,
                                        &m_continuityFix,
                                        &m_blendFlag,
                                        &m_blendFactor,
                                        &m_endPosition,
                                        &m_endTangent,
                                        &m_averageFlag,
                                        &m_invertFlag,
                                        &m_mergeCurves,
                                        &m_trimReference,
                                        &m_startMatchingSelection,
                                        &m_startReferenceSelection,
                                        &m_analysisShowButton,
                                        &m_deviationShowButton,
                                        &m_curvatureShowButton,
                                        &m_autoApply,
                                        &m_analysisActivity,
                                        &m_diagMode,
                                        &m_adjustScaleButton,
                                        &m_curvatureAdjustScale})
        p->Reset();
}
