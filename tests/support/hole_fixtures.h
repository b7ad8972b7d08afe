// Hole-filling fixtures: smooth surrounding surfaces, boundary strips of holes cut from them, and
// measures of how a patch meets its surrounding surface, computed here without the kernel's
// curvature code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/strip.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"

namespace hole_fixtures {

// ---------------------------------------------------------------------------------------------
// Surrounding surfaces

// A wavy non-rational bicubic over [0, 3]^2 with two interior knots per direction.
inline KAM_NurbsSurface_ptr Bicubic() { return query_geometry::WavyBicubic(3); }

// The surface of revolution about z of a circular arc of the (rho, z) plane (centre (rho0, 0),
// radius r, angles -45..45 degrees, u) swept through 0..90 degrees (v): exact as a rational
// biquadratic on [0, 1]^2. rho0 = 0 gives a sphere patch of radius r, rho0 > r a torus patch.
inline KAM_NurbsSurface_ptr RevolvedArcPatch(double rho0, double r) {
    const double h = std::sqrt(0.5);
    // Profile arc control points and weights.
    const double rho[3] = {rho0 + r * h, rho0 + r * std::sqrt(2.0), rho0 + r * h};
    const double z[3] = {-r * h, 0.0, r * h};
    const double w[3] = {1.0, h, 1.0};
    // Quarter circle of the sweep: (1, 0), (1, 1), (0, 1) with weights 1, h, 1.
    const double cx[3] = {1.0, 1.0, 0.0}, cy[3] = {0.0, 1.0, 1.0};
    return query_geometry::MakeSurface(
        2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        [=](int i, int j) { return KAM_Point3d(rho[i] * cx[j], rho[i] * cy[j], z[i]); },
        [=](int i, int j) { return w[i] * w[j]; });
}

inline KAM_NurbsSurface_ptr Sphere(double r = 1.0) { return RevolvedArcPatch(0.0, r); }

// The torus of radii R (axis z) and r with u sweeping 0..90 degrees about the axis and v running
// round the tube from -tubeHalfAngle to +tubeHalfAngle degrees (below 90): exact as a rational
// biquadratic on [0, 1]^2, one span each way.
inline KAM_NurbsSurface_ptr SweptTorus(double R, double r, double tubeHalfAngle) {
    const double a = tubeHalfAngle * 3.14159265358979323846 / 180.0;
    const double h = std::sqrt(0.5), c = std::cos(a);
    // Tube arc control points (rho, z) and weights: ends at -a, a and the middle on the bisector.
    const double rho[3] = {R + r * c, R + r / c, R + r * c};
    const double z[3] = {-r * std::sin(a), 0.0, r * std::sin(a)};
    const double w[3] = {1.0, c, 1.0};
    const double cx[3] = {1.0, 1.0, 0.0}, cy[3] = {0.0, 1.0, 1.0}, ws[3] = {1.0, h, 1.0};
    return query_geometry::MakeSurface(
        2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        [=](int i, int j) { return KAM_Point3d(rho[j] * cx[i], rho[j] * cy[i], z[j]); },
        [=](int i, int j) { return ws[i] * w[j]; });
}
inline KAM_NurbsSurface_ptr Torus(double R = 2.0, double r = 0.75) { return RevolvedArcPatch(R, r); }

// z = x^2 + y^2 over [-a, a]^2, exact as a biquadratic Bezier patch parametrized by (x, y): its
// symmetry axis is the z axis, so holes centred at the origin are regular.
inline KAM_NurbsSurface_ptr Paraboloid(double a = 1.0) {
    const double x[3] = {-a, 0.0, a}, sq[3] = {a * a, -a * a, a * a};
    return query_geometry::MakeSurface(2, 2, {-a, -a, a, a}, {-a, -a, a, a},
                                       [=](int i, int j) { return KAM_Point3d(x[i], x[j], sq[i] + sq[j]); });
}

// ---------------------------------------------------------------------------------------------
// Boundary strips

// The strip of the surface along a parameter-plane curve.
inline KAM_Strip_ptr StripOnSurface(const KAM_Surface_ptr& surface, const KAM_Curve2d_ptr& curve) {
    const KAM_CurveOnSurface_ptr cos =
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false));
    const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
    EXPECT_TRUE(strip->Prepare());
    return strip;
}

