// KAM_CurveOverSurface: construction, evaluation and parameter bookkeeping (foot points in
// curve_over_surface_foot_points.cpp).
#include "kernel/strips/curve_over_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernel/base/bounding_box.h"
#include "kernel/base/line.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/parameter_map.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/line_queries.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

constexpr int kMaxOrder = KAM_CurveOverSurface::kMaxOrder;
// Surface partials up to order kMaxOrder + 1, three doubles each.
constexpr int kPartialDoubles = 3 * (kMaxOrder + 2) * (kMaxOrder + 3) / 2;

KAM_NurbsCurve3d* AsNurbs(const KAM_Curve3d_ptr& c) { return KAM_KindCast<KAM_NurbsCurve3d>(c); }

int PartialIndex(int i, int j) { return (i + j) * (i + j + 1) / 2 + j; }

KAM_Point3d PointAtIndex(const double* values, int index) {
    return KAM_Point3d(values[3 * index], values[3 * index + 1], values[3 * index + 2]);
}

// Taylor coefficients of the composition of a function with partials P (shifted by (su, sv)
// derivatives) with the parameter series du, dv (zero constant terms), up to degree k. powU[a][j]
// holds the coefficient of tau^j in du^a / a!, likewise powV.
struct SeriesPowers {
    double u[kMaxOrder + 2][kMaxOrder + 2];
    double v[kMaxOrder + 2][kMaxOrder + 2];

    void Build(const double* du, const double* dv, int k) {
        for (int a = 0; a <= k; ++a)
            for (int j = 0; j <= k; ++j) u[a][j] = v[a][j] = 0.0;
        u[0][0] = v[0][0] = 1.0;
        for (int a = 1; a <= k; ++a)
            for (int j = 1; j <= k; ++j) {
                double su = 0.0, sv = 0.0;
                for (int i = 1; i <= j; ++i) {
                    su += u[a - 1][j - i] * du[i];
                    sv += v[a - 1][j - i] * dv[i];
                }
                u[a][j] = su / a;
                v[a][j] = sv / a;
            }
    }

    // Coefficient j of the series of the partial field shifted by (su, sv).
    KAM_Point3d Coefficient(const double* partials, int su, int sv, int j) const {
        KAM_Point3d sum(0, 0, 0);
        for (int total = 0; total <= j; ++total)
            for (int b = 0; b <= total; ++b) {
                const int a = total - b;
                double w = 0.0;
                for (int i = 0; i <= j; ++i) w += u[a][i] * v[b][j - i];
                if (w == 0.0) continue;
                sum = sum + w * PointAtIndex(partials, PartialIndex(a + su, b + sv));
            }
        return sum;
    }
};

// Maps p from [a0, a1] onto [b0, b1], the ends exactly; unset for unset input or a0 = a1.
double MapLinearly(double p, double a0, double a1, double b0, double b1) {
    if (!KAM_IsSet(p) || !KAM_IsSet(a0) || !KAM_IsSet(a1) || !KAM_IsSet(b0) || !KAM_IsSet(b1) || a0 == a1)
        return KAM_UNSET_VALUE;
    const double s = p == a0 ? 0.0 : (p == a1 ? 1.0 : (p - a0) / (a1 - a0));
    return (1.0 - s) * b0 + s * b1;
}

}  // namespace

KAM_CurveOverSurface::KAM_CurveOverSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                           const KAM_Point3d& direction, const char* endFlags, double maximumExtension,
                                           double maximumDistance)
    : m_curve(curve),
      m_surface(surface),
      m_direction(direction),
      m_maximumDistance(std::isnan(maximumDistance) ? kMinimumDistance : std::max(maximumDistance, kMinimumDistance)) {
    Initialise(endFlags, maximumExtension);
}

KAM_CurveOverSurface::KAM_CurveOverSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                           const KAM_CurveOnSurface_ptr& limitingCurve,
                                           const KAM_PolylineCurve2d_ptr& limitingPolygon, const char* endFlags,
                                           double maximumExtension, double maximumDistance)
    : m_curve(curve),
      m_surface(surface),
      m_limitingCurve(limitingCurve),
      m_limitingPolygon(limitingPolygon),
      m_maximumDistance(std::isnan(maximumDistance) ? kMinimumDistance : std::max(maximumDistance, kMinimumDistance)) {
    if (m_limitingCurve && !m_limitingPolygon && m_limitingCurve->Curve2d()) {
        KAM_Array<double> parameters;
        KAM_ObjectArray<KAM_Point2d> points;
        SampleCurve2d(m_limitingCurve->Curve2d(), parameters, points, 30, 0, 0);
        // The polygon seeds the limiting curve by its parameters, also on a short curve domain.
        if (points.GetCount() >= 2)
            m_limitingPolygon =
                new KAM_PolylineCurve2d(points, parameters, KAM_PolylineCurve2d::SnapToleranceFor(parameters));
    }
    Initialise(endFlags, maximumExtension);
}

