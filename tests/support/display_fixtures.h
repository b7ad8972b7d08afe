// Geometry that the display tests hold and draw: cubic NURBS curves of several spans, a small mesh
// of quads and triangles, and a one-face brep on a dome.
#pragma once

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline.h"

namespace display_fixtures {

// A clamped cubic over [0, spans] through a wavy row of control points; dimension 3.
inline std::unique_ptr<ON_NurbsCurve> Cubic(int spans, bool rational = false) {
    const int cvs = spans + 3;
    auto c = std::make_unique<ON_NurbsCurve>(3, rational, 4, cvs);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < cvs; ++i) (void)c->SetCV(i, ON_3dPoint(i, std::sin(1.3 * i), 0.25 * i * i));
    if (rational)
        for (int i = 1; i < cvs - 1; ++i) (void)c->SetWeight(i, 1.0 + 0.5 * (i % 2));
    return c;
}

// A degree-1 NURBS curve through the points (a polyline in NURBS form).
inline std::unique_ptr<ON_NurbsCurve> Linear(const ON_Polyline& points) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 2, points.Count());
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < points.Count(); ++i) (void)c->SetCV(i, points[i]);
    return c;
}

inline ON_Polyline Polyline(std::initializer_list<ON_3dPoint> points) {
    ON_Polyline p;
    for (const ON_3dPoint& q : points) p.Append(q);
    return p;
}

// Two quads and a triangle over a 3 x 2 grid of vertices (z = x * y), with vertex normals.
inline std::unique_ptr<ON_Mesh> SmallMesh() {
    auto m = std::make_unique<ON_Mesh>(3, 7, true, false);
    int v = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) (void)m->SetVertex(v++, ON_3dPoint(i, j, i * j));
    (void)m->SetVertex(6, ON_3dPoint(1.0, 2.0, 0.0));
    (void)m->SetQuad(0, 0, 1, 4, 3);
    (void)m->SetQuad(1, 1, 2, 5, 4);
    (void)m->SetTriangle(2, 3, 4, 6);
    (void)m->ComputeVertexNormals();
    return m;
}

}  // namespace display_fixtures
