// The global matching control: selection states, status texts, range rules and the run's progress.
#include "analysis/matching/global_matching_analysis_control.h"

#include "analysis/curvature/curvature_analysis_control.h"
#include "analysis/matching/global_matching_analysis_display.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"
#include "platform/rhino/rhino_message_box.h"
#include "platform/windows/user/win_message.h"

namespace {

constexpr const char* kSelectAll = "GMD_SelectAllOption";
constexpr const char* kTolerance = "GMD_MatchingTol";
constexpr const char* kPoints = "GMD_NumberOfPoints";
constexpr const char* kChecks[4] = {"GMD_CheckPosition", "GMD_CheckTangent", "GMD_CheckCurvature", "GMD_CheckTorsion"};
constexpr const char* kColors[4] = {"GMD_ColorPosition", "GMD_ColorTangential", "GMD_ColorCurvature",
                                    "GMD_ColorTorsion"};
constexpr const char* kShowDefectivesOnly = "GMD_ShowDefectivesOnly";
constexpr const char* kShowPairs = "GMD_ShowMatchedEdgePairs";
constexpr const char* kShowLabels = "GMD_ShowMatchedLabels";

// The four range rows: minimum key, maximum key, and the widgets' range (the same for both ends).
struct RangeRow {
    const char* minKey;
    const char* maxKey;
    double lower, upper, step;
};
constexpr RangeRow kRanges[4] = {{"GMD_PositionMin", "GMD_PositionMax", 0.0001, 2147483647.0, 0.01},
                                 {"GMD_TangentialMin", "GMD_TangentialMax", 0.001, 90.0, 0.1},
                                 {"GMD_CurvatureMin", "GMD_CurvatureMax", 0.001, 1.0, 0.01},
                                 {"GMD_TorsionG3Min", "GMD_TorsionG3Max", 0.001, 90.0, 0.1}};

constexpr const char* kPersistentKeys[] = {
    "GMD_MatchingTol",      "GMD_NumberOfPoints", "GMD_CheckPosition",      "GMD_CheckTangent",
    "GMD_CheckCurvature",   "GMD_CheckTorsion",   "GMD_PositionMin",        "GMD_PositionMax",
    "GMD_TangentialMin",    "GMD_TangentialMax",  "GMD_CurvatureMin",       "GMD_CurvatureMax",
    "GMD_TorsionG3Min",     "GMD_TorsionG3Max",   "GMD_ColorPosition",      "GMD_ColorTangential",
    "GMD_ColorCurvature",   "GMD_ColorTorsion",   "GMD_ShowDefectivesOnly", "GMD_ShowMatchedEdgePairs",
    "GMD_ShowMatchedLabels"};

KAM_WString CountText(int count, const wchar_t* tail) {
    KAM_WString text;
    text.Format(L"%d", count);
    text += tail;
    return text;
}

}  // namespace

const wchar_t* const KAM_GlobalMatchingAnalysisControl::kBelowRangeWarning =
    L"Your Matching Tolerance is smaller than your G0 Range Minimum value. This will never deliver a defect for "
    L"G0, as new topological areas will be created for the gaps you want to find.\n\nPlease increase your "
    L"Matching Tolerance.";
const wchar_t* const KAM_GlobalMatchingAnalysisControl::kAboveRangeWarning =
    L"Your Matching Tolerance is bigger than your G0 Range Maximum value. If you allow gaps bigger than G0 Range "
    L"Maximum, than these gaps should define a new topological area.\n\nPlease increase G0 Range Maximum to find "
    L"such gaps, or reduce your Matching tolerance to create a separate area to check.";
const wchar_t* const KAM_GlobalMatchingAnalysisControl::kErrorText = L"An Error Occured During Computation";

KAM_GlobalMatchingAnalysisControl::KAM_GlobalMatchingAnalysisControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                                     const KAM_ParameterListUI_ptr& list)
    : KAM_AnalysisCmdControlBase(runId, op, list), m_runTolerance(KAM_UNSET_VALUE) {}

