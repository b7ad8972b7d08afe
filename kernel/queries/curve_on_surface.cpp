// KAM_CurveOnSurface: chain-rule evaluation, trim, extension, iso data, appending and seam changes.
#include "kernel/queries/curve_on_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/bounding_box.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/solve_curve1d_for_value.h"

namespace {

// Near-iso classification: the tangent stays within this angle of the running partial, at least
// this far from the other partial, and the fixed coordinate within this fraction of its domain.
constexpr double kNearIsoMaxAngle = 0.08726646259971647;      // 5 degrees
constexpr double kNearIsoMinCrossAngle = 0.5235987755982988;  // 30 degrees
constexpr double kNearIsoMaxDrift = 0.2;
constexpr int kNearIsoSampleDensity = 30;
// Evaluate works on the stack up to this order.
constexpr int kStackOrder = 8;
constexpr int StackDoubles(int n) {
    const int len = n + 1, m = std::max(n, 1);
    return 2 * (m + 1) + 3 * (n + 1) * (n + 2) / 2 + (len + 1) + 3 * len + 2 * len * len;
}

KAM_NurbsCurve2d* AsNurbs(const KAM_Curve2d_ptr& c) { return KAM_KindCast<KAM_NurbsCurve2d>(c); }
KAM_NurbsSurface* AsNurbs(const KAM_Surface_ptr& s) { return KAM_KindCast<KAM_NurbsSurface>(s); }

double Coordinate(const KAM_Point2d& p, int d) { return d == 0 ? p.x : p.y; }

// Angle between a and b folded into [0, pi/2]; pi/2 when either vanishes.
double FoldedAngle(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (la <= 0.0 || lb <= 0.0) return KAM_PI * 0.5;
    double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    c = std::clamp(c, -1.0, 1.0);
    const double angle = std::acos(c);
    return angle > KAM_PI * 0.5 ? KAM_PI - angle : angle;
}

// Moves x into [lo, hi] when it lies outside by less than the snap distance; false further away.
bool SnapIntoDomain(double& x, const KAM_Interval& domain) {
    const double lo = domain.Min(), hi = domain.Max();
    if (!KAM_IsSet(x) || !domain.IsSet()) return false;
    if (x >= lo && x <= hi) return true;
    if (x < lo && lo - x < KAM_CurveOnSurface::kDomainSnap) {
        x = lo;
        return true;
    }
    if (x > hi && x - hi < KAM_CurveOnSurface::kDomainSnap) {
        x = hi;
        return true;
    }
    return false;
}

bool BoxContains(const KAM_Point2d& lo, const KAM_Point2d& hi, const KAM_BoundingBox2d& c) {
    if (!KAM_IsSet(lo.x) || !KAM_IsSet(lo.y) || !KAM_IsSet(hi.x) || !KAM_IsSet(hi.y)) return false;
    if (!KAM_IsSet(c.m_min.x) || !KAM_IsSet(c.m_min.y) || !KAM_IsSet(c.m_max.x) || !KAM_IsSet(c.m_max.y)) return false;
    if (lo.x > hi.x || lo.y > hi.y) return false;
    return c.m_min.x >= lo.x && c.m_min.y >= lo.y && c.m_max.x <= hi.x && c.m_max.y <= hi.y;
}

}  // namespace

KAM_CurveOnSurface::KAM_CurveOnSurface() = default;

KAM_CurveOnSurface::KAM_CurveOnSurface(const KAM_Curve2d_ptr& curve, const KAM_Surface_ptr& surface, bool extendSurface,
                                       bool straighten)
    : m_curve(curve), m_surface(surface) {
    if (!m_curve || !m_surface || !m_curve->IsValid() || !m_surface->IsValid()) return;
    if (straighten) StraightenCurve2d();
    if (KAM_NurbsSurface* ns = AsNurbs(m_surface)) {
        // Keep the tolerances meaningful on domains far from unit size.
        for (int d = 0; d < 2; ++d) {
            const double tolerance = ns->Domain(d).Length() * kRelativeParameterTolerance;
            if (tolerance > ns->Tolerance(d)) ns->SetTolerance(d, tolerance);
        }
    }
    m_inDomain = IsCurveInDomain();
    KeepMemberChecks();
    if (!m_inDomain && extendSurface) {
        KAM_BoundingBox2d box;
        if (m_curve->GetBoundingBox(box)) {
            KAM_Point2d lo, hi;
            m_surface->ParameterBox(lo, hi);
            if (KAM_IsSet(box.m_min.x)) lo.x = std::min(lo.x, box.m_min.x);
            if (KAM_IsSet(box.m_min.y)) lo.y = std::min(lo.y, box.m_min.y);
            if (KAM_IsSet(box.m_max.x)) hi.x = std::max(hi.x, box.m_max.x);
            if (KAM_IsSet(box.m_max.y)) hi.y = std::max(hi.y, box.m_max.y);
            if (KAM_NurbsSurface* ns = AsNurbs(m_surface))
                m_inDomain = ns->Extend(0, KAM_Interval(lo.x, hi.x)) && ns->Extend(1, KAM_Interval(lo.y, hi.y));
            KeepMemberChecks();
        }
    }
    if (m_inDomain) UpdateIsoData();
}

