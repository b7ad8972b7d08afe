// The shaded curvature computation and its worker threads.
#include "analysis/shaded/shaded_curvature_computation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/geometry/surface_curvature_line.h"
#include "core/thread_pool.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "kernel/base/surface_derivatives.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/windows/win_handle.h"

namespace {

constexpr double kE = 1.490116119385e-08;
constexpr double kDegrees = 0.017453292519943295;

bool Unset(double x) { return x == kValueUnset || std::isnan(x); }

// The n-th root keeping the sign of x; unset stays unset.
double SignedRoot(double x, double n) {
    if (Unset(x)) return kValueUnset;
    if (x == 0.0) return 0.0;
    return x < 0.0 ? -std::pow(-x, 1.0 / n) : std::pow(x, 1.0 / n);
}

double Negated(double x, bool reversed) { return reversed && !Unset(x) ? -x : x; }

double Gaussian(KAM_SurfaceDerivatives& r, int, bool) {
    if (r.order < 2) return kValueUnset;
    return SignedRoot(r.GaussianCurvature(), 2.0);
}

double Mean(KAM_SurfaceDerivatives& r, int, bool reversed) { return Negated(r.MeanCurvature(), reversed); }

// H and the root of H^2 - K, which rounding can leave slightly negative where the curvature is large:
// taken as 0 then, so that the root never is NaN.
bool MeanAndRoot(KAM_SurfaceDerivatives& r, double& h, double& root, bool& umbilic) {
    if (r.order < 2) return false;
    h = r.MeanCurvature();
    const double k = r.GaussianCurvature();
    if (Unset(h) || Unset(k)) return false;
    const double d = h * h - k;
    umbilic = std::fabs(d) < kE;
    root = std::sqrt(std::max(d, 0.0));
    return true;
}

double MinimalPrincipal(KAM_SurfaceDerivatives& r, int, bool reversed) {
    double h, root;
    bool umbilic;
    if (!MeanAndRoot(r, h, root, umbilic)) return kValueUnset;
    if (umbilic) return reversed ? -h : h;
    return reversed ? -(h + root) : h - root;
}

double MaximalPrincipal(KAM_SurfaceDerivatives& r, int, bool reversed) {
    double h, root;
    bool umbilic;
    if (!MeanAndRoot(r, h, root, umbilic)) return kValueUnset;
    if (umbilic) return reversed ? -h : h;
    return reversed ? -(h - root) : h + root;
}

double Normal(KAM_SurfaceDerivatives& r, int axis, bool reversed) {
    return Negated(r.NormalCurvatureAlongAxis(axis), reversed);
}

double LargestAbsolute(KAM_SurfaceDerivatives& r, int, bool) {
    double h, root;
    bool umbilic;
    if (!MeanAndRoot(r, h, root, umbilic)) return kValueUnset;
    if (umbilic) return std::fabs(h);
    return std::max(std::fabs(h - root), std::fabs(h + root));
}

double Distortion(KAM_SurfaceDerivatives& r, int, bool) {
    if (r.order <= 2) return kValueUnset;
    r.ComputeCubicFormInvariants();
    const double w = r.metricE * r.metricG - r.metricF * r.metricF;
    if (!(w >= kE) || Unset(r.cubicHessianDet)) return kValueUnset;
    return SignedRoot(r.cubicHessianDet / w, 8.0);
}

double MeanDistortion(KAM_SurfaceDerivatives& r, int, bool) { return SignedRoot(r.CubicFormMean(), 4.0); }

double MeanGradient(KAM_SurfaceDerivatives& r, int, bool) {
    const double n = r.CubicFormNorm();
    return Unset(n) || n < 0.0 ? kValueUnset : std::sqrt(n);
}

void DeferredRedraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

}  // namespace

bool GetShadedCurvatureFunction(int type, KAM_ShadedValueFunction& function, int& argument, int& depth) {
    static const KAM_ShadedValueFunction kFunctions[12] = {
        Gaussian,        Mean,       MinimalPrincipal, MaximalPrincipal, Normal, Normal, Normal, LargestAbsolute,
        LargestAbsolute, Distortion, MeanDistortion,   MeanGradient};
    if (type < 0 || type > 11) return false;
    function = kFunctions[type];
    argument = type >= 4 && type <= 6 ? type - 3 : 0;
    depth = type >= 9 ? 3 : 2;
    return true;
}

