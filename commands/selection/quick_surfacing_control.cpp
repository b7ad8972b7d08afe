// KAM_QuickSurfacingControl: the Surface on Mesh command's control; see quick_surfacing_control.h.
#include "commands/selection/quick_surfacing_control.h"

#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/par_factory.h"

using namespace quick_surfacing;

void KAM_QuickSurfacingControl::CreateAnalyses() {
    if (m_deviation || !m_operator) return;
    m_deviation = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    m_deviation->SetInputGroup(0, kInputResults, "");
    m_deviation->SetInputGroup(1, kInputObjectList, kResultSubmesh);
    m_deviation->SetParameterList(m_operator->GetParameterList());
    (void)KAM_AnalysisManager::EnlistInstantAnalysis(m_deviation, m_runId);
    UpdateAnalysisButton();
}

void KAM_QuickSurfacingControl::HandleAnalysisChange(const KAM_String& key) {
    if (!m_deviation || !m_operator || !m_deviation->NeedsRecalculation(key)) return;
    m_operator->ToggleAnalysis(m_runId, m_deviation->GetSerialNumber());
}

void KAM_QuickSurfacingControl::UpdateAnalysisButton() {
    if (!m_showButtonUI) return;
    const bool enabled = m_deviation && m_deviation->IsActive();
    KAM_UIAttributes& a = m_showButtonUI->GetAttributes();
    a.m_changed = a.m_enabled != enabled;
    a.m_enabled = enabled;
    m_showButtonUI->SendAttributeChange(true);
}

void KAM_QuickSurfacingControl::CreateParameterUI() {
    // OK fits again only when something changed since the last Apply.
    m_applyOnDemand = true;
    KAM_ParFactory::CreateParametersUI(m_listUI, quick_surfacing::kControlParameters);
    (void)m_listUI->GetValueParameterUI(kDeviationShowButton, m_showButtonUI);
    m_selection = KAM_SubmeshSelectionControl_ptr::Adopt(new KAM_SubmeshSelectionControl(this));
    if (const KAM_SelectionParameter_ptr& refMesh = m_selection->GetRefMeshSelection())
        refMesh->SetHighlight(false, true);
    // The region grown from the point, shaded grey.
    ShowMeshRegion(m_selection->GetPointSelection(), kGrey, false);
    (void)m_listUI->GetValueParameterUI(kMaxDegree, m_maxDegreeUI);
    (void)m_listUI->GetValueParameterUI(kExtrapolate, m_extrapolateUI);
    (void)m_listUI->GetValueParameterUI(kSmoothFactor, m_smoothFactorUI);
    if (m_maxDegreeUI) m_maxDegreeUI->SetRange(1, 9, 1);
    if (m_smoothFactorUI) m_smoothFactorUI->SetRealRange(0.0, 1.0, 0.1);
    EnableSettingsPersistence();
    for (const char* key :
         {kMaxDegree, kExtrapolate, kSmoothFactor, kAddAngleTol, kReduceAngleTol, kDeviationActivityFlag,
          kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
        (void)m_listUI->SetPersistent(key);
    UpdateEnableStates();
    UpdateAnalysisButton();
    m_selection->UpdateEnableStates();
}

void KAM_QuickSurfacingControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (m_selection && m_selection->HandleParameterDependencies(key, fromUI)) {
        m_needsApply = true;
        UpdateEnableStates();
        UpdateAnalysisButton();
        return;
    }
    if (fromUI) {
        if (key == kMaxDegree || key == kExtrapolate || key == kSmoothFactor)
            m_needsApply = true;
        else {
            HandleAnalysisChange(key);
            UpdateEnableStates();
            UpdateAnalysisButton();
        }
        return;
    }
    if (key == "TransactionDone" || key == "UndoRedoDone") {
        UpdateEnableStates();
        UpdateAnalysisButton();
    }
}

void KAM_QuickSurfacingControl::Refresh() {
    UpdateEnableStates();
    UpdateAnalysisButton();
    if (!m_selection) return;
    m_selection->UpdateEnableStates();
    m_selection->Refresh();
}

void KAM_QuickSurfacingControl::UpdateEnableStates() {
    const bool can = m_operator && m_operator->CanExecute(nullptr, KAM_TransactionOk);
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
}

void KAM_QuickSurfacingControl::Close() {
    m_maxDegreeUI.Reset();
    m_extrapolateUI.Reset();
    m_smoothFactorUI.Reset();
    m_showButtonUI.Reset();
    m_selection.Reset();
    KAM_ControlBase::Close();  // takes the run's analyses out of the manager
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) m_deviation.Reset();
}