void KAM_CurveOnSurface::MakeStraightLine(int fixedDirection, double value, const KAM_Interval& running) {
    KAM_Point2d p0, p1;
    if (fixedDirection == 0) {
        p0 = KAM_Point2d(value, running.t0);
        p1 = KAM_Point2d(value, running.t1);
    } else {
        p0 = KAM_Point2d(running.t0, value);
        p1 = KAM_Point2d(running.t1, value);
    }
    KAM_NurbsCurve2d_ptr line = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
    if (line->MakeLineSegment(p0, p1, running, -1.0)) m_curve = line;
}

KAM_CurveOnSurface::KAM_CurveOnSurface(int fixedDirection, double value, const KAM_Surface_ptr& surface)
    : m_surface(surface) {
    if (!m_surface || (fixedDirection != 0 && fixedDirection != 1)) return;
    const int r = 1 - fixedDirection;
    const KAM_Interval fixed = m_surface->Domain(fixedDirection);
    const KAM_Interval running = m_surface->Domain(r);
    if (!fixed.IsSet() || !KAM_IsSet(value) || value < fixed.Min() || value > fixed.Max()) return;
    MakeStraightLine(fixedDirection, value, running);
    KeepMemberChecks();
    if (!m_curve) return;
    m_inDomain = true;
    m_isoDirection = r;
    if (value == fixed.t0)
        m_boundarySide = fixedDirection == 0 ? 3 : 0;
    else if (value == fixed.t1)
        m_boundarySide = fixedDirection == 0 ? 1 : 2;
}

KAM_CurveOnSurface::KAM_CurveOnSurface(int side, const KAM_Surface_ptr& surface) : m_surface(surface) {
    if (!m_surface || side < 0 || side > 3) return;
    const KAM_Interval du = m_surface->Domain(0), dv = m_surface->Domain(1);
    // Sides 1 and 3 fix u, sides 0 and 2 fix v; every side runs from start to end of its domain.
    if (side == 0) MakeStraightLine(1, dv.t0, du);
    if (side == 1) MakeStraightLine(0, du.t1, dv);
    if (side == 2) MakeStraightLine(1, dv.t1, du);
    if (side == 3) MakeStraightLine(0, du.t0, dv);
    KeepMemberChecks();
    if (!m_curve) return;
    m_inDomain = true;
    m_boundarySide = side;
    m_isoDirection = (side == 0 || side == 2) ? 0 : 1;
}

KAM_CurveOnSurface::KAM_CurveOnSurface(const KAM_CurveOnSurface& other) : KAM_Curve3d(other) { *this = other; }

KAM_CurveOnSurface& KAM_CurveOnSurface::operator=(const KAM_CurveOnSurface& other) {
    if (this == &other) return *this;
    m_curve = other.m_curve ? KAM_Curve2d_ptr(other.m_curve->Duplicate()) : KAM_Curve2d_ptr();
    m_surface = other.m_surface ? KAM_Surface_ptr(other.m_surface->Duplicate()) : KAM_Surface_ptr();
    m_inDomain = other.m_inDomain;
    m_boundarySide = other.m_boundarySide;
    m_isoDirection = other.m_isoDirection;
    m_reversed = other.m_reversed;
    m_nearIsoConstantDirection = other.m_nearIsoConstantDirection;
    KeepMemberChecks();
    return *this;
}

KAM_CurveOnSurface::~KAM_CurveOnSurface() {
    m_surface = nullptr;
    m_curve = nullptr;
}

int KAM_CurveOnSurface::Write(KAM_BinaryWriter&) const { return 0; }
int KAM_CurveOnSurface::Read(KAM_BinaryReader&) { return 0; }

bool KAM_CurveOnSurface::IsValid() const {
    return m_curve && m_surface && m_inDomain && CurveChecked() && SurfaceChecked();
}

