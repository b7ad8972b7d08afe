// KAM_TopologicalSelectionOpImpl: the chain of document surfaces that meet a seed surface; see topological_selection.h.
#include "commands/selection/topological_selection.h"

#include <algorithm>
#include <cmath>

#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/matching/surface_neighborhood.h"
#include "display/host/rhino_display_container.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_doc_iterator.h"
#include "document/wrappers/rhino_object.h"
#include "framework/commands/wait_cursor.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_object.h"

namespace {

constexpr int kSurfacesAndPolysurfaces = 3;
constexpr double kMinSquaredDiagonal = 1e-5;
constexpr double kMinOverlapShare = 4e-4;
constexpr int kPairingBoxSamples = 20;
constexpr double kDotLimit = 0.9999999999999998;
constexpr double kCurvatureSlack = 1e-5;
constexpr double kLargestPositionTolerance = 1.0;

// The boundary curves of one comparison, deleted with it.
struct CurveList {
    ON_SimpleArray<ON_Curve*> curves;
    CurveList() = default;
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;
    ~CurveList() {
        for (int k = 0; k < curves.Count(); ++k) delete curves[k];
    }
};

double Clamped(double g) {
    if (g <= -kDotLimit) return -1.0;
    if (g >= kDotLimit) return 1.0;
    return g;
}

double SquaredDiagonal(const ON_BoundingBox& box) { return ON_DotProduct(box.Diagonal(), box.Diagonal()); }

// The curve's box, or the box of 20 of its points when that is missing or shrinks to a point.
bool GetCurveBoxForPairing(const ON_Curve* curve, ON_BoundingBox& box) {
    if (!curve) return false;
    box = ON_BoundingBox();
    if (curve->GetBoundingBox(box) && box.IsValid() && box.IsDegenerate() < 3) return true;
    box = ON_BoundingBox();
    double t0 = 0.0, t1 = 0.0;
    if (!curve->GetDomain(&t0, &t1)) return false;
    for (int k = 0; k < kPairingBoxSamples; ++k) {
        const ON_3dPoint p = curve->PointAt(t0 + k * (t1 - t0) / (kPairingBoxSamples - 1));
        if (!p.IsValid()) return false;
        box.Union(p);
    }
    return box.IsValid();
}

}  // namespace

KAM_TopologicalSelectionOpImpl::KAM_TopologicalSelectionOpImpl()
    : KAM_TopologicalSelectionOpImpl(KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_TopologicalSelectionOpImpl::KAM_TopologicalSelectionOpImpl(const KAM_DisplayContainer_ptr& container)
    : m_container(container) {
    if (m_container) m_thread = std::make_unique<KAM_TopologicalSelectionDisplayThread>(m_container.Get());
}

KAM_TopologicalSelectionOpImpl::~KAM_TopologicalSelectionOpImpl() {
    FreeTables();
    // A highlight still being built would add to a container that goes next.
    WaitForDisplayThread();
    m_thread.reset();
    ClearDisplay();
    m_container.Reset();
}

void KAM_TopologicalSelectionOpImpl::AllocateTables() {
    const size_t n = size_t(m_candidates.GetCount());
    m_table.assign(n * (n + 1) / 2, -1);
    m_averageNormals.assign(n, ON_3dVector(0, 0, 0));
    m_chainFlags.assign(n, 0);
}

void KAM_TopologicalSelectionOpImpl::FreeTables() {
    m_table.clear();
    m_averageNormals.clear();
    m_chainFlags.clear();
}

int KAM_TopologicalSelectionOpImpl::GetTableEntry(int i, int j) const {
    const int n = int(m_chainFlags.size());
    if (i < 0 || i >= n || j < 0 || j > i) return -1;
    return m_table[size_t(i) * size_t(i + 1) / 2 + size_t(j)];
}

int KAM_TopologicalSelectionOpImpl::Prepare() {
    KAM_WaitCursor wait;
    const int n = CollectDocumentSurfaces();
    if (n > 0)
        CollectCandidates();
    else
        FreeTables();
    return n;
}

int KAM_TopologicalSelectionOpImpl::CollectDocumentSurfaces() {
    m_candidates.Empty();
    KAM_RhinoDocIterator it;
    it.SetTypeFilter(kSurfacesAndPolysurfaces);
    it.SetSingleFacePolysurfacesOnly(true);
    it.SetVisibleFilter(true);
    for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next()) m_candidates.Append(f);
    return m_candidates.GetCount();
}

