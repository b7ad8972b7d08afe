// The mesher over a table of faces (plane patch, bicubic dome, cylinder, sphere, torus, trimmed faces,
// a reversed face), each meshed with several parameter sets: vertices on the surface, faces turned
// with the surface's normal (against it when reversed), nothing in the holes, the area approaching
// the face's own (in closed form, else by Gauss quadrature), the limits honoured and the Euler
// characteristic of the face. Then bad input: broken surfaces, loops that do not close, unusable
// parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using namespace on_mesh_fixtures;

struct Hole {
    double cx, cy, r;
};

struct Case {
    std::string name;
    std::unique_ptr<ON_Brep> brep;
    int euler;
    std::vector<Hole> holes;   // disc holes of the parameter plane
    bool area_known;           // the quadrature below measures the face
    double closed_area = 0.0;  // the face's area in closed form, when it has one (then not by quadrature)
};

ON_3dVector V(const ON_3fPoint& p) { return ON_3dVector(p.x, p.y, p.z); }

double TriangleArea(const ON_3dVector& a, const ON_3dVector& b, const ON_3dVector& c) {
    return 0.5 * ON_CrossProduct(b - a, c - a).Length();
}

double MeshArea(const ON_Mesh& m) {
    double area = 0.0;
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        area += TriangleArea(V(m.m_V[face.vi[0]]), V(m.m_V[face.vi[1]]), V(m.m_V[face.vi[2]]));
        if (face.IsQuad()) area += TriangleArea(V(m.m_V[face.vi[0]]), V(m.m_V[face.vi[2]]), V(m.m_V[face.vi[3]]));
    }
    return area;
}

