// KAM_ON_Surf2MultSurfMatchingDiag: a surface edge against several neighbouring edges; see
// surf2mult_surf_matching_diag.h.
#include "analysis/geometry/surf2mult_surf_matching_diag.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "analysis/geometry/common_intervals.h"
#include "analysis/geometry/continuity_measures.h"
#include "analysis/geometry/curve_on_surface_distance_analyzer.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/geometry/surface_matching_measures.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "kernel/queries/curve_on_surface.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_interval.h"

namespace {

bool HasAllParts(const ON_CurveOnSurface* c) { return c && c->m_c2 && c->m_c3 && c->m_s; }

double OtherSide(double x, const ON_Interval& domain) {
    if (std::fabs(x - domain.Min()) < 1e-5) return domain.Max();
    if (std::fabs(x - domain.Max()) < 1e-5) return domain.Min();
    return KAM_UNSET_VALUE;
}

}  // namespace

KAM_ON_Surf2MultSurfMatchingDiag::KAM_ON_Surf2MultSurfMatchingDiag(const ON_CurveOnSurface* edge, int count,
                                                                   const ON_CurveOnSurface* const* references)
    : KAM_ON_SurfaceNeighbourDiagBase(edge, false) {
    m_referenceCount = CopyPointerArray(references, count, m_references);
    Reset();
}

KAM_ON_Surf2MultSurfMatchingDiag::~KAM_ON_Surf2MultSurfMatchingDiag() {
    Reset();
    delete[] m_references;
}

bool KAM_ON_Surf2MultSurfMatchingDiag::HasValidInput() const {
    if (!EdgeIsComplete() || !m_references || m_referenceCount <= 0) return false;
    for (int i = 0; i < m_referenceCount; ++i)
        if (!HasAllParts(m_references[i])) return false;
    return true;
}

int KAM_ON_Surf2MultSurfMatchingDiag::GetReferenceIndex(int i) const {
    return i >= 0 && i < m_referenceIndex.GetCount() && i < GetSampleCount() ? m_referenceIndex[i] : -1;
}

void KAM_ON_Surf2MultSurfMatchingDiag::Reset() {
    KAM_ON_SurfaceNeighbourDiagBase::Reset();
    m_referenceIndex.SetCount(0);
}

bool KAM_ON_Surf2MultSurfMatchingDiag::GetOverlapInterval(ON_Interval& interval) const {
    if (!HasValidInput()) return false;
    ON_Interval result;  // empty
    for (int i = 0; i < m_referenceCount; ++i) {
        ON_Interval piece = m_edge->m_c3->Domain();
        if (!GetCommonParameterInterval(m_edge->m_c3, m_references[i]->m_c3, piece, true, 1e-6)) return false;
        if (result.IsEmptyInterval())
            result = ON_Interval(piece.Min(), piece.Max());
        else
            result.Union(piece);
    }
    interval = result;
    return true;
}