void KAM_TopologicalSelectionOpImpl::CollectCandidates() {
    AllocateTables();
    const int n = m_candidates.GetCount();
    // The table is built once per command run while the tolerance may still grow up to the widget's
    // largest: the boxes are grown by that, so that no pair a later run would accept is left out.
    const double tol = std::max(m_positionTolerance, kLargestPositionTolerance);
    // Each candidate's boxes are found once; the table holds what the pairwise tests make of them.
    std::vector<ON_BoundingBox> loose(static_cast<size_t>(n)), tight(static_cast<size_t>(n));
    std::vector<char> tightKnown(static_cast<size_t>(n), 0);
    auto tightBox = [&](int k) {
        if (!tightKnown[size_t(k)]) {
            ON_BoundingBox box;
            if (!GetGrownBoundingBox(Entry(k, k), m_candidates[k], box, 0.0, true)) return false;
            if (tol > 0.0) InflateBoundingBox(box, tol);
            tight[size_t(k)] = box;
            tightKnown[size_t(k)] = 1;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int c = GetObjectKindCode(m_candidates[i]);
        Entry(i, i) = c;
        if (c == kObjectKindNone || !GetGrownBoundingBox(c, m_candidates[i], loose[size_t(i)], tol, false)) return;
        for (int j = 0; j < i; ++j) {
            if (loose[size_t(i)].IsDisjoint(loose[size_t(j)])) {
                Entry(i, j) = 0;
                continue;
            }
            if (!tightBox(i) || !tightBox(j)) return;
            Entry(i, j) = tight[size_t(i)].IsDisjoint(tight[size_t(j)]) ? 0 : 1;
        }
    }
}

int KAM_TopologicalSelectionOpImpl::Execute(const KAM_FeatureList& seeds) {
    ClearDisplay();
    if (seeds.GetCount() == 0) return 0;
    KAM_WaitCursor wait;
    if (m_candidates.GetCount() == 0) (void)Prepare();
    int count = 0;
    if (m_candidates.GetCount() > 0 && int(m_chainFlags.size()) == m_candidates.GetCount()) {
        std::vector<int> stack;
        stack.reserve(size_t(std::max(10, m_candidates.GetCount() / 5)));
        SeedChain(seeds, stack);
        count = int(stack.size());
        while (!stack.empty()) count += GrowStep(stack);
    }
    if (m_displayBatch.GetCount() > 0) {
        WaitForDisplayThread();
        (void)FlushDisplayBatch();
    }
    WaitForDisplayThread();
    return count;
}

void KAM_TopologicalSelectionOpImpl::SeedChain(const KAM_FeatureList& seeds, std::vector<int>& stack) {
    std::fill(m_chainFlags.begin(), m_chainFlags.end(), 0);
    stack.clear();
    int found = 0;
    for (int k = 0; k < m_candidates.GetCount() && found < seeds.GetCount(); ++k) {
        const unsigned int serial = m_candidates[k]->GetSerialNumber();
        if (serial == 0) continue;
        bool isSeed = false;
        for (int s = 0; s < seeds.GetCount() && !isSeed; ++s)
            isSeed = seeds[s] && seeds[s]->GetSerialNumber() == serial;
        if (!isSeed) continue;
        m_chainFlags[size_t(k)] = 1;
        stack.push_back(k);
        m_displayBatch.Append(m_candidates[k]);
        ++found;
    }
}

int KAM_TopologicalSelectionOpImpl::GrowStep(std::vector<int>& stack) {
    const int a = stack.back();
    stack.pop_back();
    int accepted = 0;
    const int n = m_candidates.GetCount();
    for (int i = 0; i < n; ++i) {
        if (i == a || m_chainFlags[size_t(i)]) continue;
        if ((i < a ? Entry(a, i) : Entry(i, a)) != 1) continue;
        if (!CompareAlongEdge(a, i)) continue;
        m_chainFlags[size_t(i)] = 1;
        (void)AddToDisplayBatch(m_candidates[i]);
        ++accepted;
        if (m_transitivity) stack.push_back(i);
    }
    return accepted;
}

bool KAM_TopologicalSelectionOpImpl::EdgeBoxesOverlap(const ON_Curve* a, const ON_Curve* b, double tolerance) {
    ON_BoundingBox boxA, boxB;
    if (!GetCurveBoxForPairing(a, boxA) || !GetCurveBoxForPairing(b, boxB)) return false;
    if (tolerance > 0.0) {
        InflateBoundingBox(boxA, tolerance);
        InflateBoundingBox(boxB, tolerance);
    }
    const double dA = SquaredDiagonal(boxA), dB = SquaredDiagonal(boxB);
    if (dA <= kMinSquaredDiagonal || dB <= kMinSquaredDiagonal) return false;
    ON_BoundingBox common = boxA;
    if (!common.Intersection(boxB)) return false;
    const double d = SquaredDiagonal(common);
    return d > kMinSquaredDiagonal && d >= kMinOverlapShare * dA && d >= kMinOverlapShare * dB;
}

bool KAM_TopologicalSelectionOpImpl::CompareAlongEdge(int a, int i) {
    CurveList curvesA, curvesI;
    const int m = CollectBoundaryCurves(Entry(a, a), m_candidates[a], curvesA.curves);
    const int n = CollectBoundaryCurves(Entry(i, i), m_candidates[i], curvesI.curves);
    if (m < 1 || n < 1) return false;
    bool passed = false, opposite = false;
    for (int p = 0; p < m && !passed; ++p) {
        const auto* edge = ON_CurveOnSurface::Cast(curvesA.curves[p]);
        if (!edge) continue;
        for (int q = 0; q < n && !passed; ++q) {
            const auto* neighbour = ON_CurveOnSurface::Cast(curvesI.curves[q]);
            if (!neighbour || !EdgeBoxesOverlap(edge, neighbour, m_positionTolerance)) continue;
            KAM_ON_Surf2SurfMatchingDiag_ptr diagnosis = KAM_ON_Surf2SurfMatchingDiag_ptr::Adopt(
                new KAM_ON_Surf2SurfMatchingDiag(edge, neighbour, false, false));
            if (TestEdgeDiagnosis(*diagnosis)) {
                passed = true;
                opposite = diagnosis->m_oppositeDirections;
            }
        }
    }
    if (passed && m_checkTangency && m_checkAverageNormals) passed = CompareAverageNormals(a, i, opposite);
    return passed;
}

bool KAM_TopologicalSelectionOpImpl::TestEdgeDiagnosis(KAM_ON_Surf2SurfMatchingDiag& d) const {
    const int mask =
        kMatchingPosition | (m_checkTangency ? kMatchingTangency : 0) | (m_checkCurvature ? kMatchingCurvature : 0);
    if (!d.Evaluate(m_numberOfPoints, mask)) return false;
    const int count = d.GetSampleCount();
    if (count < 2) return false;
    const ON_3dPoint *a0 = d.GetSamplePoint(0), *a1 = d.GetSamplePoint(count - 1);
    const ON_3dPoint *b0 = d.GetReferencePoint(0), *b1 = d.GetReferencePoint(count - 1);
    if (!a0 || !a1 || !b0 || !b1) return false;
    // The squared length against the tolerance itself: a stretch shorter than this is a touch.
    if (a0->DistanceTo(*a1) * a0->DistanceTo(*a1) <= m_positionTolerance) return false;
    if (b0->DistanceTo(*b1) * b0->DistanceTo(*b1) <= m_positionTolerance) return false;
    if (!d.IsComputed(kMatchingPosition) || d.PositionExtrema().maximum > m_positionTolerance) return false;
    if (!m_checkTangency && !m_checkCurvature) return true;
    double sign = d.m_oppositeDirections ? 1.0 : -1.0;
    if (d.m_edgeFaceReversed) sign = -sign;
    if (d.m_neighbourFaceReversed) sign = -sign;
    int tangencyFailures = 0, curvatureFailures = 0;
    for (int i = 0;
         i < m_numberOfPoints && tangencyFailures <= kToleratedFailures && curvatureFailures <= kToleratedFailures;
         ++i) {
        if (m_checkTangency) {
            ON_3dVector nA;
            const ON_2dPoint* uv = d.GetReferenceUV(i);
            if (!d.GetSampleNormal(i, nA) || !uv || !d.m_neighbour || !d.m_neighbour->m_s) return false;
            const ON_3dVector nB = d.m_neighbour->m_s->NormalAt(uv->x, uv->y);
            if (Clamped(ON_DotProduct(nA, nB) * sign) < m_tangencyLimit) ++tangencyFailures;
        }
        if (m_checkCurvature) {
            double v = 0.0;
            if (!d.GetCurvatureDeviation(i, v)) return false;
            if (v > m_curvatureTolerance && v - m_curvatureTolerance > kCurvatureSlack) ++curvatureFailures;
        }
    }
    return tangencyFailures <= kToleratedFailures && curvatureFailures <= kToleratedFailures;
}

bool KAM_TopologicalSelectionOpImpl::CompareAverageNormals(int a, int i, bool opposite) {
    ON_3dVector na, ni;
    if (!ComputeAverageNormal(a, na) || !ComputeAverageNormal(i, ni)) return false;
    const double dot = ON_DotProduct(na, ni);
    return Clamped(opposite ? dot : -dot) >= m_tangencyLimit;
}

bool KAM_TopologicalSelectionOpImpl::ComputeAverageNormal(int k, ON_3dVector& normal) {
    if (k < 0 || k >= m_candidates.GetCount() || size_t(k) >= m_averageNormals.size()) return false;
    ON_3dVector& cached = m_averageNormals[size_t(k)];
    if (!cached.IsZero()) {
        normal = cached;
        return true;
    }
    KAM_Rhino_Object_ptr object;
    object = m_candidates[k];
    const ON_Mesh* mesh = GetFirstRenderMesh(object);
    if (!mesh) return false;
    const ON_SimpleArray<ON_3fVector>* normals = nullptr;
    if (mesh->HasFaceNormals())
        normals = &mesh->m_FN;
    else if (mesh->HasVertexNormals())
        normals = &mesh->m_N;
    if (!normals) return false;
    ON_3dVector sum(0, 0, 0);
    for (int f = 0; f < normals->Count(); ++f) sum += ON_3dVector((*normals)[f].x, (*normals)[f].y, (*normals)[f].z);
    if (!sum.Unitize()) return false;
    cached = sum;
    normal = sum;
    return true;
}

void KAM_TopologicalSelectionOpImpl::EnsureDisplay() {
    if (!m_container) m_container = KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
    if (!m_thread) m_thread = std::make_unique<KAM_TopologicalSelectionDisplayThread>(m_container.Get());
}

void KAM_TopologicalSelectionOpImpl::ApplyDisplayAttributes() {
    KAM_DisplayParameterSurface_ptr surface = m_thread->GetSurfaceDisplay();
    surface->m_shaded = m_shadedDisplay;
    surface->m_borderColor = m_resultColor;
    surface->m_isoColor = m_resultColor;
    surface->m_showSegments = false;
    surface->m_showControlPoints = false;
    surface->m_showUV = false;
    m_thread->SetDisplayParameters(surface);
}

bool KAM_TopologicalSelectionOpImpl::AddToDisplayBatch(const KAM_FeatureObj_ptr& member) {
    m_displayBatch.Append(member);
    if (m_displayBatch.GetCount() % kDisplayBatch != 0) return true;
    return FlushDisplayBatch();
}

bool KAM_TopologicalSelectionOpImpl::FlushDisplayBatch() {
    if (m_displayBatch.GetCount() == 0) return true;
    EnsureDisplay();
    if (m_thread->IsRunning()) return false;
    // A missing render mesh is built into the document's cache: here, on this thread, so that the
    // worker and this thread's average normals only read them.
    if (m_shadedDisplay)
        for (int k = 0; k < m_displayBatch.GetCount(); ++k) {
            KAM_Rhino_Object_ptr object;
            object = m_displayBatch[k];
            (void)GetFirstRenderMesh(object);
        }
    ApplyDisplayAttributes();
    (void)m_thread->SetObjects(m_displayBatch);
    if (!m_thread->Start()) (void)m_thread->BuildDisplayables();
    m_displayBatch.Empty();
    return true;
}

bool KAM_TopologicalSelectionOpImpl::StartDisplayThread() {
    EnsureDisplay();
    const bool flagsFit = int(m_chainFlags.size()) == m_candidates.GetCount();
    if (!m_thread->SetObjects(flagsFit ? m_candidates : KAM_FeatureList(10), flagsFit ? m_chainFlags.data() : nullptr))
        return false;
    ApplyDisplayAttributes();
    if (m_thread->IsRunning()) return false;
    return m_thread->BuildDisplayables();
}

int KAM_TopologicalSelectionOpImpl::SelectResultsInDocument() {
    KAM_WaitCursor wait;
    int selected = 0;
    for (int k = 0; k < m_candidates.GetCount() && size_t(k) < m_chainFlags.size(); ++k) {
        if (!m_chainFlags[size_t(k)]) continue;
        const auto* w = KAM_KindCast<const KAM_Rhino_Object>(m_candidates[k].Get());
        CRhinoObject* host = w ? w->GetHostObject() : nullptr;
        if (host && host->Select(true, true, true, false) > 0) ++selected;
    }
    return selected;
}

void KAM_TopologicalSelectionOpImpl::WaitForDisplayThread() {
    if (m_thread && m_thread->GetHandle()) m_thread->Stop(true);
}

void KAM_TopologicalSelectionOpImpl::ClearDisplay() {
    if (!m_container) return;
    (void)m_container->RemoveByKind(nullptr, false);
    m_container->Redraw();
}