// Gauss-Legendre nodes and weights on [0, 1], eight points.
void Gauss8(std::vector<double>& x, std::vector<double>& w) {
    const double n[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    const double c[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    x.clear();
    w.clear();
    for (int k = 0; k < 4; ++k) {
        x.push_back(0.5 - 0.5 * n[k]), w.push_back(0.5 * c[k]);
        x.push_back(0.5 + 0.5 * n[k]), w.push_back(0.5 * c[k]);
    }
}

double AreaElement(const ON_Surface& s, double u, double v) {
    ON_3dPoint p;
    ON_3dVector du, dv;
    if (!s.Ev1Der(u, v, p, du, dv)) return 0.0;
    return ON_CrossProduct(du, dv).Length();
}

// The area of the surface's domain by Gauss over each of 16 x 16 pieces per span.
double DomainArea(const ON_Surface& s) {
    std::vector<double> gx, gw;
    Gauss8(gx, gw);
    std::vector<double> breaks[2];
    for (int d = 0; d < 2; ++d) {
        std::vector<double> sv(static_cast<size_t>(s.SpanCount(d)) + 1);
        EXPECT_TRUE(s.GetSpanVector(d, sv.data()));
        for (size_t i = 0; i + 1 < sv.size(); ++i)
            for (int k = 0; k < 16; ++k) breaks[d].push_back(sv[i] + (sv[i + 1] - sv[i]) * k / 16.0);
        breaks[d].push_back(sv.back());
    }
    double area = 0.0;
    for (size_t i = 0; i + 1 < breaks[0].size(); ++i)
        for (size_t j = 0; j + 1 < breaks[1].size(); ++j) {
            const double hu = breaks[0][i + 1] - breaks[0][i], hv = breaks[1][j + 1] - breaks[1][j];
            for (size_t a = 0; a < gx.size(); ++a)
                for (size_t b = 0; b < gx.size(); ++b)
                    area +=
                        gw[a] * gw[b] * hu * hv * AreaElement(s, breaks[0][i] + hu * gx[a], breaks[1][j] + hv * gx[b]);
        }
    return area;
}

// The face's area: its surface's domain area less the disc holes by Gauss in the radius and the
// trapezoid rule (exact for the periodic angle) about each.
double FaceArea(double domain_area, const ON_Surface& s, const std::vector<Hole>& holes) {
    std::vector<double> gx, gw;
    Gauss8(gx, gw);
    double area = domain_area;
    for (const Hole& h : holes) {
        const int turns = 256;
        for (int t = 0; t < turns; ++t) {
            const double angle = 2.0 * kPi * t / turns;
            for (int piece = 0; piece < 4; ++piece)
                for (size_t a = 0; a < gx.size(); ++a) {
                    const double rho = h.r * (piece + gx[a]) / 4.0;
                    area -= (2.0 * kPi / turns) * (h.r / 4.0) * gw[a] * rho *
                            AreaElement(s, h.cx + rho * std::cos(angle), h.cy + rho * std::sin(angle));
                }
        }
    }
    return area;
}

// Whether two faces lie on the same NURBS surface, bit for bit: then one domain area serves both.
bool SameNurbs(const ON_NurbsSurface& a, const ON_NurbsSurface& b) {
    return a.Dimension() == b.Dimension() && a.IsRational() == b.IsRational() && a.Order(0) == b.Order(0) &&
           a.Order(1) == b.Order(1) && a.CVCount(0) == b.CVCount(0) && a.CVCount(1) == b.CVCount(1) &&
           a.m_knot[0] == b.m_knot[0] && a.m_knot[1] == b.m_knot[1] && a.m_cv == b.m_cv;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto untrimmed = [&](const std::string& name, const ON_Surface& s, int euler, double closed_area = 0.0) {
        cases.push_back({name, std::unique_ptr<ON_Brep>(s.BrepForm()), euler, {}, true, closed_area});
    };
    // A bilinear patch, not quite flat.
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 4.0);
    (void)plane.MakeClampedUniformKnotVector(1, 3.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(4.0 * i, 3.0 * j, 0.2 * i * j));
    untrimmed("plane patch", plane, 1);
    const auto dome = Dome(3, 2);
    untrimmed("bicubic dome", *dome, 1);
    // Radius 1, height 2; radius 2; radii 3 and 1.
    untrimmed("cylinder", *Cylinder(), 0, 2.0 * kPi * 1.0 * 2.0);
    untrimmed("sphere", *Sphere(), 2, 4.0 * kPi * 2.0 * 2.0);
    untrimmed("torus", *Torus(), 0, 4.0 * kPi * kPi * 3.0 * 1.0);
    cases.push_back({"dome with a hole",
                     FaceWithLoops(*dome, {Rectangle2d(0, 0, 4, 3), {Circle2d(2.0, 1.4, 0.8, true)}}),
                     0,
                     {{2.0, 1.4, 0.8}},
                     true});
    cases.push_back(
        {"dome with two holes",
         FaceWithLoops(*dome,
                       {Rectangle2d(0, 0, 4, 3), {Circle2d(1.0, 1.5, 0.6, true)}, {Circle2d(2.9, 1.2, 0.7, true)}}),
         -1,
         {{1.0, 1.5, 0.6}, {2.9, 1.2, 0.7}},
         true});
    cases.push_back({"star face", FaceWithLoops(*dome, {Star2d(30, 2.0, 1.5, 1.1)}), 1, {}, false});
    // A sum surface (an arc swept along a line) and an extrusion (a circle swept up); a fixture that
    // cannot be built empties the table, which the test refuses.
    ON_NurbsCurve arc;
    (void)ON_ArcCurve(ON_Arc(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), 1.5, 2.0))
        .GetNurbForm(arc);
    ON_SumSurface sum;
    if (!sum.Create(arc, ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 2.5, 0)))) return {};
    untrimmed("sum surface", sum, 1, 1.5 * 2.0 * 2.5);  // an arc 3 long swept 2.5 across its plane
    ON_Extrusion extrusion;
    if (!extrusion.Create(ON_ArcCurve(ON_Circle(ON_Plane(), 1.5)), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3))))
        return {};
    untrimmed("extrusion", extrusion, 0, 2.0 * kPi * 1.5 * 3.0);
    cases.push_back({"reversed dome with a hole",
                     FaceWithLoops(*dome, {Rectangle2d(0, 0, 4, 3), {Circle2d(2.0, 1.4, 0.8, true)}}, true),
                     0,
                     {{2.0, 1.4, 0.8}},
                     true});
    auto reversed = std::unique_ptr<ON_Brep>(dome->BrepForm());
    reversed->m_F[0].m_bRev = true;
    cases.push_back({"reversed dome", std::move(reversed), 1, {}, true});
    return cases;
}

