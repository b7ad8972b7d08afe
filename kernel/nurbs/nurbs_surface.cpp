// KAM_NurbsSurface: storage and evaluation; also nurbs_surface_editing, _io and _queries.cpp.
#include "kernel/nurbs/nurbs_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kernel/base/xform.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/span_basis.h"
#include "kernel/nurbs/thread_scratch.h"

namespace {

bool DegreeAndCountOk(int degree, int count) {
    return degree >= 1 && degree <= KAM_KnotVector::kMaxDegree && degree < count;
}

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Grows a buffer to exactly n doubles keeping its contents; new cells read `fill`, or 1.0 where
// `weights` marks every fourth cell a weight. A failed allocation leaves no buffer.
bool Grow(std::unique_ptr<double[]>& buffer, int& capacity, int n, bool weights) {
    if (n < 0) return false;
    if ((buffer && capacity >= n) || n == 0) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!grown) {
        buffer.reset();
        capacity = 0;
        return false;
    }
    const int old = buffer ? capacity : 0;
    if (old > 0) std::copy(buffer.get(), buffer.get() + old, grown.get());
    for (int i = old; i < n; ++i) grown[i] = (weights && (i + 1) % 4 == 0) ? 1.0 : KAM_UNSET_VALUE;
    buffer = std::move(grown);
    capacity = n;
    return true;
}

using kam_bspline::FirstNotBelow;

// Degrees up to this evaluate through the specialised span kernels below; higher ones through
// the knot vectors' basis tables.
constexpr int kFastDegree = 5;
constexpr int kFastWidth = kFastDegree + 1;

using kam_bspline::Lanes2;
using kam_bspline::PartialIndex;

using kam_span_basis::SpanBasisOfDegree;
using kam_span_basis::SpanBasisPairOfDegree;
using kam_span_basis::TwoSpans;

// kam_span_basis::SpanBasisPair from the spans' reciprocals, filled before (kam_bspline::BasisReciprocals of
// degrees 1 .. D): the same values without a division.
template <int D, int O>
inline void SpanBasisPairFrom(const double* ku, int su, double u, const double* ru, const double* kv, int sv, double v,
                              const double* rv, double* bu, double* bv) {
    constexpr int W = D + 1, R = D * (D + 1) / 2;
    Lanes2 reciprocal[R];
#pragma GCC unroll 16
    for (int i = 0; i < R; ++i) reciprocal[i] = Lanes2{ru[i], rv[i]};
    Lanes2 basis[W][W];
    Lanes2 both[W * W];
    kam_bspline::BasisTriangleFrom<D, Lanes2>(TwoSpans{ku, su, kv, sv}, Lanes2{u, v}, D, reciprocal,
                                              [&](int j, int r) -> Lanes2& { return basis[j][r]; });
    for (int c = 0; c < W; ++c) both[c] = basis[D][c];
    kam_bspline::BasisDerivativesOf<D, Lanes2>(
        D, O, reciprocal, [&](int i, int c) { return basis[D - i][c - i]; },
        [&](int i, int c) -> Lanes2& { return both[i * W + c]; });
    for (int i = 0; i < (O + 1) * W; ++i) {
        bu[i] = both[i][0];
        bv[i] = both[i][1];
    }
}

// The partials up to total order n of one span, S values per control point, from basis rows of
// widths wu and wv holding derivatives up to ou and ov. Each row sum over v is formed once and
// serves every partial in u. DU and DV > 0 fix the degrees at compile time so that the loops
// unroll; 0 takes the runtime widths.
template <int DU, int DV, int S>
void ContractSpan(const double* net, int64_t rowStep, int wuRuntime, int wvRuntime, const double* bu, const double* bv,
                  int n, int ou, int ov, double* out) {
    const int wu = DU > 0 ? DU + 1 : wuRuntime, wv = DV > 0 ? DV + 1 : wvRuntime;
    double rows[kFastWidth][kFastWidth][S];
    for (int a = 0; a < wu; ++a) {
        const double* p = net + a * rowStep;
        for (int k = 0; k <= ov; ++k) {
            const double* nv = bv + k * wv;
            double sum[S] = {};
            for (int b = 0; b < wv; ++b)
                for (int x = 0; x < S; ++x) sum[x] += nv[b] * p[b * S + x];
            for (int x = 0; x < S; ++x) rows[k][a][x] = sum[x];
        }
    }
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* o = out + S * PartialIndex(j, k);
            double sum[S] = {};
            if (j <= ou && k <= ov) {
                const double* nu = bu + j * wu;
                for (int a = 0; a < wu; ++a)
                    for (int x = 0; x < S; ++x) sum[x] += nu[a] * rows[k][a][x];
            }
            for (int x = 0; x < S; ++x) o[x] = sum[x];
        }
}

