// KAM_SurfacesFromCurveNetControl: the Surfaces From Curve Net command's control; see
// surfaces_from_curve_net_control.h.
#include "commands/patches/surfaces_from_curve_net_control.h"

#include "commands/patches/projection_base_use.h"
#include "core/event_classes.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace surfaces_from_curve_net;

void KAM_SurfacesFromCurveNetControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_selectButton = ValueUI(m_listUI, kSelectCurvesButton);
    m_showButton = ValueUI(m_listUI, kDeviationShowButton);
    m_deviationSwitch = ValueUI(m_listUI, kDeviationActiveSwitch);
    BindProjectionBase(kUseProjectionBase, kSelectedReference, kProjectOnReference);
    m_curveSelection = Selection(m_listUI, kSelectCurves);
    (void)AskFor(m_curveSelection, {L"Select curves", {KAM_ObjectType::kCurve}, 3, 0});
    ShowAndBind(m_curveSelection, m_listUI, kSelectCurvesButton);
    ApplyRanges(m_listUI, kParameters);
    EnableSettingsPersistence();
    // The list's persistent values come back in the next run as well.
    for (const char* key : {kUseProjectionBase, kDeviationActiveSwitch, kMaximalHoleSize, kCoincidenceTolerance})
        (void)m_listUI->SetPersistent(key);
    SubscribeToProjectionBase(&OnProjectionBaseEvent);
    // Apply is offered, and OK computes, only after a change.
    m_applyOnDemand = true;
    m_needsApply = false;
}

void KAM_SurfacesFromCurveNetControl::CreateAnalyses() {
    if (m_deviation || !m_operator) return;
    m_deviation = KAM_ShadedDistanceAnalysisDefinition_ptr::Adopt(new KAM_ShadedDistanceAnalysisDefinition);
    m_deviation->SetInputGroup(0, kInputResults, "");
    m_deviation->SetInputGroup(1, kInputObjectList, kSelectedReference);
    m_deviation->BuildParameterListUI(m_listUI);
    m_deviation->SetParameterList(m_operator->GetParameterList());
    (void)KAM_AnalysisManager::EnlistInstantAnalysis(m_deviation, m_runId);
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(MakeShadedDistanceActivityFlagName(), found, true)) m_activityFlag = found;
    if (m_listUI)
        for (const char* key : {"DeviationNbOfPoints", "DeviationNbOfGraphs", "DeviationScalingFactor"})
            (void)m_listUI->SetPersistent(key);
    UpdateAnalysisUI();
}

void KAM_SurfacesFromCurveNetControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone") {
            UpdateEnableStates();
        } else if (key == kSelectCurves) {
            // A finished selection changes the run as an edit of the list does.
            m_needsApply = true;
            UpdateEnableStates();
            UpdateAnalysisUI();
        } else if (key == "UndoRedoDone") {
            FollowProjectionBaseUse();
            UpdateEnableStates();
            UpdateAnalysisUI();
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work, then the run marked changed
    // (Apply is offered, OK computes), the enable states and the analysis widgets, each at most once.
    using C = KAM_SurfacesFromCurveNetControl;
    enum : unsigned { kChangesRun = 1, kEnables = 2, kAnalysisUI = 4 };
    static const KAM_KeyActionRow<void (C::*)()> kReactions[] = {
        {kSelectCurvesButton, &C::StartCurveSelection},
        {kSelectCurves, nullptr, kChangesRun | kEnables | kAnalysisUI},
        {kUseProjectionBase, &C::TakeProjectionBaseUse, kEnables | kAnalysisUI},
        {kMaximalHoleSize, nullptr, kChangesRun | kEnables},
        {kCoincidenceTolerance, nullptr, kChangesRun | kEnables},
        {kDeviationActiveSwitch, &C::FollowDeviationSwitch},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row) {
        HandleAnalysisParameter(key);
        return;
    }
    if (row->act) (this->*row->act)();
    if (row->follows & kChangesRun) m_needsApply = true;
    if (row->follows & kEnables) UpdateEnableStates();
    if (row->follows & kAnalysisUI) UpdateAnalysisUI();
}

void KAM_SurfacesFromCurveNetControl::StartCurveSelection() {
    if (IsOn(m_selectButton) && GetSelector()) (void)StartSelection(m_curveSelection, false);
}

void KAM_SurfacesFromCurveNetControl::TakeProjectionBaseUse() {
    FollowProjectionBaseUse();
    UpdateDeviationActivity(true);
    if (CanRun()) m_needsApply = true;
}

void KAM_SurfacesFromCurveNetControl::FollowDeviationSwitch() { UpdateDeviationActivity(true); }

void KAM_SurfacesFromCurveNetControl::HandleAnalysisParameter(const KAM_String& key) {
    if (!m_deviation || !m_operator || !m_deviation->NeedsRecalculation(key)) return;
    if (key == MakeShadedDistanceActivityFlagName()) UpdateDeviationActivity(false);
    m_operator->ToggleAnalysis(m_runId, m_deviation->GetSerialNumber());
    UpdateEnableStates();
    UpdateAnalysisUI();
}

void KAM_SurfacesFromCurveNetControl::UpdateDeviationActivity(bool fromSwitch) {
    if (!fromSwitch) {
        if (m_deviationSwitch && m_activityFlag) m_deviationSwitch->SetBoolValue(m_activityFlag->GetBoolValue(), true);
        return;
    }
    SwitchReferenceDeviation(m_deviation, m_deviationSwitch, m_activityFlag);
}

void KAM_SurfacesFromCurveNetControl::UpdateAnalysisUI() {
    const bool inUse = ProjectionBaseInUse();
    SetEnabled(m_showButton, inUse);
    SetEnabled(m_deviationSwitch, inUse);
}

void KAM_SurfacesFromCurveNetControl::OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                                            KAM_EventSubscriber_ptr&, int) {
    auto* control = KAM_KindCast<KAM_SurfacesFromCurveNetControl>(self);
    if (control && IsProjectionBaseSwitch(event)) control->HandleProjectionBaseEvent();
}

void KAM_SurfacesFromCurveNetControl::HandleProjectionBaseEvent() {
    KAM_ControlBase_ptr keep(this);
    FollowProjectionBaseUse();
    if (ProjectionBaseInUse() && CanRun()) PublishApply();
    UpdateDeviationActivity(true);
    UpdateEnableStates();
    // The analysis switches follow the base's use as they do after an undo.
    UpdateAnalysisUI();
}

void KAM_SurfacesFromCurveNetControl::Refresh() {
    UpdateEnableStates();
    FollowProjectionBaseUse();
    UpdateDeviationActivity(true);
    if (GetSelector()) (void)StartSelection(m_curveSelection, false);
}

void KAM_SurfacesFromCurveNetControl::UpdateEnableStates() { EnableSwitchAndButtons(m_needsApply); }

void KAM_SurfacesFromCurveNetControl::Close() {
    LeaveProjectionBase();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_showButton, &m_deviationSwitch, &m_activityFlag})
        p->Reset();
    m_curveSelection.Reset();
    KAM_ControlBase::Close();  // takes the run's analyses out of the manager
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) m_deviation.Reset();
}
