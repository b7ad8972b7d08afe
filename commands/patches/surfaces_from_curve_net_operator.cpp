// KAM_SurfacesFromCurveNetOperator: the model side of the Surfaces From Curve Net command; see
// surfaces_from_curve_net_operator.h.
#include "commands/patches/surfaces_from_curve_net_operator.h"

#include "document/conversions/on_mesh_adapter.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/creators/multi_blend_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_strip.h"
#include "platform/rhino/rhino_app.h"

using namespace surfaces_from_curve_net;

namespace {

constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kThirtyDegrees = 0.5235987755982988;

template <class Object>
void AppendRenderMeshes(Object* object, KAM_ObjectArray<KAM_Geometry3d_ptr>& out) {
    ON_SimpleArray<const ON_Mesh*> meshes = object->GetRenderMeshes();
    for (int i = 0; i < meshes.Count(); ++i)
        if (meshes[i]) out.Append(KAM_Geometry3d_ptr::Adopt(new KAM_ON_MeshAdapter(meshes[i])));
}

}  // namespace

void CollectReferenceMeshes(const KAM_FeatureObj_ptr& feature, KAM_ObjectArray<KAM_Geometry3d_ptr>& out) {
    if (!feature) return;
    if (auto* brep = dynamic_cast<KAM_Rhino_Brep_Object*>(feature.Get())) {
        AppendRenderMeshes(brep, out);
    } else if (auto* surface = dynamic_cast<KAM_Rhino_Surface_Object*>(feature.Get())) {
        AppendRenderMeshes(surface, out);
    } else if (KAM_MeshAdapter_ptr mesh = GetFeatureMeshAdapter(feature)) {
        if (KAM_KindCast<KAM_ON_MeshAdapter>(mesh.Get())) out.Append(KAM_Geometry3d_ptr(mesh));
    }
}

bool AllHoleCurvesLinear(const KAM_CurveNetworkHole& hole) {
    for (int i = 0; i < hole.GetCount(); ++i) {
        const KAM_CurveNetworkEdge* edge = hole[i];
        const auto* nurbs = edge && edge->m_curve ? KAM_KindCast<KAM_NurbsCurve3d>(edge->m_curve.Get()) : nullptr;
        if (nurbs && nurbs->Degree() != 1) return false;
    }
    return true;
}

void KAM_SurfacesFromCurveNetOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Surfaces From Curve Net");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_SurfacesFromCurveNetOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_curves = find(kSelectCurves);
    m_reference = find(kSelectedReference);
    m_projectOnReference = find(kProjectOnReference);
    m_maximalHoleSize = find(kMaximalHoleSize);
    m_tolerance = find(kCoincidenceTolerance);
    m_createdCount = find(kCreatedSurfacesCount);
    m_fetched = true;
}

bool KAM_SurfacesFromCurveNetOperator::CanExecute(const char*, int) { return m_curves && m_curves->GetCount() > 0; }

int KAM_SurfacesFromCurveNetOperator::Execute(int) {
    m_outputFeatures.Clear();
    const KAM_WaitCursor wait;
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    const KAM_FeatureList features = m_curves->GetFeatures();
    KAM_ObjectArray<KAM_Geometry3d_ptr> reference;
    if (m_projectOnReference && m_projectOnReference->GetBoolValue() && m_reference && m_reference->GetCount() > 0)
        CollectReferenceMeshes(m_reference->GetObject(0), reference);
    KAM_Array<int> unfilled;
    const int size =
        m_maximalHoleSize ? m_maximalHoleSize->GetIntValue() : RowOf(kParameters, kMaximalHoleSize).IntValue();
    const double tolerance =
        m_tolerance ? m_tolerance->GetDoubleValue() : RowOf(kParameters, kCoincidenceTolerance).value;
    if (!BuildSurfaces(features, m_outputFeatures, size, tolerance, reference, &unfilled)) return kStepNothingDone;
    for (int i = 0; i < unfilled.GetCount(); ++i) RhinoApp().Print(L"Hole %d could not be filled.\n", unfilled[i]);
    if (m_createdCount) m_createdCount->SetIntValue(m_outputFeatures.GetCount(), true);
    return kStepDone;
}

bool KAM_SurfacesFromCurveNetOperator::BuildSurfaces(const KAM_FeatureList& features, KAM_FeatureList& results,
                                                     int maximalHoleSize, double tolerance,
                                                     const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference,
                                                     KAM_Array<int>* unfilled) {
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    CollectFeatureCurves(features, curves);
    if (!SplitCurvesAtIntersections(curves, tolerance)) return false;
    KAM_CurveNetworkGraph graph;
    if (!BuildCurveNetworkGraph(curves, graph, tolerance)) return false;
    graph.PruneDanglingEdges();
    KAM_ObjectArray<KAM_CurveNetworkHole> holes;
    (void)SelectCurveNetworkHoles(graph, holes, reference, maximalHoleSize);
    AddClosedCurveHoles(graph, holes);
    for (int h = 0; h < holes.GetCount(); ++h) {
        const KAM_CurveNetworkHole& hole = holes[h];
        KAM_MultiBlendCreator creator;
        for (int i = 0; i < hole.GetCount(); ++i) {
            creator.m_inputStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CurveStrip(hole[i]->m_curve)));
            creator.m_edgeContinuities.Append(0);
        }
        for (int i = 0; i < reference.GetCount(); ++i) creator.m_referenceGeometry.Append(reference[i]);
        creator.m_gapTolerance = tolerance;
        creator.m_angleTolerance = kFiveDegrees;
        if (reference.GetCount() > 0 && hole.GetCount() == 3) creator.m_singleFlag = false;
        if (AllHoleCurvesLinear(hole)) {
            creator.m_degreeU = creator.m_degreeV = 5;
            creator.m_angleTolerance = kThirtyDegrees;
        }
        // A hole that failed leaves nothing: its partial results are not taken.
        if (!creator.Create()) {
            if (unfilled) unfilled->Append(h + 1);
            continue;
        }
        const KAM_ArrayHolder<KAM_Surface_ptr> surfaces = creator.ResultSurfaces();
        for (int i = 0; i < surfaces.GetCount(); ++i) {
            const KAM_Surface_ptr& s = surfaces[i];
            if (!s || !s->IsValid()) continue;
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(s))) results.Append(f);
        }
    }
    return true;
}

void KAM_SurfacesFromCurveNetOperator::Close() {
    m_curves.Reset();
    m_reference.Reset();
    for (KAM_ValueParameter_ptr* p : {&m_projectOnReference, &m_maximalHoleSize, &m_tolerance, &m_createdCount})
        p->Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