// The point of a polynomial space bicubic: PointInSpan's sums in its order, x and y in a register
// pair and the z of two rows in another, so that each lane is the same operations on the same values.
// Each sum starts from its first product instead of from zero: the same value, except that a zero
// may come out -0 where the sum from +0 gives +0, which the closing + 0.0 restores (x + 0.0 is x for
// every other x).
inline void BicubicPointInSpan(const double* net, int64_t rowStep, const double* bu, const double* bv, double* out) {
    Lanes2 v[4];
    for (int b = 0; b < 4; ++b) v[b] = Lanes2{bv[b], bv[b]};
    Lanes2 rxy[4];
#pragma GCC unroll 4
    for (int a = 0; a < 4; ++a) {
        const double* p = net + a * rowStep;
        Lanes2 xy;
        std::memcpy(&xy, p, sizeof xy);
        Lanes2 sum = v[0] * xy;
#pragma GCC unroll 4
        for (int b = 1; b < 4; ++b) {
            std::memcpy(&xy, p + b * 3, sizeof xy);
            sum += v[b] * xy;
        }
        rxy[a] = sum;
    }
    // Lane 0 row 2 h, lane 1 row 2 h + 1.
    Lanes2 rz[2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const double* p = net + 2 * h * rowStep + 2;
        const double* q = p + rowStep;
        Lanes2 sum = v[0] * Lanes2{p[0], q[0]};
#pragma GCC unroll 4
        for (int b = 1; b < 4; ++b) sum += v[b] * Lanes2{p[b * 3], q[b * 3]};
        rz[h] = sum;
    }
    Lanes2 oxy = Lanes2{bu[0], bu[0]} * rxy[0];
#pragma GCC unroll 4
    for (int a = 1; a < 4; ++a) oxy += Lanes2{bu[a], bu[a]} * rxy[a];
    const Lanes2 z01 = Lanes2{bu[0], bu[1]} * rz[0], z23 = Lanes2{bu[2], bu[3]} * rz[1];
    const Lanes2 zero = {0.0, 0.0};
    oxy += zero;
    out[0] = oxy[0];
    out[1] = oxy[1];
    out[2] = (((z01[0] + z01[1]) + z23[0]) + z23[1]) + 0.0;
}

// The point alone: the same sums with nothing but the basis values.
template <int DU, int DV, int S>
inline void PointInSpan(const double* net, int64_t rowStep, const double* bu, const double* bv, double* out) {
    double o[S] = {};
#pragma GCC unroll 8
    for (int a = 0; a <= DU; ++a) {
        const double* p = net + a * rowStep;
        double r[S] = {};
#pragma GCC unroll 8
        for (int b = 0; b <= DV; ++b)
            for (int x = 0; x < S; ++x) r[x] += bv[b] * p[b * S + x];
        for (int x = 0; x < S; ++x) o[x] += bu[a] * r[x];
    }
    for (int x = 0; x < S; ++x) out[x] = o[x];
}

// Degree D in both directions and order N fixed at compile time, the common cases of sampling
// and analysis, so that every loop unrolls.
template <int D, int N, int S>
inline void PartialsInSpan(const double* net, int64_t rowStep, const double* bu, const double* bv, double* out) {
    constexpr int W = D + 1, O = N < D ? N : D;
    double rows[O + 1][W][S];
#pragma GCC unroll 8
    for (int a = 0; a < W; ++a) {
        const double* p = net + a * rowStep;
        double sum[O + 1][S] = {};
#pragma GCC unroll 8
        for (int b = 0; b < W; ++b)
            for (int k = 0; k <= O; ++k)
                for (int x = 0; x < S; ++x) sum[k][x] += bv[k * W + b] * p[b * S + x];
        for (int k = 0; k <= O; ++k)
            for (int x = 0; x < S; ++x) rows[k][a][x] = sum[k][x];
    }
    for (int total = 0; total <= N; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* o = out + S * PartialIndex(j, k);
            double sum[S] = {};
            if (j <= O && k <= O) {
#pragma GCC unroll 8
                for (int a = 0; a < W; ++a)
                    for (int x = 0; x < S; ++x) sum[x] += bu[j * W + a] * rows[k][a][x];
            }
            for (int x = 0; x < S; ++x) o[x] = sum[x];
        }
}

template <int S>
void ContractSpanOfDegrees(int du, int dv, const double* net, int64_t rowStep, const double* bu, const double* bv,
                           int n, int ou, int ov, double* out) {
    if (du == dv && n <= 2) {
        const int key = 3 * du + n;
        switch (key) {
            case 6: return PointInSpan<2, 2, S>(net, rowStep, bu, bv, out);
            case 7: return PartialsInSpan<2, 1, S>(net, rowStep, bu, bv, out);
            case 8: return PartialsInSpan<2, 2, S>(net, rowStep, bu, bv, out);
            case 9:
                if constexpr (S == 3)
                    return BicubicPointInSpan(net, rowStep, bu, bv, out);
                else
                    return PointInSpan<3, 3, S>(net, rowStep, bu, bv, out);
            case 10: return PartialsInSpan<3, 1, S>(net, rowStep, bu, bv, out);
            case 11: return PartialsInSpan<3, 2, S>(net, rowStep, bu, bv, out);
            case 15: return PointInSpan<5, 5, S>(net, rowStep, bu, bv, out);
            case 16: return PartialsInSpan<5, 1, S>(net, rowStep, bu, bv, out);
            case 17: return PartialsInSpan<5, 2, S>(net, rowStep, bu, bv, out);
            default: break;
        }
    }
    if (du == dv) {
        switch (du) {
            case 1: return ContractSpan<1, 1, S>(net, rowStep, 2, 2, bu, bv, n, ou, ov, out);
            case 2: return ContractSpan<2, 2, S>(net, rowStep, 3, 3, bu, bv, n, ou, ov, out);
            case 3: return ContractSpan<3, 3, S>(net, rowStep, 4, 4, bu, bv, n, ou, ov, out);
            case 5: return ContractSpan<5, 5, S>(net, rowStep, 6, 6, bu, bv, n, ou, ov, out);
            default: break;
        }
    }
    // Unequal degrees of fits and sweeps (a quartic or quadratic arc direction across a cubic or
    // quadratic profile): the same sums as the runtime widths, unrolled.
    switch (8 * du + dv) {
        case 8 * 2 + 3: return ContractSpan<2, 3, S>(net, rowStep, 3, 4, bu, bv, n, ou, ov, out);
        case 8 * 3 + 2: return ContractSpan<3, 2, S>(net, rowStep, 4, 3, bu, bv, n, ou, ov, out);
        case 8 * 2 + 4: return ContractSpan<2, 4, S>(net, rowStep, 3, 5, bu, bv, n, ou, ov, out);
        case 8 * 4 + 2: return ContractSpan<4, 2, S>(net, rowStep, 5, 3, bu, bv, n, ou, ov, out);
        case 8 * 3 + 4: return ContractSpan<3, 4, S>(net, rowStep, 4, 5, bu, bv, n, ou, ov, out);
        case 8 * 4 + 3: return ContractSpan<4, 3, S>(net, rowStep, 5, 4, bu, bv, n, ou, ov, out);
        default: break;
    }
    ContractSpan<0, 0, S>(net, rowStep, du + 1, dv + 1, bu, bv, n, ou, ov, out);
}