ON_MeshParameters ShadedCurvatureMeshParameters(int type, double a) {
    ON_MeshParameters mp = ON_MeshParameters::QualityRenderMesh;
    mp.m_grid_min_count = type >= 9 && type <= 11 ? 4096 : 64;
    const double degrees = a <= 0.2 ? 10 : a <= 0.4 ? 5 : a <= 0.6 ? 3 : a <= 0.8 ? 2 : 1;
    mp.m_refine_angle = degrees * kDegrees;
    return mp;
}

int ShadedCurvatureBatchSize(int processors) {
    const int p = std::max(processors, 1);
    return 8 * p < 64 ? 8 * p : 64;
}

bool ComputeSurfaceValueMesh(const ON_Surface& surface, KAM_ON_ValueMesh_ptr& out, KAM_ShadedValueFunction function,
                             int argument, bool reversed, const ON_MeshParameters* parameters, int depth) {
    out = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(surface, parameters));
    return ComputeSurfaceValues(surface, *out, function, argument, reversed, depth);
}

bool ComputeSurfaceValues(const ON_Surface& surface, KAM_ON_ValueMesh& vm, KAM_ShadedValueFunction function,
                          int argument, bool reversed, int depth) {
    const ON_Mesh& mesh = *vm.m_mesh;
    if (!mesh.IsValid() || !mesh.HasSurfaceParameters()) return false;
    const ON_MeshTopology& top = mesh.Topology();
    std::vector<int> singular;
    for (int i = 0; i < vm.m_count; ++i) {
        const ON_MeshTopologyVertex& tv = top.m_topv[i];
        if (tv.m_v_count < 1 || !tv.m_vi) return false;
        const ON_2dPoint& uv = mesh.m_S[tv.m_vi[0]];
        KAM_SurfaceDerivatives record;
        (void)EvaluateSurfaceFrame(surface, record, uv.x, uv.y, depth);
        // Where a parameter line collapses (a pole) the derivatives give no normal of their own, and
        // a value from them may have either sign: the vertex takes its neighbours' value instead.
        if (record.order >= 1 && !record.IsRegular()) {
            vm.SetValue(i, kValueUnset);
            singular.push_back(i);
            continue;
        }
        vm.SetValue(i, function(record, argument, reversed));
    }
    std::vector<double> means(singular.size(), kValueUnset);
    for (size_t k = 0; k < singular.size(); ++k) {
        const ON_MeshTopologyVertex& tv = top.m_topv[singular[k]];
        double sum = 0.0;
        int n = 0;
        for (int e = 0; e < tv.m_tope_count && tv.m_topei; ++e) {
            const int edge = tv.m_topei[e];
            if (edge < 0 || edge >= top.m_tope.Count()) continue;
            const int* ends = top.m_tope[edge].m_topvi;
            const int j = ends[0] == singular[k] ? ends[1] : ends[0];
            if (j < 0 || j >= vm.m_count || Unset(vm.m_values[static_cast<size_t>(j)])) continue;
            sum += vm.m_values[static_cast<size_t>(j)];
            ++n;
        }
        if (n > 0) means[k] = sum / n;
    }
    for (size_t k = 0; k < singular.size(); ++k) vm.SetValue(singular[k], means[k]);
    return true;
}

int ComputeBrepValueMeshes(const ON_Brep& brep, KAM_ON_ValueMeshArray& out, KAM_ShadedValueFunction function,
                           int argument, const ON_MeshParameters* parameters, int depth) {
    out.Empty();
    const int faces = brep.m_F.Count();
    int made = 0;
    for (int i = 0; i < faces; ++i) {
        const ON_BrepFace& face = brep.m_F[i];
        KAM_ON_ValueMesh_ptr vm;
        if (!ComputeSurfaceValueMesh(face, vm, function, argument, face.m_bRev, parameters, depth)) break;
        out.Append(vm);
        ++made;
    }
    return made == faces && faces > 0 ? 0 : made > 0 ? 1 : 2;
}

int KAM_ShadedCurvatureWorkerThread::Run() {
    m_succeeded = false;
    KAM_ShadedValueFunction function = nullptr;
    int argument = 0, depth = 2;
    if (!m_implementation || !m_results ||
        !GetShadedCurvatureFunction(m_implementation->m_type, function, argument, depth))
        return 0;
    if (m_brep) {
        m_succeeded = ComputeBrepValueMeshes(*m_brep, *m_results, function, argument, m_parameters, depth) < 2;
    } else if (m_surface) {
        m_results->Empty();
        KAM_ON_ValueMesh_ptr vm;
        m_succeeded = ComputeSurfaceValueMesh(*m_surface, vm, function, argument, false, m_parameters, depth);
        if (m_succeeded) m_results->Append(vm);
    }
    return 0;
}

