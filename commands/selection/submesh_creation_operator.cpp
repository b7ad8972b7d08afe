// KAM_SubmeshCreationOperator: the model side of the Submesh Creation command; see submesh_creation_operator.h.
#include "commands/selection/submesh_creation_operator.h"

#include "commands/selection/submesh_selection_operator.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"

using namespace submesh_creation;

void KAM_SubmeshCreationOperator::DefineParameters() {
    static_assert(RowOf(submesh_creation::kParameters, kSubmeshCmdMode).IntValue() == kAddNewMesh);
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, submesh_creation::kParameters);
    KAM_SubmeshSelectionOperator::AddParameters(m_parameterList);
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
    FetchParameters();
}

void KAM_SubmeshCreationOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_meshes.Fetch(m_parameterList);
    m_extractedBoundary = find(kExtractedBoundary);
    m_createInverseMesh = find(kCreateInverseMesh);
    m_mode = find(kSubmeshCmdMode);
    m_createBoundary = find(kCreateBoundary);
    m_fetched = true;
}

bool KAM_SubmeshCreationOperator::CanExecute(const char*, int) { return m_meshes.HasReference(); }

int KAM_SubmeshCreationOperator::Execute(int mode) {
    m_outputFeatures.Empty();
    if (!CanExecute(nullptr, mode)) return kStepNothingDone;
    // The region is only the selection's preview until OK.
    if (mode != KAM_TransactionOk) return kStepDone;
    m_inputList.Reset();
    const int m = m_mode ? m_mode->GetIntValue() : kAddNewMesh;
    const bool boundaryWanted = m == kJustBoundary || (m_createBoundary && m_createBoundary->GetBoolValue());
    KAM_FeatureList boundary(10), region(10);
    if (boundaryWanted && m_extractedBoundary) boundary = CopyFeatureList(m_extractedBoundary->GetFeatures());
    if (m != kJustBoundary && m_meshes.result) region = CopyFeatureList(m_meshes.result->GetFeatures());
    if (region.GetCount() > 0) {
        if (m == kSplitMesh) {
            if (m_createInverseMesh) m_createInverseMesh->SetBoolValue(true, false);
            // The complement of the region the list holds at OK.
            (void)KAM_SubmeshSelectionOperator::ComputeSubmesh(m_parameterList);
            KAM_SubmeshSelectionOperator::GetInverseMesh(m_parameterList, m_outputFeatures);
            if (m_outputFeatures.GetCount() > 0) SetInputParameter(kSelectedRefMesh);
        } else if (m == kTrimMesh) {
            SetInputParameter(kSelectedRefMesh);
        }
    }
    if (m != kJustBoundary)
        for (const KAM_FeatureObj_ptr& f : region) m_outputFeatures.Append(f);
    if (boundaryWanted)
        for (const KAM_FeatureObj_ptr& f : boundary) m_outputFeatures.Append(f);
    return kStepDone;
}

void KAM_SubmeshCreationOperator::Close() {
    KAM_CmdOperatorBase::ClearResults();
    m_meshes.Reset();
    m_extractedBoundary.Reset();
    m_createInverseMesh.Reset();
    m_mode.Reset();
    m_createBoundary.Reset();
    KAM_CmdOperatorBase::Close();
}