// The basis table of any degree d in span s at t, with derivatives 1 .. order in rows 1 .. order,
// laid out as KAM_KnotVector::EvaluateBasis gives it. Built from the shared rules with reciprocals
// on the stack: the knot vector's derivative step writes a buffer of its own, which threads share.
bool BasisTable(const double* k, int s, double t, int d, int order, double* table) {
    if (!k || d < 1 || d > kam_bspline::kMaxDegree || order < 0 || order > d) return false;
    const int w = d + 1;
    double reciprocal[kam_bspline::kMaxDegree * (kam_bspline::kMaxDegree + 1) / 2];
    kam_bspline::BasisTriangleOf<0, double>(kam_bspline::SpanKnots{k, s}, t, d, reciprocal,
                                            [=](int j, int r) -> double& { return table[(d - j) * (w + 1) + r]; });
    kam_bspline::BasisDerivativesOf<0, double>(
        d, order, reciprocal, [=](int i, int c) { return table[i * w + c]; },
        [=](int i, int c) -> double& { return table[i * w + c]; });
    return true;
}

}  // namespace

KAM_NurbsSurface::KAM_NurbsSurface() = default;

KAM_NurbsSurface::KAM_NurbsSurface(int degreeU, int degreeV, int countU, int countV, bool rational)
    : m_degree{degreeU, degreeV}, m_count{countU, countV}, m_rational(rational) {
    (void)AllocateStorage();  // without storage the surface has no net, which IsValid reports
}

KAM_NurbsSurface::KAM_NurbsSurface(const KAM_KnotVector& u, const KAM_KnotVector& v, bool rational)
    : m_degree{u.Degree(), v.Degree()}, m_count{u.Count(), v.Count()}, m_rational(rational) {
    if (AllocateStorage()) {
        m_knots[0] = u;
        m_knots[1] = v;
    }
}

KAM_NurbsSurface::KAM_NurbsSurface(const KAM_KnotVector& u, const KAM_KnotVector& v,
                                   const KAM_Matrix<KAM_Point3d>* points, const KAM_Matrix<double>* weights)
    : KAM_NurbsSurface(u, v, weights != nullptr) {
    if (points) {
        const int rows = std::min(m_count[0], points->Rows()), columns = std::min(m_count[1], points->Columns());
        bool ok = true;
        for (int i = 0; ok && i < rows; ++i)
            for (int j = 0; ok && j < columns; ++j) ok = SetCV(i, j, (*points)(i, j));
    }
    if (weights) {
        const int rows = std::min(m_count[0], weights->Rows()), columns = std::min(m_count[1], weights->Columns());
        bool ok = true;
        for (int i = 0; ok && i < rows; ++i)
            for (int j = 0; ok && j < columns; ++j) ok = SetWeight(i, j, (*weights)(i, j));
    }
}

KAM_NurbsSurface::KAM_NurbsSurface(const KAM_NurbsSurface& other) : KAM_Surface(), m_rational(other.m_rational) {
    *this = other;
}

KAM_NurbsSurface& KAM_NurbsSurface::operator=(const KAM_NurbsSurface& other) {
    Edited();
    if (this == &other) return *this;
    for (int d = 0; d < 2; ++d) {
        m_degree[d] = other.m_degree[d];
        m_count[d] = other.m_count[d];
        m_tolerance[d] = other.m_tolerance[d];
        m_knots[d] = other.m_knots[d];
    }
    m_rational = other.m_rational;
    m_stride = other.m_stride;
    const int64_t n = int64_t(m_count[0]) * m_count[1] * m_stride;
    if (n > 0 && n <= other.m_capacity && other.m_net && n <= INT32_MAX && ReserveCVs(int(n)))
        std::copy(other.m_net.get(), other.m_net.get() + n, m_net.get());
    return *this;
}

KAM_NurbsSurface::~KAM_NurbsSurface() { FreeStorage(); }

KAM_Geometry_ptr KAM_NurbsSurface::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_NurbsSurface(*this)); }

bool KAM_NurbsSurface::SetDegreesAndCounts(int degreeU, int degreeV, int countU, int countV) {
    Edited();
    if (!DegreeAndCountOk(degreeU, countU) || !DegreeAndCountOk(degreeV, countV)) return false;
    m_degree[0] = degreeU;
    m_degree[1] = degreeV;
    m_count[0] = countU;
    m_count[1] = countV;
    return AllocateStorage();
}

