// KAM_Patch4PointsControl: the Surface from Points command's control; see patch4_points_control.h.
#include "commands/patches/patch4_points_control.h"

#include "commands/patches/projection_base_use.h"
#include "core/event_classes.h"
#include "document/wrappers/rhino_point_object.h"
#include "framework/analysis/instant_analysis_setup.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/windows/win_keyboard.h"
#include "ui/tools/point_tool.h"

using namespace patch4_points;

namespace {

using Tool = KAM_3DUIPointTool;

KAM_String DeviationActivityKey() {
    KAM_String key;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(key, "");
    return key;
}

}  // namespace

void KAM_Patch4PointsControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_showButton = ValueUI(m_listUI, kDeviationShowButton);
    m_deviationSwitch = ValueUI(m_listUI, kDeviationActiveSwitch);
    m_startSelection = ValueUI(m_listUI, kStartPointSelection);
    m_pointSelection = Selection(m_listUI, kSelectedPoints);
    if (m_pointSelection) {
        AskFor(m_pointSelection, {L"Select 4 points", {}, 4, 4})->m_kind = KAM_SelectionInfo::kPickPoints;
        ShowAndBind(m_pointSelection, m_listUI, kStartPointSelection);
    }
    BindProjectionBase(kUseProjectionBase, kSelectedReference, kProjectOnReference);
    if (m_pointSelection) {
        // Picked positions keep to the reference objects when there are any.
        m_pointSelection->SetConstraintList(KAM_ObjListParameter_ptr(m_referenceSelection));
        m_pointSelection->SetConstraintFeatures(KAM_FeatureList());
    }
    for (int k = 0; k < 2; ++k) m_degrees[k] = ValueUI(m_listUI, kDegree[k]);
    ApplyRanges(m_listUI, kParameters);
    KAM_ParameterBase_ptr tools;
    if (m_listUI && m_listUI->FindParameter(kToolArray, tools, true)) m_tools = tools;
    m_initialized = ValueUI(m_listUI, kPointsInitialized);
    EnableSettingsPersistence();
    for (const char* key : {kDegree[0], kDegree[1], kUseProjectionBase, kDeviationActiveSwitch})
        (void)m_listUI->SetPersistent(key);
    SubscribeToProjectionBase(&OnProjectionBaseEvent);
}

void KAM_Patch4PointsControl::CreateAnalyses() {
    if (m_deviation || !m_operator) return;
    m_deviation = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    m_deviation->SetInputGroup(0, kInputResults, "");
    m_deviation->SetInputGroup(1, kInputObjectList, kSelectedReference);
    EnlistAnalysis(m_deviation, m_listUI, KAM_String(""), m_runId);
    m_activityFlag = ValueUI(m_listUI, DeviationActivityKey().c_str());
    for (const char* key : {kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
        (void)m_listUI->SetPersistent(key);
    UpdateAnalysisUI();
}

void KAM_Patch4PointsControl::UpdateToolReferences() {
    if (!m_tools || m_tools->GetElementCount() == 0) return;
    const KAM_FeatureList features =
        ProjectionBaseInUse() && m_referenceSelection ? m_referenceSelection->GetFeatures() : KAM_FeatureList();
    for (int i = 0; i < m_tools->GetElementCount(); ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_tools, i);
        if (!tool || !tool->IsValid()) continue;
        tool->GetUiTool()->SetReferenceGeometry(features);
        SetBits(tool->GetUiTool()->GetAttributes(), KAM_UiToolParameterAccess::kToolFlagBit16, 0);
        tool->DispatchModified();
    }
}

void KAM_Patch4PointsControl::UpdateToolStates() {
    if (!m_tools) return;
    const bool on = IsInitialized();
    for (int i = 0; i < 4 && i < m_tools->GetElementCount(); ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_tools, i);
        if (!tool || !tool->IsValid()) continue;
        SetBits(tool->GetUiTool()->GetAttributes(), on ? Tool::kToolVisible : 0, on ? 0 : Tool::kToolVisible);
        tool->GetUiTool()->SetToolFlag2(on);
        tool->DispatchModified();
    }
}