double KAM_GlobalMatchingAnalysisControl::Double(const char* key) const {
    const KAM_ValueParameterUI_ptr p = Find(key);
    return p ? p->GetDoubleValue() : 0.0;
}

int KAM_GlobalMatchingAnalysisControl::Int(const char* key) const {
    const KAM_ValueParameterUI_ptr p = Find(key);
    return p ? p->GetIntValue() : 0;
}

bool KAM_GlobalMatchingAnalysisControl::Bool(const char* key) const {
    const KAM_ValueParameterUI_ptr p = Find(key);
    return p && p->GetBoolValue();
}

bool KAM_GlobalMatchingAnalysisControl::AllOn() const { return Bool(kSelectAll); }

KAM_GlobalMatchingAnalysisDefinition_ptr KAM_GlobalMatchingAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op) return {};
    return KAM_GlobalMatchingAnalysisDefinition_ptr(op->GetDefinition());
}

void KAM_GlobalMatchingAnalysisControl::SetStatus(const KAM_WString& text) {
    m_status = text;
    if (m_progress) m_progress->SetText(text);
}

void KAM_GlobalMatchingAnalysisControl::ShowSelectedCountStatus() {
    const wchar_t* tail = L" Surfaces Selected; Press \"Apply\" To Start";
    if (AllOn())
        SetStatus(KAM_WString(L"All") + tail);
    else
        SetStatus(CountText(m_selection ? m_selection->GetCount() : 0, tail));
}

void KAM_GlobalMatchingAnalysisControl::ShowFeedback(bool on) {
    if (!m_selection) return;
    const KAM_SelectionFeedback_ptr feedback = m_selection->GetSelectionFeedback();
    if (!feedback) return;
    if (on)
        (void)feedback->Show(true);
    else if (feedback->IsShown())
        (void)feedback->Hide(true);
}

void KAM_GlobalMatchingAnalysisControl::Close() {
    m_relay.reset();
    m_progress.Reset();
    KAM_AnalysisCmdControlBase::Close();
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) m_selection.Reset();
}

void KAM_GlobalMatchingAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    if (const KAM_ValueParameterUI_ptr all = Find(kSelectAll)) all->SetBoolValue(false, false);
    m_selection = KAM_SelectionParameter_ptr(FindParameter(KAM_GlobalMatchingAnalysisDefinition::kObjectSelection));
    if (const KAM_SelectionInfo_ptr info = AskFor(
            m_selection, {L"Select set of surfaces to analyse",
                          {KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurface, KAM_ObjectType::kPolysurfaceFilter},
                          1,
                          0})) {
        info->m_allowBlockGeometry = true;
        info->m_acceptExtrusions = true;
        m_selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI),
                                        KAM_GlobalMatchingAnalysisOperator::kSelectObjectsButton);
        ShowFeedback(true);
    }
    if (const KAM_ValueParameterUI_ptr button = Find(KAM_GlobalMatchingAnalysisOperator::kSelectObjectsButton))
        button->SetBoolValue(false, false);

    SetRangeIfDifferent(Find(kTolerance), 0.0, 1.0, 0.1);
    SetIntRangeIfDifferent(Find(kPoints), 20, 100, 1);
    for (const RangeRow& r : kRanges) {
        SetRangeIfDifferent(Find(r.minKey), r.lower, r.upper, r.step);
        SetRangeIfDifferent(Find(r.maxKey), r.lower, r.upper, r.step);
    }

    m_progress = GetProgressInfo(KAM_GlobalMatchingAnalysisOperator::kProgressComputation);
    if (m_progress) {
        m_progress->SetRange(0.0, 1.0, 0.1);
        m_progress->SetValue(0.0);
        m_relay = std::make_unique<KAM_GlobalMatchingProgressRelay>(
            [this](const KAM_GlobalMatchingProgressRelay::Change& change) { OnProgressEvent(change); });
        m_relay->Attach(m_progress);
    }

    if (const KAM_ParameterBase_ptr table = FindParameter(KAM_GlobalMatchingAnalysisDefinition::kResultArray)) {
        const KAM_ParameterCustomListAccess access(table);
        if (access.GetColumnExtIds()) {
            KAM_Array<int> ids;
            for (int id = 1; id <= 5; ++id) ids.Append(id);
            access.GetColumnExtIds()->SetIntListValue(ids, false);
        }
    }

    EnableSettingsPersistence();
    for (const char* key : kPersistentKeys) (void)m_listUI->SetPersistent(key);
}

