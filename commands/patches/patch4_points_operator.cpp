// KAM_Patch4PointsOperator: the model side of the Surface from Points command; see patch4_points_operator.h.
#include "commands/patches/patch4_points_operator.h"

#include <memory>

#include "analysis/geometry/fitting.h"
#include "analysis/geometry/surface_projection.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/degeneracy_test.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"

using namespace patch4_points;

namespace {

ON_3dPoint On(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }
KAM_Point3d Kam(const ON_3dPoint& p) { return KAM_Point3d(p.x, p.y, p.z); }

}  // namespace

bool KAM_Patch4PointsOpImpl::Execute() {
    m_results.Clear();
    const ON_Mesh* mesh = nullptr;
    const ON_Surface* surface = nullptr;
    const ON_Brep* brep = nullptr;
    if (m_project && m_references.GetCount() > 0 && m_references[0]) {
        KAM_FeatureObj* first = m_references[0].Get();
        if (auto* m = dynamic_cast<KAM_Rhino_Mesh_Object*>(first)) {
            mesh = m->GetMesh() ? m->GetMesh() : dynamic_cast<const ON_Mesh*>(m->GetONGeometry());
        } else if (auto* s = dynamic_cast<KAM_Rhino_Surface_Object*>(first)) {
            surface = s->GetONSurface();
        } else if (auto* b = dynamic_cast<KAM_Rhino_Brep_Object*>(first)) {
            brep = b->GetONBrep();
        }
    }
    if (m_degreeU <= 0) return false;
    std::unique_ptr<ON_NurbsSurface> patch(
        MakeFourPointSurface(On(m_P[0]), On(m_P[1]), On(m_P[2]), On(m_P[3]), m_degreeU, m_degreeV));
    if (!patch) return false;
    m_bestDeviation = KAM_UNSET_VALUE;
    if (m_project && m_references.GetCount() > 0) {
        if (mesh)
            FitSurfaceToGeometry(m_bestDeviation, kFitGoal, mesh, *patch);
        else if (surface)
            FitSurfaceToSurface(m_bestDeviation, kFitGoal, surface, *patch);
        else if (brep)
            FitSurfaceToBrep(m_bestDeviation, brep, *patch);
        const int lu = patch->CVCount(0) - 1, lv = patch->CVCount(1) - 1;
        ON_3dPoint c;
        if (patch->GetCV(0, 0, c)) m_P[0] = Kam(c);
        if (patch->GetCV(lu, 0, c)) m_P[1] = Kam(c);
        if (patch->GetCV(lu, lv, c)) m_P[2] = Kam(c);
        if (patch->GetCV(0, lv, c)) m_P[3] = Kam(c);
    }
    KAM_Rhino_Object_ptr wrapped = CreateRhinoObjectFromONGeometry(patch.get());
    if (!wrapped) return false;
    (void)patch.release();  // the wrapper took it over
    if (dynamic_cast<KAM_Rhino_Surface_Object*>(wrapped.Get())) m_results.Append(KAM_FeatureObj_ptr(wrapped));
    return m_results.GetCount() > 0;
}

KAM_Patch4PointsOperator::KAM_Patch4PointsOperator() : m_impl(new KAM_Patch4PointsOpImpl) {}

KAM_Patch4PointsOperator::~KAM_Patch4PointsOperator() { (void)m_impl->Release(); }

void KAM_Patch4PointsOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Surface from Points");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_Patch4PointsOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_points = find(kSelectedPoints);
    m_reference = find(kSelectedReference);
    m_tools = find(kToolArray);
    m_initialized = find(kPointsInitialized);
    m_degrees[0] = find(kDegree[0]);
    m_degrees[1] = find(kDegree[1]);
    m_projectOnReference = find(kProjectOnReference);
    m_deviation = find(kProjectionDeviation);
    m_fetched = true;
}

bool KAM_Patch4PointsOperator::CanExecute(const char*, int) {
    if (!m_points || m_points->GetCount() < 4) return false;
    if (!m_projectOnReference || !m_projectOnReference->GetBoolValue()) return true;
    return m_reference && m_reference->GetCount() > 0;
}

int KAM_Patch4PointsOperator::Execute(int) {
    m_outputFeatures.Clear();
    if (!m_initialized || !m_initialized->GetBoolValue() || !m_tools || m_tools->GetElementCount() != 4)
        return kStepNothingDone;
    const KAM_WaitCursor wait;
    KAM_Patch4PointsOpImpl& impl = *m_impl;
    impl.m_degreeU = m_degrees[0] ? m_degrees[0]->GetIntValue() : RowOf(kParameters, kDegree[0]).IntValue();
    impl.m_degreeV = m_degrees[1] ? m_degrees[1]->GetIntValue() : RowOf(kParameters, kDegree[1]).IntValue();
    for (int i = 0; i < 4; ++i) {
        const KAM_PointToolParameterAccess_ptr tool = MakePointToolParameterAccess(m_tools, i);
        if (tool && tool->GetToolPosition()) tool->GetToolPosition()->GetPointValue(impl.m_P[i]);
    }
    if (m_projectOnReference && m_projectOnReference->GetBoolValue()) {
        impl.m_references.Clear();
        if (m_reference)
            for (int i = 0; i < m_reference->GetCount(); ++i) impl.m_references.Append(m_reference->GetObject(i));
        impl.m_project = impl.m_references.GetCount() > 0;
    } else {
        impl.m_project = false;
    }
    int result = kStepNothingDone;
    if (impl.Execute()) {
        m_outputFeatures = impl.CopyResults();
        // Corners on one line or one point give a patch of zero area: refused.
        for (int i = 0; i < m_outputFeatures.GetCount(); ++i) {
            const KAM_Geometry_ptr geometry = GetFeatureKernelGeometry(m_outputFeatures[i]);
            if (const auto* g = dynamic_cast<const KAM_Geometry3d*>(geometry.Get()))
                if (KAM_DegeneracyTest::Refuse(*g, GetActiveDocumentChordTolerance(), m_resultCheck,
                                               KAM_DegeneracyTest::kZeroArea | KAM_DegeneracyTest::kFold)) {
                    m_outputFeatures.Clear();
                    break;
                }
        }
        if (m_outputFeatures.GetCount() > 0) {
            result = kStepDone;
            if (impl.m_project) WriteCornersToTools();
        }
    }
    const bool fitted = impl.m_project && impl.m_references.GetCount() > 0;
    if (m_deviation) m_deviation->SetDoubleValue(fitted ? impl.m_bestDeviation : KAM_UNSET_VALUE, true);
    return result;
}

void KAM_Patch4PointsOperator::WriteCornersToTools() {
    if (!m_tools || m_tools->GetElementCount() != 4) return;
    for (int i = 0; i < 4; ++i) {
        const KAM_PointToolParameterAccess_ptr tool = MakePointToolParameterAccess(m_tools, i);
        if (!tool || !tool->GetToolPosition()) continue;
        tool->GetToolPosition()->SetPointValue(m_impl->m_P[i], false);
        tool->DispatchModified();
    }
}

void KAM_Patch4PointsOperator::Close() {
    m_points.Reset();
    m_reference.Reset();
    m_tools.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_initialized, &m_degrees[0], &m_degrees[1], &m_projectOnReference, &m_deviation})
        p->Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
