// Rolling-ball measures of a fillet surface, written apart from the creator: each section u =
// const is sampled, a circle is fitted to it by least squares, and the circle, the edges and the
// edge normals are compared with the exact base surfaces (distance and normal from closed forms).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/iso_line_evaluator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace fillet_measures {

// A base surface by its exact geometry: the unsigned distance of a point to it and the unit
// normal at the nearest point (either sense).
using ExactDistance = std::function<double(const KAM_Point3d& p, KAM_Point3d& normal)>;

// The plane z = 0.
inline ExactDistance Floor() {
    return [](const KAM_Point3d& p, KAM_Point3d& n) {
        n = KAM_Point3d(0, 0, 1);
        return std::fabs(p.z);
    };
}

// The cylinder x^2 + y^2 = R^2.
inline ExactDistance StandingCylinder(double R) {
    return [R](const KAM_Point3d& p, KAM_Point3d& n) {
        const double rho = std::hypot(p.x, p.y);
        n = KAM_Point3d(p.x / rho, p.y / rho, 0);
        return std::fabs(rho - R);
    };
}

// The cone about the z axis whose radius is R0 at z = 0 and shrinks by tan(alpha) per unit of z.
inline ExactDistance StandingCone(double R0, double alpha) {
    return [R0, alpha](const KAM_Point3d& p, KAM_Point3d& n) {
        const double rho = std::hypot(p.x, p.y), c = std::cos(alpha), s = std::sin(alpha);
        n = KAM_Point3d(c * p.x / rho, c * p.y / rho, s);
        return std::fabs((rho - R0 + p.z * std::tan(alpha)) * c);
    };
}

// A vertical wall through the plane curve x = f(y) (the curve lies in z = 0 and is swept along z):
// the distance is that of (x, y) to the curve, found by dense sampling and Newton steps on the
// curve's own evaluation.
inline ExactDistance VerticalWall(const KAM_NurbsCurve3d_ptr& curve) {
    const KAM_Interval d = curve->Domain();
    std::vector<double> parameters;
    std::vector<KAM_Point3d> points;
    for (int i = 0; i <= 400; ++i) {
        parameters.push_back(d.ParameterAt(i / 400.0));
        points.push_back(curve->PointAt(parameters.back(), 0));
    }
    return [curve, d, parameters, points](const KAM_Point3d& p, KAM_Point3d& n) {
        const KAM_Point3d q(p.x, p.y, 0);
        double best = 1e300, t = d.Min();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double e = (points[i] - q).SquaredLength();
            if (e < best) best = e, t = parameters[i];
        }
        for (int it = 0; it < 30; ++it) {
            const KAM_CurveDerivatives r = curve->DerivativesAt(t, 2, 0);
            const KAM_Point3d e = r.point - q;
            const double g = DotProduct3d(e, r.d1), h = DotProduct3d(r.d1, r.d1) + DotProduct3d(e, r.d2);
            if (!(h > 0.0)) break;
            const double next = std::clamp(t - g / h, d.Min(), d.Max());
            if (next == t) break;  // a fixed point: every later step would repeat it
            t = next;
        }
        const KAM_CurveDerivatives r = curve->DerivativesAt(t, 1, 0);
        const KAM_Point3d tangent = r.d1;
        n = CrossProduct3d(tangent, KAM_Point3d(0, 0, 1));
        n.UnitizeAndGetLength();
        return (r.point - q).Length();
    };
}

// The worst values over the sections, each with the section parameter where it occurs.
struct Report {
    double ball = 0.0;         // largest | |Q - C| - r | of a section point Q, with the fitted radius
    double centre = 0.0;       // largest | distance of the fitted centre to a base surface - r |
    double gap[2] = {0, 0};    // largest distance of edge v = i from surface i
    double angle = 0.0;        // largest angle between the fillet's and the base surface's normal at an edge
    double sections = 0;       // number of sections measured
    double gapAt[2] = {0, 0};  // section parameter of the largest gap
};

