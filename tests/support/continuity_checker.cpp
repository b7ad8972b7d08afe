// The continuity checker: exact derivatives of the stand-in's evaluators, nothing of the kernel.
#include "tests/support/continuity_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace continuity {
namespace {

using V3 = ON_3dVector;

double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }
double Relative(double a, double b, double floor) {
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), floor});
}
double RelativeVector(const V3& a, const V3& b, double floor) {
    return Norm(a - b) / std::max({Norm(a), Norm(b), floor});
}
// The angle between two directions, exact near 0 and pi.
double Angle(const V3& a, const V3& b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

// A surface's partials at (u, v) to order 3, from the side of the domain's inside at its ends.
struct Partials {
    ON_3dPoint p;
    V3 d[10];  // S, Su, Sv, Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv (d[0] unused)
};
// The side of the domain an evaluation at (u, v) takes: from below, except at the upper ends.
int QuadrantAt(const ON_Surface& s, double u, double v) {
    const bool minus_u = u >= s.Domain(0)[1], minus_v = v >= s.Domain(1)[1];
    return minus_u ? (minus_v ? 3 : 2) : (minus_v ? 4 : 1);
}

bool SurfacePartials(const ON_Surface& s, double u, double v, Partials& out) {
    double w[30];
    if (!s.Evaluate(u, v, 3, 3, w, QuadrantAt(s, u, v))) return false;
    for (int i = 0; i < 30; ++i)
        if (!std::isfinite(w[i])) return false;
    out.p = ON_3dPoint(w[0], w[1], w[2]);
    for (int i = 1; i < 10; ++i) out.d[i] = V3(w[3 * i], w[3 * i + 1], w[3 * i + 2]);
    return true;
}

// A 2D curve's point and first two derivatives.
bool Curve2d(const ON_Curve& c, double t, double uv[2], double d1[2], double d2[2]) {
    const int dim = c.Dimension();
    if (dim < 2 || dim > 3) return false;
    double w[9];
    if (!c.Evaluate(t, 2, dim, w, t >= c.Domain()[1] ? -1 : 1)) return false;
    for (int k = 0; k < 2; ++k) uv[k] = w[k], d1[k] = w[dim + k], d2[k] = w[2 * dim + k];
    return std::isfinite(uv[0]) && std::isfinite(uv[1]) && std::isfinite(d1[0]) && std::isfinite(d1[1]);
}

// The point of a side at t, its tangent along the edge and the second derivative of the point.
struct EdgePoint {
    double uv[2];
    Partials s;
    V3 q1, q2;  // dQ/dt, d2Q/dt2 of Q(t) = S(c(t))
};
bool AtEdge(const SurfaceSide& side, double t, EdgePoint& e) {
    double d1[2], d2[2];
    if (!Curve2d(*side.curve, t, e.uv, d1, d2) || !SurfacePartials(*side.surface, e.uv[0], e.uv[1], e.s)) return false;
    const V3* d = e.s.d;
    e.q1 = d[1] * d1[0] + d[2] * d1[1];
    e.q2 = d[3] * (d1[0] * d1[0]) + d[4] * (2 * d1[0] * d1[1]) + d[5] * (d1[1] * d1[1]) + d[1] * d2[0] + d[2] * d2[1];
    return true;
}

// The unit normal, and the normal curvature and its arc-length derivative in the direction x (3D,
// projected into the tangent plane) along the normal section: the surface curve w(s) = p + a s +
// e s^2 / 2 whose second derivative is normal (no geodesic curvature), so that n . Q''' is the
// derivative of the normal curvature whatever the parametrisation.
struct Bending {
    V3 n;
    double k = 0.0, dk = 0.0;
};
bool Bend(const Partials& s, const V3& n_ref, const V3& x, Bending& b) {
    const V3* d = s.d;
    V3 n = Cross(d[1], d[2]);
    const double nn = Norm(n);
    if (!(nn > 0.0)) return false;
    n = n * (1.0 / nn);
    if (Dot(n, n_ref) < 0.0) n = -n;
    V3 xt = x - n * Dot(x, n);
    const double xl = Norm(xt);
    if (!(xl > 0.0)) return false;
    xt = xt * (1.0 / xl);
    const double E = Dot(d[1], d[1]), F = Dot(d[1], d[2]), G = Dot(d[2], d[2]), det = E * G - F * F;
    if (!(det > 0.0)) return false;
    const auto solve = [&](const V3& r, double& a, double& c) {
        const double r1 = Dot(d[1], r), r2 = Dot(d[2], r);
        a = (G * r1 - F * r2) / det;
        c = (E * r2 - F * r1) / det;
    };
    double a, c;
    solve(xt, a, c);
    const V3 second = d[3] * (a * a) + d[4] * (2 * a * c) + d[5] * (c * c);
    double e1, e2;
    solve(second, e1, e2);
    e1 = -e1, e2 = -e2;
    const V3 third = d[6] * (a * a * a) + d[7] * (3 * a * a * c) + d[8] * (3 * a * c * c) + d[9] * (c * c * c);
    const V3 mixed = d[3] * (a * e1) + d[4] * (a * e2 + c * e1) + d[5] * (c * e2);
    b.n = n;
    b.k = Dot(n, second);
    b.dk = Dot(n, third + mixed * 3.0);
    return true;
}

// The distinct knots along a side: its curve's span ends and where it crosses the surface's knot
// lines, in the curve's parameter.
std::vector<double> KnotsAlong(const SurfaceSide& side) {
    const ON_Curve& c = *side.curve;
    std::vector<double> k(static_cast<size_t>(c.SpanCount() + 1));
    if (k.size() < 2 || !c.GetSpanVector(k.data())) k = {c.Domain()[0], c.Domain()[1]};
    constexpr int kSamples = 256;
    std::vector<double> ts(kSamples + 1), cu(kSamples + 1), cv(kSamples + 1);
    const ON_Interval dom = c.Domain();
    for (int i = 0; i <= kSamples; ++i) {
        ts[i] = dom.ParameterAt(double(i) / kSamples);
        const ON_3dPoint q = c.PointAt(ts[i]);
        cu[i] = q.x, cv[i] = q.y;
    }
    for (int dir = 0; dir < 2; ++dir) {
        std::vector<double> lines(static_cast<size_t>(side.surface->SpanCount(dir) + 1));
        if (lines.size() < 2 || !side.surface->GetSpanVector(dir, lines.data())) continue;
        const std::vector<double>& f = dir == 0 ? cu : cv;
        for (const double line : lines)
            for (int i = 0; i < kSamples; ++i) {
                double lo = ts[i], hi = ts[i + 1], flo = f[i] - line;
                if (!(flo * (f[i + 1] - line) < 0.0)) continue;
                for (int it = 0; it < 80; ++it) {
                    const double mid = 0.5 * (lo + hi), fm = c.PointAt(mid)[dir] - line;
                    if ((fm < 0.0) == (flo < 0.0))
                        lo = mid, flo = fm;
                    else
                        hi = mid;
                }
                k.push_back(0.5 * (lo + hi));
            }
    }
    std::sort(k.begin(), k.end());
    const double tiny = 1e-12 * std::max(1.0, dom.Length());
    std::vector<double> distinct;
    for (const double t : k)
        if (distinct.empty() || t - distinct.back() > tiny) distinct.push_back(t);
    return distinct;
}

std::vector<double> Stations(const SurfaceSide& side) {
    const std::vector<double> knots = KnotsAlong(side);
    std::vector<double> out;
    for (size_t i = 0; i + 1 < knots.size(); ++i) out.push_back(0.5 * (knots[i] + knots[i + 1]));
    const ON_Interval dom = side.curve->Domain();
    const double shift = 1e-6 * dom.Length();
    for (int i = 0; i < 50; ++i) {
        double t = dom.ParameterAt(i / 49.0);
        for (const double k : knots)
            if (std::fabs(t - k) <= shift) t = k >= dom[1] ? k - shift : k + shift;
        out.push_back(t);
    }
    return out;
}

// The point of a side at t alone, from the same sides of the domain as AtEdge: the searches below
// need only distances, and the point costs a fraction of the partials to order 3.
bool PointOnSide(const SurfaceSide& side, double t, ON_3dPoint& p) {
    const ON_Curve& c = *side.curve;
    const int dim = c.Dimension();
    if (dim < 2 || dim > 3) return false;
    double uv[3];
    if (!c.Evaluate(t, 0, dim, uv, t >= c.Domain()[1] ? -1 : 1) || !std::isfinite(uv[0]) || !std::isfinite(uv[1]))
        return false;
    const ON_Surface& s = *side.surface;
    double w[3];
    if (!s.Evaluate(uv[0], uv[1], 0, 3, w, QuadrantAt(s, uv[0], uv[1]))) return false;
    if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2])) return false;
    p = ON_3dPoint(w[0], w[1], w[2]);
    return true;
}

