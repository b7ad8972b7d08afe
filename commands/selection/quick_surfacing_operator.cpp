// The Surface on Mesh command's model side and its fit; see quick_surfacing_operator.h.
#include "commands/selection/quick_surfacing_operator.h"

#include <algorithm>
#include <memory>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/geometry/surface_from_mesh.h"
#include "commands/selection/submesh_selection_operator.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"

using namespace quick_surfacing;

KAM_QuickSurfacingOpImpl::KAM_QuickSurfacingOpImpl(const KAM_FeatureList& meshes)
    : m_inputMeshes(CopyFeatureList(meshes)) {}

bool KAM_QuickSurfacingOpImpl::Execute() {
    m_results.Empty();
    if (m_inputMeshes.GetCount() == 0) return false;
    const KAM_WaitCursor wait;
    const ON_Mesh* mesh = GetFeatureONMesh(m_inputMeshes[0]);
    if (!mesh) return false;
    std::unique_ptr<ON_Surface> surface(CreateSurfaceFromMesh(mesh, m_maxDegree, m_extrapolate, m_smoothingFactor));
    if (!surface) return false;
    // How far the surface misses the mesh it was fitted to.
    m_meshDistance = 0.0;
    const int count = mesh->VertexCount(), stride = std::max(1, count / kMeshDistanceSamples);
    for (int i = 0; i < count; i += stride) {
        const ON_3dPoint p(mesh->m_V[i].x, mesh->m_V[i].y, mesh->m_V[i].z);
        double s = 0, t = 0;
        if (!surface->GetClosestPoint(p, &s, &t)) {
            m_meshDistance = -1.0;  // not measured
            break;
        }
        m_meshDistance = std::max(m_meshDistance, p.DistanceTo(surface->PointAt(s, t)));
    }
    KAM_FeatureObj_ptr feature;
    feature = CreateRhinoObjectFromONGeometry(surface.get());
    if (!feature) return false;
    (void)surface.release();  // the wrapper took it over
    m_results.Append(feature);
    return true;
}

void KAM_QuickSurfacingOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Surface on Mesh");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_SubmeshSelectionOperator::AddParameters(m_parameterList);
    KAM_ParFactory::CreateParameters(m_parameterList, quick_surfacing::kParameters);
    if (KAM_ParameterList_ptr deviation = KAM_ParFactory::CreateParameterList(m_parameterList, kDeviationParList, 1))
        KAM_ParFactory::CreateParameters(deviation, kDeviationParameters);
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
    FetchSubmeshParameters();
}

void KAM_QuickSurfacingOperator::FetchSubmeshParameters() {
    if (m_fetched || !m_parameterList) return;
    m_meshes.Fetch(m_parameterList);
    m_fetched = true;
}

bool KAM_QuickSurfacingOperator::CanExecute(const char*, int) { return m_meshes.HasReference(); }

int KAM_QuickSurfacingOperator::EffectiveDegree(int stored) {
    // Zero or negative keeps the default; so does anything past what the fit takes.
    return stored > 0 && stored <= kLargestDegree ? stored : kDefaultDegree;
}

double KAM_QuickSurfacingOperator::EffectiveSmoothing(double stored) {
    return stored >= 0.0 && stored <= 1.0 ? stored : kDefaultSmoothing;
}

int KAM_QuickSurfacingOperator::Execute(int) {
    m_outputFeatures.Empty();
    if (!CanExecute(nullptr, 0) || !m_meshes.result) return kStepNothingDone;
    KAM_FeatureList meshes = CopyFeatureList(m_meshes.result->GetFeatures());
    if (meshes.GetCount() == 0) {
        // No region grown: the whole mesh is fitted and counts as the region for the deviation.
        meshes = CopyFeatureList(m_meshes.reference->GetFeatures());
        m_meshes.result->AssignFrom(*m_meshes.reference, false);
    }
    if (meshes.GetCount() == 0) return kStepNothingDone;
    KAM_QuickSurfacingOpImpl fit(meshes);
    fit.m_maxDegree = EffectiveDegree(m_parameterList->GetIntValue(kMaxDegree));
    fit.m_extrapolate = m_parameterList->GetBoolValue(kExtrapolate);
    fit.m_smoothingFactor = EffectiveSmoothing(m_parameterList->GetDoubleValue(kSmoothFactor));
    if (fit.Execute()) m_outputFeatures = CopyFeatureList(fit.m_results);
    if (!m_outputFeatures.IsEmpty() && fit.m_meshDistance >= 0.0)
        m_resultCheck.AddTolerance(L"distance to the mesh", fit.m_meshDistance, GetActiveDocumentChordTolerance());
    return m_outputFeatures.GetCount() > 0 ? kStepDone : kStepNothingDone;
}

void KAM_QuickSurfacingOperator::Close() {
    KAM_CmdOperatorBase::ClearResults();
    m_meshes.Reset();
    KAM_CmdOperatorBase::Close();
}
