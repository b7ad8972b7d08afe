// KAM_TriangleBezierSurface: control points, subdivision and the split into quads.
#include "kernel/strips/triangle_bezier_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/triangular_point_net.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

// Degrees up to 32, as many as the NURBS surfaces allow.
constexpr int kMaxSplitDegree = 32;

int64_t PointCountOf(int degree) { return degree < 0 ? 0 : int64_t(degree + 1) * (degree + 2) / 2; }

}  // namespace

KAM_TriangleBezierSurface::SubdivisionTable::SubdivisionTable(int degree, bool rational)
    : m_degree(degree), m_rational(rational) {
    if (degree >= 0 && degree <= kMaxSplitDegree)
        m_entries.resize(std::size_t(degree + 1) * (degree + 1) * (degree + 1));
}

KAM_TriangleBezierSurface::KAM_TriangleBezierSurface() = default;

KAM_TriangleBezierSurface::KAM_TriangleBezierSurface(int degree, bool rational)
    : m_degree(degree), m_rational(rational), m_stride(rational ? 4 : 3) {
    const int64_t n = PointCountOf(degree) * m_stride;
    // Without storage the surface has no points, which IsValid reports.
    if (degree >= 0 && n <= INT32_MAX) (void)ReserveCVs(int(n));
}

KAM_TriangleBezierSurface::KAM_TriangleBezierSurface(const KAM_TriangleBezierSurface& other)
    : KAM_TriangleSurface(other) {
    *this = other;
}

KAM_TriangleBezierSurface& KAM_TriangleBezierSurface::operator=(const KAM_TriangleBezierSurface& other) {
    if (this == &other) return *this;
    m_degree = other.m_degree;
    m_rational = other.m_rational;
    m_stride = other.m_stride;
    const int64_t n = PointCountOf(m_degree) * m_stride;
    if (other.m_cv && n > 0 && n <= other.m_capacity && ReserveCVs(int(n)))
        std::memcpy(m_cv, other.m_cv, std::size_t(n) * sizeof(double));
    return *this;
}

KAM_TriangleBezierSurface::~KAM_TriangleBezierSurface() { FreeCVs(); }

void KAM_TriangleBezierSurface::FreeCVs() {
    std::free(m_cv);
    m_cv = nullptr;
    m_capacity = 0;
}

bool KAM_TriangleBezierSurface::ReserveCVs(int count) {
    if (m_cv && m_capacity >= count) return true;
    if (count <= 0) return false;
    void* grown = std::realloc(m_cv, std::size_t(count) * sizeof(double));
    if (!grown) {
        FreeCVs();
        return false;
    }
    m_cv = static_cast<double*>(grown);
    for (int i = m_capacity; i < count; ++i) m_cv[i] = (m_rational && i % 4 == 3) ? 1.0 : KAM_UNSET_VALUE;
    m_capacity = count;
    return true;
}

bool KAM_TriangleBezierSurface::HoldsPoints() const {
    return m_cv && m_degree >= 0 && PointCountOf(m_degree) * m_stride <= m_capacity;
}

const double* KAM_TriangleBezierSurface::CV(int i, int j, int k) const {
    if (i < 0 || j < 0 || k < 0 || i + j + k != m_degree || !HoldsPoints()) return nullptr;
    return m_cv + int64_t(PointIndex(i, j)) * m_stride;
}

double* KAM_TriangleBezierSurface::CV(int i, int j, int k) {
    return const_cast<double*>(static_cast<const KAM_TriangleBezierSurface*>(this)->CV(i, j, k));
}

bool KAM_TriangleBezierSurface::SetControlPoints(const KAM_TriangularPointNet& net) {
    if (net.RowCount() != m_degree + 1 || !HoldsPoints()) return false;
    const int count = int(PointCountOf(m_degree));
    const KAM_Point3d* points = net.Points();
    for (int p = 0; p < count; ++p)
        if (!std::isfinite(points[p].x) || !std::isfinite(points[p].y) || !std::isfinite(points[p].z)) return false;
    // Net position and patch position agree: both run row m = i + j, column j.
    for (int p = 0; p < count; ++p) {
        double* cv = m_cv + int64_t(p) * m_stride;
        const double w = m_rational ? cv[3] : 1.0;
        cv[0] = points[p].x * w;
        cv[1] = points[p].y * w;
        cv[2] = points[p].z * w;
    }
    return true;
}

