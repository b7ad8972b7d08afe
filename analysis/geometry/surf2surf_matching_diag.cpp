// KAM_ON_Surf2SurfMatchingDiag: a surface edge against one neighbouring edge, all six orders; see
// surf2surf_matching_diag.h.
#include "analysis/geometry/surf2surf_matching_diag.h"

#include <cmath>

#include "analysis/geometry/common_intervals.h"
#include "analysis/geometry/continuity_measures.h"
#include "analysis/geometry/curve_on_surface_distance_analyzer.h"
#include "analysis/geometry/surface_matching_measures.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "kernel/queries/curve_on_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_surface_proxy.h"

namespace {

KAM_Point3d ToKam(const ON_3dPoint& p) { return {p.x, p.y, p.z}; }

bool HasAllParts(const ON_CurveOnSurface* c) { return c && c->m_c2 && c->m_c3 && c->m_s; }

// Another side of a closed direction when x lies on one end of its domain; unset otherwise.
double OtherSide(double x, const ON_Interval& domain) {
    if (std::fabs(x - domain.Min()) < 1e-5) return domain.Max();
    if (std::fabs(x - domain.Max()) < 1e-5) return domain.Min();
    return KAM_UNSET_VALUE;
}

}  // namespace

bool ReadMatchingSeries(const ON_SimpleArray<double>& series, int count, int i, double& value) {
    if (i < 0 || i >= count || i >= series.Count()) return false;
    value = series[i];
    return true;
}

bool IsReversedBrepFace(const ON_Surface* surface) {
    if (const ON_SurfaceProxy* proxy = ON_SurfaceProxy::Cast(surface)) surface = proxy->ProxySurface();
    const ON_BrepFace* face = ON_BrepFace::Cast(surface);
    return face && face->m_bRev;
}

KAM_ON_Surf2SurfMatchingDiag::KAM_ON_Surf2SurfMatchingDiag() { Reset(); }

KAM_ON_Surf2SurfMatchingDiag::KAM_ON_Surf2SurfMatchingDiag(const ON_CurveOnSurface* edge,
                                                           const ON_CurveOnSurface* neighbour, bool ownsEdge,
                                                           bool ownsNeighbour)
    : KAM_ON_SurfaceNeighbourDiagBase(edge, ownsEdge), m_neighbour(neighbour), m_ownsNeighbour(ownsNeighbour) {
    Reset();
}

KAM_ON_Surf2SurfMatchingDiag::~KAM_ON_Surf2SurfMatchingDiag() {
    Reset();
    if (m_ownsNeighbour) delete m_neighbour;
}

bool KAM_ON_Surf2SurfMatchingDiag::HasValidInput() const { return EdgeIsComplete() && HasAllParts(m_neighbour); }

void KAM_ON_Surf2SurfMatchingDiag::Reset() {
    KAM_ON_SurfaceNeighbourDiagBase::Reset();
    m_edgeFaceReversed = m_neighbourFaceReversed = m_oppositeDirections = false;
}

bool KAM_ON_Surf2SurfMatchingDiag::GetOverlapInterval(ON_Interval& interval) const {
    if (!HasValidInput()) return false;
    interval = m_edge->m_c3->Domain();
    return GetCommonParameterInterval(m_edge->m_c3, m_neighbour->m_c3, interval, true, 1e-6);
}

bool KAM_ON_Surf2SurfMatchingDiag::ProjectSampleOntoNeighbour(int i, bool closedU, bool closedV, double& t,
                                                              ON_2dPoint& uv, ON_3dPoint& point) const {
    const ON_3dPoint* sample = GetSamplePoint(i);
    if (!sample) return false;
    double s = 0;
    ON_3dPoint p;
    if (!m_neighbour->m_c3->GetClosestPoint(*sample, &s) || !m_neighbour->m_c3->EvPoint(s, p)) return false;
    double u = 0, v = 0;
    if (!m_neighbour->m_s->GetClosestPoint(p, &u, &v)) return false;
    double tt = 0;
    ON_3dPoint q;
    if (!m_neighbour->m_c2->GetClosestPoint(ON_3dPoint(u, v, 0), &tt) || !m_neighbour->m_c2->EvPoint(tt, q))
        return false;
    double e = (q.x - u) * (q.x - u) + (q.y - v) * (q.y - v);
    if ((closedU || closedV) && e > 0.001) {
        // The surface's closest point may lie on the seam's other side from the trim curve.
        for (int dir = 0; dir < 2; ++dir) {
            if (!(dir == 0 ? closedU : closedV)) continue;
            const double other = OtherSide(dir == 0 ? u : v, m_neighbour->m_s->Domain(dir));
            if (other == KAM_UNSET_VALUE) continue;
            const ON_3dPoint b = dir == 0 ? ON_3dPoint(other, v, 0) : ON_3dPoint(u, other, 0);
            double t2 = 0;
            ON_3dPoint q2;
            if (!m_neighbour->m_c2->GetClosestPoint(b, &t2) || !m_neighbour->m_c2->EvPoint(t2, q2)) continue;
            const double e2 = (q2.x - b.x) * (q2.x - b.x) + (q2.y - b.y) * (q2.y - b.y);
            if (e2 < e) {
                q = q2;
                e = e2;
            }
        }
    }
    ON_3dPoint r;
    if (!m_neighbour->m_s->EvPoint(q.x, q.y, r)) return false;
    t = tt;
    uv = ON_2dPoint(q.x, q.y);
    point = r;
    return true;
}

