// Fixtures of the analysis benchmarks: random bicubic patches and polysurfaces made of them, one face a
// patch with exact edges.
#pragma once

#include <memory>
#include <random>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace brep_bench {

// A bicubic patch of 3 x 3 spans over [x0, x0 + 1] x [y0, y0 + 1] at about height z.
inline std::unique_ptr<ON_NurbsSurface> Patch(std::mt19937& rng, double x0, double y0 = 0.0, double z = 0.0) {
    std::uniform_real_distribution<double> height(-0.3, 0.3);
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 6, 6);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / 3);
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / 3);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) (void)s->SetCV(i, j, ON_3dPoint(x0 + i / 5.0, y0 + j / 5.0, z + height(rng)));
    return s;
}

inline ON_Curve* Line2d(double x0, double y0, double x1, double y1) {
    auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
    (void)c->ChangeDimension(2);
    return c;
}

// One more face of the brep over the whole domain of the surface, with edges of its own.
inline void AddFace(ON_Brep& brep, const ON_Surface& surface) {
    const int si = brep.AddSurface(surface.DuplicateSurface());
    ON_BrepFace& face = brep.NewFace(si);
    const int li = brep.NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    ON_Curve* sides[4] = {Line2d(u[0], v[0], u[1], v[0]), Line2d(u[1], v[0], u[1], v[1]),
                          Line2d(u[1], v[1], u[0], v[1]), Line2d(u[0], v[1], u[0], v[0])};
    const int first = brep.m_V.Count();
    for (ON_Curve* c : sides) {
        const ON_3dPoint a = c->PointAtStart();
        brep.NewVertex(surface.PointAt(a.x, a.y), 1e-6);
    }
    for (int k = 0; k < 4; ++k) {
        // The exact side of the surface, run the way the loop runs.
        ON_Curve* side = k % 2 == 0 ? surface.IsoCurve(0, v[k == 0 ? 0 : 1]) : surface.IsoCurve(1, u[k == 1 ? 1 : 0]);
        if (side && k >= 2) (void)side->Reverse();
        const int c3 = brep.AddEdgeCurve(side);
        const int c2 = brep.AddTrimCurve(sides[k]);
        ON_BrepEdge& edge = brep.NewEdge(brep.m_V[first + k], brep.m_V[first + (k + 1) % 4], c3, nullptr, 1e-6);
        ON_BrepTrim& trim = brep.NewTrim(brep.m_E[edge.m_edge_index], false, brep.m_L[li], c2);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
}

}  // namespace brep_bench