bool KAM_ON_Surf2MultSurfMatchingDiag::FindNearestReference(int k) {
    const ON_3dPoint& pk = m_samplePoints[k];
    double best = KAM_UNSET_VALUE;
    int index = -1;
    double keptT = 0;
    ON_2dPoint keptUV;
    ON_3dPoint keptPoint;
    for (int i = 0; i < m_referenceCount; ++i) {
        const ON_CurveOnSurface& r = *m_references[i];
        const bool closedU = r.m_s->IsClosed(0), closedV = r.m_s->IsClosed(1);
        double t3 = 0;
        ON_3dPoint q;
        if (!r.m_c3->GetClosestPoint(pk, &t3) || !r.m_c3->EvPoint(t3, q)) return false;
        const double d = (pk.x - q.x) * (pk.x - q.x) + (pk.y - q.y) * (pk.y - q.y) + (pk.z - q.z) * (pk.z - q.z);
        if (!(d < best)) continue;
        double u = 0, v = 0, t = 0;
        ON_3dPoint a;
        if (!r.m_s->GetClosestPoint(q, &u, &v) || !r.m_c2->GetClosestPoint(ON_3dPoint(u, v, 0), &t) ||
            !r.m_c2->EvPoint(t, a))
            return false;
        if (closedU || closedV) {
            double e = (u - a.x) * (u - a.x) + (v - a.y) * (v - a.y);
            if (e > 0.001) {
                for (int dir = 0; dir < 2; ++dir) {
                    if (!(dir == 0 ? closedU : closedV)) continue;
                    const double other = OtherSide(dir == 0 ? u : v, r.m_s->Domain(dir));
                    if (other == KAM_UNSET_VALUE) continue;
                    const ON_3dPoint b = dir == 0 ? ON_3dPoint(other, v, 0) : ON_3dPoint(u, other, 0);
                    double t2 = 0;
                    ON_3dPoint c;
                    if (!r.m_c2->GetClosestPoint(b, &t2) || !r.m_c2->EvPoint(t2, c)) continue;
                    const double e2 = (b.x - c.x) * (b.x - c.x) + (b.y - c.y) * (b.y - c.y);
                    if (e2 < e) {
                        a = c;
                        t = t2;
                        e = e2;
                    }
                }
            }
        }
        ON_3dPoint p;
        if (!r.m_s->EvPoint(a.x, a.y, p)) return false;
        keptT = t;
        keptUV = ON_2dPoint(a.x, a.y);
        keptPoint = p;
        index = i;
        best = d;
    }
    if (index < 0) return false;
    m_referenceParameters.Append(keptT);
    m_referenceUVs.Append(keptUV);
    m_referencePoints.Append(keptPoint);
    m_referenceIndex[k] = index;
    return true;
}

void KAM_ON_Surf2MultSurfMatchingDiag::RefineReferences() {
    // One converted curve and analyzer per reference, made when a sample first needs it.
    std::vector<std::unique_ptr<KAM_CurveOnSurface>> curves(static_cast<size_t>(m_referenceCount));
    for (int k = 0; k < GetSampleCount(); ++k) {
        const int r = m_referenceIndex[k];
        if (r < 0 || r >= m_referenceCount) continue;
        auto& curve = curves[static_cast<size_t>(r)];
        if (!curve) {
            auto fresh = std::make_unique<KAM_CurveOnSurface>();
            if (!ConvertONCurveOnSurfaceToCurveOnSurface(*m_references[r], *fresh)) continue;
            curve = std::move(fresh);
        }
        const KAM_CurveOnSurfaceDistanceAnalyzer analyzer(curve.get());
        const ON_3dPoint& pk = m_samplePoints[k];
        KAM_Point3d q;
        double t = KAM_UNSET_VALUE;
        if (!analyzer.ClosestPoint({pk.x, pk.y, pk.z}, q, m_referenceParameters[k], &t)) continue;
        ON_3dPoint a, p;
        if (!m_references[r]->m_c2->EvPoint(t, a) || !m_references[r]->m_s->EvPoint(a.x, a.y, p)) continue;
        m_referenceParameters[k] = t;
        m_referenceUVs[k] = ON_2dPoint(a.x, a.y);
        m_referencePoints[k] = p;
    }
}

bool KAM_ON_Surf2MultSurfMatchingDiag::FindReferencePoints() {
    if (!HasValidInput()) return false;
    const int n = GetSampleCount();
    m_referenceIndex.SetCount(n);
    if (m_referenceIndex.GetCount() != n) return false;
    for (int k = 0; k < n; ++k) m_referenceIndex[k] = -1;
    for (int k = 0; k < n; ++k)
        if (!FindNearestReference(k)) return false;
    RefineReferences();
    return true;
}

const ON_Surface* KAM_ON_Surf2MultSurfMatchingDiag::ReferenceSurface(int k) const {
    const int r = GetReferenceIndex(k);
    return r >= 0 && r < m_referenceCount && m_references[r] ? m_references[r]->m_s : nullptr;
}

bool KAM_ON_Surf2MultSurfMatchingDiag::GetTangencyDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.tangency, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2MultSurfMatchingDiag::GetCurvatureDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.curvature, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2MultSurfMatchingDiag::GetFlowDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.flow, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2MultSurfMatchingDiag::GetG4Deviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.g4, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2MultSurfMatchingDiag::GetGaussianDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.gaussian, GetSampleCount(), i, value);
}