// A side's points at kSamples + 1 uniform parameters of its curve, taken once for all the stations
// that look for their closest point on it.
constexpr int kSamples = 128;
bool DenseSample(const SurfaceSide& side, std::vector<ON_3dPoint>& out) {
    const ON_Interval dom = side.curve->Domain();
    out.resize(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i)
        if (!PointOnSide(side, dom.ParameterAt(double(i) / kSamples), out[i])) return false;
    return true;
}

// The parameter of the other side's curve whose point is closest to p: the best of its dense sample,
// a golden search between its neighbours, then Newton steps on (Q - p) . Q' for full precision.
bool ClosestOnSide(const SurfaceSide& side, const std::vector<ON_3dPoint>& dense, const ON_3dPoint& p, double& best_t) {
    const ON_Interval dom = side.curve->Domain();
    double best = 1e300;
    int at = 0;
    for (int i = 0; i <= kSamples; ++i) {
        const double d = dense[i].DistanceTo(p);
        if (d < best) best = d, at = i;
    }
    double lo = dom.ParameterAt(std::max(0, at - 1) / double(kSamples)),
           hi = dom.ParameterAt(std::min(kSamples, at + 1) / double(kSamples));
    ON_3dPoint q;
    const auto dist = [&](double t) { return PointOnSide(side, t, q) ? q.DistanceTo(p) : 1e300; };
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = dist(x1), f2 = dist(x2);
    for (int it = 0; it < 60; ++it) {
        if (f1 < f2)
            hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = dist(x1);
        else
            lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = dist(x2);
    }
    double t = 0.5 * (lo + hi);
    EdgePoint e;
    for (int it = 0; it < 6; ++it) {
        if (!AtEdge(side, t, e)) return false;
        const V3 r = e.s.p - p;
        const double f = Dot(r, e.q1), df = Dot(e.q1, e.q1) + Dot(r, e.q2);
        if (!(df > 0.0)) break;
        const double next = std::clamp(t - f / df, dom[0], dom[1]);
        if (next == t) break;
        t = next;
    }
    best_t = t;
    return true;
}

