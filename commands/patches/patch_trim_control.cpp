// KAM_PatchTrimControl: the Surface Split command's control; see patch_trim_control.h.
#include "commands/patches/patch_trim_control.h"

#include <tuple>

#include "framework/analysis/analysis_manager.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace patch_trim;

KAM_PatchTrimControl::KAM_PatchTrimControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* trim = dynamic_cast<KAM_PatchTrimOperator*>(op.Get())) m_trim = KAM_PatchTrimOperator_ptr(trim);
}

void KAM_PatchTrimControl::CreateParameterUI() {
    // OK computes again only after a change since the last Apply.
    m_needsApply = false;
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_surfaceButton = ValueUI(m_listUI, kSelectSurfaceButton);
    m_surfacePoint = ValueUI(m_listUI, kSurfacePoint);
    m_trimObjectButton = ValueUI(m_listUI, kSelectTrimObjectsButton);
    m_curveShowButton = ValueUI(m_listUI, kCurvesShowButton);
    m_surfaceShowButton = ValueUI(m_listUI, kReferenceShowButton);
    m_surfaceSwitch = ValueUI(m_listUI, kReferenceSwitch);
    m_curveSwitch = ValueUI(m_listUI, kCurvesSwitch);

    m_trimObjectSelection = Selection(m_listUI, kSelectTrimObject);
    (void)AskFor(m_trimObjectSelection,
                 {L"Select Limitation Object (Surface or Curve connecting 2 opposite surface edges)",
                  {KAM_ObjectType::kSurface, KAM_ObjectType::kCurve},
                  1,
                  1});
    ShowAndBind(m_trimObjectSelection, m_listUI, kSelectTrimObjectsButton);
    m_surfaceSelection = Selection(m_listUI, kSelectSurface);
    (void)AskFor(m_surfaceSelection,
                 {L"Select Untrimmed Surface to split inside area to keep", {KAM_ObjectType::kSurface}, 1, 1});
    ShowAndBind(m_surfaceSelection, m_listUI, kSelectSurfaceButton);
    ApplyRanges(m_listUI, kParameters);
    EnableSettingsPersistence();
    for (const char* key :
         {kMaxEdgeDeviationKey, kDegree, kBothSurfaces, kKeepInputSwitch, kReferenceSwitch, kCurvesSwitch})
        (void)m_listUI->SetPersistent(key);
}

void KAM_PatchTrimControl::CreateAnalyses() {
    auto make = [&](const char* name, int group0, const char* key0, int group1, const char* key1) {
        auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
        d->SetInputGroup(0, group0, key0);
        d->SetInputGroup(1, group1, key1);
        d->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        d->BuildLocalParameterListUI(m_listUI, name);
        (void)d->SetExternalName(KAM_WString(name));
        (void)KAM_AnalysisManager::EnlistInstantAnalysis(KAM_AnalysisDefinition_ptr(d), GetRunId());
        return d;
    };
    m_curveDeviation = make("CrvDev", kInputObjectList, kCalculatedTrimObject, kInputResults, "");
    m_surfaceDeviation = make("RefDev", kInputResults, "", kInputObjectList, kSelectSurface);
    m_curveFlag = ValueUI(m_listUI, m_curveDeviation->GetActivityFlagKey());
    m_surfaceFlag = ValueUI(m_listUI, m_surfaceDeviation->GetActivityFlagKey());
}

bool KAM_PatchTrimControl::HasResults() const { return m_trim && !m_trim->GetOutputFeatures().IsEmpty(); }

void KAM_PatchTrimControl::Toggle(const KAM_DeviationAnalysisDefinition_ptr& analysis) {
    if (m_operator && analysis) m_operator->ToggleAnalysis(GetRunId(), analysis->GetSerialNumber());
}

void KAM_PatchTrimControl::Sync(const KAM_DeviationAnalysisDefinition_ptr& analysis,
                                const KAM_ValueParameterUI_ptr& flag, const KAM_ValueParameterUI_ptr& sw, bool wanted,
                                bool fromSwitch) {
    if (!analysis || !flag) return;
    if (!fromSwitch) {
        if (sw) sw->SetBoolValue(flag->GetBoolValue(), false);
        return;
    }
    if (wanted == flag->GetBoolValue()) return;
    flag->SetBoolValue(wanted, true);
    analysis->SetActive(wanted);
    Toggle(analysis);
}

void KAM_PatchTrimControl::SyncCurveDeviation(bool fromSwitch) {
    Sync(m_curveDeviation, m_curveFlag, m_curveSwitch, IsOn(m_curveSwitch) && HasResults(), fromSwitch);
}

void KAM_PatchTrimControl::SyncSurfaceDeviation(bool fromSwitch) {
    const bool limit = m_trimObjectSelection && m_trimObjectSelection->GetCount() > 0;
    Sync(m_surfaceDeviation, m_surfaceFlag, m_surfaceSwitch, IsOn(m_surfaceSwitch) && HasResults() && limit,
         fromSwitch);
}

void KAM_PatchTrimControl::UpdateAnalysisUI(const KAM_String& key) {
    if (m_curveDeviation) m_curveDeviation->UpdateUI(m_listUI, key);
    if (m_surfaceDeviation) m_surfaceDeviation->UpdateUI(m_listUI, key);
}