bool KAM_NurbsSurface::AllocateStorage() {
    Edited();
    bool ok = DegreeAndCountOk(m_degree[0], m_count[0]) && DegreeAndCountOk(m_degree[1], m_count[1]);
    if (ok) {
        m_stride = Dimension() + (m_rational ? 1 : 0);
        const int64_t n = int64_t(m_count[0]) * m_count[1] * m_stride;
        ok = n <= INT32_MAX && ReserveCVs(int(n));
    }
    for (int d = 0; ok && d < 2; ++d) {
        m_knots[d].SetDegree(m_degree[d]);
        m_knots[d].SetCount(m_count[d]);
        ok = m_knots[d].Allocate();
    }
    if (!ok) {
        m_knots[0] = KAM_KnotVector();
        m_knots[1] = KAM_KnotVector();
    }
    return ok;
}

bool KAM_NurbsSurface::ReserveCVs(int n) {
    Edited();
    return Grow(m_net, m_capacity, n, m_rational);
}

bool KAM_NurbsSurface::ReserveCache(int k, int n) { return GrowCache(k, n); }

bool KAM_NurbsSurface::GrowCache(int k, int n) {
    if (k < 0 || k > 2) return false;
    if (m_cache[k] && m_cacheCapacity[k] >= n) return true;
    return Grow(m_cache[k], m_cacheCapacity[k], n, false);
}

void KAM_NurbsSurface::FreeStorage() {
    Edited();
    m_net.reset();
    m_capacity = 0;
    for (int k = 0; k < 3; ++k) {
        m_cache[k].reset();
        m_cacheCapacity[k] = 0;
    }
}

void KAM_NurbsSurface::SetTolerance(int direction, double t) {
    Edited();
    double& slot = m_tolerance[Dir(direction)];
    if (std::isnan(t)) return;  // no meaningful window; keep the current one
    slot = KAM_DEFAULT_TOLERANCE_RULE.Apply(t);
}

bool KAM_NurbsSurface::GetCV(int i, int j, KAM_Point3d& p) const {
    if (!IndexOk(i, j)) return false;
    const double* c = CV(i, j);
    if (!m_rational) {
        p = KAM_Point3d(c[0], c[1], c[2]);
        return true;
    }
    if (c[3] == 0) return false;
    const double r = 1.0 / c[3];
    p = KAM_Point3d(c[0] * r, c[1] * r, c[2] * r);
    return true;
}

bool KAM_NurbsSurface::SetCV(int i, int j, const KAM_Point3d& p) {
    Edited();
    if (!IndexOk(i, j) || !Finite(p)) return false;
    double* c = CV(i, j);
    const double w = m_rational ? c[3] : 1.0;
    if (m_rational && !std::isfinite(w)) return false;
    c[0] = w * p.x;
    c[1] = w * p.y;
    c[2] = w * p.z;
    return true;
}

double KAM_NurbsSurface::Weight(int i, int j) const {
    if (!IndexOk(i, j)) return KAM_UNSET_VALUE;
    return m_rational ? CV(i, j)[3] : 1.0;
}

bool KAM_NurbsSurface::SetWeight(int i, int j, double w) {
    Edited();
    if (!(w > 0) || !std::isfinite(w) || !m_rational || !IndexOk(i, j)) return false;
    double* c = CV(i, j);
    if (c[3] == 0 || !std::isfinite(c[3])) return false;
    const double f = w / c[3];
    c[0] *= f;
    c[1] *= f;
    c[2] *= f;
    c[3] = w;
    return true;
}

bool KAM_NurbsSurface::SetRational(bool rational) {
    Edited();
    if (rational == m_rational) return true;
    const int64_t points = int64_t(m_count[0]) * m_count[1];
    const bool sized = DegreeAndCountOk(m_degree[0], m_count[0]) && DegreeAndCountOk(m_degree[1], m_count[1]) &&
                       m_net && points * m_stride <= m_capacity && points * 4 <= INT32_MAX;
    if (!sized) {
        // Nothing stored to convert.
        m_rational = rational;
        if (m_stride != 0) m_stride = Dimension() + (rational ? 1 : 0);
        return true;
    }
    if (rational) {
        if (!ReserveCVs(int(points * 4))) return false;
        double* v = m_net.get();
        for (int64_t k = points - 1; k >= 0; --k) {
            const double x = v[3 * k], y = v[3 * k + 1], z = v[3 * k + 2];
            v[4 * k] = x;
            v[4 * k + 1] = y;
            v[4 * k + 2] = z;
            v[4 * k + 3] = 1.0;
        }
        m_stride = 4;
    } else {
        double* v = m_net.get();
        // A point of weight 0 has no Euclidean form: refuse rather than store infinities.
        for (int64_t k = 0; k < points; ++k)
            if (v[4 * k + 3] == 0) return false;
        for (int64_t k = 0; k < points; ++k) {
            const double r = 1.0 / v[4 * k + 3];
            const double x = v[4 * k] * r, y = v[4 * k + 1] * r, z = v[4 * k + 2] * r;
            v[3 * k] = x;
            v[3 * k + 1] = y;
            v[3 * k + 2] = z;
        }
        m_stride = 3;
    }
    m_rational = rational;
    return true;
}

bool KAM_NurbsSurface::GetCVs(KAM_Matrix<KAM_Point3d>& points) const {
    if (m_count[0] < 0 || m_count[1] < 0 || !points.SetSize(m_count[0], m_count[1])) return false;
    for (int i = 0; i < m_count[0]; ++i)
        for (int j = 0; j < m_count[1]; ++j)
            if (!GetCV(i, j, points(i, j))) return false;
    return true;
}

bool KAM_NurbsSurface::SetCVs(const KAM_Matrix<KAM_Point3d>& points) {
    Edited();
    if (points.Rows() != m_count[0] || points.Columns() != m_count[1]) return false;
    for (int i = 0; i < m_count[0]; ++i)
        for (int j = 0; j < m_count[1]; ++j)
            if (!SetCV(i, j, points(i, j))) return false;
    return true;
}