inline double SignedArea(const std::vector<KAM_Point2d>& polygon) {
    double a = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const KAM_Point2d& p = polygon[i];
        const KAM_Point2d& q = polygon[(i + 1) % polygon.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5 * a;
}

// The boundary of the hole inside a closed polygon of the parameter plane (corners listed once):
// one straight strip per side, each ending where the next starts. The hole convention: the chain
// runs counter-clockwise in the parameter plane (about Su x Sv), so each strip's cross derivative
// points away from the hole into the surrounding surface; `reversed` gives the other orientation.
inline KAM_StripChain PolygonHole(const KAM_Surface_ptr& surface, std::vector<KAM_Point2d> polygon,
                                  bool reversed = false) {
    if ((SignedArea(polygon) < 0.0) != reversed) std::reverse(polygon.begin(), polygon.end());
    KAM_StripChain chain;
    const int n = int(polygon.size());
    for (int i = 0; i < n; ++i) {
        const KAM_Array<KAM_Point2d> cvs = List<KAM_Point2d>({polygon[i], polygon[(i + 1) % n]});
        const KAM_Curve2d_ptr line = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(1, {0, 1}), &cvs, nullptr));
        chain.Append(StripOnSurface(surface, line));
    }
    return chain;
}

// The ellipse of the parameter plane with centre c and semi-axes a (along u) and b (along v), as
// an exact rational quadratic curve of four arcs on [0, 4], starting on the u axis.
inline KAM_Curve2d_ptr Ellipse2d(const KAM_Point2d& c, double a, double b, bool reversed = false) {
    const double h = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    KAM_Array<KAM_Point2d> cvs;
    KAM_Array<double> w;
    for (int i = 0; i < 9; ++i) {
        cvs.Append(KAM_Point2d(c.x + a * px[i], c.y + b * py[reversed ? 8 - i : i]));
        w.Append(i % 2 == 1 ? h : 1.0);
    }
    return KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}), &cvs, &w));
}

// A hole bounded by one smoothly closed strip along an ellipse of the parameter plane,
// counter-clockwise unless reversed (see PolygonHole).
inline KAM_Strip_ptr EllipseHole(const KAM_Surface_ptr& surface, const KAM_Point2d& c, double a, double b,
                                 bool reversed = false) {
    return StripOnSurface(surface, Ellipse2d(c, a, b, reversed));
}

// A hole bounded by one closed strip with a single corner: a cubic B-spline of the parameter plane
// that starts and ends at c + (a, 0) on a circle-like loop of radius a round c, leaving the corner
// and returning to it at `cornerAngle` degrees from each other's straight continuation.
inline KAM_Strip_ptr DropHole(const KAM_Surface_ptr& surface, const KAM_Point2d& c, double a, double cornerAngle = 60.0,
                              bool reversed = false) {
    const double kPi = 3.14159265358979323846;
    const double half = 0.5 * cornerAngle * kPi / 180.0;
    // The loop leaves the corner at angle 90 - half degrees from +u and arrives at 90 + half
    // degrees (counter-clockwise), so the tangent turns by cornerAngle there.
    const KAM_Point2d corner(c.x + a, c.y);
    std::vector<KAM_Point2d> pts;
    pts.push_back(corner);
    const double lead = 0.35 * a;
    pts.push_back(KAM_Point2d(corner.x + lead * std::cos(kPi / 2 - half), corner.y + lead * std::sin(kPi / 2 - half)));
    for (int k = 1; k <= 5; ++k) {
        const double phi = 2.0 * kPi * k / 6.0;
        pts.push_back(KAM_Point2d(c.x + a * std::cos(phi), c.y + a * std::sin(phi)));
    }
    pts.push_back(KAM_Point2d(corner.x - lead * std::cos(kPi / 2 + half), corner.y - lead * std::sin(kPi / 2 + half)));
    pts.push_back(corner);
    if (reversed) std::reverse(pts.begin(), pts.end());
    const int spans = int(pts.size()) - 3;
    const KAM_Array<KAM_Point2d> cvs = List<KAM_Point2d>(pts);
    const KAM_Curve2d_ptr curve =
        KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, ClampedKnots(3, spans)), &cvs, nullptr));
    return StripOnSurface(surface, curve);
}

