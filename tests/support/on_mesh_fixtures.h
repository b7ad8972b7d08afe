// Surfaces and trimmed faces of the openNURBS stand-in that the mesher's tests and benchmarks share:
// a bicubic dome over many spans, surfaces of revolution, and one-face breps whose loops are given
// as 2D curves.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"

namespace on_mesh_fixtures {

constexpr double kPi = 3.14159265358979323846;

// A bicubic over [0, w] x [0, h] with spans_u x spans_v spans, raised as a smooth dome of height
// `height` (plus a ripple, so that spans differ).
inline std::unique_ptr<ON_NurbsSurface> Dome(int spans_u, int spans_v, double w = 4.0, double h = 3.0,
                                             double height = 1.0) {
    const int nu = spans_u + 3, nv = spans_v + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, nu, nv);
    (void)s->MakeClampedUniformKnotVector(0, w / spans_u);
    (void)s->MakeClampedUniformKnotVector(1, h / spans_v);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = w * i / (nu - 1), y = h * j / (nv - 1);
            const double a = x / w - 0.5, b = y / h - 0.5;
            const double z =
                height * (1.0 - 2.0 * (a * a + b * b)) + 0.05 * height * std::sin(7.0 * a) * std::cos(5.0 * b);
            (void)s->SetCV(i, j, ON_3dPoint(x, y, z));
        }
    return s;
}

inline std::unique_ptr<ON_RevSurface> Revolve(const ON_Curve& profile, double turn = 2.0 * kPi) {
    auto rev = std::make_unique<ON_RevSurface>();
    if (!rev->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, turn)))
        return nullptr;
    return rev;
}

inline std::unique_ptr<ON_RevSurface> Cylinder(double radius = 1.0, double height = 2.0) {
    return Revolve(ON_LineCurve(ON_3dPoint(radius, 0, 0), ON_3dPoint(radius, 0, height)));
}

// The profile runs from the south pole to the north pole through x > 0.
inline std::unique_ptr<ON_RevSurface> Sphere(double radius = 2.0) {
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0));
    ON_NurbsCurve profile;
    if (ON_ArcCurve(ON_Arc(plane, radius, kPi)).GetNurbForm(profile) <= 0) return nullptr;
    // The poles exactly on the axis, so that every turn of them is one point.
    ON_3dPoint p;
    (void)profile.GetCV(0, p);
    (void)profile.SetCV(0, ON_3dPoint(0.0, 0.0, p.z));
    (void)profile.GetCV(profile.CVCount() - 1, p);
    (void)profile.SetCV(profile.CVCount() - 1, ON_3dPoint(0.0, 0.0, p.z));
    return Revolve(profile);
}

inline std::unique_ptr<ON_RevSurface> Torus(double major = 3.0, double minor = 1.0) {
    const ON_Circle circle(ON_Plane(ON_3dPoint(major, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), minor);
    ON_NurbsCurve profile;
    if (ON_ArcCurve(circle).GetNurbForm(profile) <= 0) return nullptr;
    return Revolve(profile);
}

// A 2D circle of the parameter plane as a NURBS curve, counter-clockwise unless clockwise.
inline ON_Curve* Circle2d(double cx, double cy, double r, bool clockwise) {
    auto* c = new ON_NurbsCurve();
    if (ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(cx, cy, 0), ON_3dVector(0, 0, 1)), r)).GetNurbForm(*c) <= 0 ||
        !c->ChangeDimension(2) || (clockwise && !c->Reverse())) {
        delete c;
        return nullptr;
    }
    return c;
}

// A 2D line of the parameter plane.
inline ON_Curve* Line2d(double x0, double y0, double x1, double y1) {
    auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
    (void)c->ChangeDimension(2);
    return c;
}