void KAM_CurveOverSurface::Initialise(const char* endFlags, double maximumExtension) {
    if (!m_curve || !m_surface || !m_curve->IsValid() || !m_surface->IsValid()) return;
    ComputeFootPointCurve();
    if (m_valid && endFlags && (endFlags[0] || endFlags[1])) {
        ExtendToSurfaceBoundary(endFlags, maximumExtension);
        ComputeFootPointCurve();
    }
}

KAM_CurveOverSurface::KAM_CurveOverSurface(const KAM_CurveOverSurface& other)
    : KAM_Curve3d(other),
      m_direction(other.m_direction),
      m_maximumDistance(other.m_maximumDistance),
      m_valid(other.m_valid),
      m_startOnBoundary(other.m_startOnBoundary),
      m_endOnBoundary(other.m_endOnBoundary),
      m_isoDirection(other.m_isoDirection),
      m_reversed(other.m_reversed),
      m_nearIsoDirection(other.m_nearIsoDirection),
      m_parameters(other.m_parameters),
      m_footPoints(other.m_footPoints) {
    if (other.m_curve) m_curve = KAM_Curve3d_ptr(other.m_curve->Duplicate());
    if (other.m_surface) m_surface = KAM_Surface_ptr(other.m_surface->Duplicate());
    if (other.m_limitingCurve) m_limitingCurve = KAM_CurveOnSurface_ptr(other.m_limitingCurve->Duplicate());
    if (other.m_limitingPolygon) m_limitingPolygon = KAM_PolylineCurve2d_ptr(other.m_limitingPolygon->Duplicate());
}

KAM_CurveOverSurface::~KAM_CurveOverSurface() { ForgetPoints(); }

bool KAM_CurveOverSurface::HasDirection() const {
    return KAM_IsSet(m_direction.x) && KAM_IsSet(m_direction.y) && KAM_IsSet(m_direction.z) &&
           m_direction.SquaredLength() > KAM_ZERO_TOLERANCE;
}

KAM_Point3d KAM_CurveOverSurface::UnitDirection() const {
    KAM_Point3d d = m_direction;
    d.Normalize();
    return d;
}

// Geometry

// The flag is only raised by the foot-point computation on a valid curve and surface, and edits
// recheck it, so evaluation does not walk the knots again on every call.
bool KAM_CurveOverSurface::IsValid() const { return m_valid; }

void KAM_CurveOverSurface::RecheckGeometry() {
    ForgetPoints();
    m_valid = m_valid && m_curve && m_curve->IsValid() && m_surface && m_surface->IsValid();
}

KAM_Geometry_ptr KAM_CurveOverSurface::Duplicate() const {
    KAM_Geometry_ptr copy;
    copy = new KAM_CurveOverSurface(*this);
    return copy;
}

bool KAM_CurveOverSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!IsValid()) return false;
    for (const KAM_Point2d& p : m_footPoints) {
        const KAM_Point3d s = m_surface->PointAt(p.x, p.y, 0, 0);
        if (KAM_IsSet(s.x)) (void)box.Union(s);  // a point that cannot be evaluated adds nothing
    }
    return !box.IsEmpty();
}

bool KAM_CurveOverSurface::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    const bool moved = m_curve->Transform(xform) && m_surface->Transform(xform);
    RecheckGeometry();
    if (!moved) return false;
    // The projection lines move with the geometry: an affine map sends C - S along d to A(C - S).
    if (HasDirection()) m_direction = xform.TransformVector(m_direction);
    return true;
}

// Curve

bool KAM_CurveOverSurface::IsPeriodic() const { return IsValid() && m_curve->IsPeriodic(); }

KAM_Interval KAM_CurveOverSurface::Domain() const { return IsValid() ? m_curve->Domain() : KAM_Interval(); }

bool KAM_CurveOverSurface::SetDomain(const KAM_Interval& domain) {
    if (!IsValid()) return false;
    const KAM_Interval old = m_curve->Domain();
    const bool set = m_curve->SetDomain(domain);
    RecheckGeometry();
    if (!set) return false;
    const KAM_Interval now = m_curve->Domain();
    for (double& p : m_parameters) p = MapLinearly(p, old.t0, old.t1, now.t0, now.t1);
    return true;
}