int EulerCharacteristic(const ON_Mesh& m) {
    const ON_MeshTopology& top = m.Topology();
    return top.TopVertexCount() - top.TopEdgeCount() + top.TopFaceCount();
}

// The dense polygon of a hole circle (its 4001 corners computed once, the last at a full turn) and
// whether a point lies inside it, by crossings.
struct DensePolygon {
    std::vector<double> x, y;
    explicit DensePolygon(const Hole& h) {
        const int n = 4000;
        for (int k = 0; k <= n; ++k) {
            const double a = 2.0 * kPi * k / n;
            x.push_back(h.cx + h.r * std::cos(a));
            y.push_back(h.cy + h.r * std::sin(a));
        }
    }
    bool Inside(double px, double py) const {
        bool inside = false;
        for (size_t k = 0; k + 1 < x.size(); ++k) {
            const double x0 = x[k], y0 = y[k], x1 = x[k + 1], y1 = y[k + 1];
            if ((y0 > py) != (y1 > py) && px < x0 + (x1 - x0) * (py - y0) / (y1 - y0)) inside = !inside;
        }
        return inside;
    }
};

// Whether the surface passes within `tolerance` of p, found without the mesh's own parameters:
// Gauss-Newton on the distance from the nearest of a sample grid taken once per surface, and the
// surface's own closest point where that does not come near enough. A point of the surface that
// near is the proof either way.
struct SurfaceSamples {
    const ON_Surface& surface;
    ON_Interval du, dv;
    std::vector<double> us, vs;
    std::vector<ON_3dPoint> grid;
    explicit SurfaceSamples(const ON_Surface& s, int n = 48) : surface(s), du(s.Domain(0)), dv(s.Domain(1)) {
        for (int i = 0; i <= n; ++i) us.push_back(du.ParameterAt(double(i) / n));
        for (int j = 0; j <= n; ++j) vs.push_back(dv.ParameterAt(double(j) / n));
        for (double u : us)
            for (double v : vs) grid.push_back(s.PointAt(u, v));
    }
    bool Near(const ON_3dPoint& p, double tolerance) const {
        size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < grid.size(); ++k) {
            const double d = grid[k].DistanceTo(p);
            if (d < best) best = d, nearest = k;
        }
        double u = us[nearest / vs.size()], v = vs[nearest % vs.size()];
        for (int it = 0; it < 30 && !(best < tolerance); ++it) {
            ON_3dPoint q;
            ON_3dVector su, sv, suu, suv, svv;
            if (!surface.Ev2Der(u, v, q, su, sv, suu, suv, svv)) break;
            const ON_3dVector r = q - p;
            best = std::min(best, r.Length());
            if (best < tolerance) break;
            const double a = su * su, b = su * sv, c = sv * sv, g0 = r * su, g1 = r * sv, det = a * c - b * b;
            if (!(det > 1e-300)) break;
            u = std::clamp(u - (c * g0 - b * g1) / det, du[0], du[1]);
            v = std::clamp(v - (a * g1 - b * g0) / det, dv[0], dv[1]);
        }
        if (best < tolerance) return true;
        double s = 0.0, t = 0.0;
        return surface.GetClosestPoint(p, &s, &t) && surface.PointAt(s, t).DistanceTo(p) < tolerance;
    }
};

ON_MeshParameters Parameters(double angle_degrees, int min_count) {
    ON_MeshParameters mp;
    mp.m_refine_angle = angle_degrees * kPi / 180.0;
    mp.m_grid_min_count = min_count;
    return mp;
}

