// Utilities on host polyline curves.
#include "analysis/geometry/polyline_utilities.h"

#include <cmath>
#include <memory>

#include "document/geometry/cv_picking.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// A polyline is straight when no vertex leaves the chord by more than this.
constexpr double kStraightTolerance = 1.0 / 4294967296.0;  // 2^-32
// A turn back by at most 0.1 degree makes a spike.
constexpr double kSpikeAngle = 0.1 * ON_PI / 180.0;
// The projection lines of ProjectPolylineAlongVectorAndSplice reach this far along the vector.
constexpr double kProjectionReach = 999999.99;

ON_PolylineCurve* FromRange(const ON_PolylineCurve& A, int first, int last) {
    auto* out = new ON_PolylineCurve();
    const bool has_parameters = A.m_t.Count() == A.PointCount();
    for (int i = first; i <= last; ++i) {
        out->m_pline.Append(A.m_pline[i]);
        out->m_t.Append(has_parameters ? A.m_t[i] : i);
    }
    out->m_dim = A.m_dim;
    return out;
}

// The index of A's vertex nearest p (the first of equal ones) and its distance.
int NearestVertex(const ON_PolylineCurve& A, const ON_3dPoint& p, double& distance) {
    int best = -1;
    distance = 0.0;
    for (int i = 0; i < A.PointCount(); ++i) {
        const double d = A.m_pline[i].DistanceTo(p);
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

// The start tangent of the arc through a, b, c; the chord's direction when they lie on one line.
ON_3dVector ArcStartTangent(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    ON_Arc arc;
    ON_3dVector tangent = arc.Create(a, b, c) ? arc.TangentAt(arc.DomainRadians()[0]) : b - a;
    if (!tangent.Unitize()) return ON_3dVector(0, 0, 0);
    return tangent;
}

double DistanceToPolyline(const ON_PolylineCurve& A, int first, int last, const ON_3dPoint& p) {
    double best = A.m_pline[first].DistanceTo(p);
    for (int i = first; i < last; ++i) best = std::fmin(best, ON_Line(A.m_pline[i], A.m_pline[i + 1]).DistanceTo(p));
    return best;
}

}  // namespace

int CountPolylineIntersections(const ON_PolylineCurve* A, const ON_PolylineCurve* B) {
    if (!A || !B || A->PointCount() < 2 || B->PointCount() < 2) return 0;
    const ON_BoundingBox a = A->BoundingBox(), b = B->BoundingBox();
    for (int k = 0; k < 3; ++k)
        if (a.m_min[k] > b.m_max[k] || b.m_min[k] > a.m_max[k]) return 0;
    int count = 0;
    ON_3dPoint previous;
    for (int i = 0; i + 1 < A->PointCount(); ++i) {
        const ON_Line sa(A->m_pline[i], A->m_pline[i + 1]);
        for (int j = 0; j + 1 < B->PointCount(); ++j) {
            ON_3dPoint hit;
            if (!IntersectLineSegments(sa, ON_Line(B->m_pline[j], B->m_pline[j + 1]), hit)) continue;
            if (count == 0 || hit.DistanceTo(previous) >= kPolylineCoincidence) ++count;
            previous = hit;
        }
    }
    return count;
}

bool IntersectPolylineWithPlane(const ON_PolylineCurve* A, const ON_Plane* plane, ON_3dPoint& point) {
    if (!A || !plane || A->PointCount() < 2) return false;
    for (int i = 0; i + 1 < A->PointCount(); ++i) {
        const ON_Line segment(A->m_pline[i], A->m_pline[i + 1]);
        double t = 0.0;
        if (!ON_Intersect(segment, *plane, &t)) {
            // Parallel: only a segment in the plane meets it.
            if (std::fabs(plane->DistanceTo(segment.from)) > ON_ZERO_TOLERANCE) continue;
            t = 0.0;
        }
        if (t >= 0.0 && t <= 1.0) {
            point = segment.PointAt(t);
            return true;
        }
    }
    return false;
}

bool GetPolylineEndTangents(const ON_PolylineCurve* A, ON_3dVector& start, ON_3dVector& end) {
    if (!A) return false;
    const int n = A->PointCount();
    if (n < 2) return false;
    const ON_Polyline& p = A->m_pline;
    ON_3dVector s, e;
    if (n == 2 || A->IsLinear(kStraightTolerance)) {
        s = p[1] - p[0];
        if (!s.Unitize()) return false;
        e = -s;
    } else {
        s = ArcStartTangent(p[0], p[1], p[2]);
        e = ArcStartTangent(p[n - 1], p[n - 2], p[n - 3]);
        if (s.IsTiny(0.0) || e.IsTiny(0.0)) return false;
    }
    start = s;
    end = e;
    return true;
}

ON_PolylineCurve* ExtractSubPolyline(const ON_PolylineCurve* A, int first, int last) {
    if (!A || first < 0 || first >= last || last >= A->PointCount()) return nullptr;
    return FromRange(*A, first, last);
}

ON_PolylineCurve* ExtractPolylineInInterval(const ON_PolylineCurve* A, const ON_Interval& I) {
    if (!A || !I.IsValid() || A->m_t.Count() != A->PointCount()) return nullptr;
    const ON_Interval d = A->Domain();
    if (std::fabs(I[0] - d[0]) <= kPolylineCoincidence && std::fabs(I[1] - d[1]) <= kPolylineCoincidence)
        return new ON_PolylineCurve(*A);
    auto out = std::make_unique<ON_PolylineCurve>();
    out->m_dim = A->m_dim;
    for (int i = 0; i < A->PointCount(); ++i) {
        if (A->m_t[i] < I[0] || A->m_t[i] > I[1]) continue;
        out->m_pline.Append(A->m_pline[i]);
        out->m_t.Append(A->m_t[i]);
    }
    return out->PointCount() >= 2 ? out.release() : nullptr;
}

ON_PolylineCurve* SplicePolyline(const ON_PolylineCurve* A, const ON_PolylineCurve* B, double tol) {
    if (!A || !B || A->PointCount() < 1 || B->PointCount() < 1) return nullptr;
    const int n = A->PointCount(), m = B->PointCount();
    double cF = 0.0, cM = 0.0, cE = 0.0;
    int iF = NearestVertex(*A, B->m_pline[0], cF);
    (void)NearestVertex(*A, B->m_pline[m / 2], cM);  // only its distance counts
    int iE = NearestVertex(*A, B->m_pline[m - 1], cE);
    const bool ok = cF <= tol ? (cM <= tol || cE <= tol) : (cM <= tol && cE <= tol);
    if (!ok) return nullptr;
    ON_PolylineCurve copy(*B);
    if (iE < iF) {
        copy.Reverse();
        std::swap(iF, iE);
    }
    std::unique_ptr<ON_PolylineCurve> result;
    if (iF == 0) {
        if (iE >= n - 1) return nullptr;
        result = std::make_unique<ON_PolylineCurve>(copy);
        std::unique_ptr<ON_PolylineCurve> tail(FromRange(*A, iE, n - 1));
        (void)result->Append(*tail);  // the tail has points
    } else if (iF > 0 && iF < n && iE == n - 1) {
        result.reset(FromRange(*A, 0, iF));
        (void)result->Append(copy);  // B has points
    } else if (iF >= 0 && iE < n) {
        result.reset(FromRange(*A, 0, iF));
        (void)result->Append(copy);
        std::unique_ptr<ON_PolylineCurve> tail(FromRange(*A, iE, n - 1));
        (void)result->Append(*tail);
    } else {
        return nullptr;
    }
    return result.release();
}

ON_PolylineCurve* ProjectPolylineAlongVectorAndSplice(const ON_PolylineCurve* A, const ON_PolylineCurve* B,
                                                      const ON_3dVector& d, double tol) {
    if (!A || !B || !(d.Length() >= kPolylineCoincidence)) return nullptr;
    ON_3dPointArray moved;
    for (int i = 0; i < B->PointCount(); ++i) {
        const ON_3dPoint& q = B->m_pline[i];
        const ON_Line line(q - d * kProjectionReach, q + d * kProjectionReach);
        double distance = 0.0;
        ON_3dPoint foot = q;
        if (FindClosestPolylineSegment(line, *A, distance, foot) >= 0) moved.Append(foot);
    }
    if (moved.Count() == 0) return nullptr;
    const ON_PolylineCurve projected(moved);
    return SplicePolyline(A, &projected, tol);
}

bool PolylinesCoincide(const ON_PolylineCurve& A, const ON_PolylineCurve& B) {
    const int n = A.PointCount();
    if (n != B.PointCount()) return false;
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint& p = A.m_pline[i];
        if (p.DistanceTo(B.m_pline[i]) > kPolylineCoincidence &&
            p.DistanceTo(B.m_pline[n - 1 - i]) > kPolylineCoincidence)
            return false;
    }
    return true;
}

