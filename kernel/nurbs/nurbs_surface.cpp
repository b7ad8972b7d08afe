#include "kernel/nurbs/nurbs_surface.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/base/xform.h"

namespace {

bool DegreeAndCountOk(int degree, int count) {
    return degree >= 1 && degree <= KAM_KnotVector::kMaxDegree && degree < count;
}

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Binomial(int m, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (m - k + i) / i;
    return c;
}

int PartialCount(int n) { return (n + 1) * (n + 2) / 2; }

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

}  // namespace

KAM_NurbsSurface::KAM_NurbsSurface() = default;

KAM_NurbsSurface::KAM_NurbsSurface(int degreeU, int degreeV, int countU, int countV, bool rational)
    : m_degree{degreeU, degreeV}, m_count{countU, countV}, m_rational(rational) {
    AllocateStorage();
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
    if (!DegreeAndCountOk(degreeU, countU) || !DegreeAndCountOk(degreeV, countV)) return false;
    m_degree[0] = degreeU;
    m_degree[1] = degreeV;
    m_count[0] = countU;
    m_count[1] = countV;
    return AllocateStorage();
}

bool KAM_NurbsSurface::AllocateStorage() {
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

bool KAM_NurbsSurface::ReserveCVs(int n) { return Grow(m_net, m_capacity, n, m_rational); }

bool KAM_NurbsSurface::ReserveCache(int k, int n) { return GrowCache(k, n); }

bool KAM_NurbsSurface::GrowCache(int k, int n) const {
    if (k < 0 || k > 2) return false;
    if (m_cache[k] && m_cacheCapacity[k] >= n) return true;
    return Grow(m_cache[k], m_cacheCapacity[k], n, false);
}

void KAM_NurbsSurface::FreeStorage() {
    m_net.reset();
    m_capacity = 0;
    for (int k = 0; k < 3; ++k) {
        m_cache[k].reset();
        m_cacheCapacity[k] = 0;
    }
}

void KAM_NurbsSurface::SetTolerance(int direction, double t) {
    double& slot = m_tolerance[Dir(direction)];
    if (std::isnan(t)) return;  // no meaningful window; keep the current one
    if (t < 0)
        slot = kDefaultTolerance;
    else if (t == 0)
        slot = 0;
    else
        slot = std::clamp(t, kMinTolerance, kMaxTolerance);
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

bool KAM_NurbsSurface::Snap(int direction, double& p) const {
    const int d = Dir(direction);
    const int deg = m_degree[d], c = m_count[d];
    const double* k = m_knots[d].Knots();
    const double lo = k[deg - 1], hi = k[c - 1], t = m_tolerance[d];
    // Written so that NaN fails every comparison: unset or NaN ends, an empty domain and a
    // parameter outside the window all answer false.
    if (!(lo < hi) || KAM_IsUnset(hi) || KAM_IsUnset(p) || !(p >= lo - t && p <= hi + t)) return false;
    if (std::fabs(p - lo) <= t) {
        p = lo;
        return true;
    }
    if (std::fabs(p - hi) <= t) {
        p = hi;
        return true;
    }
    for (int i = deg; i <= c - 2; ++i) {
        if (std::fabs(p - k[i]) <= t) {
            p = k[i];
            break;
        }
        if (k[i] > p) break;
    }
    return true;
}

bool KAM_NurbsSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (n < 0 || !values || !HasEvaluationData()) return false;
    if (!Snap(0, u) || !Snap(1, v)) return false;
    return m_rational ? EvaluateRational(u, v, values, n, sideU, sideV)
                      : EvaluatePolynomial(u, v, values, n, sideU, sideV);
}

bool KAM_NurbsSurface::EvaluatePolynomial(double u, double v, double* out, int n, int sideU, int sideV) const {
    const int du = m_degree[0], dv = m_degree[1];
    const int wu = du + 1, wv = dv + 1;
    if (!GrowCache(0, wu * wu) || !GrowCache(1, wv * wv)) return false;
    double* tu = m_cache[0].get();
    double* tv = m_cache[1].get();
    int spanU = 0, spanV = 0;
    if (!m_knots[0].EvaluateBasis(u, spanU, tu, sideU) || !m_knots[1].EvaluateBasis(v, spanV, tv, sideV))
        return false;
    if (spanU < du || spanU > m_count[0] - 1 || spanV < dv || spanV > m_count[1] - 1) return false;
    if (n > 0 && (!m_knots[0].EvaluateBasisDerivatives(std::min(du, n), spanU, tu) ||
                  !m_knots[1].EvaluateBasisDerivatives(std::min(dv, n), spanV, tv)))
        return false;
    const int s = m_stride;
    const int firstU = spanU - du, firstV = spanV - dv;
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* o = out + s * (total * (total + 1) / 2 + k);
            std::fill(o, o + s, 0.0);
            if (j > du || k > dv) continue;
            const double* nu = tu + j * wu;
            const double* nv = tv + k * wv;
            for (int a = 0; a < wu; ++a) {
                double row[4] = {0, 0, 0, 0};
                const double* p = CV(firstU + a, firstV);
                for (int b = 0; b < wv; ++b, p += s)
                    for (int x = 0; x < s; ++x) row[x] += nv[b] * p[x];
                for (int x = 0; x < s; ++x) o[x] += nu[a] * row[x];
            }
        }
    return true;
}

bool KAM_NurbsSurface::EvaluateRational(double u, double v, double* out, int n, int sideU, int sideV) const {
    const int partials = PartialCount(n);
    if (!GrowCache(2, partials * 4)) return false;
    const double* h = m_cache[2].get();
    if (!EvaluatePolynomial(u, v, m_cache[2].get(), n, sideU, sideV)) return false;
    const double w = h[3];
    if (w == 0) return false;
    const double r = 1.0 / w;
    auto index = [](int a, int b) { return b + (a + b) * (a + b + 1) / 2; };
    // Leibniz's rule for A = w S, solved for S by increasing total order.
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            const double* a = h + 4 * index(j, k);
            double sx = a[0], sy = a[1], sz = a[2];
            for (int p = 0; p <= j; ++p) {
                const double cp = Binomial(j, p);
                for (int q = 0; q <= k; ++q) {
                    if (p == 0 && q == 0) continue;
                    const double c = cp * Binomial(k, q) * h[4 * index(p, q) + 3];
                    const double* lower = out + 3 * index(j - p, k - q);
                    sx -= c * lower[0];
                    sy -= c * lower[1];
                    sz -= c * lower[2];
                }
            }
            double* o = out + 3 * index(j, k);
            o[0] = sx * r;
            o[1] = sy * r;
            o[2] = sz * r;
        }
    return true;
}
