// Host meshes for the adapter and conversion tests: a tessellated sphere and a small coloured strip.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/opennurbs/on_mesh.h"

// A latitude-longitude sphere of the radius about the origin: quads between the rings, triangles
// (third corner repeated) at the poles, with vertex normals and surface parameters.
inline ON_Mesh MakeSphereMesh(double radius, int rings, int segments) {
    ON_Mesh mesh;
    const double pi = std::acos(-1.0);
    int v = 0;
    EXPECT_TRUE(mesh.SetVertex(v++, ON_3dPoint(0, 0, -radius)));
    for (int r = 1; r < rings; ++r) {
        const double phi = -pi / 2 + pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double theta = 2 * pi * s / segments;
            EXPECT_TRUE(
                mesh.SetVertex(v++, ON_3dPoint(radius * std::cos(phi) * std::cos(theta),
                                               radius * std::cos(phi) * std::sin(theta), radius * std::sin(phi))));
        }
    }
    EXPECT_TRUE(mesh.SetVertex(v++, ON_3dPoint(0, 0, radius)));
    auto ring = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    int f = 0;
    for (int s = 0; s < segments; ++s) EXPECT_TRUE(mesh.SetTriangle(f++, 0, ring(1, s + 1), ring(1, s)));
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s)
            EXPECT_TRUE(mesh.SetQuad(f++, ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s)));
    for (int s = 0; s < segments; ++s)
        EXPECT_TRUE(mesh.SetTriangle(f++, ring(rings - 1, s), ring(rings - 1, s + 1), v - 1));
    for (int i = 0; i < v; ++i) {
        const ON_3fPoint& p = mesh.m_V[i];
        EXPECT_TRUE(mesh.SetVertexNormal(i, ON_3dVector(p.x / radius, p.y / radius, p.z / radius)));
        mesh.m_S.Append(ON_2dPoint(i * 0.5, -i * 0.25));
    }
    EXPECT_TRUE(mesh.IsValid());
    return mesh;
}