void Keep(Worst& w, double value, int side, double t, const ON_3dPoint& p) {
    if (!(value <= w.value)) w = Worst{value, side, t, p};  // a NaN is kept as the worst
}

bool Measure(const SurfaceSide& from, const SurfaceSide& to, int side, double floor, SurfaceSeamReport& r) {
    std::vector<ON_3dPoint> dense;
    const bool sampled = DenseSample(to, dense);
    for (const double t : Stations(from)) {
        EdgePoint a, b;
        double tb = 0.0;
        if (!sampled || !AtEdge(from, t, a) || !ClosestOnSide(to, dense, a.s.p, tb) || !AtEdge(to, tb, b)) {
            r.failure = "side " + std::to_string(side) + " does not evaluate near t = " + std::to_string(t);
            return false;
        }
        ++r.stations;
        Keep(r.gap, a.s.p.DistanceTo(b.s.p), side, t, a.s.p);
        V3 na = Cross(a.s.d[1], a.s.d[2]);
        if (!(Norm(na) > 0.0)) {
            r.failure = "side " + std::to_string(side) + " has no normal at t = " + std::to_string(t);
            return false;
        }
        // Across the edge: in the tangent plane, square to the edge's tangent.
        const V3 x = Cross(na, a.q1);
        Bending ba, bb;
        if (!Bend(a.s, na, x, ba) || !Bend(b.s, na, x, bb)) {
            r.failure = "no direction across the edge at t = " + std::to_string(t);
            return false;
        }
        Keep(r.angle, Angle(ba.n, bb.n), side, t, a.s.p);  // bb.n is turned to agree with ba.n
        Keep(r.curvature, Relative(ba.k, bb.k, floor), side, t, a.s.p);
        Keep(r.g3, Relative(ba.dk, bb.dk, floor), side, t, a.s.p);
    }
    return true;
}

std::string Where(const char* what, const Worst& w, double limit) {
    char text[240];
    std::snprintf(text, sizeof text, "%s %.3g over %.3g at side %s t = %.9g (%.6g, %.6g, %.6g)", what, w.value, limit,
                  w.side == 0 ? "a" : "b", w.t, w.point.x, w.point.y, w.point.z);
    return text;
}

}  // namespace

SurfaceSide SideOfTrim(const ON_BrepTrim& trim) { return SurfaceSide{trim.SurfaceOf(), &trim}; }

SurfaceSeamReport CheckSurfaceSeam(const SurfaceSide& a, const SurfaceSide& b, double floor) {
    SurfaceSeamReport r;
    if (!a.surface || !a.curve || !b.surface || !b.curve) {
        r.failure = "a side has no surface or no curve";
        return r;
    }
    r.valid = Measure(a, b, 0, floor, r) && Measure(b, a, 1, floor, r);
    return r;
}

