// Meshes for the region tests and benchmarks, and the tests' own measures of them: face normals from
// the vertices in double precision and edge adjacency from a walk over welded corner positions, so
// that nothing is read back from the code under test.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/opennurbs/on_mesh.h"

namespace region_fixtures {

constexpr double kPi = 3.14159265358979323846;

// nx x ny cells over [0, nx] x [0, ny], two triangles each, z from the height function; vertices
// shared between cells.
inline ON_Mesh Grid(int nx, int ny, const std::function<double(double, double)>& z = {}) {
    ON_Mesh m;
    auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) (void)m.SetVertex(at(i, j), ON_3dPoint(i, j, z ? z(i, j) : 0.0));
    int f = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            (void)m.SetTriangle(f++, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            (void)m.SetTriangle(f++, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

// A closed band of `around` quads per row and `rows` rows about the z axis, outward normals; every
// quad has its own four vertices, so that faces meet only through the topology's welding.
inline ON_Mesh Band(int around, int rows, double radius = 10.0) {
    ON_Mesh m;
    int f = 0;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < around; ++k) {
            const double a0 = 2 * kPi * k / around, a1 = 2 * kPi * ((k + 1) % around) / around;
            const int v = m.VertexCount();
            (void)m.SetVertex(v, ON_3dPoint(radius * std::cos(a0), radius * std::sin(a0), r));
            (void)m.SetVertex(v + 1, ON_3dPoint(radius * std::cos(a1), radius * std::sin(a1), r));
            (void)m.SetVertex(v + 2, ON_3dPoint(radius * std::cos(a1), radius * std::sin(a1), r + 1));
            (void)m.SetVertex(v + 3, ON_3dPoint(radius * std::cos(a0), radius * std::sin(a0), r + 1));
            (void)m.SetQuad(f++, v, v + 1, v + 2, v + 3);
        }
    return m;
}

// The axis-aligned box [0, 1]^3 as six outward quads; top (z = 1) is face 5, bottom face 4.
inline ON_Mesh Box() {
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int q[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {0, 3, 2, 1}, {4, 5, 6, 7}};
    ON_Mesh m;
    for (int v = 0; v < 8; ++v) (void)m.SetVertex(v, ON_3dPoint(c[v][0], c[v][1], c[v][2]));
    for (int f = 0; f < 6; ++f) (void)m.SetQuad(f, q[f][0], q[f][1], q[f][2], q[f][3]);
    return m;
}

struct Vec {
    double x = 0, y = 0, z = 0;
};

inline Vec Corner(const ON_Mesh& m, int f, int k) {
    const ON_3fPoint& p = m.m_V[m.m_F[f].vi[k]];
    return {p.x, p.y, p.z};
}

// The unit normal of face f from its corners: a triangle by its two edges, a quad by its diagonals.
inline Vec FaceNormal(const ON_Mesh& m, int f) {
    const ON_MeshFace& face = m.m_F[f];
    const Vec a = Corner(m, f, 0), b = Corner(m, f, 1), c = Corner(m, f, 2), d = Corner(m, f, 3);
    Vec u, v;
    if (face.IsTriangle()) {
        u = {b.x - a.x, b.y - a.y, b.z - a.z};
        v = {c.x - a.x, c.y - a.y, c.z - a.z};
    } else {
        u = {c.x - a.x, c.y - a.y, c.z - a.z};
        v = {d.x - b.x, d.y - b.y, d.z - b.z};
    }
    Vec n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / l, n.y / l, n.z / l};
}

inline double AngleBetween(const Vec& a, const Vec& b) {
    const double d = a.x * b.x + a.y * b.y + a.z * b.z;
    return std::acos(std::max(-1.0, std::min(1.0, d)));
}

// Faces that share an edge, by the welded positions of the edge's two corners.
inline std::vector<std::set<int>> EdgeAdjacency(const ON_Mesh& m) {
    using Key = std::tuple<float, float, float>;
    auto key = [&m](int v) {
        const ON_3fPoint& p = m.m_V[v];
        return Key{p.x, p.y, p.z};
    };
    std::map<std::pair<Key, Key>, std::vector<int>> edges;
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        const int n = face.IsTriangle() ? 3 : 4;
        for (int k = 0; k < n; ++k) {
            Key a = key(face.vi[k]), b = key(face.vi[(k + 1) % n]);
            if (b < a) std::swap(a, b);
            edges[{a, b}].push_back(f);
        }
    }
    std::vector<std::set<int>> adjacent(static_cast<size_t>(m.FaceCount()));
    for (const auto& [edge, faces] : edges)
        for (int f : faces)
            for (int g : faces)
                if (f != g) adjacent[static_cast<size_t>(f)].insert(g);
    return adjacent;
}

// The test's region: every face reachable from the seed across edges through faces within the angle
// of the seed's normal.
inline std::set<int> ReferenceRegion(const ON_Mesh& m, int seed, double tolerance) {
    const auto adjacent = EdgeAdjacency(m);
    const Vec s = FaceNormal(m, seed);
    std::set<int> region{seed};
    std::vector<int> stack{seed};
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        for (int g : adjacent[static_cast<size_t>(f)])
            if (!region.count(g) && AngleBetween(s, FaceNormal(m, g)) <= tolerance) {
                region.insert(g);
                stack.push_back(g);
            }
    }
    return region;
}

}  // namespace region_fixtures
