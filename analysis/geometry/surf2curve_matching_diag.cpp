// The diagnoses of a surface edge against one or several plain curves; see surf2curve_matching_diag.h.
#include "analysis/geometry/surf2curve_matching_diag.h"

#include <new>

#include "analysis/geometry/common_intervals.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_interval.h"

namespace {

bool IsPolylineCurve(const ON_Curve& curve) { return curve.IsPolyline() >= 2; }

bool ComputePositions(const KAM_ON_SurfaceMatchingDiagBase& diag, const ON_Polyline& references,
                      KAM_MatchingExtrema& extrema, int bits) {
    if (bits == 0 || !(bits & kMatchingPosition)) return true;
    extrema.Reset();
    const int n = diag.GetSampleCount();
    if (references.Count() < n) return false;
    for (int i = 0; i < n; ++i) extrema.Update(diag.GetSamplePoint(i)->DistanceTo(references[i]), i);
    return true;
}

bool ClosestOnCurve(const ON_Curve& curve, const ON_3dPoint& p, double& t, ON_3dPoint& q) {
    return curve.GetClosestPoint(p, &t) && curve.EvPoint(t, q);
}

}  // namespace

// One neighbour curve

KAM_ON_Surf2CurveMatchingDiag::KAM_ON_Surf2CurveMatchingDiag(const ON_CurveOnSurface* edge, const ON_Curve* curve)
    : KAM_ON_SurfaceMatchingDiagBase(edge, false), m_neighbour(curve) {
    Reset();
}

KAM_ON_Surf2CurveMatchingDiag::~KAM_ON_Surf2CurveMatchingDiag() {
    if (m_ownsNeighbour) delete m_neighbour;
}

bool KAM_ON_Surf2CurveMatchingDiag::HasValidInput() const { return EdgeIsComplete() && m_neighbour; }

bool KAM_ON_Surf2CurveMatchingDiag::IsComputed(int bits) const {
    return bits == kMatchingPosition && m_position.IsComputed();
}

bool KAM_ON_Surf2CurveMatchingDiag::GetOverlapInterval(ON_Interval& interval) const {
    if (!HasValidInput()) return false;
    interval = m_edge->m_c3->Domain();
    return GetCommonParameterInterval(m_edge->m_c3, m_neighbour, interval, !IsPolylineCurve(*m_neighbour), 1e-6);
}

bool KAM_ON_Surf2CurveMatchingDiag::FindReferencePoints() {
    if (!m_neighbour) return false;
    for (int i = 0; i < GetSampleCount(); ++i) {
        double t = 0;
        ON_3dPoint q;
        if (!ClosestOnCurve(*m_neighbour, m_samplePoints[i], t, q)) return false;
        m_referenceParameters.Append(t);
        m_referencePoints.Append(q);
    }
    return true;
}

bool KAM_ON_Surf2CurveMatchingDiag::ComputeDeviations(int bits) {
    return ComputePositions(*this, m_referencePoints, m_position, bits);
}

// Several neighbour curves

KAM_ON_Surf2MultCurveMatchingDiag::KAM_ON_Surf2MultCurveMatchingDiag(const ON_CurveOnSurface* edge, int count,
                                                                     const ON_Curve* const* curves)
    : KAM_ON_SurfaceMatchingDiagBase(edge, false) {
    m_curveCount = CopyPointerArray(curves, count, m_curves);
    Reset();
}

KAM_ON_Surf2MultCurveMatchingDiag::~KAM_ON_Surf2MultCurveMatchingDiag() {
    Reset();
    delete[] m_curves;
}

bool KAM_ON_Surf2MultCurveMatchingDiag::HasValidInput() const {
    if (!EdgeIsComplete() || !m_curves || m_curveCount <= 0) return false;
    for (int i = 0; i < m_curveCount; ++i)
        if (!m_curves[i]) return false;
    return true;
}

bool KAM_ON_Surf2MultCurveMatchingDiag::IsComputed(int bits) const {
    return bits == kMatchingPosition && m_position.IsComputed();
}

void KAM_ON_Surf2MultCurveMatchingDiag::Reset() {
    KAM_ON_SurfaceMatchingDiagBase::Reset();
    m_nearestCurve.SetCount(0);
}

int KAM_ON_Surf2MultCurveMatchingDiag::GetNearestCurve(int i) const {
    return i >= 0 && i < m_nearestCurve.GetCount() ? m_nearestCurve[i] : -1;
}

bool KAM_ON_Surf2MultCurveMatchingDiag::GetOverlapInterval(ON_Interval& interval) const {
    if (!HasValidInput()) return false;
    const ON_Interval domain = m_edge->m_c3->Domain();
    if (!domain.IsValid() || domain.Length() < 1e-6) return false;
    ON_Interval result;  // empty
    for (int i = 0; i < m_curveCount; ++i) {
        ON_Interval piece = domain;
        if (!GetCommonParameterInterval(m_edge->m_c3, m_curves[i], piece, !IsPolylineCurve(*m_curves[i]), 1e-6))
            return false;
        if (result.IsEmptyInterval())
            result = ON_Interval(piece.Min(), piece.Max());
        else
            result.Union(piece);
    }
    interval = result;
    return true;
}

bool KAM_ON_Surf2MultCurveMatchingDiag::FindReferencePoints() {
    if (!m_curves || m_curveCount <= 0) return false;
    for (int i = 0; i < m_curveCount; ++i)
        if (!m_curves[i]) return false;
    const int n = GetSampleCount();
    m_nearestCurve.SetCount(n);
    for (int k = 0; k < n; ++k) {
        int best = -1;
        double bestDistance = 0, bestParameter = 0;
        ON_3dPoint bestPoint;
        for (int i = 0; i < m_curveCount; ++i) {
            double t = 0;
            ON_3dPoint q;
            if (!ClosestOnCurve(*m_curves[i], m_samplePoints[k], t, q)) return false;
            const double d = m_samplePoints[k].DistanceTo(q);
            if (best < 0 || d * d < bestDistance) {
                best = i;
                bestDistance = d * d;
                bestParameter = t;
                bestPoint = q;
            }
        }
        m_nearestCurve[k] = best;
        m_referenceParameters.Append(bestParameter);
        m_referencePoints.Append(bestPoint);
    }
    return true;
}

bool KAM_ON_Surf2MultCurveMatchingDiag::ComputeDeviations(int bits) {
    return ComputePositions(*this, m_referencePoints, m_position, bits);
}