KAM_ShadedCurvatureAnalysisDefinitionImpl::KAM_ShadedCurvatureAnalysisDefinitionImpl()
    : m_display(new KAM_ShadedCurvatureDisplay) {
    ON_UUID id;
    ON_CreateUuid(id);
    m_analysisMode.reset(new KAM_ShadedAnalysisMode(id, L"KAMShadedCurvatureDisplay"));
    m_analysisMode->m_isoCurves = false;
    m_analysisMode->m_meshesAllowed = true;
}

KAM_ShadedCurvatureAnalysisDefinitionImpl::~KAM_ShadedCurvatureAnalysisDefinitionImpl() {
    m_analysisMode->DisableForAllObjects();
    ClearDisplay(true);
    m_analysisMode.reset();
    m_display.reset();
}

void KAM_ShadedCurvatureAnalysisDefinitionImpl::ClearDisplay(bool redraw) {
    m_display->m_valueMeshes->Empty();
    if (redraw) DeferredRedraw();
}

void KAM_ShadedCurvatureAnalysisDefinitionImpl::ApplyColorRange() {
    if (m_display->m_valueMeshes->IsEmpty()) return;
    if (m_type == 7 || m_type == 8) {
        m_display->m_gradient = false;
        m_display->m_lower = m_type == 8 && m_radiusMin > 0.0 ? 1.0 / m_radiusMin : -1.0;
        m_display->m_upper = m_type == 7 && m_radiusMax > 0.0 ? 1.0 / m_radiusMax : -1.0;
    } else {
        m_display->m_gradient = true;
        m_display->m_lower = m_lower;
        m_display->m_upper = m_upper;
    }
    DeferredRedraw();
}

bool KAM_ShadedCurvatureAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& features) {
    m_minimum = kValueUnset;
    m_maximum = -kValueUnset;
    m_lastBatches.clear();
    bool result = true;
    m_analysisMode->DisableForAllObjects();
    m_analysisMode->m_isoCurves = m_type >= 4 && m_type <= 6;
    m_display->m_valueMeshes->Empty();

    const ON_MeshParameters parameters = ShadedCurvatureMeshParameters(m_type, m_angleSensitivity);
    const int batch = ShadedCurvatureBatchSize(KAM::Concurrency::FillCachedWorkerCount());
    std::vector<KAM_ON_ValueMeshArray> slots(64);

    const int count = features.GetCount();
    for (int start = 0; start < count; start += batch) {
        const int end = std::min(start + batch, count);
        std::vector<std::unique_ptr<KAM_ShadedCurvatureWorkerThread>> workers;
        std::vector<CRhinoObject*> objects;
        std::vector<HANDLE> handles;
        for (int i = start; i < end; ++i) {
            const KAM_FeatureObj_ptr& feature = features[i];
            const auto* wrapper = KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
            if (!wrapper) continue;
            const ON_Brep* brep = GetFeatureONBrep(feature);
            const ON_Surface* surface = brep ? nullptr : GetFeatureONSurface(feature);
            if (!brep && !surface) continue;
            KAM_ON_ValueMeshArray& slot = slots[workers.size()];
            slot.Empty();
            auto worker = std::make_unique<KAM_ShadedCurvatureWorkerThread>(this, brep, surface, &parameters, &slot);
            worker->SetPriority(-1);
            HANDLE h = worker->Start();
            if (!h) {
                result = false;  // no thread: the object is computed nowhere
                continue;
            }
            handles.push_back(h);
            objects.push_back(wrapper->GetHostObject());
            workers.push_back(std::move(worker));
        }
        m_lastBatches.push_back(static_cast<int>(workers.size()));
        if (!handles.empty())
            (void)WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
        for (size_t w = 0; w < workers.size(); ++w) {
            const bool ok = workers[w]->m_succeeded;
            result = result && ok;
            KAM_ON_ValueMeshArray& slot = *workers[w]->m_results;
            workers[w].reset();
            if (!ok) continue;
            for (const KAM_ON_ValueMesh_ptr& vm : slot) {
                m_display->m_valueMeshes->Append(vm);
                m_minimum = std::min(m_minimum, vm->m_minimum);
                m_maximum = std::max(m_maximum, vm->m_maximum);
            }
            slot.Empty();
            if (objects[w]) m_analysisMode->EnableForObject(objects[w]);
        }
    }
    ApplyColorRange();
    return result;
}