void KAM_PatchTrimControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            UpdateEnableStates();
            if (key == "UndoRedoDone") UpdateAnalysisUI(key);
            SyncSurfaceDeviation(true);
            SyncCurveDeviation(true);
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work, then the run marked changed (OK
    // computes again), the enable states and the analyses' widgets, each at most once.
    using C = KAM_PatchTrimControl;
    enum : unsigned { kChangesRun = 1, kEnables = 2, kAnalysisUI = 4 };
    static const KAM_KeyActionRow<void (C::*)()> kReactions[] = {
        {kSelectTrimObjectsButton, &C::StartTrimObjectSelection, kChangesRun},
        {kSelectTrimObject, &C::TakeTrimObject, kEnables},
        {kSelectSurfaceButton, &C::StartSurfaceSelection, kChangesRun},
        {kSelectSurface, &C::TakeSurface, kEnables | kAnalysisUI},
        {kEdgeTolerance, nullptr, kChangesRun},
        {kDegree, nullptr, kChangesRun},
        {kMaxEdgeDeviationKey, nullptr, kChangesRun},
        {kBothSurfaces, nullptr, kChangesRun},
        {kCurvesSwitch, &C::FollowCurveSwitch},
        {kReferenceSwitch, &C::FollowSurfaceSwitch},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row) {
        // An analysis' own setting: its switch follows its activity, and it computes again.
        const std::tuple<KAM_DeviationAnalysisDefinition_ptr, KAM_ValueParameterUI_ptr, KAM_ValueParameterUI_ptr>
            analyses[] = {{m_curveDeviation, m_curveSwitch, m_curveFlag},
                          {m_surfaceDeviation, m_surfaceSwitch, m_surfaceFlag}};
        for (const auto& [analysis, sw, flag] : analyses) {
            if (!analysis || !analysis->NeedsRecalculation(key)) continue;
            if (key == analysis->GetActivityFlagKey() && sw && flag) sw->SetBoolValue(flag->GetBoolValue(), false);
            Toggle(analysis);
            UpdateEnableStates();
            UpdateAnalysisUI(key);
            return;
        }
        return;
    }
    if (row->act) (this->*row->act)();
    if (row->follows & kChangesRun) m_needsApply = true;
    if (row->follows & kEnables) UpdateEnableStates();
    if (row->follows & kAnalysisUI) UpdateAnalysisUI(key);
}

// A selection turns its partner button on as it starts: only a press by the user starts it.
void KAM_PatchTrimControl::StartTrimObjectSelection() {
    if (IsOn(m_trimObjectButton) && GetSelector() && GetActiveSelectionParameter().Get() != m_trimObjectSelection.Get())
        (void)StartSelection(m_trimObjectSelection, false);
}

void KAM_PatchTrimControl::TakeTrimObject() {
    if (GetSelector()) (void)StartSelection(m_surfaceSelection, false);
    if (!m_pendingApply) {
        m_pendingStepName = kStepName;
        StoreParameterState();
    }
}

void KAM_PatchTrimControl::StartSurfaceSelection() {
    if (IsOn(m_surfaceButton) && m_surfaceSelection &&
        GetActiveSelectionParameter().Get() != m_surfaceSelection.Get()) {
        m_surfaceSelection->Clear(true);
        (void)StartSelection(m_surfaceSelection, true);
    }
}

void KAM_PatchTrimControl::TakeSurface() {
    KAM_Point3d pick(0, 0, 0);
    if (!m_surfaceSelection || !m_surfaceSelection->GetPickPoint(pick)) pick = KAM_Point3d(0, 0, 0);
    if (m_surfacePoint) m_surfacePoint->SetPointValue(pick, true);
    Toggle(m_curveDeviation);
    Toggle(m_surfaceDeviation);
}

void KAM_PatchTrimControl::FollowCurveSwitch() { SyncCurveDeviation(true); }

void KAM_PatchTrimControl::FollowSurfaceSwitch() { SyncSurfaceDeviation(true); }

void KAM_PatchTrimControl::Refresh() {
    SyncSurfaceDeviation(true);
    SyncCurveDeviation(true);
    UpdateEnableStates();
    if (GetSelector()) (void)StartSelection(m_trimObjectSelection, false);
}

void KAM_PatchTrimControl::UpdateEnableStates() {
    const bool ready = m_trim && m_trim->CanExecute(nullptr, 0);
    const bool results = HasResults();
    const bool limit = m_trimObjectSelection && m_trimObjectSelection->GetCount() > 0;
    if (m_curveDeviation)
        for (const KAM_ValueParameterUI_ptr& p : {m_curveShowButton, m_curveFlag, m_curveSwitch})
            SetEnabled(p, results);
    if (m_surfaceDeviation)
        for (const KAM_ValueParameterUI_ptr& p : {m_surfaceShowButton, m_surfaceFlag, m_surfaceSwitch})
            SetEnabled(p, results && limit);
    SetButtonEnabled(kAttributeOkButton, ready);
    SetButtonEnabled(kAttributeApplyButton, ready);
}

void KAM_PatchTrimControl::Close() {
    m_curveDeviation.Reset();
    m_surfaceDeviation.Reset();
    m_trim.Reset();
    m_surfaceSelection.Reset();
    m_trimObjectSelection.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_surfaceButton, &m_surfacePoint, &m_trimObjectButton, &m_curveFlag, &m_surfaceFlag, &m_curveShowButton,
          &m_surfaceShowButton, &m_surfaceSwitch, &m_curveSwitch})
        p->Reset();
    KAM_ControlBase::Close();
}