KAM_Point3d KAM_CurveOverSurface::PointAt(double t, int side) const {
    if (!IsValid()) return KAM_Point3d(0, 0, 0);
    KAM_Point3d s;
    if (Recall(t, side, s)) return s;
    const KAM_Point3d c = m_curve->PointAt(t, side);
    const KAM_Point2d seed = FootPointSeedAt(t);
    if (!KAM_IsSet(c.x) || !KAM_IsSet(seed.x)) return KAM_Point3d(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    KAM_Point2d uv;
    Project(c, seed, uv, &s);
    Remember(t, side, s);
    return s;
}

namespace {

// Slots of the remembered points per knot of the curve, the bounds of the table, and the slots a
// parameter may take after its own.
constexpr size_t kRememberedPerKnot = 16;
constexpr size_t kRememberedMinimum = 256;
constexpr size_t kRememberedMaximum = 16384;
constexpr size_t kRememberedProbes = 8;

size_t RememberedSlot(double t, int side, size_t count) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    bits ^= std::uint64_t(side & 1) << 63;
    bits *= 0x9E3779B97F4A7C15ull;
    return size_t(bits >> 32) & (count - 1);
}

}  // namespace

struct KAM_CurveOverSurface::RememberedTable {
    struct Slot {
        std::atomic<bool> ready{false};
        double t = 0.0;
        int side = 0;
        KAM_Point3d point;
    };
    explicit RememberedTable(size_t n) : count(n), slots(new Slot[n]) {}
    const size_t count;  // a power of two
    const std::unique_ptr<Slot[]> slots;
};

bool KAM_CurveOverSurface::Recall(double t, int side, KAM_Point3d& point) const {
    if (!std::isfinite(t)) return false;
    const RememberedTable* table = m_remembered.load(std::memory_order_acquire);
    if (!table) return false;
    const size_t home = RememberedSlot(t, side, table->count);
    for (size_t k = 0; k < kRememberedProbes; ++k) {
        const RememberedTable::Slot& slot = table->slots[(home + k) & (table->count - 1)];
        // A slot not yet published ends the search: at worst the point is computed again.
        if (!slot.ready.load(std::memory_order_acquire)) return false;
        // A parameter compared by value: 0 and -0 give the same point.
        if (slot.t == t && slot.side == side) {
            point = slot.point;
            return true;
        }
    }
    return false;
}

void KAM_CurveOverSurface::Remember(double t, int side, const KAM_Point3d& point) const {
    if (!std::isfinite(t)) return;
    const std::lock_guard<std::mutex> hold(m_rememberedMutex);
    RememberedTable* table = m_remembered.load(std::memory_order_relaxed);
    if (!table) {
        const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_curve);
        const size_t knots = nurbs ? size_t(std::max(nurbs->Engine().Knots().KnotCount(), 0)) : 0;
        const size_t wanted = std::min(std::max(kRememberedPerKnot * knots, kRememberedMinimum), kRememberedMaximum);
        size_t count = 1;
        while (count < wanted) count *= 2;
        table = new RememberedTable(count);
        m_remembered.store(table, std::memory_order_release);
    }
    // The first comers keep their slots: sampling asks first, and asks again.
    const size_t home = RememberedSlot(t, side, table->count);
    for (size_t k = 0; k < kRememberedProbes; ++k) {
        RememberedTable::Slot& slot = table->slots[(home + k) & (table->count - 1)];
        if (slot.ready.load(std::memory_order_relaxed)) {
            if (slot.t == t && slot.side == side) return;
            continue;
        }
        slot.t = t;
        slot.side = side;
        slot.point = point;
        slot.ready.store(true, std::memory_order_release);
        return;
    }
}

// Edits have the object to themselves, so no reader holds the table.
void KAM_CurveOverSurface::ForgetPoints() {
    const std::lock_guard<std::mutex> hold(m_rememberedMutex);
    delete m_remembered.exchange(nullptr, std::memory_order_acq_rel);
}

KAM_CurveDerivatives KAM_CurveOverSurface::DerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_CurveDerivatives();
    const int order = std::min(n, 4);
    double xyz[3 * 5];
    if (!EvaluateDerivatives(t, nullptr, xyz, order, side)) return KAM_CurveDerivatives();
    KAM_CurveDerivatives r(PointAtIndex(xyz, 0));
    KAM_Point3d* d[4] = {&r.d1, &r.d2, &r.d3, &r.d4};
    for (int k = 1; k <= order; ++k) *d[k - 1] = PointAtIndex(xyz, k);
    r.order = order;
    return r;
}

bool KAM_CurveOverSurface::Evaluate(double t, double* values, int n, int side) const {
    return values && EvaluateDerivatives(t, nullptr, values, n, side);
}