TEST(OnMesher, FacesOfEveryKindMeshOntoThemselves) {
    const std::vector<ON_MeshParameters> sets = {ON_MeshParameters(), ON_MeshParameters::QualityRenderMesh,
                                                 Parameters(4.0, 400)};
    const std::vector<Case> table = Cases();
    ASSERT_FALSE(table.empty());
    // The exact areas first: the five faces on the dome share its domain's quadrature, taken once.
    std::vector<double> exact(table.size(), 0.0);
    std::vector<std::pair<ON_NurbsSurface, double>> domains;
    for (size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        if (c.closed_area > 0.0) exact[i] = c.closed_area;
        if (!c.brep || c.closed_area > 0.0 || !c.area_known) continue;
        const ON_Surface& surface = *c.brep->m_F[0].SurfaceOf();
        ON_NurbsSurface nurbs;
        ASSERT_GT(surface.GetNurbForm(nurbs), 0) << c.name;
        size_t k = 0;
        while (k < domains.size() && !SameNurbs(domains[k].first, nurbs)) ++k;
        if (k == domains.size()) domains.emplace_back(nurbs, DomainArea(surface));
        exact[i] = FaceArea(domains[k].second, surface, c.holes);
    }
    // The faces are meshed and measured on worker threads, each case on its own brep.
    kam_test::ForEachCase(int(table.size()), [&](int index) {
        const Case& c = table[size_t(index)];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.brep);
        const ON_BrepFace& face = c.brep->m_F[0];
        const ON_Surface& surface = *face.SurfaceOf();
        const bool trimmed = c.brep->m_L.Count() > 1 || c.name == "star face";
        const SurfaceSamples samples(surface);
        std::vector<DensePolygon> hole_polygons;
        for (const Hole& h : c.holes) hole_polygons.emplace_back(h);
        double previous_error = std::numeric_limits<double>::infinity();
        for (size_t p = 0; p < sets.size(); ++p) {
            SCOPED_TRACE("parameters " + std::to_string(p));
            std::unique_ptr<ON_Mesh> mesh(face.CreateMesh(sets[p]));
            ASSERT_TRUE(mesh);
            ASSERT_TRUE(mesh->IsValid());
            ASSERT_TRUE(mesh->HasSurfaceParameters());
            ASSERT_TRUE(mesh->HasVertexNormals());
            // On the surface: at its own parameters, and by a search that does not use them.
            const int step = std::max(1, mesh->VertexCount() / 150);
            for (int i = 0; i < mesh->VertexCount(); ++i) {
                const ON_3dPoint v(mesh->m_V[i].x, mesh->m_V[i].y, mesh->m_V[i].z);
                ASSERT_LT(surface.PointAt(mesh->m_S[i].x, mesh->m_S[i].y).DistanceTo(v), 1e-5) << i;
                if (i % step) continue;
                EXPECT_TRUE(samples.Near(v, 1e-5)) << i;
            }
            // Faces turn with the surface, against it on a reversed face; vertex normals likewise.
            const double sign = face.m_bRev ? -1.0 : 1.0;
            int slivers = 0;
            for (int f = 0; f < mesh->FaceCount(); ++f) {
                const ON_MeshFace& mf = mesh->m_F[f];
                const int n = mf.IsQuad() ? 4 : 3;
                const ON_3dVector a = V(mesh->m_V[mf.vi[0]]), b = V(mesh->m_V[mf.vi[1]]), cc = V(mesh->m_V[mf.vi[2]]),
                                  d = V(mesh->m_V[mf.vi[n - 1]]);
                const ON_3dVector normal = n == 4 ? ON_CrossProduct(cc - a, d - b) : ON_CrossProduct(b - a, cc - a);
                double su = 0.0, sv = 0.0;
                for (int k = 0; k < n; ++k) su += mesh->m_S[mf.vi[k]].x / n, sv += mesh->m_S[mf.vi[k]].y / n;
                const ON_3dVector sn = surface.NormalAt(su, sv);
                // Slivers (a fan to nearly collinear samples along a trim, heights below 0.2 % of
                // their length in the parameter plane) take their direction from the surface's
                // bending more than from their corners; they are not tested, and stay a minority.
                double longest = 0.0;
                for (int k = 0; k < n; ++k) {
                    const ON_2dPoint& p0 = mesh->m_S[mf.vi[k]];
                    const ON_2dPoint& p1 = mesh->m_S[mf.vi[(k + 1) % n]];
                    longest = std::max(longest, std::hypot(p1.x - p0.x, p1.y - p0.y));
                }
                const ON_2dPoint& s0 = mesh->m_S[mf.vi[0]];
                const ON_2dPoint& s1 = mesh->m_S[mf.vi[1]];
                const ON_2dPoint& s2 = mesh->m_S[mf.vi[2]];
                const double uv_area2 = std::fabs((s1.x - s0.x) * (s2.y - s0.y) - (s2.x - s0.x) * (s1.y - s0.y));
                if (sn.IsZero()) continue;
                if (n == 3 && uv_area2 < 0.002 * longest * longest) {
                    ++slivers;
                    continue;
                }
                ASSERT_GT(sign * (normal * sn), 0.0) << "face " << f;
            }
            EXPECT_LE(slivers, mesh->FaceCount() / 10);
            for (int i = 0; i < mesh->VertexCount(); i += step) {
                const ON_3dVector sn = surface.NormalAt(mesh->m_S[i].x, mesh->m_S[i].y);
                if (sn.IsZero()) continue;
                EXPECT_GT(sign * (ON_3dVector(mesh->m_N[i]) * sn), 0.99) << i;
            }
            // Nothing outside the face: inside the domain, and in no hole beyond the chords' sag.
            const ON_Interval du = surface.Domain(0), dv = surface.Domain(1);
            for (int i = 0; i < mesh->VertexCount(); ++i) {
                const ON_2dPoint q = mesh->m_S[i];
                ASSERT_TRUE(q.x >= du[0] - 1e-12 && q.x <= du[1] + 1e-12 && q.y >= dv[0] - 1e-12 &&
                            q.y <= dv[1] + 1e-12);
                for (size_t hi = 0; hi < c.holes.size(); ++hi) {
                    const Hole& h = c.holes[hi];
                    const double sag = h.r * (1.0 - std::cos(0.5 * std::max(sets[p].m_refine_angle, 0.0))) + 1e-9;
                    if (hole_polygons[hi].Inside(q.x, q.y)) {
                        EXPECT_LT(h.r - std::hypot(q.x - h.cx, q.y - h.cy), sag) << i;
                    }
                }
            }
            // The grid's minimum, the area and the topology.
            if (!trimmed) EXPECT_GE(mesh->FaceCount(), sets[p].m_grid_min_count);
            if (c.area_known) {
                const double error = std::fabs(MeshArea(*mesh) - exact[size_t(index)]) / exact[size_t(index)];
                // Finer parameters, a closer area (once it is already close, within the noise of
                // the chords' own cancellation).
                EXPECT_LE(error, std::max(previous_error, 5e-4));
                EXPECT_LT(error, p == 0 ? 0.03 : (p == 1 ? 0.01 : 0.002))
                    << MeshArea(*mesh) << " vs " << exact[size_t(index)];
                previous_error = error;
            }
            EXPECT_EQ(EulerCharacteristic(*mesh), c.euler);
        }
    });
}