// Evaluation asks for validity on every call; a NURBS member's full check walks its knots, so its
// result is kept per edit of the member, which its edit counter tells.
void KAM_CurveOnSurface::KeepMemberChecks() {
    m_checkedCurve = m_curve;
    m_checkedSurface = m_surface;
    const KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    m_checkedEngine = nc ? &nc->Engine() : nullptr;
    m_curveGeneration = nc ? nc->Engine().Generation() : 0;
    m_curveValid = m_curve && m_curve->IsValid();
    const KAM_NurbsSurface* ns = AsNurbs(m_surface);
    m_checkedNurbsSurface = ns != nullptr;
    m_surfaceGeneration = ns ? ns->Generation() : 0;
    m_surfaceValid = m_surface && m_surface->IsValid();
}

bool KAM_CurveOnSurface::CurveChecked() const {
    if (m_checkedEngine && m_curve.Get() == m_checkedCurve.Get()) {
        // The same object, held since the check: its kind is the one checked.
        const KAM_NurbsCurveBase& engine = static_cast<const KAM_NurbsCurve2d*>(m_curve.Get())->Engine();
        if (&engine == m_checkedEngine && engine.Generation() == m_curveGeneration) return m_curveValid;
    }
    return m_curve->IsValid();
}

bool KAM_CurveOnSurface::SurfaceChecked() const {
    if (m_checkedNurbsSurface && m_surface.Get() == m_checkedSurface.Get() &&
        static_cast<const KAM_NurbsSurface*>(m_surface.Get())->Generation() == m_surfaceGeneration)
        return m_surfaceValid;
    return m_surface->IsValid();
}

KAM_Geometry_ptr KAM_CurveOnSurface::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_CurveOnSurface(*this));
}

bool KAM_CurveOnSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!m_surface) return false;
    return m_surface->GetBoundingBox(box);
}