void KAM_Patch4PointsControl::PlaceToolsFromPoints() {
    if (!m_pointSelection || !m_tools) return;
    if (m_pointSelection->GetCount() != 4) {
        if (m_initialized) m_initialized->SetBoolValue(false, false);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const auto* point = dynamic_cast<const KAM_Rhino_Point_Object*>(m_pointSelection->GetObject(i).Get());
        if (!point) continue;
        const ON_3dPoint at = point->GetLocation();
        KAM_ParameterList_ptr element = m_tools->GetElementList(i);
        bool added = false;
        if (!element) {
            element = m_tools->GetOrAddElement(i + 1, -1, false);
            added = true;
        }
        if (!element) continue;
        KAM_UiPointToolParameterAccess tool(element);
        if (!tool.IsValid()) continue;
        if (added) SetBits(tool.GetUiTool()->GetAttributes(), 0, Tool::kToolVisible | Tool::kToolEnabled);
        if (tool.GetToolPosition()) tool.GetToolPosition()->SetPointValue(KAM_Point3d(at.x, at.y, at.z), false);
    }
    UpdateToolReferences();
    m_tools->HandleArrayModified(-1, true);
    if (m_initialized) m_initialized->SetBoolValue(m_tools->GetElementCount() == 4, false);
    UpdateToolStates();
}

int KAM_Patch4PointsControl::StepMode() const {
    const int mode = GetForcedTransactionMode();
    if (mode == KAM_TransactionDynamicStart || mode == KAM_TransactionDynamicStep) return mode;
    if (mode == KAM_TransactionDynamicEnd) return KAM_TransactionDynamicEnd;
    return KAM_TransactionApply;
}

void KAM_Patch4PointsControl::ApplyStep(const char* step) {
    if (!IsInitialized()) return;
    ForceApply(step, StepMode());
}

bool KAM_Patch4PointsControl::PointSelectionRuns() const {
    return m_pointSelection && GetSelector() && GetActiveSelectionParameter() == m_pointSelection;
}

void KAM_Patch4PointsControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone") {
            UpdateEnableStates();
        } else if (key == "UndoRedoDone") {
            (void)FollowProjectionBaseUse();
            UpdateToolStates();
            UpdateEnableStates();
            UpdateAnalysisUI();
            UpdateToolReferences();
        } else if (key == kSelectedReference) {
            UpdateToolReferences();
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work (false when it was not one to
    // follow), then the enable states and the analysis widgets, and the tools shown again, each once.
    using C = KAM_Patch4PointsControl;
    // The enable states and the analysis widgets; the tools shown again.
    enum : unsigned { kRefresh = 1, kDispatchTools = 2 };
    static const KAM_KeyActionRow<bool (C::*)()> kReactions[] = {
        {kStartPointSelection, &C::StartPointPick, kRefresh | kDispatchTools},
        {kSelectedPoints, &C::TakePickedPoints},
        {kUseProjectionBase, &C::TakeProjectionBaseUse, kRefresh | kDispatchTools},
        {kDegree[0], &C::TakeDegree},
        {kDegree[1], &C::TakeDegree},
        {kToolArray, &C::TakeToolEvents},
    };
    const auto* row = RowOfKey(kReactions, key);
    bool refresh = false;
    bool dispatchTools = false;
    if (row) {
        if (!(this->*row->act)()) return;
        refresh = (row->follows & kRefresh) != 0;
        dispatchTools = (row->follows & kDispatchTools) != 0;
    } else {
        refresh = HandleAnalysisParameter(key);
    }
    if (refresh) {
        UpdateEnableStates();
        UpdateAnalysisUI();
    }
    if (dispatchTools && m_tools && !(m_pendingApply && IsInitialized())) m_tools->DispatchModified();
}

bool KAM_Patch4PointsControl::StartPointPick() {
    if (!m_startSelection || !m_startSelection->GetBoolValue()) return false;
    if (m_pointSelection) m_pointSelection->SetHighlight(true, false);
    if (GetSelector()) m_selectionRunning = StartSelection(m_pointSelection, false);
    UpdateToolReferences();
    UpdateToolStates();
    return true;
}

bool KAM_Patch4PointsControl::TakePickedPoints() {
    const int n = m_pointSelection ? m_pointSelection->GetCount() : 0;
    const KAM_SelectionInfo_ptr info =
        m_pointSelection ? m_pointSelection->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info || n < info->m_minimumCount || n > info->m_maximumCount) return false;
    m_pointSelection->SetHighlight(false, false);
    PlaceToolsFromPoints();
    ApplyStep("Patch4Points");
    return true;
}

