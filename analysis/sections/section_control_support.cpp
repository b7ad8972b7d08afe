// KAM_SectionControlBase: what the section controls share; see section_control_support.h.
#include "analysis/sections/section_control_support.h"

void KAM_SectionControlBase::MarkCalculation() {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (op && op->GetDefinition()) op->GetDefinition()->SetCalculationNeeded(true);
}

void KAM_SectionControlBase::SetPlaneMode(int mode) {
    if (m_plane && m_plane->GetIntValue() != mode) m_plane->SetIntValue(mode, true);
}

KAM_ValueParameterUI_ptr KAM_SectionControlBase::RememberedScale() const {
    return IntOf(m_displayMode) == 1 ? m_scaleRadius : m_scaleCurvature;
}

bool KAM_SectionControlBase::RememberScale() {
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (remembered && m_scaling) remembered->SetDoubleValue(m_scaling->GetDoubleValue(), false);
    return true;
}

bool KAM_SectionControlBase::PressSuggestScale() {
    if (m_suggest) m_suggest->SetBoolValue(true, true);
    return true;
}

bool KAM_SectionControlBase::FollowCurvatureActivity() {
    if (m_checkCurvature && m_activity) m_checkCurvature->SetBoolValue(m_activity->GetBoolValue(), true);
    return true;
}

bool KAM_SectionControlBase::RestoreRememberedScale() {
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (remembered && m_scaling) m_scaling->SetDoubleValue(remembered->GetDoubleValue(), true);
    return true;
}

bool KAM_SectionControlBase::RequestCommit() {
    if (const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator()) op->RequestCommit();
    return true;
}
