// Surface sets for the global matching: bilinear patches given by their corners, a plane with a gap,
// a crease and a smooth continuation on three sides, and a polysurface of two faces sharing an edge.
#pragma once

#include <cmath>
#include <memory>

#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace global_matching_fixtures {

constexpr double kPi = 3.14159265358979323846;

// S(u, v) over [0, 1]^2 through the corners p00 (u = v = 0), p10, p01 and p11.
inline ON_NurbsSurface* Patch(const ON_3dPoint& p00, const ON_3dPoint& p10, const ON_3dPoint& p01,
                              const ON_3dPoint& p11) {
    auto* s = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    (void)s->SetKnot(0, 0, 0.0);
    (void)s->SetKnot(0, 1, 1.0);
    (void)s->SetKnot(1, 0, 0.0);
    (void)s->SetKnot(1, 1, 1.0);
    (void)s->SetCV(0, 0, p00);
    (void)s->SetCV(1, 0, p10);
    (void)s->SetCV(0, 1, p01);
    (void)s->SetCV(1, 1, p11);
    return s;
}

inline KAM_FeatureObj_ptr Wrap(ON_Geometry* g) { return KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(g).Get()); }

// The unit square at z = 0.
inline ON_NurbsSurface* Base() { return Patch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}); }
// Beside the base's edge x = 1, raised by the gap.
inline ON_NurbsSurface* Raised(double gap) { return Patch({1, 0, gap}, {2, 0, gap}, {1, 1, gap}, {2, 1, gap}); }
// Off the base's edge y = 1, turned up by the angle about it.
inline ON_NurbsSurface* Flap(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return Patch({0, 1, 0}, {1, 1, 0}, {0, 1 + c, s}, {1, 1 + c, s});
}
// Off the base's edge y = 0, in its plane.
inline ON_NurbsSurface* Continuation() { return Patch({0, -1, 0}, {1, -1, 0}, {0, 0, 0}, {1, 0, 0}); }

// Two planar faces [0, 1] x [0, 1] and [1, 2] x [0, 1] at z = 0 sharing the edge x = 1.
inline ON_Brep* TwoFaces() {
    auto* brep = new ON_Brep();
    const ON_3dPoint corners[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    for (const ON_3dPoint& p : corners) (void)brep->NewVertex(p, 0.0);
    // Edges: 0 A south, 1 shared, 2 A north, 3 A west, 4 B south, 5 B east, 6 B north.
    const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}};
    for (const auto& e : ends) {
        const int c3 = brep->AddEdgeCurve(new ON_LineCurve(corners[e[0]], corners[e[1]]));
        (void)brep->NewEdge(brep->m_V[e[0]], brep->m_V[e[1]], c3, nullptr, 0.0);
    }
    auto line2 = [](double x0, double y0, double x1, double y1) {
        auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
        (void)c->ChangeDimension(2);
        return c;
    };
    struct Side {
        int edge;
        bool reversed;
        double x0, y0, x1, y1;
    };
    const Side a[4] = {{0, false, 0, 0, 1, 0}, {1, false, 1, 0, 1, 1}, {2, false, 1, 1, 0, 1}, {3, false, 0, 1, 0, 0}};
    const Side b[4] = {{4, false, 0, 0, 1, 0}, {5, false, 1, 0, 1, 1}, {6, false, 1, 1, 0, 1}, {1, true, 0, 1, 0, 0}};
    const ON_NurbsSurface* surfaces[2] = {Base(), Patch({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0})};
    const Side* loops[2] = {a, b};
    for (int f = 0; f < 2; ++f) {
        const int si = brep->AddSurface(const_cast<ON_NurbsSurface*>(surfaces[f]));
        const int fi = brep->NewFace(si).m_face_index;
        const int li = brep->NewLoop(ON_BrepLoop::outer, brep->m_F[fi]).m_loop_index;
        for (int k = 0; k < 4; ++k) {
            const Side& s = loops[f][k];
            const int c2 = brep->AddTrimCurve(line2(s.x0, s.y0, s.x1, s.y1));
            ON_BrepTrim& trim = brep->NewTrim(brep->m_E[s.edge], s.reversed, brep->m_L[li], c2);
            trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
        }
    }
    return brep;
}

}  // namespace global_matching_fixtures