bool KAM_CurveOverSurface::EvaluateDerivatives(double t, double* uv, double* xyz, int n, int side) const {
    if (!IsValid() || n < 0 || n > kMaxOrder || !xyz) return false;
    double curve[3 * (kMaxOrder + 1)];
    if (!m_curve->Evaluate(t, curve, n, side)) return false;
    const KAM_Point3d c0 = PointAtIndex(curve, 0);
    const KAM_Point2d seed = FootPointSeedAt(t);
    if (!KAM_IsSet(seed.x)) return false;
    KAM_Point2d foot;
    Project(c0, seed, foot, nullptr);
    if (!KAM_IsSet(foot.x) || !KAM_IsSet(foot.y)) return false;
    const bool alongDirection = HasDirection();
    const int surfaceOrder = alongDirection ? n : n + 1;
    double partials[kPartialDoubles];
    if (!m_surface->Evaluate(foot.x, foot.y, partials, surfaceOrder, 0, 0)) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = partials[i];
    if (uv) {
        uv[0] = foot.x;
        uv[1] = foot.y;
    }
    if (n == 0) return true;

    const KAM_Point3d s = PointAtIndex(partials, 0), su = PointAtIndex(partials, PartialIndex(1, 0)),
                      sv = PointAtIndex(partials, PartialIndex(0, 1));
    const double e = DotProduct3d(su, su), f = DotProduct3d(su, sv), g = DotProduct3d(sv, sv);
    const double k = e * g - f * f;
    if (!(k > KAM_ZERO_TOLERANCE)) return false;
    const KAM_Point3d w = CrossProduct3d(su, sv);
    const double wLength = std::sqrt(DotProduct3d(w, w));
    const KAM_Point3d normal = (1.0 / wLength) * w;
    const KAM_Point3d dualU = (1.0 / k) * (g * su - f * sv), dualV = (1.0 / k) * (e * sv - f * su);
    const KAM_Point3d d = alongDirection ? UnitDirection() : KAM_Point3d(0, 0, 0);
    if (alongDirection && AreOrthogonal3d(d, normal, KAM_ANGLE_TOLERANCE)) return false;

    // Normal mode: C = S + h N with h = N.(C - S); Nu, Nv by differentiating W / |W|, W = Su x Sv.
    KAM_Point3d nu(0, 0, 0), nv(0, 0, 0);
    double a11 = e, a12 = f, a21 = f, a22 = g;
    double h[kMaxOrder + 1] = {};
    if (!alongDirection) {
        h[0] = DotProduct3d(normal, c0 - s);
        const KAM_Point3d suu = PointAtIndex(partials, PartialIndex(2, 0)),
                          suv = PointAtIndex(partials, PartialIndex(1, 1)),
                          svv = PointAtIndex(partials, PartialIndex(0, 2));
        const KAM_Point3d wu = CrossProduct3d(suu, sv) + CrossProduct3d(su, suv);
        const KAM_Point3d wv = CrossProduct3d(suv, sv) + CrossProduct3d(su, svv);
        nu = (1.0 / wLength) * (wu - DotProduct3d(normal, wu) * normal);
        nv = (1.0 / wLength) * (wv - DotProduct3d(normal, wv) * normal);
        const KAM_Point3d tu = su + h[0] * nu, tv = sv + h[0] * nv;
        a11 = DotProduct3d(tu, su);
        a12 = DotProduct3d(tv, su);
        a21 = DotProduct3d(tu, sv);
        a22 = DotProduct3d(tv, sv);
    }
    const double det = a11 * a22 - a12 * a21;
    if (!alongDirection && !(std::fabs(det) > KAM_ZERO_TOLERANCE)) return false;

    // Taylor coefficients: the k-th derivative is k! times the k-th coefficient. The coefficient k
    // of S(u(t), v(t)) is Su u_k + Sv v_k plus terms of lower parameter coefficients only, which
    // the series with u_k = v_k = 0 gives; likewise for N.
    double du[kMaxOrder + 1] = {}, dv[kMaxOrder + 1] = {};
    KAM_Point3d normalSeries[kMaxOrder + 1];
    normalSeries[0] = normal;
    SeriesPowers powers;
    double factorial = 1.0;
    for (int order = 1; order <= n; ++order) {
        factorial *= order;
        du[order] = dv[order] = 0.0;
        powers.Build(du, dv, order);
        const KAM_Point3d lower = powers.Coefficient(partials, 0, 0, order);
        KAM_Point3d r = (1.0 / factorial) * PointAtIndex(curve, order) - lower;
        double a = 0.0, b = 0.0;
        if (alongDirection) {
            const double l = DotProduct3d(r, normal) / DotProduct3d(d, normal);
            r = r - l * d;
            a = DotProduct3d(r, dualU);
            b = DotProduct3d(r, dualV);
        } else {
            // N's series from W = Su x Sv and (W.W)^(-1/2), coefficients 0 .. order.
            KAM_Point3d wSeries[kMaxOrder + 1];
            double q[kMaxOrder + 1], root[kMaxOrder + 1];
            KAM_Point3d suSeries[kMaxOrder + 1], svSeries[kMaxOrder + 1];
            for (int j = 0; j <= order; ++j) {
                suSeries[j] = powers.Coefficient(partials, 1, 0, j);
                svSeries[j] = powers.Coefficient(partials, 0, 1, j);
            }
            for (int j = 0; j <= order; ++j) {
                KAM_Point3d sum(0, 0, 0);
                for (int i = 0; i <= j; ++i) sum = sum + CrossProduct3d(suSeries[i], svSeries[j - i]);
                wSeries[j] = sum;
            }
            for (int j = 0; j <= order; ++j) {
                double sum = 0.0;
                for (int i = 0; i <= j; ++i) sum += DotProduct3d(wSeries[i], wSeries[j - i]);
                q[j] = sum;
            }
            root[0] = 1.0 / std::sqrt(q[0]);
            for (int j = 1; j <= order; ++j) {
                double sum = 0.0;
                for (int i = 1; i <= j; ++i) sum += (-0.5 * i - (j - i)) * q[i] * root[j - i];
                root[j] = sum / (j * q[0]);
            }
            KAM_Point3d lowerNormal(0, 0, 0);
            for (int i = 0; i <= order; ++i) lowerNormal = lowerNormal + root[order - i] * wSeries[i];
            r = r - h[0] * lowerNormal;
            for (int j = 1; j < order; ++j) r = r - h[j] * normalSeries[order - j];
            h[order] = DotProduct3d(r, normal);
            r = r - h[order] * normal;
            const double r1 = DotProduct3d(r, su), r2 = DotProduct3d(r, sv);
            a = (r1 * a22 - a12 * r2) / det;
            b = (a11 * r2 - a21 * r1) / det;
            normalSeries[order] = lowerNormal + a * nu + b * nv;
        }
        du[order] = a;
        dv[order] = b;
        const KAM_Point3d coefficient = lower + a * su + b * sv;
        xyz[3 * order] = factorial * coefficient.x;
        xyz[3 * order + 1] = factorial * coefficient.y;
        xyz[3 * order + 2] = factorial * coefficient.z;
        if (uv) {
            uv[2 * order] = factorial * a;
            uv[2 * order + 1] = factorial * b;
        }
    }
    return true;
}

