// Bezier control row operations: degree elevation and reduction to the end data.
#include "kernel/patches/bezier_rows.h"

#include <algorithm>
#include <cmath>

namespace {

// The most end conditions the reduction keeps at one end: position and three derivatives.
constexpr int kMaxEndConditions = 4;

bool IsFinitePoint(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Writes the points 1 .. count - 1 of the start of the reduced curve Q (degree e) so that its
// derivatives at the start match those of P (degree d); mirrored through the index maps.
template <class PointAt, class QAt>
void MatchEndDerivatives(int count, int d, int e, PointAt P, QAt Q) {
    const double dd = d, ee = e;
    if (count > 1) Q(1) = Q(0) + (dd / ee) * (P(1) - P(0));
    if (count > 2) Q(2) = 2.0 * Q(1) - Q(0) + (dd * (dd - 1.0)) / (ee * (ee - 1.0)) * (P(0) - 2.0 * P(1) + P(2));
    if (count > 3)
        Q(3) =
            Q(0) + 3.0 * Q(2) - 3.0 * Q(1) +
            (dd * (dd - 1.0) * (dd - 2.0)) / (ee * (ee - 1.0) * (ee - 2.0)) * (P(3) - 3.0 * P(2) + 3.0 * P(1) - P(0));
}

}  // namespace

bool ElevateBezierDegree(KAM_ObjectArray<KAM_Point3d>& row) {
    const int n = row.GetCount();
    if (n < 1) return false;
    row.SetCount(n + 1);
    row[n] = row[n - 1];
    // From the last point downwards, so that P(i-1) is still the old point when Qi is formed.
    for (int i = n - 1; i >= 1; --i) {
        const double s = static_cast<double>(i) / n;
        row[i] = s * row[i - 1] + (1.0 - s) * row[i];
    }
    return true;
}

bool ReduceToHermiteRow(KAM_ObjectArray<KAM_Point3d>& row, int a, int b) {
    if (a < 1 || a > kMaxEndConditions || b < 1 || b > kMaxEndConditions) return false;
    const int n = row.GetCount();
    const int m = a + b;
    if (m >= n) return true;
    for (const KAM_Point3d& p : row)
        if (!IsFinitePoint(p)) return false;
    const int d = n - 1, e = m - 1;
    KAM_ObjectArray<KAM_Point3d> q(n);
    q.SetCount(m);
    q[0] = row[0];
    q[e] = row[d];
    MatchEndDerivatives(
        a, d, e, [&](int i) -> const KAM_Point3d& { return row[i]; }, [&](int i) -> KAM_Point3d& { return q[i]; });
    MatchEndDerivatives(
        b, d, e, [&](int i) -> const KAM_Point3d& { return row[d - i]; },
        [&](int i) -> KAM_Point3d& { return q[e - i]; });
    for (int k = m; k < n; ++k) (void)ElevateBezierDegree(q);  // q is never empty here
    for (int i = a; i <= n - b - 1; ++i) row[i] = q[i];
    return true;
}

namespace {

constexpr int kMaxNormalDegree = 32;

// The Bernstein values of degrees p - 1 (low) and p (high) at t, by the triangle of products: one
// scalar pass serves the three rows of points a patch normal needs.
void BernsteinPair(int p, double t, double* low, double* high) {
    const double s = 1.0 - t;
    high[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        if (j == p) std::copy(high, high + p, low);
        double saved = 0.0;
        for (int k = 0; k < j; ++k) {
            const double b = high[k];
            high[k] = saved + s * b;
            saved = t * b;
        }
        high[j] = saved;
    }
}

}  // namespace

KAM_Point3d BezierPatchEdgeNormal(const KAM_Matrix<KAM_Point3d>& n, int p, int edge, double t) {
    if (p < 1 || p > kMaxNormalDegree) return KAM_Point3d(0, 0, 0);
    const bool alongU = edge == 0 || edge == 2;
    const int e = edge == 0 || edge == 3 ? 0 : p, inner = e == 0 ? 1 : p - 1;
    auto on = [&](int i, int line) -> const KAM_Point3d& { return alongU ? n(i, line) : n(line, i); };
    double low[kMaxNormalDegree + 1], high[kMaxNormalDegree + 1];
    BernsteinPair(p, t, low, high);
    KAM_Point3d along(0, 0, 0), edgePoint(0, 0, 0), next(0, 0, 0);
    for (int i = 0; i <= p; ++i) {
        const KAM_Point3d &a = on(i, e), &b = on(i, inner);
        edgePoint = edgePoint + high[i] * a;
        next = next + high[i] * b;
        if (i < p) along = along + low[i] * (on(i + 1, e) - a);
    }
    along = double(p) * along;
    const KAM_Point3d across = (e == 0 ? double(p) : -double(p)) * (next - edgePoint);
    return alongU ? CrossProduct3d(along, across) : CrossProduct3d(across, along);
}

KAM_Point3d TriangleBezierNormal(const KAM_TriangularPointNet& t, double a, double b) {
    const int n = t.RowCount() - 1;
    if (n < 1 || n > kMaxNormalDegree) return KAM_Point3d(0, 0, 0);
    const double c = 1.0 - a - b;
    // Level m holds the points (i, j, m - i - j), stored at row i + j, position j.
    KAM_TriangularPointNet level(t);
    for (int m = n; m > 1; --m)
        for (int r = 0; r < m; ++r)
            for (int j = 0; j <= r; ++j)
                // (i, j, k) at level m - 1 from (i + 1, j, k), (i, j + 1, k) and (i, j, k + 1) at m.
                level.Point(r, j) = a * level.Point(r + 1, j) + b * level.Point(r + 1, j + 1) + c * level.Point(r, j);
    const KAM_Point3d A = level.Point(1, 0), B = level.Point(1, 1), C = level.Point(0, 0);
    return CrossProduct3d(B - A, C - A);
}