TEST(OnMesher, LimitsHoldAlongEveryGridLine) {
    // The refine angle bounds the turn of the normal across each face side; the maximum edge length
    // bounds each side (within what probing each span along a few lines can miss).
    struct Limit {
        double angle_degrees, max_edge;
    };
    const Limit limits[] = {{10.0, 0.0}, {3.0, 0.0}, {0.0, 0.25}, {20.0, 0.1}};
    std::vector<std::unique_ptr<ON_Surface>> surfaces;
    surfaces.push_back(Dome(3, 2));
    surfaces.push_back(Sphere());
    surfaces.push_back(Torus());
    for (const auto& s : surfaces)
        for (const Limit& l : limits) {
            ON_MeshParameters mp = Parameters(l.angle_degrees, 0);
            mp.m_max_edge_length = l.max_edge;
            std::unique_ptr<ON_Mesh> mesh(s->CreateMesh(mp));
            ASSERT_TRUE(mesh);
            // The surface's normal at each vertex, evaluated once: a vertex serves several sides.
            std::vector<ON_3dVector> normals;
            if (l.angle_degrees > 0.0)
                for (int i = 0; i < mesh->VertexCount(); ++i)
                    normals.push_back(s->NormalAt(mesh->m_S[i].x, mesh->m_S[i].y));
            for (int f = 0; f < mesh->FaceCount(); ++f) {
                const ON_MeshFace& mf = mesh->m_F[f];
                const int n = mf.IsQuad() ? 4 : 3;
                for (int k = 0; k < n; ++k) {
                    const int a = mf.vi[k], b = mf.vi[(k + 1) % n];
                    if (l.max_edge > 0.0) {
                        EXPECT_LE(V(mesh->m_V[a]).operator-(V(mesh->m_V[b])).Length(), l.max_edge * 1.05);
                    }
                    if (l.angle_degrees > 0.0) {
                        const ON_3dVector& na = normals[size_t(a)];
                        const ON_3dVector& nb = normals[size_t(b)];
                        if (na.IsZero() || nb.IsZero()) continue;
                        const double turn = std::atan2(ON_CrossProduct(na, nb).Length(), na * nb);
                        EXPECT_LE(turn, l.angle_degrees * kPi / 180.0 * 1.05);
                    }
                }
            }
        }
}