// ---------------------------------------------------------------------------------------------
// Independent measures

// S, Su, Sv, Suu, Suv, Svv from the surface's Evaluate; false when it fails.
struct Partials {
    KAM_Point3d s, su, sv, suu, suv, svv;
};
inline bool EvaluatePartials(const KAM_Surface& surface, double u, double v, Partials& p) {
    double values[18];
    if (!surface.Evaluate(u, v, values, 2, 0, 0)) return false;
    KAM_Point3d* out[6] = {&p.s, &p.su, &p.sv, &p.suu, &p.suv, &p.svv};
    for (int k = 0; k < 6; ++k) *out[k] = KAM_Point3d(values[3 * k], values[3 * k + 1], values[3 * k + 2]);
    return true;
}

// The point and first partials only (the second ones left as they were), for normals.
inline bool EvaluateFirstPartials(const KAM_Surface& surface, double u, double v, Partials& p) {
    double values[9];
    if (!surface.Evaluate(u, v, values, 1, 0, 0)) return false;
    KAM_Point3d* out[3] = {&p.s, &p.su, &p.sv};
    for (int k = 0; k < 3; ++k) *out[k] = KAM_Point3d(values[3 * k], values[3 * k + 1], values[3 * k + 2]);
    return true;
}

inline double Length(const KAM_Point3d& a) { return std::sqrt(DotProduct3d(a, a)); }

// Unit Su x Sv.
inline KAM_Point3d UnitNormal(const Partials& p) {
    const KAM_Point3d n = CrossProduct3d(p.su, p.sv);
    const double l = Length(n);
    return l > 0.0 ? (1.0 / l) * n : KAM_Point3d(0, 0, 0);
}

// Normal curvature (about UnitNormal) in the parameter-plane direction (du, dv): II / I.
inline double NormalCurvature(const Partials& p, double du, double dv) {
    const KAM_Point3d n = UnitNormal(p);
    const double E = DotProduct3d(p.su, p.su), F = DotProduct3d(p.su, p.sv), G = DotProduct3d(p.sv, p.sv);
    const double L = DotProduct3d(p.suu, n), M = DotProduct3d(p.suv, n), N = DotProduct3d(p.svv, n);
    const double first = E * du * du + 2 * F * du * dv + G * dv * dv;
    return (L * du * du + 2 * M * du * dv + N * dv * dv) / first;
}

// Normal curvature in the direction of a space vector tangent to the surface (its tangent part
// expressed in Su, Sv by least squares).
inline double NormalCurvatureAlong(const Partials& p, const KAM_Point3d& d) {
    const double E = DotProduct3d(p.su, p.su), F = DotProduct3d(p.su, p.sv), G = DotProduct3d(p.sv, p.sv);
    const double a = DotProduct3d(d, p.su), b = DotProduct3d(d, p.sv), det = E * G - F * F;
    return NormalCurvature(p, (G * a - F * b) / det, (E * b - F * a) / det);
}