// Centre and radius of the circle through the points by least squares: the plane from the chord
// and the arc's middle, an algebraic fit in it, then Gauss-Newton on the geometric distances.
inline bool FitCircle(const std::vector<KAM_Point3d>& Q, KAM_Point3d& centre, double& radius) {
    const size_t m = Q.size();
    if (m < 3) return false;
    KAM_Point3d g(0, 0, 0);
    for (const KAM_Point3d& q : Q) g = g + q;
    g = (1.0 / double(m)) * g;
    KAM_Point3d e1 = Q[m - 1] - Q[0], nrm = CrossProduct3d(e1, Q[m / 2] - Q[0]);
    if (!(e1.UnitizeAndGetLength() > 0.0) || !(nrm.UnitizeAndGetLength() > 0.0)) return false;
    const KAM_Point3d e2 = CrossProduct3d(nrm, e1);
    // x^2 + y^2 + a x + b y + c = 0 in the least-squares sense.
    double A[3][3] = {}, B[3] = {};
    std::vector<double> xs(m), ys(m);
    for (size_t j = 0; j < m; ++j) {
        xs[j] = DotProduct3d(Q[j] - g, e1);
        ys[j] = DotProduct3d(Q[j] - g, e2);
        const double row[3] = {xs[j], ys[j], 1.0}, rhs = -(xs[j] * xs[j] + ys[j] * ys[j]);
        for (int a = 0; a < 3; ++a) {
            B[a] += row[a] * rhs;
            for (int b = 0; b < 3; ++b) A[a][b] += row[a] * row[b];
        }
    }
    // Gaussian elimination with partial pivoting on the 3 x 3 normal equations.
    for (int k = 0; k < 3; ++k) {
        int p = k;
        for (int i = k + 1; i < 3; ++i)
            if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
        for (int j = 0; j < 3; ++j) std::swap(A[k][j], A[p][j]);
        std::swap(B[k], B[p]);
        if (!(std::fabs(A[k][k]) > 0.0)) return false;
        for (int i = k + 1; i < 3; ++i) {
            const double f = A[i][k] / A[k][k];
            for (int j = k; j < 3; ++j) A[i][j] -= f * A[k][j];
            B[i] -= f * B[k];
        }
    }
    double sol[3];
    for (int k = 2; k >= 0; --k) {
        double s = B[k];
        for (int j = k + 1; j < 3; ++j) s -= A[k][j] * sol[j];
        sol[k] = s / A[k][k];
    }
    double cx = -0.5 * sol[0], cy = -0.5 * sol[1];
    double rho = std::sqrt(std::max(0.0, cx * cx + cy * cy - sol[2]));
    for (int it = 0; it < 20; ++it) {
        // Residuals d_j - rho with d_j = |(x_j, y_j) - (cx, cy)|; unknowns cx, cy, rho.
        double N[3][3] = {}, R[3] = {};
        for (size_t j = 0; j < m; ++j) {
            const double dx = xs[j] - cx, dy = ys[j] - cy, d = std::hypot(dx, dy);
            if (!(d > 0.0)) return false;
            const double J[3] = {-dx / d, -dy / d, -1.0}, res = d - rho;
            for (int a = 0; a < 3; ++a) {
                R[a] -= J[a] * res;
                for (int b = 0; b < 3; ++b) N[a][b] += J[a] * J[b];
            }
        }
        // Cramer's rule: the 3 x 3 system is small and well conditioned for an arc.
        auto det3 = [](double M[3][3]) {
            return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                   M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                   M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
        };
        const double D = det3(N);
        if (!(std::fabs(D) > 0.0)) break;
        double step[3];
        for (int c = 0; c < 3; ++c) {
            double M[3][3];
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) M[a][b] = b == c ? R[a] : N[a][b];
            step[c] = det3(M) / D;
        }
        cx += step[0];
        cy += step[1];
        rho += step[2];
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1e-15) break;
    }
    centre = g + cx * e1 + cy * e2;
    radius = rho;
    return true;
}

inline double AngleBetweenLines(KAM_Point3d a, KAM_Point3d b) {
    a.UnitizeAndGetLength();
    b.UnitizeAndGetLength();
    const double c = std::fabs(DotProduct3d(a, b));
    const double s = CrossProduct3d(a, b).Length();
    return std::atan2(s, c);
}