void KAM_GlobalMatchingAnalysisControl::StartObjectSelection() {
    ShowFeedback(true);
    SetStatus(L"Select Surfaces For Analysis");
    m_selectionState = kSelecting;
    if (m_selector && m_selection) (void)StartSelection(m_selection, false);
}

void KAM_GlobalMatchingAnalysisControl::OnNewAnalysis() {
    if (!AllOn()) StartObjectSelection();
}

void KAM_GlobalMatchingAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone")
            CheckToleranceAgainstG0Range();
        else if (key == KAM_GlobalMatchingAnalysisDefinition::kModelChanged)
            m_modelChanged = true;
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work, then, when the run found pairs,
    // the filter applied again. Any other key goes to HandleExternalNameChange.
    using C = KAM_GlobalMatchingAnalysisControl;
    using Op = KAM_GlobalMatchingAnalysisOperator;
    using Def = KAM_GlobalMatchingAnalysisDefinition;
    enum : unsigned { kFilter = 1 };
    static const KAM_KeyActionRow<void (C::*)(const KAM_String&)> kReactions[] = {
        {Op::kSelectObjectsButton, &C::PressSelectObjects},
        {kSelectAll, &C::ChangeSelectAll},
        {Def::kObjectSelection, &C::TakeObjectSelection},
        {kTolerance},
        {kPoints},
        {kShowDefectivesOnly, &C::ChangeShowDefectivesOnly},
        {kShowPairs, nullptr, kFilter},
        {kShowLabels, nullptr, kFilter},
        {Def::kResultArray, &C::ShowSelectedPairs},
        {Op::kCreateAnalysisButton},
        {kChecks[0]},
        {kChecks[1]},
        {kChecks[2]},
        {kChecks[3]},
        {kColors[0]},
        {kColors[1]},
        {kColors[2]},
        {kColors[3]},
        {kRanges[0].minKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[0].maxKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[1].minKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[1].maxKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[2].minKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[2].maxKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[3].minKey, &C::KeepRangeOrdered, kFilter},
        {kRanges[3].maxKey, &C::KeepRangeOrdered, kFilter},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row) {
        (void)HandleExternalNameChange(key);
        return;
    }
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    const bool hasPairs = definition && definition->Impl().Pairs().GetCount() > 0;
    if (row->act) (this->*row->act)(key);
    if (hasPairs && (row->follows & kFilter)) {
        DisableAllWhileRunning();
        ApplyFilterSettings();
    }
}

void KAM_GlobalMatchingAnalysisControl::PressSelectObjects(const KAM_String&) {
    if (Bool(KAM_GlobalMatchingAnalysisOperator::kSelectObjectsButton)) StartObjectSelection();
}

void KAM_GlobalMatchingAnalysisControl::ChangeSelectAll(const KAM_String&) {
    if (!AllOn()) {
        StartObjectSelection();
        return;
    }
    ShowFeedback(false);
    if (m_selection) {
        (void)StopSelection(m_selection);
        if (m_selection->GetCount() > 0) m_selection->Clear(true);
    }
    SetStatus(L"All Surfaces Selected; Press \"Apply\" To Start");
    m_selectionState = kReady;
}

void KAM_GlobalMatchingAnalysisControl::TakeObjectSelection(const KAM_String&) {
    const int count = m_selection ? m_selection->GetCount() : 0;
    if (count == 0) {
        SetStatus(L"Press \"Objects\" Or Choose \"All\" For Selection");
        m_selectionState = kNothingSelected;
    } else {
        SetStatus(CountText(count, L" Surfaces Selected; Press \"Apply\" To Start"));
    }
}