bool CleanPolyline(ON_PolylineCurve& A) {
    if (A.PointCount() < 3) return false;
    if (A.m_t.Count() != A.PointCount()) A = ON_3dPointArray(A.m_pline);
    bool changed = A.RemoveShortSegments(kPolylineCoincidence);
    auto remove = [&](int i) {
        A.m_pline.Remove(i);
        A.m_t.Remove(i);
        changed = true;
    };
    int n = A.PointCount();
    if (n == 3) {
        if (A.m_pline[0].DistanceTo(A.m_pline[2]) <= kPolylineCoincidence) remove(2);
    } else if (n > 3) {
        // The ends against the inner points 1..n-2 as they were.
        const ON_PolylineCurve inner(A.m_pline);
        const bool last_on = DistanceToPolyline(inner, 1, n - 2, A.m_pline[n - 1]) <= kPolylineCoincidence;
        const bool first_on = DistanceToPolyline(inner, 1, n - 2, A.m_pline[0]) <= kPolylineCoincidence;
        if (last_on) remove(n - 1);
        if (first_on) remove(0);
    }
    for (int i = 1; i <= A.PointCount() - 2; ++i) {
        ON_3dVector back = A.m_pline[i] - A.m_pline[i - 1], ahead = A.m_pline[i] - A.m_pline[i + 1];
        if (!back.Unitize() || !ahead.Unitize()) continue;
        if (std::acos(std::fmax(-1.0, std::fmin(1.0, back * ahead))) <= kSpikeAngle) remove(i);
    }
    if (!A.IsValid()) {
        const int dimension = A.m_dim;
        A = ON_3dPointArray(A.m_pline);
        (void)A.ChangeDimension(dimension);  // the dimension it had, 2 or 3
        return true;
    }
    return changed;
}