bool KAM_CurveOverSurface::Reverse() {
    if (!IsValid()) return false;
    const bool reversed = m_curve->Reverse();
    RecheckGeometry();
    if (!reversed) return false;
    m_reversed = !m_reversed;
    const int count = m_parameters.GetCount();
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        std::swap(m_parameters[i], m_parameters[j]);
        std::swap(m_footPoints[i], m_footPoints[j]);
    }
    for (double& p : m_parameters) p = -p;
    // The ends change places, and with them what is known about them.
    std::swap(m_startOnBoundary, m_endOnBoundary);
    return true;
}

bool KAM_CurveOverSurface::Trim(const KAM_Interval& domain, double tolerance) {
    if (!IsValid()) return false;
    const bool trimmed = m_curve->Trim(domain, tolerance);
    RecheckGeometry();
    if (!trimmed) return false;
    const KAM_Interval now = m_curve->Domain();
    const double t0 = now.Min(), t1 = now.Max();
    if (m_parameters.GetCount() > 0 && t0 > m_parameters[0]) {
        m_startOnBoundary = false;
        const KAM_Point2d seed = FootPointSeedAt(t0);
        while (m_parameters.GetCount() > 0 && m_parameters[0] < t0) {
            m_parameters.Remove(0);
            m_footPoints.Remove(0);
        }
        if (m_parameters.GetCount() == 0 || m_parameters[0] != t0) {
            m_parameters.Insert(0, t0);
            m_footPoints.Insert(0, seed);
        }
    }
    const int last = m_parameters.GetCount() - 1;
    if (last >= 0 && t1 < m_parameters[last]) {
        m_endOnBoundary = false;
        const KAM_Point2d seed = FootPointSeedAt(t1);
        while (m_parameters.GetCount() > 0 && m_parameters[m_parameters.GetCount() - 1] > t1) {
            m_parameters.Remove(m_parameters.GetCount() - 1);
            m_footPoints.Remove(m_footPoints.GetCount() - 1);
        }
        const int end = m_parameters.GetCount() - 1;
        if (end < 0 || m_parameters[end] != t1) {
            m_parameters.Append(t1);
            m_footPoints.Append(seed);
        }
    }
    return true;
}