bool KAM_ON_Surf2SurfMatchingDiag::FindReferencePoints() {
    if (!HasValidInput()) return false;
    KAM_CurveOnSurface kernelCurve;
    if (!ConvertONCurveOnSurfaceToCurveOnSurface(*m_neighbour, kernelCurve)) return false;
    const bool closedU = m_neighbour->m_s->IsClosed(0), closedV = m_neighbour->m_s->IsClosed(1);
    const KAM_CurveOnSurfaceDistanceAnalyzer analyzer(&kernelCurve);
    for (int i = 0; i < GetSampleCount(); ++i) {
        double t = 0;
        ON_2dPoint uv;
        ON_3dPoint point;
        if (!ProjectSampleOntoNeighbour(i, closedU, closedV, t, uv, point)) return false;
        KAM_Point3d q;
        double refined = KAM_UNSET_VALUE;
        if (analyzer.ClosestPoint(ToKam(m_samplePoints[i]), q, t, &refined)) {
            ON_3dPoint trim, surfacePoint;
            if (!m_neighbour->m_c2->EvPoint(refined, trim) || !m_neighbour->m_s->EvPoint(trim.x, trim.y, surfacePoint))
                return false;
            // Newton may run across the seam of a closed surface to another stationary point.
            const double d = surfacePoint.DistanceTo(m_samplePoints[i]);
            if (!((closedU || closedV) && d * d > 0.01)) {
                t = refined;
                uv = ON_2dPoint(trim.x, trim.y);
                point = surfacePoint;
            }
        }
        m_referenceParameters.Append(t);
        m_referenceUVs.Append(uv);
        m_referencePoints.Append(point);
    }
    return true;
}

const ON_Surface* KAM_ON_Surf2SurfMatchingDiag::ReferenceSurface(int) const {
    return m_neighbour ? m_neighbour->m_s : nullptr;
}

bool KAM_ON_Surf2SurfMatchingDiag::ComputeDeviations(int bits) {
    if (!KAM_ON_SurfaceNeighbourDiagBase::ComputeDeviations(bits)) return false;
    if (bits != 0) UpdateOrientationFlags();
    return true;
}

void KAM_ON_Surf2SurfMatchingDiag::UpdateOrientationFlags() {
    m_oppositeDirections = IsComputed(kMatchingPosition);
    if (!m_oppositeDirections) return;
    m_edgeFaceReversed = IsReversedBrepFace(m_edge->m_s);
    m_neighbourFaceReversed = IsReversedBrepFace(m_neighbour->m_s);
    const int m = GetSampleCount() / 2;
    ON_3dPoint p;
    ON_3dVector t1, t2;
    if (!m_edge->EvTangent(GetSampleParameter(m), p, t1) || !m_neighbour->EvTangent(GetReferenceParameter(m), p, t2)) {
        m_oppositeDirections = false;
        return;
    }
    if (m_edgeFaceReversed != m_neighbourFaceReversed) t1 = -t1;
    m_oppositeDirections = ON_DotProduct(t1, t2) < -0.5;
}

bool KAM_ON_Surf2SurfMatchingDiag::GetTangentDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.tangency, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2SurfMatchingDiag::GetCurvatureDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.curvature, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2SurfMatchingDiag::GetG3Deviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.flow, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2SurfMatchingDiag::GetG4Deviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.g4, GetSampleCount(), i, value);
}
bool KAM_ON_Surf2SurfMatchingDiag::GetGaussianDeviation(int i, double& value) const {
    return ReadMatchingSeries(m_series.gaussian, GetSampleCount(), i, value);
}
