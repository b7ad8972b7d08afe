// How the patches of one hole meet the surface the hole was cut from and each other, measured here
// from the surfaces' exact partials at stations strictly between the ends of every patch edge,
// without the kernel's patch measure or projections.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "tests/support/hole_fixtures.h"

namespace hole_measure {

struct Figures {
    double gap = 0, angle = 0, curvature = 0;              // against the carrier (radians, relative)
    double seamGap = 0, seamAngle = 0, seamCurvature = 0;  // between the patches
    int boundaryEdges = 0, seamEdges = 0;
};

inline void EdgeParameters(const KAM_Surface& s, int edge, double t, double& u, double& v) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    switch (edge) {
        case 0:
            u = du.ParameterAt(t);
            v = dv.Min();
            break;
        case 1:
            u = du.Max();
            v = dv.ParameterAt(t);
            break;
        case 2:
            u = du.ParameterAt(t);
            v = dv.Max();
            break;
        default:
            u = du.Min();
            v = dv.ParameterAt(t);
            break;
    }
}

// Damped Newton on the squared distance from a start, kept inside the domain.
inline KAM_Point2d ProjectFrom(const KAM_Surface& surface, const KAM_Point3d& q, KAM_Point2d start) {
    const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
    double u = start.x, v = start.y;
    for (int it = 0; it < 40; ++it) {
        hole_fixtures::Partials p;
        if (!hole_fixtures::EvaluatePartials(surface, u, v, p)) break;
        const KAM_Point3d r = p.s - q;
        const double d0 = hole_fixtures::Length(r);
        const double gu = DotProduct3d(r, p.su), gv = DotProduct3d(r, p.sv);
        double huu = DotProduct3d(p.su, p.su) + DotProduct3d(r, p.suu);
        double huv = DotProduct3d(p.su, p.sv) + DotProduct3d(r, p.suv);
        double hvv = DotProduct3d(p.sv, p.sv) + DotProduct3d(r, p.svv);
        if (!(huu * hvv - huv * huv > 0.0) || huu <= 0.0) {
            huu = DotProduct3d(p.su, p.su);
            huv = DotProduct3d(p.su, p.sv);
            hvv = DotProduct3d(p.sv, p.sv);
        }
        const double det = huu * hvv - huv * huv;
        if (!(det > 0.0)) break;
        const double su = -(hvv * gu - huv * gv) / det, sv = -(huu * gv - huv * gu) / det;
        double step = 1.0, nu = u, nv = v;
        bool moved = false;
        for (int half = 0; half < 30; ++half, step *= 0.5) {
            nu = std::clamp(u + step * su, du.Min(), du.Max());
            nv = std::clamp(v + step * sv, dv.Min(), dv.Max());
            if (hole_fixtures::Length(surface.PointAt(nu, nv, 0, 0) - q) <= d0) {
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

inline double Angle(const KAM_Point3d& a, const KAM_Point3d& b) {
    return std::atan2(hole_fixtures::Length(CrossProduct3d(a, b)), DotProduct3d(a, b));
}

// The normal curvature across an edge (the direction normal to `along` in the tangent plane of a),
// of a and of b, b's turned to a's normal side.
inline void CrossCurvatures(const hole_fixtures::Partials& a, const KAM_Point3d& along,
                            const hole_fixtures::Partials& b, double& ka, double& kb) {
    const KAM_Point3d na = hole_fixtures::UnitNormal(a), nb = hole_fixtures::UnitNormal(b);
    const KAM_Point3d across = CrossProduct3d(na, along);
    ka = hole_fixtures::NormalCurvatureAlong(a, across);
    const KAM_Point3d onB = across - DotProduct3d(across, nb) * nb;
    kb = hole_fixtures::NormalCurvatureAlong(b, onB) * (DotProduct3d(na, nb) < 0.0 ? -1.0 : 1.0);
}

// Every edge of every patch at `stations` stations (i + 1/2) / stations: an edge whose middle lies
// on another patch's edge (within touch) is a seam and is measured against that patch; any other
// edge of positive length lies on the hole's boundary and is measured against the carrier. The
// curvature figures are |k1 - k2| / max(|k1|, |k2|, floor).
inline Figures Measure(const KAM_Surface& carrier, const std::vector<KAM_Surface_ptr>& patches, int stations,
                       double touch, double floor) {
    Figures f;
    const int samples = 65;
    struct EdgeSamples {
        std::vector<KAM_Point3d> points;
        std::vector<KAM_Point2d> parameters;
        double length = 0;
    };
    std::vector<EdgeSamples> edges(patches.size() * 4);
    const hole_fixtures::Projector onto(carrier);  // its grid of starts evaluated once for every edge
    for (std::size_t i = 0; i < patches.size(); ++i)
        for (int e = 0; e < 4; ++e) {
            EdgeSamples& es = edges[4 * i + std::size_t(e)];
            for (int k = 0; k < samples; ++k) {
                double u, v;
                EdgeParameters(*patches[i], e, double(k) / (samples - 1), u, v);
                es.points.push_back(patches[i]->PointAt(u, v, 0, 0));
                es.parameters.push_back({u, v});
                if (k > 0)
                    es.length += hole_fixtures::Length(es.points[std::size_t(k)] - es.points[std::size_t(k - 1)]);
            }
        }
    // The nearest sampled point of another patch's edges.
    auto nearestSample = [&](std::size_t self, const KAM_Point3d& q, std::size_t& patch, KAM_Point2d& at) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < edges.size(); ++j) {
            if (j / 4 == self) continue;
            for (int k = 0; k < samples; ++k) {
                const double d = hole_fixtures::Length(edges[j].points[std::size_t(k)] - q);
                if (d < best) {
                    best = d;
                    patch = j / 4;
                    at = edges[j].parameters[std::size_t(k)];
                }
            }
        }
        return best;
    };
    for (std::size_t i = 0; i < patches.size(); ++i)
        for (int e = 0; e < 4; ++e) {
            if (edges[4 * i + std::size_t(e)].length <= touch) continue;
            const KAM_Surface& a = *patches[i];
            double u, v;
            EdgeParameters(a, e, 0.5, u, v);
            std::size_t other = 0;
            KAM_Point2d seed;
            const KAM_Point3d middle = a.PointAt(u, v, 0, 0);
            const double near = patches.size() > 1 ? nearestSample(i, middle, other, seed) : 1e300;
            const KAM_Point2d foot = near < 1e300 ? ProjectFrom(*patches[other], middle, seed) : seed;
            const bool seam =
                near < 1e300 && hole_fixtures::Length(patches[other]->PointAt(foot.x, foot.y, 0, 0) - middle) <= touch;
            (seam ? f.seamEdges : f.boundaryEdges)++;
            KAM_Point2d onCarrier = onto(middle);
            double orientation = 0.0;
            for (int k = 0; k < stations; ++k) {
                const double t = (k + 0.5) / stations;
                EdgeParameters(a, e, t, u, v);
                hole_fixtures::Partials pa, pb;
                EXPECT_TRUE(hole_fixtures::EvaluatePartials(a, u, v, pa));
                const KAM_Point3d along = (e == 0 || e == 2) ? pa.su : pa.sv;
                const KAM_Point3d na = hole_fixtures::UnitNormal(pa);
                double ka = 0, kb = 0;
                if (seam) {
                    std::size_t o = other;
                    KAM_Point2d s;
                    nearestSample(i, pa.s, o, s);
                    const KAM_Point2d g = ProjectFrom(*patches[o], pa.s, s);
                    EXPECT_TRUE(hole_fixtures::EvaluatePartials(*patches[o], g.x, g.y, pb));
                    KAM_Point3d nb = hole_fixtures::UnitNormal(pb);
                    if (orientation == 0.0) orientation = DotProduct3d(na, nb) < 0.0 ? -1.0 : 1.0;
                    f.seamGap = std::max(f.seamGap, hole_fixtures::Length(pa.s - pb.s));
                    f.seamAngle = std::max(f.seamAngle, Angle(na, orientation * nb));
                    CrossCurvatures(pa, along, pb, ka, kb);
                    f.seamCurvature =
                        std::max(f.seamCurvature, std::fabs(ka - kb) / std::max({std::fabs(ka), std::fabs(kb), floor}));
                } else {
                    onCarrier = ProjectFrom(carrier, pa.s, onCarrier);
                    EXPECT_TRUE(hole_fixtures::EvaluatePartials(carrier, onCarrier.x, onCarrier.y, pb));
                    const KAM_Point3d nb = hole_fixtures::UnitNormal(pb);
                    f.gap = std::max(f.gap, hole_fixtures::Length(pa.s - pb.s));
                    f.angle = std::max(f.angle, Angle(na, DotProduct3d(na, nb) < 0.0 ? -1.0 * nb : nb));
                    CrossCurvatures(pa, along, pb, ka, kb);
                    f.curvature =
                        std::max(f.curvature, std::fabs(ka - kb) / std::max({std::fabs(ka), std::fabs(kb), floor}));
                }
            }
        }
    return f;
}

}  // namespace hole_measure