void KAM_GlobalMatchingAnalysisControl::ChangeShowDefectivesOnly(const KAM_String&) {
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) return;
    definition->ApplyParameters(definition->GetParameterList());
    definition->Impl().ShowDefectivesOnly(Bool(kShowDefectivesOnly));
    definition->ClearResultArray();
    definition->FillResultArray();
}

void KAM_GlobalMatchingAnalysisControl::ShowSelectedPairs(const KAM_String&) {
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) return;
    definition->ApplyParameters(definition->GetParameterList());
    if (const KAM_GlobalMatchingAnalysisDisplay_ptr& display = definition->Impl().GetDisplay())
        display->ShowSelectedPairs();
}

void KAM_GlobalMatchingAnalysisControl::KeepRangeOrdered(const KAM_String& changedKey) {
    for (const RangeRow& r : kRanges) {
        const bool minimum = changedKey == r.minKey;
        if (!minimum && changedKey != r.maxKey) continue;
        const KAM_ValueParameterUI_ptr lo = Find(r.minKey), hi = Find(r.maxKey);
        if (!lo || !hi) return;
        const double a = lo->GetDoubleValue(), b = hi->GetDoubleValue();
        if (a < b) return;
        if (minimum) {
            const KAM_UIAttributes& w = hi->GetAttributes();
            const double raised = a + w.m_step;
            hi->SetDoubleValue(raised < w.m_maximum ? raised : w.m_maximum, true);
        } else {
            const KAM_UIAttributes& w = lo->GetAttributes();
            const double lowered = b - w.m_step;
            lo->SetDoubleValue(lowered > w.m_minimum ? lowered : w.m_minimum, true);
        }
        return;
    }
}

void KAM_GlobalMatchingAnalysisControl::CheckToleranceAgainstG0Range() {
    if (!Bool(kChecks[0])) return;
    const double t = Double(kTolerance);
    const bool below = t<Double(kRanges[0].minKey), above = t> Double(kRanges[0].maxKey);
    if (!below && !above) return;
    KAM_WString text;
    if (below) text += kBelowRangeWarning;
    if (below && above) text += L"\n\n";
    if (above) text += kAboveRangeWarning;
    (void)RhinoMessageBox(text.c_str(), L"Check Filter Settings", MB_OK);
}

void KAM_GlobalMatchingAnalysisControl::OnApply() {
    if (m_CurrentTransactionMode != KAM_TransactionApply) return;
    m_runTolerance = Double(kTolerance);
    m_runPoints = Int(kPoints);
    SetStatus(L"Analysis Started");
    m_selectionState = kPairing;
    setTransactionMode(KAM_TransactionAsynchronous);
    ShowFeedback(false);
}

void KAM_GlobalMatchingAnalysisControl::OnProgressEvent(const KAM_GlobalMatchingProgressRelay::Change& change) {
    if (change.code != KAM_ProgressInfoEvent::StateChanged) return;
    const int state = change.state;
    if (state != KAM_ThreadProgressInfo::Stopped && state != KAM_ThreadProgressInfo::Finished &&
        state != KAM_ThreadProgressInfo::Failed)
        return;
    KAM_ControlBase_ptr keep(this);
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    if (state == KAM_ThreadProgressInfo::Stopped) {
        if (definition) definition->ClearDisplay(true);
        ShowSelectedCountStatus();
        m_selectionState = kReady;
    } else if (state == KAM_ThreadProgressInfo::Finished) {
        ApplyFilterSettings();
        m_modelChanged = false;
        m_selectionState = kFinished;
        ShowFinishedStatus();
    } else {
        if (definition) definition->ClearDisplay(true);
        SetStatus(kErrorText);
        m_selectionState = kReady;
    }
    if (const KAM_CmdOperatorBase_ptr& op = GetOperator()) {
        op->SetAsynchronousStep(false);
        m_modelChanged = op->InputsChangedMeanwhile();
        op->SetInputsChangedMeanwhile(false);
    }
    UpdateEnableStates();
}

void KAM_GlobalMatchingAnalysisControl::ApplyFilterSettings() {
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) return;
    SetStatus(L"Applying Filter Settings");
    definition->RefreshDisplay();
    ShowFinishedStatus();
}