// Measures `sections` + 1 sections evenly spread over the u domain [u0, u1] with `points` samples
// across each (v0 to v1): point(u, v) is the surface's point, edge(u, v, p, n) its point and a normal
// (any length, either sense) at an edge v = v0 or v1, false when it does not evaluate.
template <class Point, class Edge>
Report MeasureSections(double u0, double u1, double v0, double v1, Point&& point, Edge&& edge,
                       const ExactDistance sides[2], double r, int sections, int points) {
    Report out;
    for (int k = 0; k <= sections; ++k) {
        const double u = u0 + (u1 - u0) * (k / double(sections));
        std::vector<KAM_Point3d> Q;
        for (int j = 0; j < points; ++j) Q.push_back(point(u, v0 + (v1 - v0) * (j / double(points - 1))));
        KAM_Point3d C;
        double rho = 0.0;
        if (!FitCircle(Q, C, rho)) {
            out.ball = 1e300;
            continue;
        }
        for (const KAM_Point3d& q : Q) out.ball = std::max(out.ball, std::fabs((q - C).Length() - r));
        for (int i = 0; i < 2; ++i) {
            KAM_Point3d n;
            out.centre = std::max(out.centre, std::fabs(sides[i](C, n) - r));
            KAM_Point3d p, normal;
            if (!edge(u, i == 0 ? v0 : v1, p, normal)) {
                out.gap[i] = 1e300;
                continue;
            }
            const double g = sides[i](p, n);
            if (g > out.gap[i]) out.gap[i] = g, out.gapAt[i] = u;
            out.angle = std::max(out.angle, AngleBetweenLines(normal, n));
        }
        out.sections += 1;
    }
    return out;
}

// A NURBS surface's section points come from its net contracted once across the section (equal to
// its own evaluation to rounding), the edges from the surface itself.
inline Report Measure(const KAM_Surface& F, const ExactDistance sides[2], double r, int sections = 400,
                      int points = 17) {
    const KAM_Interval du = F.Domain(0), dv = F.Domain(1);
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(&F);
    KAM_IsoLineEvaluator section;
    auto point = [&](double u, double v) {
        if (nurbs && (section.Serves(u, 0) || section.Bind(*nurbs, 1, u, 0, 0))) {
            double p[3];
            if (section.Evaluate(v, p, 0, 0)) return KAM_Point3d(p[0], p[1], p[2]);
        }
        return F.PointAt(u, v, 0, 0);
    };
    return MeasureSections(
        du.Min(), du.Max(), dv.Min(), dv.Max(), point,
        [&](double u, double v, KAM_Point3d& p, KAM_Point3d& n) {
            const KAM_SurfaceDerivatives d = F.DerivativesAt(u, v, 1, 0, v == dv.Min() ? 1 : 0);
            p = d.point;
            n = CrossProduct3d(d.su, d.sv);
            return true;
        },
        sides, r, sections, points);
}

// The same measure over a surface of the openNURBS stand-in (an ON_Surface or a brep face) through
// its own Ev1Der, so that committed host surfaces are measured as they are. A template, so that this
// header needs no openNURBS header: the tests that pass one include it.
template <class OnSurface>
Report MeasureOnSurface(const OnSurface& F, const ExactDistance sides[2], double r, int sections = 400,
                        int points = 17) {
    const auto du = F.Domain(0), dv = F.Domain(1);
    return MeasureSections(
        du[0], du[1], dv[0], dv[1],
        [&](double u, double v) {
            const auto q = F.PointAt(u, v);
            return KAM_Point3d(q.x, q.y, q.z);
        },
        [&](double u, double v, KAM_Point3d& p, KAM_Point3d& n) {
            decltype(F.PointAt(u, v)) q;
            decltype(F.NormalAt(u, v)) su, sv;
            // From inside the domain at its last v (quadrant 4: +u, -v).
            if (!F.Ev1Der(u, v, q, su, sv, v >= dv[1] ? 4 : 1)) return false;
            p = KAM_Point3d(q.x, q.y, q.z);
            n = CrossProduct3d(KAM_Point3d(su.x, su.y, su.z), KAM_Point3d(sv.x, sv.y, sv.z));
            return true;
        },
        sides, r, sections, points);
}

}  // namespace fillet_measures