// A face on a copy of the surface with the loops given (the first outer, the rest inner), each a
// chain of 2D curves that the brep takes, added to the brep; its index. Edges are polylines of the
// surface along the trims.
inline int AddFaceWithLoops(ON_Brep* brep, const ON_Surface& surface, const std::vector<std::vector<ON_Curve*>>& loops,
                            bool reversed = false) {
    const int si = brep->AddSurface(surface.DuplicateSurface());
    const int fi = brep->NewFace(si).m_face_index;
    brep->m_F[fi].m_bRev = reversed;
    for (size_t l = 0; l < loops.size(); ++l) {
        const int li = brep->NewLoop(l == 0 ? ON_BrepLoop::outer : ON_BrepLoop::inner, brep->m_F[fi]).m_loop_index;
        const int first_vertex = brep->m_V.Count();
        for (size_t k = 0; k < loops[l].size(); ++k) {
            const ON_Curve* c2 = loops[l][k];
            const ON_3dPoint a = c2->PointAtStart();
            brep->NewVertex(surface.PointAt(a.x, a.y), 1e-6);
        }
        for (size_t k = 0; k < loops[l].size(); ++k) {
            ON_Curve* c2 = loops[l][k];
            ON_3dPointArray points;
            const ON_Interval d = c2->Domain();
            for (int i = 0; i <= 64; ++i) {
                const ON_3dPoint q = c2->PointAt(d.ParameterAt(i / 64.0));
                points.Append(surface.PointAt(q.x, q.y));
            }
            const int c3i = brep->AddEdgeCurve(new ON_PolylineCurve(points));
            const int c2i = brep->AddTrimCurve(c2);
            const int v0 = first_vertex + static_cast<int>(k);
            const int v1 = first_vertex + static_cast<int>((k + 1) % loops[l].size());
            ON_BrepEdge& edge = brep->NewEdge(brep->m_V[v0], brep->m_V[v1], c3i, nullptr, 1e-6);
            const int ei = edge.m_edge_index;
            ON_BrepTrim& trim = brep->NewTrim(brep->m_E[ei], false, brep->m_L[li], c2i);
            trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
        }
    }
    return fi;
}

// A one-face brep of that face.
inline std::unique_ptr<ON_Brep> FaceWithLoops(const ON_Surface& surface,
                                              const std::vector<std::vector<ON_Curve*>>& loops, bool reversed = false) {
    auto brep = std::make_unique<ON_Brep>();
    (void)AddFaceWithLoops(brep.get(), surface, loops, reversed);
    return brep;
}

// The rectangle [x0, x1] x [y0, y1] as a counter-clockwise chain of four 2D lines.
inline std::vector<ON_Curve*> Rectangle2d(double x0, double y0, double x1, double y1) {
    return {Line2d(x0, y0, x1, y0), Line2d(x1, y0, x1, y1), Line2d(x1, y1, x0, y1), Line2d(x0, y1, x0, y0)};
}

// A wavy star of n cubic trims about (cx, cy): corners alternately at radius r and 0.8 r, each trim
// bulging out by a fifth; for an odd n the last corner before the first is at r as well, so that the
// loop closes.
inline std::vector<ON_Curve*> Star2d(int n, double cx, double cy, double r) {
    std::vector<ON_Curve*> out;
    auto at = [&](double a, double rr) { return ON_3dPoint(cx + rr * std::cos(a), cy + rr * std::sin(a), 0.0); };
    auto corner = [&](int k) { return (k % n) % 2 ? 0.8 * r : r; };
    for (int k = 0; k < n; ++k) {
        const double a0 = 2.0 * kPi * k / n, a1 = 2.0 * kPi * (k + 1) / n;
        const double rr = corner(k);
        const double rr1 = corner(k + 1);
        auto* c = new ON_NurbsCurve(2, false, 4, 4);
        (void)c->MakeClampedUniformKnotVector(1.0);
        (void)c->SetCV(0, at(a0, rr));
        (void)c->SetCV(1, at(a0 + (a1 - a0) / 3.0, 1.2 * rr));
        (void)c->SetCV(2, at(a0 + 2.0 * (a1 - a0) / 3.0, 1.2 * rr1));
        (void)c->SetCV(3, at(a1, rr1));
        out.push_back(c);
    }
    return out;
}

}  // namespace on_mesh_fixtures