bool KAM_TriangleBezierSurface::IsValid() const { return m_degree >= 1 && HoldsPoints(); }

KAM_Geometry_ptr KAM_TriangleBezierSurface::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_TriangleBezierSurface(*this));
}

bool KAM_TriangleBezierSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    box = KAM_BoundingBox();
    const int count = PointCount();
    for (int p = 0; p < count; ++p) {
        const double* cv = m_cv + int64_t(p) * m_stride;
        const double w = m_rational ? cv[3] : 1.0;
        if (w == 0.0) return false;
        box.Union(KAM_Point3d(cv[0] / w, cv[1] / w, cv[2] / w));
    }
    return true;
}

bool KAM_TriangleBezierSurface::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    const int n = PointCount() * m_stride;
    double* moved = static_cast<double*>(std::malloc(std::size_t(n) * sizeof(double)));
    if (!moved) return false;
    for (int p = 0; p < n; p += m_stride) xform.TransformHomogeneous(m_stride, m_cv + p, moved + p);
    std::free(m_cv);
    m_cv = moved;
    m_capacity = n;
    return true;
}

bool KAM_TriangleBezierSurface::ValuesAreUsable() const {
    const int n = PointCount() * m_stride;
    for (int p = 0; p < n; ++p)
        if (!KAM_IsNumber(m_cv[p])) return false;
    return true;
}

const double* KAM_TriangleBezierSurface::Subdivide(SubdivisionTable& table, double a, double b, double c, int alpha,
                                                   int beta, int gamma, int i, int j, int k) const {
    const int n = m_degree;
    if (table.m_degree != n || table.m_entries.empty() || !HoldsPoints()) return nullptr;
    if (alpha < 0 || beta < 0 || gamma < 0 || alpha > n || beta > n || gamma > n) return nullptr;
    const int entryDegree = std::min({alpha, beta, gamma});
    if (i < 0 || j < 0 || k < 0 || i + j + k != entryDegree) return nullptr;
    const int level = alpha + beta + gamma;
    if (level == 3 * n) return CV(i, j, k);

    KAM_TriangleBezierSurface& entry = table.m_entries[std::size_t(gamma + (n + 1) * (beta + (n + 1) * alpha))];
    if (entry.m_degree < 0) {
        entry.m_degree = entryDegree;
        entry.m_rational = table.m_rational;
        entry.m_stride = table.m_rational ? 4 : 3;
        if (!entry.ReserveCVs(int(PointCountOf(entryDegree)) * entry.m_stride)) {
            entry.m_degree = -1;
            return nullptr;
        }
    }
    double* out = entry.CV(i, j, k);
    if (!out) return nullptr;
    if (!KAM_IsUnset(out[0])) return out;  // computed before

    // One de Casteljau step from the table patch one degree up, towards the split point while it
    // still has arguments to give, then towards the edge point the indices call for.
    const double* p1 = nullptr;
    const double* p2 = nullptr;
    const double* p3 = nullptr;
    double w1 = 0.0, w2 = 0.0, w3 = 0.0;
    if (n - level + 2 * entryDegree > 0) {
        p1 = Subdivide(table, a, b, c, alpha + 1, beta + 1, gamma + 1, i + 1, j, k);
        p2 = Subdivide(table, a, b, c, alpha + 1, beta + 1, gamma + 1, i, j + 1, k);
        p3 = Subdivide(table, a, b, c, alpha + 1, beta + 1, gamma + 1, i, j, k + 1);
        if (!p1 || !p2 || !p3) return nullptr;
        w1 = a, w2 = b, w3 = c;
    } else if (gamma >= alpha && gamma >= beta) {
        p1 = Subdivide(table, a, b, c, alpha + 1, beta + 1, gamma, i + 1, j, k);
        p2 = Subdivide(table, a, b, c, alpha + 1, beta + 1, gamma, i, j + 1, k);
        if (!p1 || !p2) return nullptr;
        w1 = a / (a + b), w2 = b / (a + b);
    } else if (alpha >= beta && alpha >= gamma) {
        p2 = Subdivide(table, a, b, c, alpha, beta + 1, gamma + 1, i, j + 1, k);
        p3 = Subdivide(table, a, b, c, alpha, beta + 1, gamma + 1, i, j, k + 1);
        if (!p2 || !p3) return nullptr;
        w2 = b / (b + c), w3 = c / (b + c);
    } else {
        p1 = Subdivide(table, a, b, c, alpha + 1, beta, gamma + 1, i + 1, j, k);
        p3 = Subdivide(table, a, b, c, alpha + 1, beta, gamma + 1, i, j, k + 1);
        if (!p1 || !p3) return nullptr;
        w1 = a / (a + c), w3 = c / (a + c);
    }
    for (int q = 0; q < entry.m_stride; ++q) {
        double sum = 0.0;
        if (p1) sum += w1 * p1[q];
        if (p2) sum += w2 * p2[q];
        if (p3) sum += w3 * p3[q];
        out[q] = sum;
    }
    return out;
}