TEST(OnMesher, BrepsMeshFaceByFaceAndPresetsDiffer) {
    ON_Brep* brep = Cylinder()->BrepForm();
    ASSERT_TRUE(brep);
    std::unique_ptr<ON_Brep> owner(brep);
    // Two faces: the cylinder and a copy of it reversed.
    ON_Brep two = *brep;
    const int si = two.AddSurface(brep->m_S[0]->DuplicateSurface());
    ON_BrepFace& second = two.NewFace(si);
    second.m_bRev = true;
    ON_SimpleArray<ON_Mesh*> meshes;
    EXPECT_EQ(two.CreateMesh(ON_MeshParameters::QualityRenderMesh, meshes), 2);
    ASSERT_EQ(meshes.Count(), 2);
    EXPECT_EQ(meshes[0]->VertexCount(), meshes[1]->VertexCount());
    for (int i = 0; i < meshes[0]->VertexCount(); ++i) {
        EXPECT_EQ(meshes[0]->m_V[i], meshes[1]->m_V[i]);
        EXPECT_EQ(meshes[0]->m_N[i].x, -meshes[1]->m_N[i].x);
    }
    for (int i = 0; i < meshes.Count(); ++i) delete meshes[i];
    EXPECT_FALSE(ON_MeshParameters::QualityRenderMesh == ON_MeshParameters());
    EXPECT_TRUE(ON_MeshParameters::QualityRenderMesh == ON_MeshParameters(ON_MeshParameters::QualityRenderMesh));
    std::unique_ptr<ON_Mesh> coarse(Torus()->CreateMesh(ON_MeshParameters()));
    std::unique_ptr<ON_Mesh> quality(Torus()->CreateMesh(ON_MeshParameters::QualityRenderMesh));
    ASSERT_TRUE(coarse && quality);
    EXPECT_GT(quality->FaceCount(), coarse->FaceCount());
    // Meshing into a given mesh replaces what it held.
    ON_Mesh into;
    into.SetVertex(0, ON_3dPoint(9, 9, 9));
    EXPECT_EQ(Torus()->CreateMesh(ON_MeshParameters(), &into), &into);
    EXPECT_EQ(into.VertexCount(), coarse->VertexCount());
}

