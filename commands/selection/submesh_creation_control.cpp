// KAM_SubmeshCreationControl: the Submesh Creation command's control; see submesh_creation_control.h.
#include "commands/selection/submesh_creation_control.h"

using namespace submesh_creation;

namespace {
constexpr int kBlue = 0xFF0000;
}

void KAM_SubmeshCreationControl::CreateParameterUI() {
    m_selection = KAM_SubmeshSelectionControl_ptr::Adopt(new KAM_SubmeshSelectionControl(this));
    if (const KAM_SelectionParameter_ptr& result = m_selection->GetResultSelection()) {
        // The region as blue wires; the picked mesh is not highlighted by this command.
        if (const KAM_SelectionParameter_ptr& refMesh = m_selection->GetRefMeshSelection())
            refMesh->SetHighlight(false, true);
        ShowMeshRegion(result, kBlue, true);
    }
    (void)m_listUI->GetValueParameterUI(kSubmeshCmdMode, m_modeUI);
    (void)m_listUI->GetValueParameterUI(kCreateInverseMesh, m_createInverseUI);
    (void)m_listUI->GetValueParameterUI(kCreateBoundary, m_createBoundaryUI);
    EnableSettingsPersistence();
    // The mode of the region (New, Add, Reduce) is not kept: every run starts at Add.
    for (const char* key : {kSubmeshCmdMode, kCreateBoundary, kAddAngleTol, kReduceAngleTol})
        (void)m_listUI->SetPersistent(key);
    UpdateEnableStates();
    m_selection->UpdateEnableStates();
}

void KAM_SubmeshCreationControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (m_selection) (void)m_selection->HandleParameterDependencies(key, fromUI);
}

void KAM_SubmeshCreationControl::Refresh() {
    UpdateEnableStates();
    if (!m_selection) return;
    m_selection->UpdateEnableStates();
    m_selection->Refresh();
}

void KAM_SubmeshCreationControl::UpdateEnableStates() {
    if (m_createBoundaryUI) {
        const bool enabled = !m_modeUI || m_modeUI->GetIntValue() != KAM_SubmeshCreationOperator::kJustBoundary;
        KAM_UIAttributes& a = m_createBoundaryUI->GetAttributes();
        if (a.m_enabled != enabled) {
            a.m_enabled = enabled;
            a.m_changed = true;
            m_createBoundaryUI->SendAttributeChange(true);
        }
    }
    const bool can = m_operator && m_operator->CanExecute(nullptr, KAM_TransactionOk);
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
}

void KAM_SubmeshCreationControl::Close() {
    m_selection.Reset();
    m_modeUI.Reset();
    m_createBoundaryUI.Reset();
    m_createInverseUI.Reset();
    KAM_ControlBase::Close();
}
