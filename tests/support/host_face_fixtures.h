// Trimmed host faces with holes for the face queries' tests, the threaded test and the benchmarks,
// and a brute-force classifier over dense polygons of their trims as an independent opinion.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_brep.h"
#include "tests/support/on_mesh_fixtures.h"
#include "tests/support/polygon_runs.h"

namespace host_face_fixtures {

using on_mesh_fixtures::kPi;

// A clockwise triangle hole of three line trims.
inline std::vector<ON_Curve*> Triangle2d(double x0, double y0, double x1, double y1, double x2, double y2) {
    return {on_mesh_fixtures::Line2d(x0, y0, x2, y2), on_mesh_fixtures::Line2d(x2, y2, x1, y1),
            on_mesh_fixtures::Line2d(x1, y1, x0, y0)};
}

// The edges are polylines of 64 chords along the trims: a hundredth holds them to the trims.
inline std::unique_ptr<ON_Brep> Tolerant(std::unique_ptr<ON_Brep> brep) {
    for (int e = 0; e < brep->m_E.Count(); ++e) brep->m_E[e].m_tolerance = 0.01;
    return brep;
}

// On a 3 x 3-span dome over [0, 4] x [0, 3]: an outer rectangle of four trims inside the domain with a
// circular hole and a triangular hole of three trims.
inline std::unique_ptr<ON_Brep> RectangleWithHoles() {
    auto dome = on_mesh_fixtures::Dome(3, 3);
    return Tolerant(on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0.2, 0.2, 3.8, 2.8),
                                                            {on_mesh_fixtures::Circle2d(1.2, 1.5, 0.5, true)},
                                                            Triangle2d(2.4, 0.6, 3.5, 0.8, 3.0, 2.3)}));
}

// A wavy star of n cubic trims (n even, so that it closes) with a circular hole, on the same dome.
inline std::unique_ptr<ON_Brep> StarWithHole(int n) {
    auto dome = on_mesh_fixtures::Dome(3, 3);
    return Tolerant(on_mesh_fixtures::FaceWithLoops(
        *dome, {on_mesh_fixtures::Star2d(n, 2.0, 1.5, 1.15), {on_mesh_fixtures::Circle2d(2.1, 1.4, 0.35, true)}}));
}

// Each loop of the face as a closed polygon of `per_trim` points a trim.
struct DensePolygons {
    std::vector<std::vector<ON_2dPoint>> loops;

    DensePolygons(const ON_BrepFace& face, int per_trim) {
        for (int l = 0; l < face.LoopCount(); ++l) {
            std::vector<ON_2dPoint> poly;
            const ON_BrepLoop* loop = face.Loop(l);
            for (int t = 0; t < loop->TrimCount(); ++t) {
                const ON_BrepTrim* trim = loop->Trim(t);
                const ON_Interval d = trim->Domain();
                for (int k = 0; k < per_trim; ++k) {
                    const ON_3dPoint p = trim->PointAt(d.ParameterAt(double(k) / per_trim));
                    poly.emplace_back(p.x, p.y);
                }
            }
            loops.push_back(poly);
        }
    }
    // Even-odd over all loops, with a ray along +x.
    bool Inside(const ON_2dPoint& p) const {
        bool in = false;
        for (const auto& poly : loops)
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const ON_2dPoint &a = poly[i], &b = poly[j];
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
        return in;
    }
    double Distance(const ON_2dPoint& p) const {
        double best = 1e300;
        for (const auto& poly : loops)
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const double ex = poly[i].x - poly[j].x, ey = poly[i].y - poly[j].y;
                const double l2 = ex * ex + ey * ey;
                double t = l2 > 0 ? ((p.x - poly[j].x) * ex + (p.y - poly[j].y) * ey) / l2 : 0;
                t = std::fmax(0.0, std::fmin(1.0, t));
                best = std::fmin(best, std::hypot(p.x - poly[j].x - t * ex, p.y - poly[j].y - t * ey));
            }
        return best;
    }
};

// The same two answers as DensePolygons, by its own formulas, for many points: each visits only the
// sides that can change it (tests/support/polygon_runs.h).
struct IndexedDensePolygons {
    const DensePolygons& dense;
    kam_test::PolygonRuns<ON_2dPoint> runs;

    explicit IndexedDensePolygons(const DensePolygons& d) : dense(d), runs(d.loops) {}
    bool Inside(const ON_2dPoint& p) const {
        bool in = false;
        runs.SidesAcross(p.y, [&](size_t l, size_t k) {
            const auto& poly = dense.loops[l];
            const ON_2dPoint &a = poly[(k + 1) % poly.size()], &b = poly[k];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        });
        return in;
    }
    // Whether dense.Distance(p) > margin.
    bool FartherThan(const ON_2dPoint& p, double margin) const {
        bool farther = true;
        runs.SidesWithin(p.x, p.y, margin, [&](size_t l, size_t k) {
            const auto& poly = dense.loops[l];
            const ON_2dPoint &a = poly[(k + 1) % poly.size()], &b = poly[k];
            const double ex = a.x - b.x, ey = a.y - b.y;
            const double l2 = ex * ex + ey * ey;
            double t = l2 > 0 ? ((p.x - b.x) * ex + (p.y - b.y) * ey) / l2 : 0;
            t = std::fmax(0.0, std::fmin(1.0, t));
            if (!(std::hypot(p.x - b.x - t * ex, p.y - b.y - t * ey) > margin)) farther = false;
        });
        return farther;
    }
};

}  // namespace host_face_fixtures