TEST(OnMesher, BadInputGivesNoMesh) {
    const ON_MeshParameters mp;
    // NaN control point.
    auto nan_dome = Dome(2, 2);
    (void)nan_dome->SetCV(2, 2, ON_3dPoint(std::nan(""), 0, 0));
    EXPECT_EQ(nan_dome->CreateMesh(mp), nullptr);
    // A side collapsed to a point meshes, its faces there triangles; a surface that is one point
    // does not.
    ON_NurbsSurface collapsed(3, false, 2, 2, 2, 2);
    (void)collapsed.MakeClampedUniformKnotVector(0);
    (void)collapsed.MakeClampedUniformKnotVector(1);
    (void)collapsed.SetCV(0, 0, ON_3dPoint(0, 0, 0));
    (void)collapsed.SetCV(1, 0, ON_3dPoint(0, 0, 0));
    (void)collapsed.SetCV(0, 1, ON_3dPoint(0, 1, 0));
    (void)collapsed.SetCV(1, 1, ON_3dPoint(1, 1, 0));
    std::unique_ptr<ON_Mesh> tri(collapsed.CreateMesh(mp));
    ASSERT_TRUE(tri);
    EXPECT_TRUE(tri->IsValid());
    EXPECT_GT(tri->TriangleCount(), 0);
    EXPECT_NEAR(MeshArea(*tri), 0.5, 1e-9);
    for (int i = 0; i < 2; ++i) (void)collapsed.SetCV(i, 1, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(collapsed.CreateMesh(mp), nullptr);
    // A loop that does not close: the hole's trim covers only part of its circle.
    auto dome = Dome(2, 2);
    ON_Curve* arc = Circle2d(2.0, 1.5, 0.5, true);
    ASSERT_TRUE(arc->Trim(ON_Interval(arc->Domain()[0], arc->Domain().ParameterAt(0.7))));
    auto open = FaceWithLoops(*dome, {Rectangle2d(0, 0, 4, 3), {arc}});
    EXPECT_EQ(open->m_F[0].CreateMesh(mp), nullptr);
    ON_SimpleArray<ON_Mesh*> none;
    EXPECT_EQ(open->CreateMesh(mp, none), 0);
    EXPECT_EQ(none.Count(), 0);
    // Unusable parameters make none; zero switches a limit off.
    auto cases = std::vector<std::function<void(ON_MeshParameters&)>>{
        [](ON_MeshParameters& p) { p.m_grid_min_count = -1; },
        [](ON_MeshParameters& p) { p.m_refine_angle = -0.1; },
        [](ON_MeshParameters& p) { p.m_refine_angle = std::nan(""); },
        [](ON_MeshParameters& p) { p.m_max_edge_length = -1.0; },
        [](ON_MeshParameters& p) { p.m_tolerance = std::numeric_limits<double>::infinity(); },
        [](ON_MeshParameters& p) { p.m_grid_max_count = -5; },
    };
    for (const auto& edit : cases) {
        ON_MeshParameters bad;
        edit(bad);
        EXPECT_EQ(dome->CreateMesh(bad), nullptr);
    }
    ON_MeshParameters off;
    off.m_refine_angle = 0.0;
    off.m_grid_min_count = 0;
    std::unique_ptr<ON_Mesh> plain(dome->CreateMesh(off));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->FaceCount(), 4);  // one cell a span
    // Counts beyond reason stay bounded.
    ON_MeshParameters huge;
    huge.m_grid_min_count = std::numeric_limits<int>::max();
    huge.m_grid_max_count = 20000;
    std::unique_ptr<ON_Mesh> capped(dome->CreateMesh(huge));
    ASSERT_TRUE(capped);
    EXPECT_LE(capped->FaceCount(), 20000);
    EXPECT_GE(capped->FaceCount(), 19000);
}

}  // namespace