void KAM_GlobalMatchingAnalysisControl::ShowFinishedStatus() {
    const KAM_GlobalMatchingAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) {
        SetStatus(L"Finished Analysis");
    } else {
        const KAM_GlobalMatchingAnalysisDefinitionImpl& impl = definition->Impl();
        KAM_WString text(L"Finished / ");
        KAM_WString part;
        if (impl.GetInvalidObjectCount() == 0)
            part.Format(L"%d Defects Of %d Matched Edges", impl.GetDefectiveCount(), impl.Pairs().GetCount());
        else
            part.Format(L"Skipped %d Invalid Object(s) / Use _SelBadObjects", impl.GetInvalidObjectCount());
        text += part;
        SetStatus(text);
    }
    m_selectionState = kFinished;
}

void KAM_GlobalMatchingAnalysisControl::DisableAllWhileRunning() {
    SetButtonEnabled(kAttributeApplyButton, false);
    SetButtonEnabled(kAttributeOkButton, false);
    SetButtonEnabled(kAttributeCancelButton, false);
    SetEnabledIfChanged(Find(KAM_GlobalMatchingAnalysisOperator::kSelectObjectsButton), false);
    for (const char* key : {kSelectAll, kTolerance, kPoints, kShowDefectivesOnly, kShowPairs, kShowLabels,
                            KAM_GlobalMatchingAnalysisOperator::kCreateAnalysisButton})
        SetEnabledIfChanged(Find(key), false);
    for (int i = 0; i < 4; ++i) {
        SetEnabledIfChanged(Find(kChecks[i]), false);
        SetEnabledIfChanged(Find(kRanges[i].minKey), false);
        SetEnabledIfChanged(Find(kRanges[i].maxKey), false);
    }
    // Only paints: a posted progress change handled here would re-enter the caller's step.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) (void)DispatchMessageW(&msg);
}

void KAM_GlobalMatchingAnalysisControl::UpdateEnableStates() {
    if (m_selectionState == kPairing) {
        DisableAllWhileRunning();
        return;
    }
    SetButtonEnabled(kAttributeOkButton, true);
    SetButtonEnabled(kAttributeCancelButton, true);
    const bool all = AllOn();
    SetEnabledIfChanged(Find(KAM_GlobalMatchingAnalysisOperator::kSelectObjectsButton), !all);
    SetEnabledIfChanged(Find(kSelectAll), true);
    bool apply = all;
    if (!apply && m_selection && m_selection->GetSelectionInfo()) apply = IsSelectionComplete(m_selection);
    for (int i = 0; i < 4; ++i) {
        SetEnabledIfChanged(Find(kChecks[i]), true);
        const bool on = Bool(kChecks[i]);
        SetEnabledIfChanged(Find(kRanges[i].minKey), on);
        SetEnabledIfChanged(Find(kRanges[i].maxKey), on);
    }
    SetEnabledIfChanged(Find(kTolerance), true);
    SetEnabledIfChanged(Find(kPoints), true);
    if (m_selectionState == kFinished) {
        if (m_modelChanged) {
            SetStatus(apply ? L"Finished / Model Has Changed" : L"Finished / Model Changed / Reselect Surfaces");
        } else if (Double(kTolerance) != m_runTolerance || Int(kPoints) != m_runPoints) {
            SetStatus(L"Finished / Parameter Has Changed");
            apply = true;
        } else {
            ShowFinishedStatus();
            apply = false;
        }
    }
    SetButtonEnabled(kAttributeApplyButton, apply);
    const bool finished = m_selectionState == kFinished;
    for (const char* key : {kShowDefectivesOnly, kShowPairs, kShowLabels}) SetEnabledIfChanged(Find(key), finished);
    SetEnabledIfChanged(Find(KAM_GlobalMatchingAnalysisOperator::kCreateAnalysisButton), false);
}

void KAM_GlobalMatchingAnalysisControl::Refresh() {
    KAM_AnalysisCmdControlBase::Refresh();
    UpdateEnableStates();
}
