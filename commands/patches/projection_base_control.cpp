// KAM_ProjectionBaseControl: what the patch controls that follow the global projection base share;
// see projection_base_control.h.
#include "commands/patches/projection_base_control.h"

#include "core/event_classes.h"
#include "framework/parameters/parameter_values.h"

bool KAM_ProjectionBaseControl::ProjectionBaseInUse() const {
    return ProjectionBaseHoldsObjects() && IsOn(m_useProjectionBase);
}

void KAM_ProjectionBaseControl::BindProjectionBase(const char* switchKey, const char* referenceKey,
                                                   const char* flagKey) {
    m_useProjectionBase = ValueUI(m_listUI, switchKey);
    m_referenceSelection = Selection(m_listUI, referenceKey);
    m_referenceFlag = ValueUI(m_listUI, flagKey);
}

void KAM_ProjectionBaseControl::SubscribeToProjectionBase(KAM_EventHandlerFn handler) {
    if (m_subscribed) return;
    KAM_GlobalProjectionBase::Instance()->Subscribe(this, KAM_GlobalProjectionBaseEvent(), handler);
    m_subscribed = true;
}

bool KAM_ProjectionBaseControl::FollowProjectionBaseUse() {
    const bool use = ProjectionBaseInUse();
    FollowProjectionBase(m_referenceSelection, m_referenceFlag, use);
    return use;
}

void KAM_ProjectionBaseControl::EnableSwitchAndButtons(bool apply) {
    const bool can = CanRun();
    SetEnabled(m_useProjectionBase, ProjectionBaseHoldsObjects());
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can && apply);
}

void KAM_ProjectionBaseControl::PublishApply() {
    KAM_ApplyEvent apply;
    apply.m_mode = 0;
    apply.m_stepName = "";
    apply.m_execute = true;
    Publish(apply);
    (void)UpdateDisplayObjects(true);
}

void KAM_ProjectionBaseControl::SwitchReferenceDeviation(const KAM_AnalysisDefinition_ptr& analysis,
                                                         const KAM_ValueParameterUI_ptr& sw,
                                                         const KAM_ValueParameterUI_ptr& flag) {
    const bool wanted =
        IsOn(sw) && ProjectionBaseInUse() && m_referenceSelection && m_referenceSelection->GetCount() > 0;
    if (!flag || flag->GetBoolValue() == wanted) return;
    flag->SetBoolValue(wanted, true);
    if (!analysis) return;
    analysis->SetActive(wanted);
    if (m_operator) m_operator->ToggleAnalysis(m_runId, analysis->GetSerialNumber());
}

void KAM_ProjectionBaseControl::LeaveProjectionBase() {
    if (m_subscribed) {
        KAM_GlobalProjectionBase::Instance()->Unsubscribe(this);
        m_subscribed = false;
    }
    if (m_referenceSelection) m_referenceSelection->SetUseGlobalProjectionBase(false);
    m_useProjectionBase.Reset();
    m_referenceFlag.Reset();
    m_referenceSelection.Reset();
}
