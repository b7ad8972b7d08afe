// Surface pairs meeting along the line x in [0, 1], y = z = 0 for the matching diagnoses: extrusions
// along x of planar (y, z) profiles, each with its edge as a host curve on surface.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace matching_fixtures {

// A (y, z) profile: homogeneous control points (y w, z w, w) and its full knot vector.
struct Profile {
    int order = 2;
    std::vector<ON_3dPoint> cvs;  // (y w, z w, w)
    std::vector<double> knots;    // order + count - 2 values
    bool rational = false;
};

inline Profile Line2(double y0, double z0, double y1, double z1) {
    return {2, {{y0, z0, 1}, {y1, z1, 1}}, {0, 1}, false};
}

// The quarter circle of radius r from (0, 0) to (r, r), centre (0, r): it leaves along +y.
inline Profile QuarterCircle(double r) {
    const double w = std::sqrt(0.5);
    return {3, {{0, 0, 1}, {r * w, 0, w}, {r, r, 1}}, {0, 0, 1, 1}, true};
}

// A cubic Bezier span over [0, 1].
inline Profile Bezier(const ON_2dPoint (&p)[4]) {
    Profile out{4, {}, {0, 0, 0, 1, 1, 1}, false};
    for (const ON_2dPoint& q : p) out.cvs.push_back({q.x, q.y, 1});
    return out;
}

// S(x, v) = (x, y(v), z(v)) for x in [0, x1].
inline ON_NurbsSurface* Extrude(const Profile& p, double x1 = 1.0) {
    const int n = static_cast<int>(p.cvs.size());
    auto* s = new ON_NurbsSurface(3, p.rational, 2, p.order, 2, n);
    (void)s->SetKnot(0, 0, 0.0);
    (void)s->SetKnot(0, 1, x1);
    for (int k = 0; k < static_cast<int>(p.knots.size()); ++k) (void)s->SetKnot(1, k, p.knots[k]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < n; ++j) {
            const ON_3dPoint& c = p.cvs[j];
            const double x = i ? x1 : 0.0;
            (void)s->SetCV(i, j, ON_4dPoint(x * c.z, c.x, c.y, c.z));
        }
    return s;
}

// The iso-line v = vEdge of the surface, from x0 to x1, as a curve on surface that owns its parts.
inline std::unique_ptr<ON_CurveOnSurface> IsoEdge(ON_NurbsSurface* s, double vEdge, double x0 = 0.0, double x1 = 1.0) {
    auto* c2 = new ON_NurbsCurve(2, false, 2, 2);
    (void)c2->SetKnot(0, 0.0);
    (void)c2->SetKnot(1, 1.0);
    (void)c2->SetCV(0, ON_3dPoint(x0, vEdge, 0));
    (void)c2->SetCV(1, ON_3dPoint(x1, vEdge, 0));
    auto* c3 = new ON_LineCurve(s->PointAt(x0, vEdge), s->PointAt(x1, vEdge));
    (void)c3->SetDomain(0.0, 1.0);
    return std::make_unique<ON_CurveOnSurface>(c2, c3, s);
}

}  // namespace matching_fixtures