bool KAM_CurveOnSurface::Transform(const KAM_Xform& xform) {
    if (!m_surface) return false;
    const bool done = m_surface->Transform(xform);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::IsPeriodic() const {
    if (!IsValid()) return false;
    if (m_isoDirection == -1) return m_curve->IsPeriodic();
    const int r = m_isoDirection;
    if (!m_surface->IsPeriodic(r)) return false;
    const double a = Coordinate(m_curve->PointAtStart(), r), b = Coordinate(m_curve->PointAtEnd(), r);
    const KAM_Interval d = m_surface->Domain(r);
    return std::min(a, b) == d.Min() && std::max(a, b) == d.Max();
}

KAM_Interval KAM_CurveOnSurface::Domain() const { return m_curve ? m_curve->Domain() : KAM_Interval(); }

bool KAM_CurveOnSurface::SetDomain(const KAM_Interval& domain) {
    const bool done = m_curve && m_curve->SetDomain(domain);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::Evaluate(double t, double* values, int n, int side) const {
    if (!IsValid() || n < 0 || !values) return false;
    const int curveOrder = std::max(n, 1);
    const int len = n + 1;
    const int partialCount = (n + 1) * (n + 2) / 2;
    double onStack[StackDoubles(kStackOrder)];
    std::vector<double> onHeap;
    double* work = onStack;
    if (n > kStackOrder) {
        onHeap.resize(std::size_t(StackDoubles(n)));
        work = onHeap.data();
    }
    double* curveValues = work;                                  // 2 (curveOrder + 1): (u, v) and derivatives
    double* surfaceValues = curveValues + 2 * (curveOrder + 1);  // 3 partialCount: surface partials
    double* fact = surfaceValues + 3 * partialCount;             // len + 1
    double* du = fact + len + 1;                                 // len
    double* dv = du + len;                                       // len
    double* prod = dv + len;                                     // len
    double* powU = prod + len;                                   // len * len
    double* powV = powU + len * len;                             // len * len

    if (!m_curve->Evaluate(t, curveValues, curveOrder, side)) return false;
    double u = curveValues[0], v = curveValues[1];
    if (!SnapIntoDomain(u, m_surface->Domain(0)) || !SnapIntoDomain(v, m_surface->Domain(1))) return false;
    const int flip = side == 1 ? 0 : 1;
    const int sideU = curveValues[2] < 0.0 ? flip : 1 - flip;
    const int sideV = curveValues[3] < 0.0 ? flip : 1 - flip;
    if (!m_surface->Evaluate(u, v, surfaceValues, n, sideU, sideV)) return false;

    // Orders up to 2, the commonest, by the chain rule written out: the series below adds the same
    // products in the same order (its factorials cancel exactly), so the values are the same, without
    // its tables. Derivatives of the parameter curve that are not finite take the series.
    if (n <= 2 && std::isfinite(curveValues[2]) && std::isfinite(curveValues[3]) &&
        (n < 2 || (std::isfinite(curveValues[4]) && std::isfinite(curveValues[5])))) {
        for (int x = 0; x < 3; ++x) values[x] = surfaceValues[x];
        if (n == 0) return true;
        const double u1 = curveValues[2], v1 = curveValues[3];
        const double* su = surfaceValues + 3;
        const double* sv = surfaceValues + 6;
        for (int x = 0; x < 3; ++x) {
            double d = 0.0;
            d += u1 * su[x];
            d += v1 * sv[x];
            values[3 + x] = d;
        }
        if (n == 1) return true;
        const double u2 = curveValues[4], v2 = curveValues[5];
        const double uu = u1 * u1, uv = (u1 * v1) * 2.0, vv = v1 * v1;
        const double* suu = surfaceValues + 9;
        const double* suv = surfaceValues + 12;
        const double* svv = surfaceValues + 15;
        for (int x = 0; x < 3; ++x) {
            double d = 0.0;
            d += u2 * su[x];
            d += v2 * sv[x];
            d += uu * suu[x];
            d += uv * suv[x];
            d += vv * svv[x];
            values[6 + x] = d;
        }
        return true;
    }

    // Composition of Taylor series: with du(h) = sum u_i h^i / i! and dv(h) likewise,
    // S(C(t + h)) = sum_{a,b} S_{a,b} du^a dv^b / (a! b!); the k-th derivative is k! times the
    // coefficient of h^k. Exactly the chain rule, with like terms combined.
    fact[0] = 1.0;
    for (int i = 1; i <= len; ++i) fact[i] = fact[i - 1] * i;
    du[0] = dv[0] = 0.0;
    for (int i = 1; i <= n; ++i) {
        du[i] = curveValues[2 * i] / fact[i];
        dv[i] = curveValues[2 * i + 1] / fact[i];
    }
    // powU[a] = du^a / a!, truncated to degree n.
    for (int i = 0; i < len * len; ++i) powU[i] = powV[i] = 0.0;
    powU[0] = powV[0] = 1.0;
    for (int a = 1; a <= n; ++a) {
        for (int i = 0; i < len; ++i) {
            double sumU = 0.0, sumV = 0.0;
            for (int j = 1; j <= i; ++j) {
                sumU += powU[(a - 1) * len + i - j] * du[j];
                sumV += powV[(a - 1) * len + i - j] * dv[j];
            }
            powU[a * len + i] = sumU / a;
            powV[a * len + i] = sumV / a;
        }
    }
    for (int i = 0; i < 3 * len; ++i) values[i] = 0.0;
    values[0] = surfaceValues[0];
    values[1] = surfaceValues[1];
    values[2] = surfaceValues[2];
    for (int k = 1; k <= n; ++k) {
        for (int b = 0; b <= k; ++b) {
            const int a = k - b;
            // du^a dv^b starts at degree k; only degrees k..n matter.
            for (int i = 0; i < len; ++i) {
                double acc = 0.0;
                for (int j = 0; j <= i; ++j) acc += powU[a * len + j] * powV[b * len + i - j];
                prod[i] = acc;
            }
            const double* partial = &surfaceValues[3 * (b + k * (k + 1) / 2)];
            for (int i = k; i <= n; ++i) {
                const double weight = prod[i] * fact[i];
                values[3 * i] += weight * partial[0];
                values[3 * i + 1] += weight * partial[1];
                values[3 * i + 2] += weight * partial[2];
            }
        }
    }
    return true;
}

bool KAM_CurveOnSurface::Reverse() {
    if (!IsValid()) return false;
    const bool done = m_curve->Reverse();
    KeepMemberChecks();
    if (!done) return false;
    m_reversed = !m_reversed;
    return true;
}

bool KAM_CurveOnSurface::Trim(const KAM_Interval& domain, double tolerance) {
    if (!IsValid()) return false;
    const bool done = m_curve->Trim(domain, tolerance);
    KeepMemberChecks();
    return done;
}

KAM_SurfaceDerivatives KAM_CurveOnSurface::SurfaceDerivativesAt(double t, int order, int side) const {
    KAM_Point2d p, d1;
    if (!IsValid() || order < 0 || !m_curve->Ev1Der(t, p, d1, side)) return KAM_SurfaceDerivatives();
    const int flip = side == 1 ? 0 : 1;
    int sideU = d1.x < 0.0 ? flip : 1 - flip;
    int sideV = d1.y < 0.0 ? flip : 1 - flip;
    // Along an iso line the across partials come from the side that T x N points into, whichever
    // side the curve is evaluated from: both one-sided records at a break then agree across it.
    // Exact zero on purpose: only a curve that does not move in a direction has no side there.
    if (d1.x == 0.0 && d1.y != 0.0) sideU = d1.y > 0.0 ? 1 : 0;
    if (d1.y == 0.0 && d1.x != 0.0) sideV = d1.x > 0.0 ? 0 : 1;
    return m_surface->DerivativesAt(p.x, p.y, order, sideU, sideV);
}

bool KAM_CurveOnSurface::Extend(const KAM_Interval& newDomain) {
    const bool done = ExtendMembers(newDomain);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::ExtendMembers(const KAM_Interval& newDomain) {
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!nc || !nc->Engine().Extend(newDomain)) return false;
    KAM_BoundingBox2d box;
    if (!m_surface || !nc->GetBoundingBox(box)) return false;
    bool need[2] = {false, false};
    KAM_Interval range[2] = {KAM_Interval(box.m_min.x, box.m_max.x), KAM_Interval(box.m_min.y, box.m_max.y)};
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval dom = m_surface->Domain(d);
        // Beyond either end: a curve extended past one end only leaves the domain as well.
        need[d] = range[d].IsSet() && dom.IsSet() && (range[d].Min() < dom.Min() || range[d].Max() > dom.Max());
        if (need[d]) range[d] = KAM_Interval(std::min(range[d].Min(), dom.Min()), std::max(range[d].Max(), dom.Max()));
    }
    if (!need[0] && !need[1]) return true;
    KAM_NurbsSurface* ns = AsNurbs(m_surface);
    if (!ns) return false;
    bool ok = true;
    if (need[0]) ok = ns->Extend(0, range[0]);
    if (need[1] && ok) ok = ns->Extend(1, range[1]);
    return ok;
}

bool KAM_CurveOnSurface::SetPeriodicContinuity(int order) {
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!IsValid() || !nc) return false;
    const bool done = nc->Engine().SetPeriodicContinuity(order);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!IsValid() || !nc) return false;
    const bool done = KAM_NurbsCurveBase::MatchSpeedAtKinks(nc->Engine(), oldParameters, newParameters);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::IsCurveInDomain() const {
    if (!m_curve || !m_surface || !m_curve->IsValid() || !m_surface->IsValid()) return false;
    KAM_Point2d lo, hi;
    m_surface->ParameterBox(lo, hi);
    if (KAM_NurbsSurface* ns = AsNurbs(m_surface)) {
        lo.x -= 0.5 * ns->Tolerance(0);
        hi.x += 0.5 * ns->Tolerance(0);
        lo.y -= 0.5 * ns->Tolerance(1);
        hi.y += 0.5 * ns->Tolerance(1);
    }
    KAM_BoundingBox2d box;
    if (!m_curve->GetBoundingBox(box)) return false;
    if (BoxContains(lo, hi, box)) return true;
    // The control box may overshoot the curve: retry with the box of its extreme points.
    KAM_BoundingBox2d tight;
    if (!CurveBoundingBox2d(m_curve, tight)) return false;
    return BoxContains(lo, hi, tight);
}

