// Host geometry the analysis-geometry tests share: a flat patch, a flat grid mesh, and seeded gently
// curved cubics that a short extension keeps away from their own interior.
#pragma once

#include <memory>
#include <random>

#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace analysis_fixtures {

// The bilinear patch [x0, x1] x [y0, y1] at height z, parameters equal to x and y.
inline std::unique_ptr<ON_NurbsSurface> FlatPatch(double x0, double y0, double x1, double y1, double z = 0.0) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    (void)s->MakeClampedUniformKnotVector(0, x1 - x0);
    (void)s->MakeClampedUniformKnotVector(1, y1 - y0);
    (void)s->SetDomain(0, x0, x1);
    (void)s->SetDomain(1, y0, y1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s->SetCV(i, j, ON_3dPoint(i ? x1 : x0, j ? y1 : y0, z));
    return s;
}

// An n x n grid of quads, each split into two triangles, over [0, size]^2 at height z; with height
// given, z = height(x, y).
template <class Height>
std::unique_ptr<ON_Mesh> GridMesh(int n, double size, Height height) {
    auto mesh = std::make_unique<ON_Mesh>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = size * i / n, y = size * j / n;
            (void)mesh->SetVertex(mesh->VertexCount(), ON_3dPoint(x, y, height(x, y)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            (void)mesh->SetTriangle(mesh->FaceCount(), a, b, c);
            (void)mesh->SetTriangle(mesh->FaceCount(), a, c, d);
        }
    return mesh;
}

inline std::unique_ptr<ON_Mesh> FlatGridMesh(int n, double size, double z = 0.0) {
    return GridMesh(n, size, [z](double, double) { return z; });
}

// A cubic over [0, 1] running along x from 0 to cvs - 1, its control points off the axis by at most
// `wiggle`.
inline std::unique_ptr<ON_NurbsCurve> GentleCubic(std::mt19937& rng, int cvs, double wiggle) {
    std::uniform_real_distribution<double> off(-wiggle, wiggle);
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, cvs);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < cvs; ++i) (void)c->SetCV(i, ON_3dPoint(i, off(rng), off(rng)));
    (void)c->SetDomain(0.0, 1.0);
    return c;
}

}  // namespace analysis_fixtures