// Nearest point of the surface to q: the best of a grid of starts, then damped Newton steps on the
// gradient of the squared distance, kept inside the domain; a step is taken only when it brings the
// point nearer (halved otherwise), so an indefinite Hessian near a fold cannot throw it away.
// The grid of starts is evaluated once per projector, so that many points projected onto one
// surface cost their Newton steps only; each answer is the one the single projection gives.
class Projector {
public:
    explicit Projector(const KAM_Surface& surface) : m_surface(surface) {
        const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const double u = du.ParameterAt(double(i) / kGrid), v = dv.ParameterAt(double(j) / kGrid);
                m_starts.push_back({KAM_Point2d(u, v), surface.PointAt(u, v, 0, 0)});
            }
    }
    KAM_Point2d operator()(const KAM_Point3d& q) const;
    const KAM_Surface& Surface() const { return m_surface; }

private:
    static constexpr int kGrid = 16;
    struct Start {
        KAM_Point2d at;
        KAM_Point3d point;
    };
    const KAM_Surface& m_surface;
    std::vector<Start> m_starts;
};

inline KAM_Point2d Projector::operator()(const KAM_Point3d& q) const {
    const KAM_Surface& surface = m_surface;
    const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
    KAM_Point2d best(du.Min(), dv.Min());
    double bestD = 1e300;
    for (const Start& start : m_starts) {
        const double d = Length(start.point - q);
        if (d < bestD) {
            bestD = d;
            best = start.at;
        }
    }
    double u = best.x, v = best.y;
    for (int it = 0; it < 60; ++it) {
        Partials p;
        if (!EvaluatePartials(surface, u, v, p)) break;
        const KAM_Point3d r = p.s - q;
        const double d0 = Length(r);
        const double gu = DotProduct3d(r, p.su), gv = DotProduct3d(r, p.sv);
        double huu = DotProduct3d(p.su, p.su) + DotProduct3d(r, p.suu);
        const double huv = DotProduct3d(p.su, p.sv) + DotProduct3d(r, p.suv);
        double hvv = DotProduct3d(p.sv, p.sv) + DotProduct3d(r, p.svv);
        double det = huu * hvv - huv * huv;
        if (!(det > 0.0) || huu <= 0.0) {
            // Not a minimum's neighbourhood: Gauss-Newton (first fundamental form) instead.
            huu = DotProduct3d(p.su, p.su);
            hvv = DotProduct3d(p.sv, p.sv);
            det = huu * hvv - DotProduct3d(p.su, p.sv) * DotProduct3d(p.su, p.sv);
            if (!(det > 0.0)) break;
            const double f = DotProduct3d(p.su, p.sv);
            const double su = -(hvv * gu - f * gv) / det, sv = -(huu * gv - f * gu) / det;
            huu = su;  // reuse as the step
            hvv = sv;
        } else {
            const double su = -(hvv * gu - huv * gv) / det, sv = -(huu * gv - huv * gu) / det;
            huu = su;
            hvv = sv;
        }
        double step = 1.0, nu = u, nv = v;
        bool moved = false;
        for (int half = 0; half < 30; ++half, step *= 0.5) {
            nu = std::clamp(u + step * huu, du.Min(), du.Max());
            nv = std::clamp(v + step * hvv, dv.Min(), dv.Max());
            if (Length(surface.PointAt(nu, nv, 0, 0) - q) <= d0) {
                moved = true;
                break;
            }
        }
        if (!moved) break;
        const double change = std::fabs(nu - u) + std::fabs(nv - v);
        u = nu;
        v = nv;
        if (change < 1e-15 * (1.0 + std::fabs(u) + std::fabs(v))) break;
    }
    return KAM_Point2d(u, v);
}

inline KAM_Point2d Project(const KAM_Surface& surface, const KAM_Point3d& q) { return Projector(surface)(q); }

// Boundary iso-lines of a patch, numbered as the surface sides: 0 at v min, 1 at u max, 2 at
// v max, 3 at u min.
struct SeamMeasure {
    double maxGap = 0.0;                // distance of the patch edge from the surrounding surface
    double maxAngleDegrees = 0.0;       // angle between the normal lines
    double maxCurvatureRelative = 0.0;  // |k_patch - k_surface| / max(|k_surface|, |k_patch|, floor)
    double maxCurvatureAbsolute = 0.0;
};