bool KAM_CurveOnSurface::StraightenCurve2d() {
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!nc || !nc->IsValid() || nc->IsClosed(KAM_ZERO_TOLERANCE)) return false;
    const KAM_NurbsCurveBase& engine = nc->Engine();
    const int degree = engine.Degree(), count = engine.Count();
    if (degree < 1 || count <= degree) return false;
    const KAM_KnotVector& knots = engine.Knots();
    if (knots.Knot(0) != knots.Knot(degree - 1) || knots.Knot(count + degree - 2) != knots.Knot(count - 1))
        return false;
    KAM_Point2d start, end;
    if (!nc->GetCV(0, start) || !nc->GetCV(count - 1, end)) return false;
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double length = std::sqrt(lengthSquared);
    if (count > 2) {
        if (lengthSquared <= 0.0) return false;
        double previous = 0.0;
        for (int i = 1; i <= count - 2; ++i) {
            KAM_Point2d cv;
            if (!nc->GetCV(i, cv)) return false;
            double fraction = ((cv.x - start.x) * dx + (cv.y - start.y) * dy) / lengthSquared;
            fraction = std::clamp(fraction, 0.0, 1.0);
            const double offX = start.x + fraction * dx - cv.x, offY = start.y + fraction * dy - cv.y;
            if (fraction < previous || std::sqrt(offX * offX + offY * offY) > length * KAM_ZERO_TOLERANCE) return false;
            previous = fraction;
        }
    } else if (!nc->IsRational()) {
        return false;
    }
    KAM_NurbsCurve2d_ptr line = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
    if (!line->MakeLineSegment(start, end, nc->Domain(), -1.0)) return false;
    m_curve = line;
    KeepMemberChecks();
    return true;
}

