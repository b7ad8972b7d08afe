// Seams between the patches of one hole, measured from exact normals at stations along the shared
// edge, and folds inside a patch, without the kernel's own continuity code.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/hole_fixtures.h"

namespace patch_seams {

// The parameters of station s (0 .. 1) on an edge numbered as in hole_fixtures::MeasureSeam: 0 at
// v min, 1 at u max, 2 at v max, 3 at u min; s runs along u on edges 0 and 2, along v on 1 and 3.
inline void EdgeParameters(const KAM_Surface& surface, int edge, double s, double& u, double& v) {
    const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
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
}

struct Seam {
    double maxGap = 0.0;
    double maxAngleDegrees = 0.0;  // between the normals, the orientation fixed at the edge's middle
    // |ka - kb| / max(|ka|, |kb|, floor) of the normal curvatures across the edge (in a's tangent
    // plane, normal to the edge), from exact second partials, both about a's normal.
    double maxCurvatureRelative = 0.0;
};

// Edge ea of a against edge eb of b (b's station 1 - s when reversed), at `stations` stations
// strictly between the ends and at the ends. The two patches' orientations are matched once at
// the middle station, so a normal that turns over along the seam shows as an angle near 180.
inline Seam MeasureBetween(const KAM_Surface& a, int ea, const KAM_Surface& b, int eb, bool reversed, int stations,
                           double curvatureFloor = 1e-2) {
    Seam m;
    const double kDeg = 180.0 / 3.14159265358979323846;
    double orientation = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < stations; ++i) {
            const double s = pass == 0 ? 0.5 : double(i) / (stations - 1);
            double ua, va, ub, vb;
            EdgeParameters(a, ea, s, ua, va);
            EdgeParameters(b, eb, reversed ? 1.0 - s : s, ub, vb);
            hole_fixtures::Partials pa, pb;
            if (!hole_fixtures::EvaluateFirstPartials(a, ua, va, pa) ||
                !hole_fixtures::EvaluateFirstPartials(b, ub, vb, pb)) {
                m.maxAngleDegrees = 180.0;
                return m;
            }
            const KAM_Point3d na = hole_fixtures::UnitNormal(pa), nb = hole_fixtures::UnitNormal(pb);
            if (pass == 0) {
                orientation = DotProduct3d(na, nb) < 0.0 ? -1.0 : 1.0;
                break;
            }
            m.maxGap = std::max(m.maxGap, hole_fixtures::Length(pa.s - pb.s));
            const KAM_Point3d nbo = orientation * nb;
            const double angle =
                std::atan2(hole_fixtures::Length(CrossProduct3d(na, nbo)), DotProduct3d(na, nbo)) * kDeg;
            m.maxAngleDegrees = std::max(m.maxAngleDegrees, std::isfinite(angle) ? angle : 180.0);
            if (hole_fixtures::EvaluatePartials(a, ua, va, pa) && hole_fixtures::EvaluatePartials(b, ub, vb, pb)) {
                const KAM_Point3d along = ea == 0 || ea == 2 ? pa.su : pa.sv;
                KAM_Point3d across = CrossProduct3d(na, along);
                const double l = hole_fixtures::Length(across);
                if (l > 0.0) {
                    across = (1.0 / l) * across;
                    const double ka = hole_fixtures::NormalCurvatureAlong(pa, across);
                    const double kb = orientation * hole_fixtures::NormalCurvatureAlong(pb, across);
                    const double scale = std::max({std::fabs(ka), std::fabs(kb), curvatureFloor});
                    const double r = std::fabs(ka - kb) / scale;
                    m.maxCurvatureRelative = std::max(m.maxCurvatureRelative, std::isfinite(r) ? r : 1e300);
                }
            }
        }
    }
    return m;
}

// The largest angle (degrees) between the normal at the patch's middle and its normals on a grid
// of (grid + 1)^2 points: near 180 where the patch folds over.
inline double LargestTurnDegrees(const KAM_Surface& surface, int grid) {
    const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
    hole_fixtures::Partials mid;
    if (!hole_fixtures::EvaluateFirstPartials(surface, du.ParameterAt(0.5), dv.ParameterAt(0.5), mid)) return 180.0;
    const KAM_Point3d n0 = hole_fixtures::UnitNormal(mid);
    double worst = 0.0;
    for (int i = 0; i <= grid; ++i)
        for (int j = 0; j <= grid; ++j) {
            hole_fixtures::Partials p;
            if (!hole_fixtures::EvaluateFirstPartials(surface, du.ParameterAt(double(i) / grid),
                                                      dv.ParameterAt(double(j) / grid), p))
                return 180.0;
            const KAM_Point3d n = hole_fixtures::UnitNormal(p);
            const double angle = std::atan2(hole_fixtures::Length(CrossProduct3d(n0, n)), DotProduct3d(n0, n)) * 180.0 /
                                 3.14159265358979323846;
            worst = std::max(worst, std::isfinite(angle) ? angle : 180.0);
        }
    return worst;
}

}  // namespace patch_seams

