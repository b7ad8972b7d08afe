// KAM_SubmeshSelectionControl: the interactive half of submesh picking; see submesh_selection_control.h.
#include "commands/selection/submesh_selection_control.h"

#include "commands/selection/submesh_selection_keys.h"
#include "display/displayables/display_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace submesh_selection;

namespace {

constexpr int kYellow = 0x00FFFF;
constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;

void SetMeshFeedback(const KAM_SelectionParameter_ptr& selection, int color, bool shaded) {
    if (!selection || !selection->GetSelectionFeedback()) return;
    KAM_Ptr<KAM_DisplayParameterMesh> mesh = KAM_Ptr<KAM_DisplayParameterMesh>::Adopt(new KAM_DisplayParameterMesh);
    mesh->m_color = color;
    mesh->m_shaded = shaded;
    mesh->m_wires = true;
    KAM_DisplayParameter_ptr parameter;
    parameter = mesh;
    selection->GetSelectionFeedback()->SetDisplayParameter(parameter);
}

// Writes the enabled attribute when it differs and publishes it.

}  // namespace

KAM_SubmeshSelectionControl::KAM_SubmeshSelectionControl(KAM_ControlBase* owner) : m_owner(owner) {
    if (m_owner) m_listUI = m_owner->GetParameterListUI();
    m_operator = KAM_SubmeshSelectionOperator_ptr::Adopt(new KAM_SubmeshSelectionOperator);
    AddUIParameters();
    m_startRefMesh = ValueUI(m_listUI, kStartRefMeshSelection);
    m_startPoint = ValueUI(m_listUI, kStartPointSelection);

    m_refMesh = Selection(m_listUI, kSelectedRefMesh);
    if (m_refMesh) {
        (void)AskFor(m_refMesh, {L"Select Reference Mesh", {KAM_ObjectType::kMesh}, 1, 1});
        m_refMesh->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kStartRefMeshSelection);
        SetMeshFeedback(m_refMesh, kYellow, false);
        m_refMesh->SetHighlight(true, true);
    }
    m_point = Selection(m_listUI, kSelectedPoint);
    if (m_point) {
        AskFor(m_point, {L"Select Point on Reference Mesh", {}, 1, 1})->m_kind = KAM_SelectionInfo::kPickPoints;
        ShowAndBind(m_point, m_listUI, kStartPointSelection);
        // The host's point picking is held to the picked mesh.
        m_point->SetConstraintList(KAM_ObjListParameter_ptr(m_refMesh));
        m_point->SetConstraintFeatures(KAM_FeatureList(10));
    }
    m_result = Selection(m_listUI, kResultSubmesh);
    if (m_result) {
        SetMeshFeedback(m_result, kWhite, true);
        m_result->SetHighlight(true, true);
    }
    m_boundary = Selection(m_listUI, kExtractedBoundary);
    if (m_boundary && m_boundary->GetSelectionFeedback()) {
        KAM_Ptr<KAM_DisplayParameterPolyline> line =
            KAM_Ptr<KAM_DisplayParameterPolyline>::Adopt(new KAM_DisplayParameterPolyline);
        line->m_color = kRed;
        line->m_width = 5;
        line->m_pattern = kSolidPattern;
        KAM_DisplayParameter_ptr parameter;
        parameter = line;
        m_boundary->GetSelectionFeedback()->SetDisplayParameter(parameter);
        m_boundary->SetHighlight(true, false);
    }
    m_addTolerance = ValueUI(m_listUI, kAddAngleTol);
    m_reduceTolerance = ValueUI(m_listUI, kReduceAngleTol);
    ApplyRanges(m_listUI, kParameters);
    m_mode = ValueUI(m_listUI, kSubmeshMode);
    m_refPointIsValid = ValueUI(m_listUI, kRefPointIsValid);
    m_createInverse = ValueUI(m_listUI, kCreateInverseMesh);
    m_inverse = Selection(m_listUI, kInverseMesh);
}

void KAM_SubmeshSelectionControl::AddUIParameters() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
}

bool KAM_SubmeshSelectionControl::IsComplete(const KAM_SelectionParameter_ptr& selection) {
    return IsSelectionComplete(selection);
}

int KAM_SubmeshSelectionControl::Mode() const { return m_mode ? m_mode->GetIntValue() : 0; }

void KAM_SubmeshSelectionControl::Refresh() {
    if (m_listUI) m_listUI->SetBoolValue(kRunningFlag, true, true);
    (void)ContinueSelection();
}

bool KAM_SubmeshSelectionControl::ContinueSelection() {
    if (!m_owner || !m_owner->GetSelector()) return false;
    return m_owner->StartSelection(IsComplete(m_refMesh) ? m_point : m_refMesh, false);
}