void KAM_CurveOnSurface::UpdateIsoData() {
    m_boundarySide = -1;
    m_isoDirection = -1;
    m_nearIsoConstantDirection = -1;
    m_reversed = false;
    if (!IsValid()) return;
    const KAM_Interval du = m_surface->Domain(0), dv = m_surface->Domain(1);
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (nc && nc->Degree() == 1 && nc->Count() == 2) {
        double tu = KAM_ZERO_TOLERANCE, tv = KAM_ZERO_TOLERANCE;
        if (KAM_NurbsSurface* ns = AsNurbs(m_surface)) {
            tu = ns->Tolerance(0);
            tv = ns->Tolerance(1);
        }
        KAM_Point2d start, end;
        if (nc->GetCV(0, start) && nc->GetCV(1, end)) {
            if (std::fabs(start.x - end.x) <= tu) {
                m_isoDirection = 1;
                m_reversed = start.y > end.y;
                if (std::fabs(start.x - du.Min()) <= tu)
                    m_boundarySide = 3;
                else if (std::fabs(start.x - du.Max()) <= tu)
                    m_boundarySide = 1;
            } else if (std::fabs(start.y - end.y) <= tv) {
                m_isoDirection = 0;
                m_reversed = start.x > end.x;
                if (std::fabs(start.y - dv.Min()) <= tv)
                    m_boundarySide = 0;
                else if (std::fabs(start.y - dv.Max()) <= tv)
                    m_boundarySide = 2;
            }
        }
    }
    if (m_isoDirection != -1) return;

    KAM_Array<double> params;
    GetCurve2dSampleParameters(m_curve, params, nullptr, kNearIsoSampleDensity, 0, 0);
    if (params.GetCount() == 0) return;
    bool rising[2] = {true, true}, falling[2] = {true, true};
    double lo[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE}, hi[2] = {-KAM_UNSET_VALUE, -KAM_UNSET_VALUE};
    double previous[2] = {0.0, 0.0};
    double maxOwn[2] = {0.0, 0.0}, minOther[2] = {KAM_PI, KAM_PI};
    for (int i = 0; i < params.GetCount(); ++i) {
        KAM_Point2d point, d1;
        if (!m_curve->Ev1Der(params[i], point, d1, 0)) return;
        const KAM_SurfaceDerivatives sd = m_surface->DerivativesAt(point.x, point.y, 1, 0, 0);
        const KAM_Point3d su = sd.su, sv = sd.sv;
        KAM_Point3d tangent(0.0, 0.0, 0.0);
        if (sd.order >= 1)
            tangent = KAM_Point3d(su.x * d1.x + sv.x * d1.y, su.y * d1.x + sv.y * d1.y, su.z * d1.x + sv.z * d1.y);
        const double angU = FoldedAngle(tangent, su), angV = FoldedAngle(tangent, sv);
        for (int dir = 0; dir < 2; ++dir) {
            const double coord = Coordinate(point, dir), coordRate = Coordinate(d1, dir);
            lo[dir] = std::min(lo[dir], coord);
            hi[dir] = std::max(hi[dir], coord);
            rising[dir] = rising[dir] && coordRate > 0.0 && (i == 0 || coord > previous[dir]);
            falling[dir] = falling[dir] && coordRate < 0.0 && (i == 0 || coord < previous[dir]);
            previous[dir] = coord;
        }
        maxOwn[0] = std::max(maxOwn[0], angU);
        maxOwn[1] = std::max(maxOwn[1], angV);
        minOther[0] = std::min(minOther[0], angV);
        minOther[1] = std::min(minOther[1], angU);
    }
    if ((rising[0] || falling[0]) && maxOwn[0] <= kNearIsoMaxAngle && minOther[0] >= kNearIsoMinCrossAngle &&
        hi[1] - lo[1] <= kNearIsoMaxDrift * dv.Length()) {
        m_nearIsoConstantDirection = 1;
        m_reversed = falling[0];
    }
    if ((rising[1] || falling[1]) && maxOwn[1] <= kNearIsoMaxAngle && minOther[1] >= kNearIsoMinCrossAngle &&
        hi[0] - lo[0] <= kNearIsoMaxDrift * du.Length()) {
        m_nearIsoConstantDirection = 0;
        m_reversed = falling[1];
    }
}