bool KAM_Patch4PointsControl::TakeProjectionBaseUse() {
    const bool use = FollowProjectionBaseUse();
    UpdateDeviationActivity(true);
    if (CanRun()) {
        UpdateToolReferences();
        UpdateToolStates();
        ApplyStep(use ? "Projectin Base On" : "Projection Base Off");
    } else {
        const bool running = PointSelectionRuns();
        if (m_pointSelection) m_pointSelection->Clear(true);
        if (running) (void)StartSelection(m_pointSelection, true);
        UpdateToolReferences();
        UpdateToolStates();
        if (m_tools) m_tools->DispatchModified();
    }
    return true;
}

bool KAM_Patch4PointsControl::TakeDegree() {
    if (CanRun() && GetForcedTransactionMode() != KAM_TransactionDynamicStep) ApplyStep("ChangeOrder");
    return true;
}

bool KAM_Patch4PointsControl::TakeToolEvents() {
    if (!m_tools) return false;
    bool moved = false;
    for (int i = 0; i < m_tools->GetElementCount(); ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_tools, i);
        if (tool && tool->IsValid() && tool->GetUiTool()->PeekEvent() != 0 && tool->TakeEvent() == Tool::kEventMoved)
            moved = true;
    }
    const int mode = GetForcedTransactionMode();
    if (moved && (mode != KAM_TransactionDynamicStep || GetAsyncKeyState(VK_SHIFT) < 0))
        ApplyStep("ChangePoint");
    else if (mode == KAM_TransactionDynamicEnd)
        ApplyStep("ChangePoint");
    return true;
}

bool KAM_Patch4PointsControl::HandleAnalysisParameter(const KAM_String& key) {
    if (key == kDeviationActiveSwitch) {
        UpdateDeviationActivity(true);
        return true;
    }
    if (!m_deviation || !m_operator || !m_deviation->NeedsRecalculation(key)) return false;
    if (key == DeviationActivityKey()) UpdateDeviationActivity(false);
    m_operator->ToggleAnalysis(m_runId, m_deviation->GetSerialNumber());
    return true;
}

void KAM_Patch4PointsControl::UpdateDeviationActivity(bool fromSwitch) {
    if (!fromSwitch && m_deviationSwitch && m_activityFlag)
        m_deviationSwitch->SetBoolValue(m_activityFlag->GetBoolValue(), true);
    SwitchReferenceDeviation(m_deviation, m_deviationSwitch, m_activityFlag);
}

void KAM_Patch4PointsControl::UpdateAnalysisUI() {
    if (m_deviation) m_deviation->UpdateUI(m_listUI, "");
    const bool inUse = ProjectionBaseInUse();
    SetEnabled(m_showButton, inUse);
    SetEnabled(m_deviationSwitch, inUse);
}

void KAM_Patch4PointsControl::OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                                    KAM_EventSubscriber_ptr&, int) {
    auto* control = KAM_KindCast<KAM_Patch4PointsControl>(self);
    if (control && IsProjectionBaseSwitch(event)) control->HandleProjectionBaseEvent();
}

void KAM_Patch4PointsControl::HandleProjectionBaseEvent() {
    KAM_ControlBase_ptr keep(this);
    const bool use = FollowProjectionBaseUse();
    if (!CanRun() && m_pointSelection) m_pointSelection->Clear(true);
    if (PointSelectionRuns()) (void)StopSelection(m_pointSelection);
    UpdateToolReferences();
    UpdateToolStates();
    if (use && CanRun()) PublishApply();
    UpdateDeviationActivity(true);
    UpdateEnableStates();
}

void KAM_Patch4PointsControl::StartDynamic(const KAM_String& toolName) {
    const bool tool = toolName.IsEmpty() || toolName == kToolArray;
    Apply(KAM_TransactionDynamicStart, tool ? "ChangePoint" : "");
}

void KAM_Patch4PointsControl::Refresh() {
    (void)FollowProjectionBaseUse();
    UpdateEnableStates();
    UpdateToolStates();
    UpdateDeviationActivity(true);
    m_selectionRunning = GetSelector() && StartSelection(m_pointSelection, false);
}

void KAM_Patch4PointsControl::UpdateEnableStates() { EnableSwitchAndButtons(true); }

void KAM_Patch4PointsControl::Close() {
    LeaveProjectionBase();
    for (KAM_ValueParameterUI_ptr* p : {&m_startSelection, &m_degrees[0], &m_degrees[1], &m_initialized, &m_showButton,
                                        &m_deviationSwitch, &m_activityFlag})
        p->Reset();
    m_tools.Reset();
    m_pointSelection.Reset();
    KAM_ControlBase::Close();  // takes the run's analyses out of the manager
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) m_deviation.Reset();
}
