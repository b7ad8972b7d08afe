// KAM_PatchFromCurvesControl: the Surface from Curves command's control; see patch_from_curves_control.h.
#include "commands/patches/patch_from_curves_control.h"

#include "commands/patches/projection_base_use.h"
#include "core/event_classes.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace patch_from_curves;

namespace {

constexpr int kEdgeSubObjects = 2;

KAM_String ActivityKey(const char* instance) {
    KAM_String key;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(key, instance);
    return key;
}

}  // namespace

KAM_PatchFromCurvesControl::KAM_PatchFromCurvesControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                       const KAM_ParameterListUI_ptr& list)
    : KAM_ProjectionBaseControl(runId, op, list) {
    m_patchOperator = op;
}

void KAM_PatchFromCurvesControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_curveShowButton = ValueUI(m_listUI, kCurvesShowButton);
    m_referenceShowButton = ValueUI(m_listUI, kReferenceShowButton);
    BindProjectionBase(kUseProjectionBase, kSelectReference, kCheckProjection);
    m_selectButton = ValueUI(m_listUI, kSelectButton);
    m_curveSelection = Selection(m_listUI, kSelectEdges);
    if (m_curveSelection) {
        // Each pick is reported, so that the fourth one can end the selection; edges count as curves.
        AskFor(m_curveSelection, {L"Select 2 - 4 Curves / Edges", {KAM_ObjectType::kCurve}, 2, 4})->m_notifyOnPick =
            true;
        m_curveSelection->AddSubObjectFilter(kEdgeSubObjects);
        ShowAndBind(m_curveSelection, m_listUI, kSelectButton);
    }
    ApplyRanges(m_listUI, kFitParameters);
    if (m_operator) m_operator->RegisterInputRecord(kSelectEdges, 0.0);
    EnableSettingsPersistence();
    // The minimum degrees are kept with the tolerance and the base switch: a run starts with the last
    // run's degrees, and a settings file may bring degrees the dialog never offers.
    for (const char* key : {kEdgeTolerance, kUseProjectionBase, kMinimumDegreeU, kMinimumDegreeV})
        (void)m_listUI->SetPersistent(key);
    SubscribeToProjectionBase(&OnProjectionBaseEvent);
}

void KAM_PatchFromCurvesControl::CreateAnalyses() {
    if (m_curveDeviation || !m_listUI) return;
    for (int i = 0; i < 2; ++i) {
        const bool curves = i == 0;
        const char* instance = curves ? kPatchCurvesDeviationInstance : kPatchReferenceDeviationInstance;
        auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
        if (curves) {
            d->SetInputGroup(0, kInputObjectList, kSelectEdges);
            d->SetInputGroup(1, kInputResults, "");
        } else {
            d->SetInputGroup(0, kInputResults, "");
            d->SetInputGroup(1, kInputObjectList, kSelectReference);
        }
        d->SetParameterList(KAM_ParameterList_ptr(m_listUI));
        d->BuildLocalParameterListUI(m_listUI, instance);
        if (curves) d->SetTakeSurfaceEdges(KAM_ParameterList_ptr(m_listUI));
        (void)KAM_AnalysisManager::EnlistInstantAnalysis(KAM_AnalysisDefinition_ptr(d), m_runId);
        (curves ? m_curveDeviation : m_referenceDeviation) = d;
        (curves ? m_curveActivity : m_referenceActivity) = ValueUI(m_listUI, ActivityKey(instance));
        (void)m_listUI->SetPersistent(ActivityKey(instance));
        for (const char* key : {kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor}) {
            KAM_String keyed(key);
            keyed += instance;
            (void)m_listUI->SetPersistent(keyed);
        }
    }
    UpdateAnalysisUI();
}

bool KAM_PatchFromCurvesControl::HasResults() const {
    return m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
}

void KAM_PatchFromCurvesControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "UndoRedoDone") FollowProjectionBaseUse();
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            UpdateEnableStates();
            UpdateAnalysisUI();
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work, then the enable states and the
    // analysis widgets; for another key they follow when an analysis needed it.
    using C = KAM_PatchFromCurvesControl;
    enum : unsigned { kRefresh = 1 };
    static const KAM_KeyActionRow<void (C::*)()> kReactions[] = {
        {kSelectButton, &C::StartCurveSelection},
        {kSelectEdges, &C::TakePickedCurves, kRefresh},
        {kUseProjectionBase, &C::FollowProjectionBaseChoice, kRefresh},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (row) (this->*row->act)();
    if (row ? (row->follows & kRefresh) != 0 : HandleAnalysisParameter(key)) {
        UpdateEnableStates();
        UpdateAnalysisUI();
    }
}

void KAM_PatchFromCurvesControl::StartCurveSelection() {
    if (m_selectButton && m_selectButton->GetBoolValue() && GetSelector())
        m_selectionRunning = StartSelection(m_curveSelection, false);
}

// The fourth curve ends the pick.
void KAM_PatchFromCurvesControl::TakePickedCurves() {
    if (m_curveSelection && m_curveSelection->GetCount() > 3) (void)StopSelection(m_curveSelection);
}

void KAM_PatchFromCurvesControl::FollowProjectionBaseChoice() { FollowProjectionBaseUse(); }

bool KAM_PatchFromCurvesControl::HandleAnalysisParameter(const KAM_String& key) {
    bool handled = false;
    for (const KAM_DeviationAnalysisDefinition_ptr& d : {m_curveDeviation, m_referenceDeviation}) {
        if (!d || !m_operator || !d->NeedsRecalculation(key)) continue;
        m_operator->ToggleAnalysis(m_runId, d->GetSerialNumber());
        handled = true;
    }
    return handled;
}

void KAM_PatchFromCurvesControl::UpdateAnalysisUI() {
    const bool results = HasResults();
    SetEnabled(m_curveShowButton, results);
    SetEnabled(m_curveActivity, results);
    const bool reference = results && ProjectionBaseInUse();
    SetEnabled(m_referenceShowButton, reference);
    SetEnabled(m_referenceActivity, reference);
    if (m_curveDeviation) m_curveDeviation->UpdateUI(m_listUI, KAM_String(""));
    if (m_referenceDeviation) m_referenceDeviation->UpdateUI(m_listUI, KAM_String(""));
}

void KAM_PatchFromCurvesControl::OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                                       KAM_EventSubscriber_ptr&, int) {
    auto* control = KAM_KindCast<KAM_PatchFromCurvesControl>(self);
    if (control && IsProjectionBaseSwitch(event)) control->HandleProjectionBaseEvent();
}

void KAM_PatchFromCurvesControl::HandleProjectionBaseEvent() {
    const KAM_ControlBase_ptr keep(this);
    FollowProjectionBaseUse();
    UpdateEnableStates();
}

void KAM_PatchFromCurvesControl::Refresh() {
    FollowProjectionBaseUse();
    UpdateEnableStates();
    if (GetSelector()) m_selectionRunning = StartSelection(m_curveSelection, false);
}

void KAM_PatchFromCurvesControl::UpdateEnableStates() { EnableSwitchAndButtons(true); }

void KAM_PatchFromCurvesControl::Close() {
    LeaveProjectionBase();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectButton, &m_curveShowButton, &m_referenceShowButton, &m_curveActivity, &m_referenceActivity})
        p->Reset();
    m_curveSelection.Reset();
    KAM_ControlBase::Close();  // takes the run's analyses out of the manager and publishes the invalidation
    // A close that waits for a running pick comes again; the analyses go once it is done.
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_curveDeviation.Reset();
    m_referenceDeviation.Reset();
    m_patchOperator.Reset();
}