bool KAM_CurveOnSurface::Append(const KAM_CurveOnSurface_ptr& other, bool atStart, double tolerance) {
    if (!IsValid() || !other || !other->IsValid()) return false;
    // One surface object is one surface, whether or not its kind can compare itself.
    if (m_surface.Get() != other->m_surface.Get() && !m_surface->IsSameSurface(*other->m_surface, KAM_ZERO_TOLERANCE))
        return false;
    const KAM_Interval mine = Domain(), theirs = other->Domain();
    const KAM_Point3d p = PointAt(atStart ? mine.t0 : mine.t1, atStart ? 1 : 0);
    const KAM_Point3d q = other->PointAt(atStart ? theirs.t1 : theirs.t0, atStart ? 0 : 1);
    if (!KAM_IsSet(p.x) || !KAM_IsSet(q.x)) return false;
    const KAM_Point3d gap = p - q;
    if (!(std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) <= tolerance)) return false;
    const KAM_NurbsCurve2d* a = AsNurbs(m_curve);
    const KAM_NurbsCurve2d* b = AsNurbs(other->m_curve);
    if (!a || !b) return false;
    // The engine's join may leave its curve unusable when it fails: join on a copy.
    KAM_NurbsCurve2d_ptr joined = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*a));
    if (!joined->Engine().Append(b->Engine(), atStart, tolerance)) return false;
    m_curve = joined;
    KeepMemberChecks();
    UpdateIsoData();
    return true;
}

int KAM_CurveOnSurface::PeriodicContinuity() const {
    if (!IsValid()) return KAM_KnotVector::kNotPeriodic;
    if (m_isoDirection == kNone) {
        if (const KAM_NurbsCurve2d* nc = AsNurbs(m_curve)) return nc->Engine().PeriodicContinuity();
        return m_curve->IsClosed(KAM_ZERO_TOLERANCE) ? 0 : KAM_KnotVector::kNotPeriodic;
    }
    const int r = m_isoDirection;
    const double a = Coordinate(m_curve->PointAtStart(), r), b = Coordinate(m_curve->PointAtEnd(), r);
    const KAM_Interval d = m_surface->Domain(r);
    if (std::min(a, b) != d.t0 || std::max(a, b) != d.t1) return KAM_KnotVector::kNotPeriodic;
    if (const KAM_NurbsSurface* ns = AsNurbs(m_surface)) return ns->PeriodicContinuity(r);
    return m_surface->IsClosed(r, KAM_ZERO_TOLERANCE) ? 0 : KAM_KnotVector::kNotPeriodic;
}

bool KAM_CurveOnSurface::RemoveSmoothKnots() {
    KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!IsValid() || !nc) return false;
    const bool removed = nc->Engine().RemoveRedundantKnots();
    KeepMemberChecks();
    if (removed) UpdateIsoData();
    return removed;
}

bool KAM_CurveOnSurface::ChangeSeam(double t, bool toNearestKnot, double relativeTolerance) {
    const bool done = ChangeSeamOfMembers(t, toNearestKnot, relativeTolerance);
    KeepMemberChecks();
    return done;
}

bool KAM_CurveOnSurface::ChangeSeamOfMembers(double t, bool toNearestKnot, double relativeTolerance) {
    const KAM_NurbsCurve2d* nc = AsNurbs(m_curve);
    if (!IsValid() || !nc) return false;
    if (m_isoDirection == -1) {
        KAM_NurbsCurve2d_ptr moved = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*nc));
        if (moved->Engine().ChangeSeam(t, toNearestKnot, relativeTolerance)) {
            m_curve = moved;
            return true;
        }
    }
    KAM_NurbsSurface* ns = AsNurbs(m_surface);
    if (!ns) return false;
    // The surface is restored when the parameter curve cannot follow its seam.
    const KAM_NurbsSurface saved(*ns);
    if (ChangeSeamOfSurface(t, toNearestKnot, relativeTolerance)) return true;
    *ns = saved;
    return false;
}

