// The Surface Chain Selection command's operator and control; see surface_chain_selection_control.h.
#include "commands/selection/surface_chain_selection_control.h"

#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "ui/ui_utilities.h"

using namespace topological_selection;

void KAM_SurfaceChainSelectionOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_TopologicalSelectionOperator::AddParameters(m_parameterList);
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
    FetchParameters();
}

void KAM_SurfaceChainSelectionOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    KAM_ParameterBase_ptr p;
    if (m_parameterList->FindParameter(kSelectedSurface, p, true)) m_selectedSurface = p;
    m_fetched = true;
}

bool KAM_SurfaceChainSelectionOperator::CanExecute(const char*, int) {
    return m_selectedSurface && m_selectedSurface->GetCount() > 0;
}

int KAM_SurfaceChainSelectionOperator::Execute(int mode) {
    return CanExecute(nullptr, mode) ? kStepDone : kStepNothingDone;
}

void KAM_SurfaceChainSelectionOperator::Close() {
    m_selectedSurface.Reset();
    KAM_CmdOperatorBase::Close();
}

void KAM_SurfaceChainSelectionControl::CreateParameterUI() {
    m_topological = KAM_TopologicalSelectionControl_ptr::Adopt(new KAM_TopologicalSelectionControl(this));
    EnableSettingsPersistence();
    for (const char* key :
         {kCheckPosition, kInputPosition, kCheckTangency, kInputTangency, kCheckAverageSurfaceNormals, kCheckCurvature,
          kInputCurvature, kNumberOfPoints, kCheckTransitivity, kColorDisplay, kCheckShadedDisplay})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SurfaceChainSelectionControl::Refresh() {
    UpdateEnableStates();
    if (!m_topological) return;
    if (m_topological->GetOperator() && m_topological->GetOperator()->GetImpl()) {
        // The table is built with the tolerance the run starts with.
        m_topological->GetOperator()->ReadCriteria(KAM_ParameterList_ptr(m_listUI));
        (void)m_topological->GetOperator()->GetImpl()->Prepare();
    }
    m_topological->UpdateEnableStates();
    m_topological->RestartSelection();
    UpdateEnableStates();
}

void KAM_SurfaceChainSelectionControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (fromUI) {
        if (m_topological && !m_topological->HandleParameterChange(key, true) && m_operator &&
            m_operator->CanExecute(nullptr, KAM_TransactionApply))
            ForceApply("Topological Surface Creation", 0);
        UpdateEnableStates();
        return;
    }
    if (key == "TransactionDone" || key == "UndoRedoDone") UpdateEnableStates();
}

void KAM_SurfaceChainSelectionControl::UpdateEnableStates() {
    const int state = m_topological ? m_topological->GetState() : 0;
    SetButtonEnabled(kAttributeOkButton, state == KAM_TopologicalSelectionControl::kComputed);
    SetButtonEnabled(kAttributeApplyButton, state == KAM_TopologicalSelectionControl::kReady);
    SetButtonEnabled(kAttributeCancelButton, true);
}

void KAM_SurfaceChainSelectionControl::OnApply() {
    if (!m_topological) return;
    m_topological->DisableInputs();
    SetButtonEnabled(kAttributeOkButton, false);
    SetButtonEnabled(kAttributeCancelButton, false);
    SetButtonEnabled(kAttributeApplyButton, false);
    (void)PumpMessages();
    (void)m_topological->RunSelection();
}

void KAM_SurfaceChainSelectionControl::OnOk() {
    if (m_topological && m_topological->GetOperator() && m_topological->GetOperator()->GetImpl())
        (void)m_topological->GetOperator()->GetImpl()->SelectResultsInDocument();
}

void KAM_SurfaceChainSelectionControl::Close() {
    if (m_topological) m_topological->ReleaseAll();
    m_topological.Reset();
    KAM_ControlBase::Close();
}