bool ArcLengthDerivatives(const ON_Curve& curve, double t, int side, ON_3dVector d[5]) {
    const int dim = curve.Dimension();
    if (dim < 1 || dim > 3) return false;
    double w[15] = {};
    if (!curve.Evaluate(t, 4, dim, w, side)) return false;
    V3 r[5];
    for (int k = 0; k < 5; ++k) {
        r[k] = V3(w[k * dim], dim > 1 ? w[k * dim + 1] : 0.0, dim > 2 ? w[k * dim + 2] : 0.0);
        if (!r[k].IsValid()) return false;
    }
    // The speed v = |r'| and its derivatives by t, then those of t by arc length.
    const double v = Norm(r[1]);
    if (!(v > 0.0)) return false;
    const double v1 = Dot(r[1], r[2]) / v;
    const double v2 = (Dot(r[2], r[2]) + Dot(r[1], r[3]) - v1 * v1) / v;
    const double v3 = (3 * Dot(r[2], r[3]) + Dot(r[1], r[4]) - 3 * v1 * v2) / v;
    const double t1 = 1 / v, t2 = -v1 / (v * v * v), t3 = -v2 / std::pow(v, 4) + 3 * v1 * v1 / std::pow(v, 5);
    const double t4 = -v3 / std::pow(v, 5) + 10 * v1 * v2 / std::pow(v, 6) - 15 * v1 * v1 * v1 / std::pow(v, 7);
    d[0] = r[0];
    d[1] = r[1] * t1;
    d[2] = r[2] * (t1 * t1) + r[1] * t2;
    d[3] = r[3] * (t1 * t1 * t1) + r[2] * (3 * t1 * t2) + r[1] * t3;
    d[4] = r[4] * std::pow(t1, 4) + r[3] * (6 * t1 * t1 * t2) + r[2] * (3 * t2 * t2 + 4 * t1 * t3) + r[1] * t4;
    return true;
}

CurveSeamReport CheckCurveSeam(const ON_Curve& a, End end_a, const ON_Curve& b, End end_b, double floor) {
    CurveSeamReport r;
    V3 da[5], db[5];
    const double ta = end_a == End::end ? a.Domain()[1] : a.Domain()[0];
    const double tb = end_b == End::end ? b.Domain()[1] : b.Domain()[0];
    if (!ArcLengthDerivatives(a, ta, end_a == End::end ? -1 : 1, da) ||
        !ArcLengthDerivatives(b, tb, end_b == End::end ? -1 : 1, db)) {
        r.failure = "a curve does not evaluate at its end, or stops there";
        return r;
    }
    // Both run from a into b: a arrives at its end, b leaves from its end; a derivative of odd order
    // changes sign with the sense.
    for (int k = 1; k < 5; k += 2) {
        if (end_a == End::start) da[k] = -da[k];
        if (end_b == End::end) db[k] = -db[k];
    }
    r.valid = true;
    r.point = ON_3dPoint(da[0].x, da[0].y, da[0].z);
    r.gap = Norm(da[0] - db[0]);
    r.angle = Angle(da[1], db[1]);
    r.curvature = RelativeVector(da[2], db[2], floor);
    r.third = RelativeVector(da[3], db[3], floor);
    r.fourth = RelativeVector(da[4], db[4], floor);
    return r;
}

Tolerances DefaultTolerances(double absolute_tolerance) {
    const double t = std::min(0.5 * absolute_tolerance, 0.05);
    return Tolerances{t, t, 10 * t};
}

std::string Verdict(const SurfaceSeamReport& r, int order, const Tolerances& tol) {
    if (!r.valid) return "not measured: " + r.failure;
    if (order > 3) return "surfaces are checked to G3";
    if (!(r.gap.value <= tol.gap)) return Where("gap", r.gap, tol.gap);
    if (order >= 1 && !(r.angle.value <= tol.angle)) return Where("angle", r.angle, tol.angle);
    if (order >= 2 && !(r.curvature.value <= tol.relative)) return Where("curvature", r.curvature, tol.relative);
    if (order >= 3 && !(r.g3.value <= tol.relative)) return Where("curvature derivative", r.g3, tol.relative);
    return "";
}

std::string Verdict(const CurveSeamReport& r, int order, const Tolerances& tol) {
    if (!r.valid) return "not measured: " + r.failure;
    const struct {
        int order;
        const char* what;
        double value, limit;
    } checks[] = {{0, "gap", r.gap, tol.gap},
                  {1, "angle", r.angle, tol.angle},
                  {2, "curvature", r.curvature, tol.relative},
                  {3, "third derivative", r.third, tol.relative},
                  {4, "fourth derivative", r.fourth, tol.relative}};
    for (const auto& c : checks) {
        if (c.order > order || c.value <= c.limit) continue;
        char text[200];
        std::snprintf(text, sizeof text, "%s %.3g over %.3g at (%.6g, %.6g, %.6g)", c.what, c.value, c.limit, r.point.x,
                      r.point.y, r.point.z);
        return text;
    }
    return "";
}

}  // namespace continuity