bool KAM_CurveOnSurface::ChangeSeamOfSurface(double t, bool toNearestKnot, double relativeTolerance) {
    KAM_NurbsCurve2d* curve = AsNurbs(m_curve);
    KAM_NurbsSurface* surface = AsNurbs(m_surface);
    const KAM_Point2d start = curve->PointAtStart(), end = curve->PointAtEnd();
    int seamDir = m_isoDirection;
    if (seamDir == -1) {
        if (std::fabs(start.x - end.x) <= surface->Tolerance(0))
            seamDir = 1;
        else if (std::fabs(start.y - end.y) <= surface->Tolerance(1))
            seamDir = 0;
        else
            return false;
    }
    const KAM_Interval oldDomain = surface->Domain(seamDir);
    const double startCoord = Coordinate(start, seamDir), endCoord = Coordinate(end, seamDir);
    if (std::min(startCoord, endCoord) != oldDomain.Min() || std::max(startCoord, endCoord) != oldDomain.Max())
        return false;
    const bool falls = startCoord > endCoord;
    const KAM_Point2d at = curve->PointAt(t, 0);
    if (!KAM_IsSet(at.x)) return false;
    if (!surface->ChangeSeam(seamDir, Coordinate(at, seamDir), toNearestKnot, relativeTolerance)) return false;
    const KAM_Interval newDomain = surface->Domain(seamDir);
    if (newDomain == oldDomain) return true;
    const double period = newDomain.Max() - newDomain.Min();
    if (!(period > 0.0)) return false;

    // Surface domain moved down (its old start inside the new domain): the part of the curve above
    // the new domain's end moves down one period; moved up: the part below the new start moves up.
    const bool down = !(newDomain.Includes(oldDomain.t1, true) && !newDomain.Includes(oldDomain.t0, true));
    const double split = down ? newDomain.Max() : newDomain.Min();
    const KAM_Interval curveDomain = curve->Domain();

    const int otherDir = 1 - seamDir;
    if (curve->Degree() == 1 && curve->Count() == 2) {
        // A straight line: the same line over the new domain, its parameter extrapolated so that
        // every point on both lines keeps its parameter.
        const double newStartCoord = falls ? newDomain.Max() : newDomain.Min(),
                     newEndCoord = falls ? newDomain.Min() : newDomain.Max();
        const double rate = (curveDomain.t1 - curveDomain.t0) / (endCoord - startCoord);
        const KAM_Interval domain(curveDomain.t0 + (newStartCoord - startCoord) * rate,
                                  curveDomain.t0 + (newEndCoord - startCoord) * rate);
        KAM_Point2d p0, p1;
        p0[seamDir] = newStartCoord;
        p1[seamDir] = newEndCoord;
        p0[otherDir] = p1[otherDir] = Coordinate(at, otherDir);
        KAM_NurbsCurve2d_ptr line = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
        if (!line->MakeLineSegment(p0, p1, domain, -1.0)) return false;
        m_curve = line;
        return true;
    }

    // Any other curve: cut it where its coordinate seamDir reaches the split, move the part beyond the
    // new domain by one period and join it on at the other end.
    const KAM_NurbsCurveBase& engine = curve->Engine();
    KAM_NurbsCurve1d coordinate(engine.Knots(), engine.IsRational());
    for (int i = 0; i < engine.Count(); ++i) {
        KAM_Point2d cv;
        if (!curve->GetCV(i, cv) || !coordinate.SetValue(i, cv[seamDir])) return false;
        if (engine.IsRational() && !coordinate.Engine().SetWeight(i, engine.Weight(i))) return false;
    }
    double cut = KAM_UNSET_VALUE;
    if (!SolveCurve1dForValue(split, coordinate, t, KAM_Interval(), cut) ||
        !(curveDomain.t0 < cut && cut < curveDomain.t1))
        return false;
    const bool tailMoves = down != falls;
    KAM_NurbsCurve2d kept(*curve), moved(*curve);
    const KAM_Interval head(curveDomain.t0, cut), tail(cut, curveDomain.t1);
    if (!kept.Trim(tailMoves ? head : tail, KAM_PARAMETER_TOLERANCE) ||
        !moved.Trim(tailMoves ? tail : head, KAM_PARAMETER_TOLERANCE))
        return false;
    const double shift = down ? -period : period;
    for (int i = 0; i < moved.Count(); ++i) {
        KAM_Point2d cv;
        if (!moved.GetCV(i, cv)) return false;
        cv[seamDir] += shift;
        if (!moved.SetCV(i, cv)) return false;
    }
    KAM_NurbsCurve2d_ptr joined = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(kept));
    if (!joined->Engine().Append(moved.Engine(), tailMoves, surface->Tolerance(seamDir))) return false;
    m_curve = joined;
    return true;
}

template class KAM_ObjectArray<KAM_CurveOnSurface_ptr>;

void KAM_CurveOnSurface::GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                                             int perSpan, int maximum) const {
    GetCurve2dSampleParameters(Curve2d(), out, interval, minimum, perSpan, maximum);
}

bool KAM_CurveOnSurface::ToPolyline3d(KAM_Polyline3d& polyline) const {
    polyline.Points().Empty();
    const KAM_PolylineCurve2d* curve = KAM_KindCast<KAM_PolylineCurve2d>(m_curve);
    if (!IsValid() || !curve) return false;
    for (const KAM_Point2d& p : curve->Polyline().Points()) {
        KAM_Point3d s;
        if (!m_surface->EvPoint(p.x, p.y, s, 0, 0)) return false;
        polyline.AppendPoint(s);
    }
    return true;
}