// Measures the patch edge against the surrounding surface at `stations` equally spaced points
// (ends included). The curvatures are normal curvatures in the direction across the edge (the
// patch's cross partial made normal to the edge in the tangent plane), with both normals turned
// the same way; `curvatureFloor` keeps the relative figure finite where both are nearly flat.
inline SeamMeasure MeasureSeam(const KAM_Surface& patch, int edge, const Projector& surrounding, int stations,
                               double curvatureFloor = 1e-2);
inline SeamMeasure MeasureSeam(const KAM_Surface& patch, int edge, const KAM_Surface& surrounding, int stations,
                               double curvatureFloor = 1e-2) {
    return MeasureSeam(patch, edge, Projector(surrounding), stations, curvatureFloor);
}
inline SeamMeasure MeasureSeam(const KAM_Surface& patch, int edge, const Projector& onto, int stations,
                               double curvatureFloor) {
    const KAM_Surface& surrounding = onto.Surface();
    SeamMeasure m;
    const KAM_Interval du = patch.Domain(0), dv = patch.Domain(1);
    const double kDeg = 180.0 / 3.14159265358979323846;
    for (int i = 0; i < stations; ++i) {
        const double s = stations == 1 ? 0.5 : double(i) / (stations - 1);
        double u = 0, v = 0;
        switch (edge) {
            case 0:
                u = du.ParameterAt(s);
                v = dv.Min();
                break;
            case 1:
                u = du.Max();
                v = dv.ParameterAt(s);
                break;
            case 2:
                u = du.ParameterAt(s);
                v = dv.Max();
                break;
            default:
                u = du.Min();
                v = dv.ParameterAt(s);
                break;
        }
        Partials pp, ps;
        EXPECT_TRUE(EvaluatePartials(patch, u, v, pp));
        const KAM_Point2d f = onto(pp.s);
        EXPECT_TRUE(EvaluatePartials(surrounding, f.x, f.y, ps));
        m.maxGap = std::max(m.maxGap, Length(pp.s - ps.s));
        KAM_Point3d np = UnitNormal(pp);
        const KAM_Point3d ns = UnitNormal(ps);
        double c = DotProduct3d(np, ns);
        if (c < 0.0) {
            np = -np;
            c = -c;
        }
        // The angle from the cross product is accurate for small angles.
        const double angle = std::atan2(Length(CrossProduct3d(np, ns)), c) * kDeg;
        m.maxAngleDegrees = std::max(m.maxAngleDegrees, angle);
        // Across the edge: the partial in the other direction, minus its part along the edge.
        const bool alongU = edge == 0 || edge == 2;
        const KAM_Point3d along = alongU ? pp.su : pp.sv;
        KAM_Point3d across = alongU ? pp.sv : pp.su;
        across = across - (DotProduct3d(across, along) / DotProduct3d(along, along)) * along;
        const double sign = DotProduct3d(UnitNormal(pp), np);  // +1 or -1
        const double kp = sign * NormalCurvatureAlong(pp, across);
        const KAM_Point3d acrossOnSurface = across - DotProduct3d(across, ns) * ns;
        const double ks = NormalCurvatureAlong(ps, acrossOnSurface);
        const double diff = std::fabs(kp - ks);
        m.maxCurvatureAbsolute = std::max(m.maxCurvatureAbsolute, diff);
        m.maxCurvatureRelative =
            std::max(m.maxCurvatureRelative, diff / std::max({std::fabs(ks), std::fabs(kp), curvatureFloor}));
    }
    return m;
}

// A strip whose domain reports what the test asks, whatever its curve's domain.
class DomainStrip : public KAM_CurveStrip {
public:
    DomainStrip(const KAM_Curve3d_ptr& curve, KAM_Interval domain) : KAM_CurveStrip(curve), m_domain(domain) {}
    KAM_Interval Domain() const override { return m_domain; }

private:
    KAM_Interval m_domain;
};

}  // namespace hole_fixtures