bool KAM_TriangleBezierSurface::SplitIntoQuads(double a, double b, double c, KAM_NurbsSurface_ptr& first,
                                               KAM_NurbsSurface_ptr& second, KAM_NurbsSurface_ptr& third) const {
    auto inside = [](double x) { return x > 0.0 && x < 1.0; };
    if (!inside(a) || !inside(b) || !inside(c) || !(std::fabs(a + b + c - 1.0) <= KAM_PARAMETER_TOLERANCE))
        return false;
    if (!IsValid() || m_degree > kMaxSplitDegree || !ValuesAreUsable()) return false;

    const int n = m_degree, stride = m_stride, rowValues = (n + 1) * stride;
    SubdivisionTable table(n, m_rational);
    const KAM_Interval unit(0.0, 1.0);
    KAM_NurbsSurface_ptr quads[3];
    for (int q = 0; q < 3; ++q) {
        quads[q] = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(n, n, n + 1, n + 1, m_rational));
        KAM_NurbsSurface& quad = *quads[q];
        if (!quad.Knots(0).SetUniformKnots(unit) || !quad.Knots(1).SetUniformKnots(unit)) return false;
        // The net is written whole through the direction curve, whose control point i is the row
        // (i, 0 .. n) of stored values: homogeneous values go in exactly as computed.
        KAM_NurbsCurveBase rows(rowValues, n, n + 1, false);
        if (!quad.ToDirectionCurve(0, rows)) return false;
        double* values = rows.Values();
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                double* cv = values + int64_t(i) * rowValues + int64_t(j) * stride;
                std::fill(cv, cv + stride, 0.0);
                const double scale = BinomialCoefficient(n, i) * BinomialCoefficient(n, j);
                for (int m = std::max(i, j); m <= std::min(i + j, n); ++m) {
                    const int rest = i + j - m;
                    const double weight =
                        BinomialCoefficient(n, m) * BinomialCoefficient(m, i) * BinomialCoefficient(i, m - j) / scale;
                    const double* source = q == 0   ? Subdivide(table, a, b, c, i, j, rest, 0, 0, rest)
                                           : q == 1 ? Subdivide(table, a, b, c, rest, i, j, rest, 0, 0)
                                                    : Subdivide(table, a, b, c, j, rest, i, 0, rest, 0);
                    if (!source) return false;
                    for (int r = 0; r < stride; ++r) cv[r] += weight * source[r];
                }
            }
        rows.InvalidateCache();
        if (!quad.FromDirectionCurve(0, rows)) return false;
    }
    first = quads[0];
    second = quads[1];
    third = quads[2];
    return true;
}