void KAM_SubmeshSelectionControl::UpdateEnableStates() {
    SetEnabled(m_startPoint, IsComplete(m_refMesh));
    const bool reduce = (Mode() & KAM_SubmeshSelectionOperator::kModeReduce) != 0;
    SetEnabled(m_addTolerance, !reduce);
    SetEnabled(m_reduceTolerance, reduce);
}

void KAM_SubmeshSelectionControl::RedrawResults() {
    if (!m_owner) return;
    m_owner->ShowSelectionFeedbackFor(m_boundary);
    m_owner->ShowSelectionFeedbackFor(m_result);
}

void KAM_SubmeshSelectionControl::Compute() {
    m_LastComputeSucceeded = KAM_SubmeshSelectionOperator::ComputeSubmesh(KAM_ParameterList_ptr(m_listUI));
    if (m_LastComputeSucceeded) RedrawResults();
    UpdateEnableStates();
}

// Each pick or tolerance step becomes an undoable step: the owner stores the operator's parameters
// after the handling. This family never forces an apply, so no step name is pending.
void KAM_SubmeshSelectionControl::RequestStore() {
    if (m_owner) m_owner->m_storeStateRequest = true;
}

void KAM_SubmeshSelectionControl::ResetPoint() {
    if (m_point) m_point->Clear(true);
    if (m_refPointIsValid) m_refPointIsValid->SetBoolValue(false, true);
}

bool KAM_SubmeshSelectionControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!m_owner) return false;
    m_RefMeshChanged = false;
    m_LastComputeSucceeded = false;
    const bool reduce = (Mode() & KAM_SubmeshSelectionOperator::kModeReduce) != 0;
    if (!fromUI) {
        if (key == kSubmeshMode || key == kSelectedRefMesh || key == kSelectedPoint) {
            UpdateEnableStates();
            return true;
        }
        if (key == "UndoRedoDone") {
            RedrawResults();
            UpdateEnableStates();
        }
        return false;
    }
    if (key == kStartRefMeshSelection) {
        if (m_startRefMesh && m_startRefMesh->GetBoolValue()) {
            if (m_refMesh) m_refMesh->Clear(true);
            (void)m_owner->StartSelection(m_refMesh, false);
        }
        return true;
    }
    if (key == kSelectedRefMesh) {
        m_RefMeshChanged = true;
        ResetPoint();
        KAM_SubmeshSelectionOperator::ClearResults(KAM_ParameterList_ptr(m_listUI));
        RedrawResults();
        (void)ContinueSelection();
        RequestStore();
        UpdateEnableStates();
        return true;
    }
    if (key == kStartPointSelection) {
        if (m_startPoint && m_startPoint->GetBoolValue()) (void)m_owner->StartSelection(m_point, false);
        return true;
    }
    if (key == kSelectedPoint) {
        const bool complete = IsComplete(m_point);
        if (complete && m_refPointIsValid) m_refPointIsValid->SetBoolValue(true, true);
        if (m_point && m_point->GetCount() > 0) (void)m_owner->StartSelection(m_point, false);
        if (complete) {
            Compute();
            RequestStore();
        }
        return true;
    }
    if (key == kAddAngleTol || key == kReduceAngleTol) {
        const bool isReduce = key == kReduceAngleTol;
        if (isReduce != reduce) return false;
        if (m_refPointIsValid && m_refPointIsValid->GetBoolValue()) {
            Compute();
            RequestStore();
        }
        return true;
    }
    if (key == kSubmeshMode) {
        ResetPoint();
        UpdateEnableStates();
        return true;
    }
    if (key == kCreateInverseMesh) {
        if (m_createInverse && m_createInverse->GetBoolValue())
            Compute();
        else if (m_inverse)
            m_inverse->Clear(true);
        return true;
    }
    return false;
}

void ShowMeshRegion(const KAM_SelectionParameter_ptr& selection, int colour, bool wiresOnly) {
    if (!selection) return;
    if (selection->GetSelectionFeedback()) {
        KAM_Ptr<KAM_DisplayParameterMesh> mesh = KAM_Ptr<KAM_DisplayParameterMesh>::Adopt(new KAM_DisplayParameterMesh);
        mesh->m_color = colour;
        if (wiresOnly) {
            mesh->m_shaded = false;
            mesh->m_wires = true;
        }
        KAM_DisplayParameter_ptr parameter;
        parameter = mesh;
        selection->GetSelectionFeedback()->SetDisplayParameter(parameter);
    }
    selection->SetHighlight(true, true);
}
