#include "analysis/geometry/oversketch.h"

#include <memory>
#include <utility>

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kShortestDirection = 1e-5;
// The line of sight reaches this far along the direction to both sides.
constexpr double kReach = 999999.99;
constexpr double kParameterSlack = 1e-5;

// The index of the vertex nearest p (first of equal distances) and its distance.
int Nearest(const ON_PolylineCurve& A, const ON_3dPoint& p, double& distance) {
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

std::unique_ptr<ON_PolylineCurve> Range(const ON_PolylineCurve& A, int first, int last) {
    ON_3dPointArray points;
    for (int i = first; i <= last; ++i) points.Append(A.m_pline[i]);
    return std::make_unique<ON_PolylineCurve>(points);
}

}  // namespace

ON_PolylineCurve* MergeOversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke,
                                          double tol) {
    if (!existing || !stroke || existing->PointCount() < 1 || stroke->PointCount() < 1) return nullptr;
    const int n = existing->PointCount(), m = stroke->PointCount();
    double dS = 0, dM = 0, dE = 0;
    int b = Nearest(*existing, stroke->m_pline[0], dS);
    (void)Nearest(*existing, stroke->m_pline[m / 2], dM);
    int f = Nearest(*existing, stroke->m_pline[m - 1], dE);
    const int near = (dS <= tol ? 1 : 0) + (dM <= tol ? 1 : 0) + (dE <= tol ? 1 : 0);
    if (near < 2) return nullptr;
    ON_PolylineCurve copy(*stroke);
    if (f < b) {
        (void)copy.Reverse();
        std::swap(b, f);
    }
    if (b < 0 || f < 0 || b >= n || f >= n) return nullptr;
    std::unique_ptr<ON_PolylineCurve> out;
    if (b == 0) {
        out = std::make_unique<ON_PolylineCurve>(copy);
        (void)out->Append(*Range(*existing, f, n - 1));
    } else if (f == n - 1) {
        out = Range(*existing, 0, b);
        (void)out->Append(copy);
    } else {
        out = Range(*existing, 0, b);
        (void)out->Append(copy);
        (void)out->Append(*Range(*existing, f, n - 1));
    }
    return out.release();
}

ON_PolylineCurve* OversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke,
                                     const ON_3dVector& direction, double tol) {
    if (!existing || !stroke || !(direction.Length() >= kShortestDirection)) return nullptr;
    ON_3dPointArray moved;
    for (int i = 0; i < stroke->PointCount(); ++i) {
        const ON_3dPoint& q = stroke->m_pline[i];
        const ON_Line sight(q - direction * kReach, q + direction * kReach);
        ON_3dPoint foot = q;
        double best = -1.0;
        for (int k = 0; k < existing->PointCount(); ++k) {
            const ON_3dPoint& v = existing->m_pline[k];
            double t = 0.0;
            if (!sight.ClosestPointTo(v, &t) || t < -kParameterSlack || t > 1.0 + kParameterSlack) continue;
            const ON_3dPoint at = sight.PointAt(t);
            const double d = at.DistanceTo(v);
            if (best < 0 || d < best) {
                best = d;
                foot = at;
            }
        }
        moved.Append(foot);
    }
    const ON_PolylineCurve moved_stroke(moved);
    return MergeOversketchPolyline(existing, &moved_stroke, tol);
}