// Foot points

KAM_Point2d KAM_CurveOverSurface::FootPointSeedAt(double t) const {
    const int count = m_parameters.GetCount();
    if (count == 0 || count != m_footPoints.GetCount() || std::isnan(t) || !KAM_IsSet(t)) return KAM_UNSET_POINT2D;
    if (t <= m_parameters[0]) return m_footPoints[0];
    if (t >= m_parameters[count - 1]) return m_footPoints[count - 1];
    const double* begin = m_parameters.GetData();
    const int i = int(std::upper_bound(begin, begin + count, t) - begin);  // m_parameters[i - 1] <= t < m_parameters[i]
    if (m_parameters[i - 1] == t) return m_footPoints[i - 1];
    const double s = (t - m_parameters[i - 1]) / (m_parameters[i] - m_parameters[i - 1]);
    const KAM_Point2d& a = m_footPoints[i - 1];
    const KAM_Point2d& b = m_footPoints[i];
    return KAM_Point2d((1.0 - s) * a.x + s * b.x, (1.0 - s) * a.y + s * b.y);
}

void KAM_CurveOverSurface::Project(const KAM_Point3d& c, const KAM_Point2d& seed, KAM_Point2d& uv,
                                   KAM_Point3d* s) const {
    uv = seed;
    KAM_Interval box[2] = {m_surface->Domain(0), m_surface->Domain(1)};
    if (HasDirection()) {
        const KAM_Line line(c, UnitDirection());
        KAM_Point3d mid;
        // A refinement that does not converge still ends at its best estimate, which is used.
        (void)RefineLineSurfaceIntersection(line, m_surface, seed.x, seed.y, box, mid, &uv);
    } else {
        int flags[2];
        KAM_Point3d near;
        RefineClosestPointOnSurface(c, m_surface, seed.x, seed.y, box, near, &uv, nullptr, flags);
    }
    Polish(c, uv);
    if (s) *s = m_surface->PointAt(uv.x, uv.y, 0, 0);
}

void KAM_CurveOverSurface::Polish(const KAM_Point3d& c, KAM_Point2d& uv) const {
    // The refinements stop once the point moves by less than the point tolerance; derivatives are
    // only as good as the foot point, so a few full Newton steps take it to rounding. A step that
    // would leave the domain or lengthen the gap condition is not taken.
    if (!KAM_IsSet(uv.x) || !KAM_IsSet(uv.y)) return;
    const KAM_Interval du = m_surface->Domain(0), dv = m_surface->Domain(1);
    const bool alongDirection = HasDirection();
    const KAM_Point3d d = alongDirection ? UnitDirection() : KAM_Point3d(0, 0, 0);
    double residual = KAM_UNSET_VALUE;
    KAM_Point2d previous = uv;
    for (int step = 0; step <= kPolishSteps; ++step) {
        KAM_Point3d s, su, sv, suu, suv, svv;
        if (!m_surface->Ev2Der(uv.x, uv.y, s, su, sv, suu, suv, svv, 0, 0)) return;
        const KAM_Point3d r = c - s;
        double a, b, size;
        if (alongDirection) {
            const KAM_Point3d w = CrossProduct3d(su, sv);
            const double dn = DotProduct3d(d, w);
            if (!(std::fabs(dn) > KAM_ZERO_TOLERANCE)) return;
            // C - S = a Su + b Sv + l d, solved by Cramer's rule with triple products.
            a = DotProduct3d(CrossProduct3d(r, sv), d) / dn;
            b = DotProduct3d(CrossProduct3d(su, r), d) / dn;
            size = std::sqrt(CrossProduct3d(r, d).SquaredLength());
        } else {
            const double gu = DotProduct3d(r, su), gv = DotProduct3d(r, sv);
            const double huu = DotProduct3d(su, su) - DotProduct3d(r, suu);
            const double huv = DotProduct3d(su, sv) - DotProduct3d(r, suv);
            const double hvv = DotProduct3d(sv, sv) - DotProduct3d(r, svv);
            // A coordinate at a domain end whose gradient points out of the domain is held there: the
            // nearest point lies on that border, and only the other coordinate moves.
            const bool holdU = (uv.x <= du.Min() && gu < 0.0) || (uv.x >= du.Max() && gu > 0.0);
            const bool holdV = (uv.y <= dv.Min() && gv < 0.0) || (uv.y >= dv.Max() && gv > 0.0);
            if (holdU && holdV) return;
            if (holdU || holdV) {
                const double g = holdU ? gv : gu, h = holdU ? hvv : huu;
                if (!(h > KAM_ZERO_TOLERANCE)) return;
                a = holdU ? 0.0 : g / h;
                b = holdU ? g / h : 0.0;
                size = std::fabs(g);
            } else {
                const double det = huu * hvv - huv * huv;
                if (!(det > KAM_ZERO_TOLERANCE) || !(huu > 0.0)) return;
                a = (gu * hvv - gv * huv) / det;
                b = (gv * huu - gu * huv) / det;
                size = std::sqrt(gu * gu + gv * gv);
            }
        }
        if (KAM_IsSet(residual) && !(size < residual)) {
            uv = previous;
            return;
        }
        residual = size;
        if (step == kPolishSteps) return;
        KAM_Point2d next(uv.x + a, uv.y + b);
        if (!std::isfinite(next.x) || !std::isfinite(next.y)) return;
        // In normal projection a step past a border ends on it, where the next step holds it.
        if (!alongDirection) du.Clamp(next.x), dv.Clamp(next.y);
        if (!du.Includes(next.x) || !dv.Includes(next.y)) return;
        if (next == uv) return;
        previous = uv;
        uv = next;
    }
}