bool KAM_NurbsSurface::GetCVRow(int direction, int k, KAM_ArrayHolder<KAM_Point3d>& out) const {
    if (direction != 0 && direction != 1) return false;
    const int along = m_count[direction], across = m_count[1 - direction];
    if (k < 0 || k >= across || along < 0) return false;
    out.Empty();
    out.SetCount(along);
    for (int a = 0; a < along; ++a) {
        KAM_Point3d& p = (*out)[a];
        if (!(direction == 0 ? GetCV(a, k, p) : GetCV(k, a, p))) return false;
    }
    return true;
}

bool KAM_NurbsSurface::GetWeights(KAM_Matrix<double>& weights) const {
    if (m_count[0] < 0 || m_count[1] < 0 || !weights.SetSize(m_count[0], m_count[1])) return false;
    for (int i = 0; i < m_count[0]; ++i)
        for (int j = 0; j < m_count[1]; ++j) weights(i, j) = Weight(i, j);
    return true;
}

bool KAM_NurbsSurface::IsValid() const {
    for (int d = 0; d < 2; ++d) {
        if (!DegreeAndCountOk(m_degree[d], m_count[d])) return false;
        if (m_knots[d].Degree() != m_degree[d] || m_knots[d].Count() != m_count[d]) return false;
        if (!m_knots[d].IsValid(false)) return false;
    }
    return m_stride == 3 + (m_rational ? 1 : 0) && m_net &&
           int64_t(m_capacity) >= int64_t(m_count[0]) * m_count[1] * m_stride;
}

bool KAM_NurbsSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    box = KAM_BoundingBox();
    KAM_Point3d p;
    for (int i = 0; i < m_count[0]; ++i)
        for (int j = 0; j < m_count[1]; ++j) {
            if (!GetCV(i, j, p)) return false;
            box.Union(p);
        }
    return true;
}

bool KAM_NurbsSurface::Transform(const KAM_Xform& xform) {
    Edited();
    if (!IsValid()) return false;
    const int n = m_count[0] * m_count[1] * m_stride;
    std::unique_ptr<double[]> net(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!net) return false;
    const auto& m = xform.m;
    const double* src = m_net.get();
    double* dst = net.get();
    for (int k = 0; k < m_count[0] * m_count[1]; ++k, src += m_stride, dst += m_stride) {
        const double x = src[0], y = src[1], z = src[2];
        const double w = m_rational ? src[3] : 1.0;
        for (int r = 0; r < m_stride; ++r) dst[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3] * w;
    }
    m_net = std::move(net);
    m_capacity = n;
    return true;
}

bool KAM_NurbsSurface::IsEqual(const KAM_NurbsSurface& other, double tolerance) const {
    if (m_rational != other.m_rational || m_stride != other.m_stride) return false;
    if (!m_knots[0].Compare(other.m_knots[0]) || !m_knots[1].Compare(other.m_knots[1])) return false;
    if (m_count[0] != other.m_count[0] || m_count[1] != other.m_count[1]) return false;
    const int64_t n = int64_t(m_count[0]) * m_count[1] * m_stride;
    if (n > m_capacity || n > other.m_capacity || (n > 0 && (!m_net || !other.m_net))) return false;
    for (int64_t k = 0; k < n; ++k)
        if (!(std::fabs(m_net[k] - other.m_net[k]) <= tolerance)) return false;
    return true;
}

KAM_Interval KAM_NurbsSurface::Domain(int direction) const { return m_knots[Dir(direction)].Domain(); }

bool KAM_NurbsSurface::SetDomain(int direction, const KAM_Interval& domain) {
    Edited();
    return m_knots[Dir(direction)].SetDomainInterval(domain);
}

bool KAM_NurbsSurface::HasEvaluationData() const {
    for (int d = 0; d < 2; ++d) {
        if (!DegreeAndCountOk(m_degree[d], m_count[d])) return false;
        const KAM_KnotVector& k = m_knots[d];
        if (k.Degree() != m_degree[d] || k.Count() != m_count[d] || k.KnotCount() != m_degree[d] + m_count[d] - 1)
            return false;
    }
    return m_stride == 3 + (m_rational ? 1 : 0) && m_net &&
           int64_t(m_capacity) >= int64_t(m_count[0]) * m_count[1] * m_stride;
}