namespace patch_seams {

// Across the seams of a set of patches that meet edge to edge, in any parametrization: at stations
// on every edge of every patch, the angle between its normal and the normal of the nearest point
// of any other patch that touches it there (within `touch`), orientations matched by the sign at
// the edge's middle station. Edges that touch no other patch (the hole's boundary) are skipped.
// onto[i] projects onto patches[i], built once by a caller that projects onto the patches besides.
inline double LargestSeamAngleDegrees(const std::vector<KAM_Surface_ptr>& patches,
                                      const std::vector<hole_fixtures::Projector>& onto, int stations, double touch);
inline double LargestSeamAngleDegrees(const std::vector<KAM_Surface_ptr>& patches, int stations, double touch) {
    std::vector<hole_fixtures::Projector> onto;
    onto.reserve(patches.size());
    for (const KAM_Surface_ptr& p : patches) onto.emplace_back(*p);
    return LargestSeamAngleDegrees(patches, onto, stations, touch);
}
inline double LargestSeamAngleDegrees(const std::vector<KAM_Surface_ptr>& patches,
                                      const std::vector<hole_fixtures::Projector>& onto, int stations, double touch) {
    double worst = 0.0;
    const double kDeg = 180.0 / 3.14159265358979323846;
    // A NURBS patch lies in the box of its control points: a point farther than touch from that box
    // is farther from the patch, and its projection need not be found to tell it.
    std::vector<KAM_Point3d> low(patches.size(), KAM_Point3d(-1e300, -1e300, -1e300)),
        high(patches.size(), KAM_Point3d(1e300, 1e300, 1e300));
    for (std::size_t b = 0; b < patches.size(); ++b) {
        const KAM_NurbsSurface_ptr nurbs(patches[b]);
        if (!nurbs || nurbs->Count(0) < 1 || nurbs->Count(1) < 1) continue;
        low[b] = KAM_Point3d(1e300, 1e300, 1e300);
        high[b] = KAM_Point3d(-1e300, -1e300, -1e300);
        for (int i = 0; i < nurbs->Count(0); ++i)
            for (int j = 0; j < nurbs->Count(1); ++j) {
                KAM_Point3d c;
                if (!nurbs->GetCV(i, j, c) || (nurbs->IsRational() && !(nurbs->Weight(i, j) > 0.0))) {
                    low[b] = KAM_Point3d(-1e300, -1e300, -1e300);
                    high[b] = KAM_Point3d(1e300, 1e300, 1e300);
                    i = nurbs->Count(0);
                    break;
                }
                low[b] = KAM_Point3d(std::min(low[b].x, c.x), std::min(low[b].y, c.y), std::min(low[b].z, c.z));
                high[b] = KAM_Point3d(std::max(high[b].x, c.x), std::max(high[b].y, c.y), std::max(high[b].z, c.z));
            }
    }
    // Tighter, by the same hull: a plane through q normal to the direction from the nearest of a
    // few samples of the patch, with every control point on its far side by more than touch (and a
    // rounding margin for evaluated points straying off the hull), puts the patch beyond reach.
    constexpr int kHullSamples = 8;
    std::vector<std::vector<KAM_Point3d>> hull(patches.size()), samples(patches.size());
    std::vector<double> rounding(patches.size(), 0.0);
    for (std::size_t b = 0; b < patches.size(); ++b) {
        const KAM_NurbsSurface_ptr nurbs(patches[b]);
        if (!nurbs || low[b].x == -1e300) continue;
        double scale = 1.0;
        for (int i = 0; i < nurbs->Count(0); ++i)
            for (int j = 0; j < nurbs->Count(1); ++j) {
                KAM_Point3d c;
                (void)nurbs->GetCV(i, j, c);
                hull[b].push_back(c);
                scale = std::max({scale, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
            }
        rounding[b] = 1e-10 * scale;
        const KAM_Interval du = patches[b]->Domain(0), dv = patches[b]->Domain(1);
        for (int i = 0; i <= kHullSamples; ++i)
            for (int j = 0; j <= kHullSamples; ++j) {
                hole_fixtures::Partials p;
                if (!hole_fixtures::EvaluateFirstPartials(*patches[b], du.ParameterAt(double(i) / kHullSamples),
                                                          dv.ParameterAt(double(j) / kHullSamples), p) ||
                    !std::isfinite(p.s.x) || !std::isfinite(p.s.y) || !std::isfinite(p.s.z)) {
                    hull[b].clear();
                    i = kHullSamples;
                    break;
                }
                samples[b].push_back(p.s);
            }
    }
    auto beyondHull = [&](std::size_t b, const KAM_Point3d& q) {
        if (hull[b].empty()) return false;
        const double beyond = touch + rounding[b];
        double nearest = 1e300;
        KAM_Point3d from;
        for (const KAM_Point3d& c : samples[b]) {
            const double d = hole_fixtures::Length(c - q);
            if (d < nearest) {
                nearest = d;
                from = c;
            }
        }
        if (!(nearest > beyond)) return false;
        const KAM_Point3d w = (1.0 / nearest) * (q - from);
        for (const KAM_Point3d& c : hull[b])
            if (!(DotProduct3d(w, q - c) > beyond)) return false;
        return true;
    };
    auto beyondBox = [&](std::size_t b, const KAM_Point3d& q) {
        const double dx = std::max({low[b].x - q.x, 0.0, q.x - high[b].x});
        const double dy = std::max({low[b].y - q.y, 0.0, q.y - high[b].y});
        const double dz = std::max({low[b].z - q.z, 0.0, q.z - high[b].z});
        return std::sqrt(dx * dx + dy * dy + dz * dz) > touch || beyondHull(b, q);
    };
    if (patches.size() < 2) return worst;
    // Each edge's middle and stations evaluated once, for every other patch tried against it.
    std::vector<hole_fixtures::Partials> middle(patches.size() * 4),
        along(patches.size() * 4 * std::size_t(std::max(stations, 0)));
    for (std::size_t a = 0; a < patches.size(); ++a)
        for (int edge = 0; edge < 4; ++edge) {
            const std::size_t k = 4 * a + std::size_t(edge);
            for (int i = -1; i < stations; ++i) {
                double u, v;
                EdgeParameters(*patches[a], edge, i < 0 ? 0.5 : (i + 0.5) / stations, u, v);
                hole_fixtures::Partials& p = i < 0 ? middle[k] : along[k * std::size_t(stations) + std::size_t(i)];
                if (!hole_fixtures::EvaluateFirstPartials(*patches[a], u, v, p)) return 180.0;
            }
        }
    for (std::size_t a = 0; a < patches.size(); ++a)
        for (int edge = 0; edge < 4; ++edge)
            for (std::size_t b = 0; b < patches.size(); ++b) {
                if (a == b) continue;
                double orientation = 0.0;
                const std::size_t k = 4 * a + std::size_t(edge);
                for (int pass = 0; pass < 2; ++pass)
                    for (int i = 0; i < stations; ++i) {
                        const hole_fixtures::Partials& pa =
                            pass == 0 ? middle[k] : along[k * std::size_t(stations) + std::size_t(i)];
                        hole_fixtures::Partials pb;
                        if (beyondBox(b, pa.s)) {
                            if (pass == 0) break;
                            continue;
                        }
                        const KAM_Point2d f = onto[b](pa.s);
                        if (!hole_fixtures::EvaluateFirstPartials(*patches[b], f.x, f.y, pb)) return 180.0;
                        if (hole_fixtures::Length(pb.s - pa.s) > touch) {
                            if (pass == 0) break;
                            continue;
                        }
                        const KAM_Point3d na = hole_fixtures::UnitNormal(pa), nb = hole_fixtures::UnitNormal(pb);
                        if (pass == 0) {
                            orientation = DotProduct3d(na, nb) < 0.0 ? -1.0 : 1.0;
                            break;
                        }
                        const KAM_Point3d nbo = orientation * nb;
                        const double angle =
                            std::atan2(hole_fixtures::Length(CrossProduct3d(na, nbo)), DotProduct3d(na, nbo)) * kDeg;
                        worst = std::max(worst, std::isfinite(angle) ? angle : 180.0);
                    }
            }
    return worst;
}

}  // namespace patch_seams