KAM_Point2d KAM_CurveOverSurface::FootPointAt(double t) const {
    if (!IsValid() || std::isnan(t)) return KAM_UNSET_POINT2D;
    const KAM_Interval domain = m_curve->Domain();
    if (!domain.Includes(t)) return KAM_UNSET_POINT2D;
    const double* begin = m_parameters.GetData();
    const int count = m_parameters.GetCount();
    const double* hit = std::lower_bound(begin, begin + count, t);
    if (hit != begin + count && *hit == t) return m_footPoints[int(hit - begin)];
    const KAM_Point3d c = m_curve->PointAt(t, 0);
    if (!KAM_IsSet(c.x)) return KAM_UNSET_POINT2D;
    KAM_Point2d uv;
    Project(c, FootPointSeedAt(t), uv, nullptr);
    return uv;
}

bool KAM_CurveOverSurface::ProjectPoints(const KAM_Array<double>& parameters,
                                         KAM_Array<KAM_Point2d>& footPoints) const {
    footPoints.SetCount(0);
    if (!IsValid()) return false;
    footPoints.Reserve(parameters.GetCount());
    for (double t : parameters) footPoints.Append(FootPointAt(t));
    return true;
}

KAM_SurfaceDerivatives KAM_CurveOverSurface::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    const KAM_Point3d c = m_curve->PointAt(t, side);
    const KAM_Point2d seed = FootPointSeedAt(t);
    if (!KAM_IsSet(c.x) || !KAM_IsSet(seed.x)) return KAM_SurfaceDerivatives();
    KAM_Point2d uv;
    Project(c, seed, uv, nullptr);
    return m_surface->DerivativesAt(uv.x, uv.y, n, 0, 0);
}

// NURBS-curve operations

int KAM_CurveOverSurface::ClosedContinuity() const {
    if (!IsValid()) return -1;
    if (const KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve)) return nurbs->Engine().PeriodicContinuity();
    return m_curve->IsClosed(KAM_ZERO_TOLERANCE) ? 0 : -1;
}

bool KAM_CurveOverSurface::SetClosedContinuity(int order) {
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    if (!IsValid() || !nurbs) return false;
    const bool set = nurbs->Engine().SetPeriodicContinuity(order);
    RecheckGeometry();
    return set && m_valid;
}

bool KAM_CurveOverSurface::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    if (!IsValid() || !nurbs) return false;
    const bool changed = nurbs->Engine().ChangeSeam(t, toNearestKnot, fraction);
    RecheckGeometry();
    if (!changed || !m_valid) return false;
    const KAM_Interval domain = m_curve->Domain();
    const double d0 = domain.Min(), d1 = domain.Max(), period = d1 - d0;
    // The points keep their parameters, so the seed at the new seam comes from the old list.
    const KAM_Point2d seam = FootPointSeedAt(d0);
    const double tolerance = period * KAM_PARAMETER_TOLERANCE;
    // Bounded: each entry moves at most once in each pass. An entry that lands on one already there
    // is the same point of the closed curve, and is dropped.
    for (int moved = 0, count = m_parameters.GetCount();
         moved < count && m_parameters.GetCount() > 0 && m_parameters[0] < d0; ++moved) {
        const double p = m_parameters[0] + period;
        const KAM_Point2d f = m_footPoints[0];
        m_parameters.Remove(0);
        m_footPoints.Remove(0);
        const int last = m_parameters.GetCount() - 1;
        if (last >= 0 && std::fabs(m_parameters[last] - p) <= tolerance) continue;
        m_parameters.Append(p);
        m_footPoints.Append(f);
    }
    for (int moved = 0, count = m_parameters.GetCount();
         moved < count && m_parameters.GetCount() > 0 && m_parameters[m_parameters.GetCount() - 1] > d1; ++moved) {
        const int last = m_parameters.GetCount() - 1;
        const double p = m_parameters[last] - period;
        const KAM_Point2d f = m_footPoints[last];
        m_parameters.Remove(last);
        m_footPoints.Remove(last);
        if (m_parameters.GetCount() > 0 && std::fabs(m_parameters[0] - p) <= tolerance) continue;
        m_parameters.Insert(0, p);
        m_footPoints.Insert(0, f);
    }
    // The lists run from end to end again: the seam point closes them on both sides.
    if (KAM_IsSet(seam.x)) {
        if (m_parameters.GetCount() == 0 || m_parameters[0] > d0 + tolerance) {
            m_parameters.Insert(0, d0);
            m_footPoints.Insert(0, seam);
        }
        if (m_parameters[m_parameters.GetCount() - 1] < d1 - tolerance) {
            m_parameters.Append(d1);
            m_footPoints.Append(seam);
        }
    }
    return true;
}