namespace {

// The part of Snap's rule inside the domain, lo < p < hi away from both ends by more than the
// tolerance t: knots k of degree deg and count c.
__attribute__((always_inline)) inline void SnapInterior(const double* k, int deg, int c, double t, double& p, int side,
                                                        int& span) {
    // The first interior knot k[deg] .. k[c-2] within the tolerance, which is the first one not
    // below p - t when it does not lie above p + t.
    const double* interior = k + deg;
    const double* end = k + c - 1;
    const double* near = FirstNotBelow(interior, end, p - t);
    if (near != end && *near <= p + t) p = *near;
    // lo < p < hi: the span whose right knot is the first one above p (side 1) or the first one
    // not below it; always one of deg .. c - 1. Both lie at or shortly after `near`. The second is
    // `near` itself: the callers' window test leaves neither p nor t NaN, and `near` is p once
    // snapped; when not, it is at least p - t and above p + t, so above p whatever the sign of t.
    const double* right = near;
    if (side == 1)
        while (right != end && *right <= p) ++right;
    span = int(right - k);
}

// Snap's rule on the knots k of degree deg and count c with tolerance t. Always inlined: on the
// bicubic path the calls cost a good part of the point.
__attribute__((always_inline)) inline bool SnapIn(const double* k, int deg, int c, double t, double& p, int side,
                                                  int& span) {
    const double lo = k[deg - 1], hi = k[c - 1];
    // Written so that NaN fails every comparison: unset or NaN ends, an empty domain and a
    // parameter outside the window all answer false.
    if (!(lo < hi) || KAM_IsUnset(hi) || KAM_IsUnset(p) || !(p >= lo - t && p <= hi + t)) return false;
    // The domain ends evaluate in the end spans.
    if (std::fabs(p - lo) <= t) {
        p = lo;
        span = deg;
        return true;
    }
    if (std::fabs(p - hi) <= t) {
        p = hi;
        span = c - 1;
        return true;
    }
    SnapInterior(k, deg, c, t, p, side, span);
    return true;
}

typedef long long Mask2 __attribute__((vector_size(16)));

// SnapInterior of u and of v in one pass over the kept knot pairs (FillBicubicSearch): rows, an
// even number, hold the interior knots of both directions, +inf past each one's last and in one
// row more, where each direction's search ends; the rows after them hold for each knot k the
// largest p whose p - t is at most k, so that the count of knots below p - t is the count of
// those below p, without the subtraction. The same counts, snaps and spans, with p + t formed in
// the lanes as SnapInterior forms it.
__attribute__((always_inline)) inline void SnapInteriorPair(const double* pairs, int rows, Lanes2 t, Lanes2& p,
                                                            int sideU, int sideV, int64_t& spanU, int64_t& spanV) {
    const double* bounds = pairs + 2 * (rows + 1);
    // Two sums, so that the additions do not wait on each other.
    Mask2 even = {0, 0}, odd = {0, 0};
    for (int i = 0; i < rows; i += 2) {
        Lanes2 a, b;
        std::memcpy(&a, bounds + 2 * i, sizeof a);
        std::memcpy(&b, bounds + 2 * i + 2, sizeof b);
        even += a < p;
        odd += b < p;
    }
    const Mask2 count = -(even + odd);
    int64_t u = count[0], v = count[1];
    // Past the last interior knot the row holds +inf, which snaps nothing. A jump rather than a
    // select: random parameters rarely snap, and the basis then need not wait for the test.
    const Lanes2 near = {pairs[2 * u], pairs[2 * v + 1]};
    const Mask2 snap = near <= p + t;
    if (__builtin_expect(snap[0] | snap[1], 0)) p = Lanes2(((Mask2)near & snap) | ((Mask2)p & ~snap));
    if (sideU == 1)
        while (pairs[2 * u] <= p[0]) ++u;
    if (sideV == 1)
        while (pairs[2 * v + 1] <= p[1]) ++v;
    spanU = 3 + u;
    spanV = 3 + v;
}

// SnapIn of u and of v of a bicubic. Inside both kept windows every test of the domain and its ends
// passes, and the interior rule is left: from the knot pairs where they are kept, else SnapInterior
// of each. Elsewhere SnapIn of each in turn.
__attribute__((always_inline)) inline bool SnapBicubic(const double* ku, int cu, const double* kv, int cv,
                                                       const double* tolerance, const double (*window)[2],
                                                       const double* pairs, int pairRows, double& u, double& v,
                                                       int sideU, int sideV, int64_t& spanU, int64_t& spanV) {
    Lanes2 p = {u, v}, lo, hi;
    std::memcpy(&lo, window[0], sizeof lo);
    std::memcpy(&hi, window[1], sizeof hi);
    const Mask2 plain = (lo < p) & (p < hi);
    if (plain[0] & plain[1] & (pairRows > 0)) {
        SnapInteriorPair(pairs, pairRows, Lanes2{tolerance[0], tolerance[1]}, p, sideU, sideV, spanU, spanV);
        u = p[0];
        v = p[1];
        return true;
    }
    int su = 0, sv = 0;
    if (plain[0] & plain[1]) {
        SnapInterior(ku, 3, cu, tolerance[0], u, sideU, su);
        SnapInterior(kv, 3, cv, tolerance[1], v, sideV, sv);
    } else if (!SnapIn(ku, 3, cu, tolerance[0], u, sideU, su) || !SnapIn(kv, 3, cv, tolerance[1], v, sideV, sv)) {
        return false;
    }
    spanU = su;
    spanV = sv;
    return true;
}

// The last p whose p - a is at most b, and the first whose p - a is at least b: the difference
// grows with p, so every p above the first bound passes p - a > b and none at or below it, and
// the same below the second. NaN where the walk does not settle. Of the domain's ends lo and hi
// the two bound the parameters that pass the window test and neither end's.
double LastAtMost(double a, double b) {
    double x = a + b;
    for (int i = 0; i < 64; ++i) {
        const double next = std::nextafter(x, HUGE_VAL);
        if (x - a > b)
            x = std::nextafter(x, -HUGE_VAL);
        else if (next - a <= b)
            x = next;
        else
            return x;
    }
    return NAN;
}

// The mirror of LastAtMost: rounding is symmetric under negation, so -x - a rounds to -(x + a).
double FirstAtLeast(double a, double b) { return -LastAtMost(-a, -b); }

}  // namespace

bool KAM_NurbsSurface::Snap(int direction, double& p, int side, int& span) const {
    const int d = Dir(direction);
    return SnapIn(m_knots[d].Knots(), m_degree[d], m_count[d], m_tolerance[d], p, side, span);
}

namespace {
constexpr int kBicubicReciprocals = 6;  // degrees 1 .. 3 of one span

// Stores x unless the cell already holds exactly it, so that refilling unchanged data writes
// nothing that other threads read.
template <class T>
void StoreIfChanged(T& cell, const T& x) {
    if (std::memcmp(&cell, &x, sizeof(T)) != 0) cell = x;
}
}  // namespace

bool KAM_NurbsSurface::FillSpanData() const {
    std::lock_guard<std::mutex> lock(m_spanDataMutex);
    if (m_spanDataFilled.load(std::memory_order_relaxed)) return true;  // another thread came first
    const bool evaluable = HasEvaluationData();
    bool fast = evaluable && !m_rational && m_stride == 3 && m_degree[0] == 3 && m_degree[1] == 3;
    for (int d = 0; d < 2 && fast; ++d) {
        const int64_t n = int64_t(m_count[d] - 3) * kBicubicReciprocals;
        if (n > INT32_MAX) {
            fast = false;
            break;
        }
        if (!m_reciprocals[d] || m_reciprocalCapacity[d] < n) {
            // Only after an edit that changed the count, when no other thread evaluates.
            m_reciprocals[d].reset(new (std::nothrow) double[n]);
            m_reciprocalCapacity[d] = m_reciprocals[d] ? int(n) : 0;
            if (!m_reciprocals[d]) {
                fast = false;
                break;
            }
        }
        const double* k = m_knots[d].Knots();
        double* out = m_reciprocals[d].get();
        for (int s = 3; s < m_count[d]; ++s, out += kBicubicReciprocals) {
            double r[kBicubicReciprocals];
            kam_bspline::BasisReciprocals<double>(kam_bspline::SpanKnots{k, s}, 1, 3, r);
            for (int i = 0; i < kBicubicReciprocals; ++i) StoreIfChanged(out[i], r[i]);
        }
    }
    if (fast && !FillBicubicSearch()) fast = false;
    for (int d = 0; d < 2; ++d) {
        StoreIfChanged(m_keptKnots[d], m_knots[d].Knots());
        StoreIfChanged(m_keptKnotSize[d][0], m_knots[d].Degree());
        StoreIfChanged(m_keptKnotSize[d][1], m_knots[d].Count());
    }
    StoreIfChanged(m_evaluable, evaluable);
    StoreIfChanged(m_fastBicubic, fast);
    m_spanDataFilled.store(true, std::memory_order_release);
    return true;
}

bool KAM_NurbsSurface::FillBicubicSearch() const {
    for (int d = 0; d < 2; ++d) {
        const double* k = m_knots[d].Knots();
        const int c = m_count[d];
        const double t = m_tolerance[d];
        bool finite = std::isfinite(t) && t >= 0.0;
        for (int i = 2; i < c && finite; ++i) finite = std::isfinite(k[i]);
        const double lo = k[2], hi = k[c - 1];
        // A window only where SnapIn's tests of the domain itself pass for every p in it.
        const bool open = finite && lo < hi && hi < KAM_UNSET_VALUE;
        StoreIfChanged(m_plainWindow[0][d], open ? LastAtMost(lo, t) : double(NAN));
        StoreIfChanged(m_plainWindow[1][d], open ? FirstAtLeast(hi, -t) : double(NAN));
    }
    // c - 4 interior knots a direction; past the counted length the searches halve instead.
    const int interior = std::max(m_count[0], m_count[1]) - 4;
    if (interior > kam_bspline::kCountedKnots) {
        StoreIfChanged(m_knotPairRows, 0);
        return true;
    }
    const int rows = (interior + 1) & ~1;
    const int n = 2 * (rows + 1) + 2 * rows;
    if (!m_knotPairs || m_knotPairCapacity < n) {
        // Only after an edit that changed the count, when no other thread evaluates.
        m_knotPairs.reset(new (std::nothrow) double[n]);
        m_knotPairCapacity = m_knotPairs ? n : 0;
        if (!m_knotPairs) return false;
    }
    // Knots and search bounds, both +inf past a direction's interior knots; without every bound
    // the kept window alone serves.
    bool bounded = true;
    for (int i = 0; i <= rows; ++i)
        for (int d = 0; d < 2; ++d) {
            const bool knot = i < m_count[d] - 4;
            const double k = knot ? m_knots[d].Knots()[3 + i] : HUGE_VAL;
            StoreIfChanged(m_knotPairs[2 * i + d], k);
            if (i == rows) continue;
            const double bound = knot ? LastAtMost(m_tolerance[d], k) : HUGE_VAL;
            bounded = bounded && !std::isnan(bound);
            StoreIfChanged(m_knotPairs[2 * (rows + 1 + i) + d], bound);
        }
    StoreIfChanged(m_knotPairRows, bounded ? rows : 0);
    return true;
}

__attribute__((always_inline)) inline void KAM_NurbsSurface::BicubicInSpans(double u, double v, double* out, int n,
                                                                            int64_t spanU, int64_t spanV) const {
    // Every address from the spans as 64-bit offsets, formed once.
    const double* ku = m_knots[0].Knots() + spanU;
    const double* kv = m_knots[1].Knots() + spanV;
    const double* ru = m_reciprocals[0].get() + (spanU - 3) * kBicubicReciprocals;
    const double* rv = m_reciprocals[1].get() + (spanV - 3) * kBicubicReciprocals;
    double bu[kFastWidth * kFastWidth], bv[kFastWidth * kFastWidth];
    const int64_t rowStep = int64_t(m_count[1]) * 3;
    const double* first = m_net.get() + (spanU - 3) * rowStep + (spanV - 3) * 3;
    switch (n) {
        case 0:
            SpanBasisPairFrom<3, 0>(ku, 0, u, ru, kv, 0, v, rv, bu, bv);
            BicubicPointInSpan(first, rowStep, bu, bv, out);
            return;
        case 1:
            SpanBasisPairFrom<3, 1>(ku, 0, u, ru, kv, 0, v, rv, bu, bv);
            PartialsInSpan<3, 1, 3>(first, rowStep, bu, bv, out);
            return;
        default:
            SpanBasisPairFrom<3, 2>(ku, 0, u, ru, kv, 0, v, rv, bu, bv);
            PartialsInSpan<3, 2, 3>(first, rowStep, bu, bv, out);
            return;
    }
}