bool KAM_CurveOverSurface::MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    if (!IsValid() || !nurbs) return false;
    KAM_Array<double> localOld, localNew;
    KAM_Array<double>* before = oldParameters ? oldParameters : &localOld;
    KAM_Array<double>* after = newParameters ? newParameters : &localNew;
    const bool matched = KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), before, after);
    RecheckGeometry();
    if (!matched) return false;
    KAM_Array<double> mapped;
    if (MapParameters(*before, *after, m_parameters, mapped)) m_parameters = mapped;
    return true;
}

bool KAM_CurveOverSurface::RemoveRedundantKnots() {
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    if (!IsValid() || !nurbs) return false;
    const bool removed = nurbs->Engine().RemoveRedundantKnots();
    RecheckGeometry();
    return removed;
}

bool KAM_CurveOverSurface::Extend(const KAM_Interval& domain) {
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    if (!nurbs || !m_surface) return false;
    if (!nurbs->Engine().Extend(domain)) {
        RecheckGeometry();
        return false;
    }
    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(m_curve, parameters, points);
    KAM_Interval range[2];
    for (int i = 0; i < points.GetCount(); ++i) {
        KAM_Point3d q;
        KAM_Point2d uv = KAM_UNSET_POINT2D;
        ProjectPointOnSurface(points[i], m_surface, q, &uv);
        if (KAM_IsSet(uv.x)) (void)range[0].Union(uv.x);  // Union of a set value into a range cannot fail
        if (KAM_IsSet(uv.y)) (void)range[1].Union(uv.y);
    }
    if (KAM_NurbsSurface* surface = KAM_KindCast<KAM_NurbsSurface>(m_surface)) {
        bool extended = true;
        for (int dir = 0; dir < 2 && extended; ++dir) {
            const KAM_Interval own = surface->Domain(dir);
            if (range[dir].IsSet() && range[dir].Min() < own.Min() && own.Max() < range[dir].Max())
                extended = surface->Extend(dir, range[dir]);
        }
    }
    ComputeFootPointCurve();
    return m_valid;
}

bool KAM_CurveOverSurface::Append(const KAM_CurveOverSurface& other, bool atStart, double tolerance) {
    if (!IsValid() || !other.IsValid() || &other == this) return false;
    if (!m_surface->IsSameSurface(*other.m_surface, KAM_ZERO_TOLERANCE)) return false;
    const KAM_Point2d mine = atStart ? m_footPoints[0] : m_footPoints[m_footPoints.GetCount() - 1];
    const KAM_Point2d theirs = atStart ? other.m_footPoints[other.m_footPoints.GetCount() - 1] : other.m_footPoints[0];
    if (!(std::fabs(mine.x - theirs.x) <= tolerance && std::fabs(mine.y - theirs.y) <= tolerance)) return false;
    KAM_NurbsCurve3d* nurbs = AsNurbs(m_curve);
    const KAM_NurbsCurve3d* next = AsNurbs(other.m_curve);
    if (!nurbs || !next) return false;
    if (!nurbs->Engine().Append(next->Engine(), atStart, tolerance)) {
        RecheckGeometry();
        return false;
    }
    if (KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), nullptr, nullptr))
        (void)nurbs->Engine().RemoveRedundantKnots();  // a knot that stays is harmless
    ComputeFootPointCurve();
    return true;
}

void KAM_CurveOverSurface::SpanAtParameter(double t, KAM_Interval& window) const {
    CurveSpanAtParameter(Curve(), t, window, nullptr);
}