__attribute__((always_inline)) inline bool KAM_NurbsSurface::EvaluateBicubic(double u, double v, double* out, int n,
                                                                             int sideU, int sideV) const {
    int64_t spanU = 0, spanV = 0;
    if (!SnapBicubic(m_knots[0].Knots(), m_count[0], m_knots[1].Knots(), m_count[1], m_tolerance, m_plainWindow,
                     m_knotPairs.get(), m_knotPairRows, u, v, sideU, sideV, spanU, spanV))
        return false;
    BicubicInSpans(u, v, out, n, spanU, spanV);
    return true;
}

void KAM_NurbsSurface::EvaluateBicubicInSpans(double u, double v, double* out, int n, int spanU, int spanV) const {
    BicubicInSpans(u, v, out, n, spanU, spanV);
}

// The point of a polynomial space bicubic with its span data kept, the commonest call, apart from
// the general body, whose frame and registers it does not need; the general body gives the same
// values for it.
bool KAM_NurbsSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (n == 0 && values && m_spanDataFilled.load(std::memory_order_acquire) && m_fastBicubic && KnotsAsKept())
        return EvaluateBicubic(u, v, values, 0, sideU, sideV);
    return EvaluateOffBicubicPoint(u, v, values, n, sideU, sideV);
}

__attribute__((noinline)) bool KAM_NurbsSurface::EvaluateOffBicubicPoint(double u, double v, double* values, int n,
                                                                         int sideU, int sideV) const {
    if (n < 0 || !values) return false;
    // One flag and the knot vectors' identity stand for the full data check.
    const bool kept = SpanDataReady() && KnotsAsKept();
    if (kept && m_fastBicubic && n <= 2) return EvaluateBicubic(u, v, values, n, sideU, sideV);
    if (!(kept ? m_evaluable : HasEvaluationData())) return false;
    int spanU = 0, spanV = 0;
    if (!Snap(0, u, sideU, spanU) || !Snap(1, v, sideV, spanV)) return false;
    return m_rational ? EvaluateRational(u, v, values, n, spanU, spanV)
                      : EvaluatePolynomial(u, v, values, n, spanU, spanV);
}

bool KAM_NurbsSurface::EvaluatePolynomial(double u, double v, double* out, int n, int spanU, int spanV) const {
    const int du = m_degree[0], dv = m_degree[1];
    const int wu = du + 1, wv = dv + 1;
    const int stride = m_stride;
    if (du <= kFastDegree && dv <= kFastDegree) {
        const int ou = std::min(du, n), ov = std::min(dv, n);
        double bu[kFastWidth * kFastWidth], bv[kFastWidth * kFastWidth];
        if (du == dv) {
            SpanBasisPairOfDegree(du, m_knots[0].Knots(), spanU, u, m_knots[1].Knots(), spanV, v, ou, bu, bv);
        } else {
            SpanBasisOfDegree(du, m_knots[0].Knots(), spanU, u, ou, bu);
            SpanBasisOfDegree(dv, m_knots[1].Knots(), spanV, v, ov, bv);
        }
        const double* first = CV(spanU - du, spanV - dv);
        const int64_t rowStep = int64_t(m_count[1]) * stride;
        if (stride == 3)
            ContractSpanOfDegrees<3>(du, dv, first, rowStep, bu, bv, n, ou, ov, out);
        else
            ContractSpanOfDegrees<4>(du, dv, first, rowStep, bu, bv, n, ou, ov, out);
        return true;
    }
    double* tu = kam_scratch::ThreadScratch(0, int64_t(wu) * wu);
    double* tv = kam_scratch::ThreadScratch(1, int64_t(wv) * wv);
    if (!tu || !tv) return false;
    if (!BasisTable(m_knots[0].Knots(), spanU, u, du, std::min(du, n), tu) ||
        !BasisTable(m_knots[1].Knots(), spanV, v, dv, std::min(dv, n), tv))
        return false;
    const int firstU = spanU - du, firstV = spanV - dv;
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* partial = out + stride * PartialIndex(j, k);
            std::fill(partial, partial + stride, 0.0);
            if (j > du || k > dv) continue;
            const double* nu = tu + j * wu;
            const double* nv = tv + k * wv;
            for (int alpha = 0; alpha < wu; ++alpha) {
                double row[4] = {0, 0, 0, 0};
                const double* point = CV(firstU + alpha, firstV);
                for (int beta = 0; beta < wv; ++beta, point += stride)
                    for (int x = 0; x < stride; ++x) row[x] += nv[beta] * point[x];
                for (int x = 0; x < stride; ++x) partial[x] += nu[alpha] * row[x];
            }
        }
    return true;
}

bool KAM_NurbsSurface::EvaluateRational(double u, double v, double* out, int n, int spanU, int spanV) const {
    // Low orders keep the homogeneous partials on the stack, so that they write nothing shared.
    constexpr int kLocalOrder = 4;
    double local[kam_bspline::PartialCount(kLocalOrder) * 4];
    double* h = local;
    if (n > kLocalOrder) {
        h = kam_scratch::ThreadScratch(2, int64_t(kam_bspline::PartialCount(n)) * 4);
        if (!h) return false;
    }
    return EvaluatePolynomial(u, v, h, n, spanU, spanV) && kam_bspline::QuotientRule(3, true, n, h, out);
}
