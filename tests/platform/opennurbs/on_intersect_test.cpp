// Curve–surface, mesh–mesh and surface–surface intersections of the stand-in: pick lines through
// known points, meshes cut by a planar quad against a brute-force cut, and surface pairs with closed
// forms (cylinder and plane, torus and plane, sphere and plane), plus broken and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/opennurbs/on_intersect_meshes.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_ssx_event.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

constexpr double kTol = 1.0e-3;

ON_3dVector RandomUnit(std::mt19937& rng) {
    std::normal_distribution<double> g;
    ON_3dVector d(g(rng), g(rng), g(rng));
    d.Unitize();
    return d;
}

// Every event meets what it reports: the curve's point, the surface's point at its parameters, and
// the two within the tolerance.
void ExpectEventsOnBoth(const ON_Line& line, const ON_Surface& s, const ON_SimpleArray<ON_X_EVENT>& x) {
    for (int i = 0; i < x.Count(); ++i) {
        const ON_X_EVENT& e = x[i];
        EXPECT_EQ(e.m_type, ON_X_EVENT::csx_point);
        EXPECT_LE(line.PointAt(e.m_a[0]).DistanceTo(s.PointAt(e.m_b[0], e.m_b[1])), kTol);
        EXPECT_LE(line.PointAt(e.m_a[0]).DistanceTo(e.m_A[0]), 1e-12);
        EXPECT_LE(s.PointAt(e.m_b[0], e.m_b[1]).DistanceTo(e.m_B[0]), 1e-12);
        if (i > 0) {
            EXPECT_LT(x[i - 1].m_a[0], e.m_a[0]);
        }
    }
}

// A line seeds only the spans whose control hulls it meets: on many-span bicubics (plain, rational,
// wavy enough to be met twice) its events are those of the whole-domain search, which a given
// sub-domain runs; lines from each known point, lines grazing the surface and lines far from it.
TEST(OnCurveSurfaceIntersect, LinesSeedOnlyTheSpansTheyMeetAndFindWhatTheWholeSearchFinds) {
    std::mt19937 rng(80);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        const auto s = on_test::RandomBicubic(rng, 8, trial % 2 ? 0.3 : 0.05, trial % 3 == 0, 4.0);
        const ON_Interval whole_u = s->Domain(0), whole_v = s->Domain(1);
        std::uniform_real_distribution<double> par(0.0, 1.0);
        for (int k = 0; k < 6; ++k) {
            ON_3dPoint p;
            ON_3dVector n;
            ASSERT_TRUE(s->EvNormal(whole_u.ParameterAt(par(rng)), whole_v.ParameterAt(par(rng)), p, n));
            ON_3dVector d = k == 4 ? ON_3dVector(1, 0.3, 0.02) : n + RandomUnit(rng) * 0.9;
            (void)d.Unitize();
            const ON_3dPoint base = k == 5 ? p + ON_3dVector(0, 0, 5.0) : p;
            const ON_Line line(base - d * 6.0, base + d * 6.0);
            ON_SimpleArray<ON_X_EVENT> pruned, full;
            const int a = line.IntersectSurface(s.get(), pruned);
            const int b = line.IntersectSurface(s.get(), full, 0.0, 0.0, nullptr, &whole_u, &whole_v);
            ASSERT_EQ(a, b) << k;
            for (int i = 0; i < a; ++i) {
                EXPECT_LE(pruned[i].m_A[0].DistanceTo(full[i].m_A[0]), kTol) << k;
                EXPECT_LE(line.PointAt(pruned[i].m_a[0]).DistanceTo(s->PointAt(pruned[i].m_b[0], pruned[i].m_b[1])),
                          kTol);
            }
            if (k < 4) EXPECT_GE(a, 1) << k;
        }
    }
}

bool SameEvents(const ON_SimpleArray<ON_X_EVENT>& a, const ON_SimpleArray<ON_X_EVENT>& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        const ON_X_EVENT &p = a[i], &q = b[i];
        if (p.m_type != q.m_type || p.m_a[0] != q.m_a[0] || p.m_a[1] != q.m_a[1]) return false;
        for (int k = 0; k < 4; ++k)
            if (p.m_b[k] != q.m_b[k]) return false;
        for (int k = 0; k < 2; ++k)
            if (p.m_A[k] != q.m_A[k] || p.m_B[k] != q.m_B[k]) return false;
    }
    return true;
}

// Kept seeds change nothing: lines alternating between two surfaces (more span rectangles than the
// cache holds, so entries are replaced), a many-point curve and a given sub-domain give, bit for bit,
// the events of calls without a scope, also from a nested scope and after the scopes end.
TEST(OnCurveSurfaceIntersect, KeptSeedsGiveTheEventsOfFreshOnes) {
    std::mt19937 rng(61);
    const auto wavy = on_test::RandomBicubic(rng, 6, 0.3, true, 4.0);
    const auto sphere = on_test::Sphere(1.5);
    struct Call {
        const ON_Surface* s;
        ON_Line line;
        bool sub;
    };
    std::vector<Call> calls;
    std::uniform_real_distribution<double> par(0.0, 1.0);
    for (int k = 0; k < 40; ++k) {
        const ON_Surface* s = k % 3 == 2 ? static_cast<const ON_Surface*>(sphere.get()) : wavy.get();
        ON_3dPoint p;
        ON_3dVector n;
        ASSERT_TRUE(s->EvNormal(s->Domain(0).ParameterAt(par(rng)), s->Domain(1).ParameterAt(par(rng)), p, n));
        ON_3dVector d = n + RandomUnit(rng) * 0.9;
        (void)d.Unitize();
        calls.push_back({s, ON_Line(p - d * 6.0, p + d * 6.0), k % 7 == 3});
    }
    ON_3dPointArray zig;
    for (int i = 0; i <= 40; ++i)
        zig.Append(ON_3dPoint(4.0 * i / 40, 1.7 + 0.8 * std::sin(0.9 * i), i % 2 ? 2.0 : -2.0));
    const ON_PolylineCurve curve(zig);
    const ON_Interval half(wavy->Domain(0)[0], wavy->Domain(0).ParameterAt(0.5));
    auto run = [&](const Call& c, ON_SimpleArray<ON_X_EVENT>& x) {
        if (c.sub) return c.line.IntersectSurface(c.s, x, 0.0, 0.0, nullptr, c.s == wavy.get() ? &half : nullptr);
        return c.line.IntersectSurface(c.s, x);
    };
    std::vector<ON_SimpleArray<ON_X_EVENT>> fresh(calls.size());
    int hits = 0;
    for (size_t k = 0; k < calls.size(); ++k) hits += run(calls[k], fresh[k]);
    ON_SimpleArray<ON_X_EVENT> curve_fresh;
    ASSERT_GT(curve.IntersectSurface(wavy.get(), curve_fresh), 0);
    EXPECT_GT(hits, 40);
    {
        const ON_IntersectionCacheScope outer;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < calls.size(); ++k) {
                ON_SimpleArray<ON_X_EVENT> x;
                (void)run(calls[k], x);
                EXPECT_TRUE(SameEvents(x, fresh[k])) << pass << " " << k;
                if (k == 20) {
                    const ON_IntersectionCacheScope inner;
                    ON_SimpleArray<ON_X_EVENT> y, z;
                    (void)curve.IntersectSurface(wavy.get(), y);
                    (void)curve.IntersectSurface(wavy.get(), z);
                    EXPECT_TRUE(SameEvents(y, curve_fresh));
                    EXPECT_TRUE(SameEvents(z, curve_fresh));
                }
            }
    }
    EXPECT_EQ(ON_IntersectionCacheScope::Current(), nullptr);
    // Outside every scope a changed surface is seeded afresh.
    ON_3dPoint cv;
    ASSERT_TRUE(wavy->GetCV(5, 5, cv));
    ASSERT_TRUE(wavy->SetCV(5, 5, cv + ON_3dVector(0, 0, 0.7)));
    const ON_IntersectionCacheScope after;
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].s != wavy.get()) continue;
        ON_SimpleArray<ON_X_EVENT> x;
        (void)run(calls[k], x);
        for (int i = 0; i < x.Count(); ++i)
            EXPECT_LE(x[i].m_A[0].DistanceTo(wavy->PointAt(x[i].m_b[0], x[i].m_b[1])), kTol) << k;
    }
}

TEST(OnCurveSurfaceIntersect, PickLinesThroughKnownPointsOfABicubicFindThem) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const auto s = on_test::RandomBicubic(rng, 3, 0.4, trial % 3 == 0);
        std::uniform_real_distribution<double> par(0.0, 3.0);
        const double u = par(rng), v = par(rng);
        ON_3dPoint p;
        ON_3dVector n;
        ASSERT_TRUE(s->EvNormal(u, v, p, n));
        // Lines from the normal to 60 degrees off it.
        ON_3dVector d = n + RandomUnit(rng) * 0.8;
        d.Unitize();
        const ON_Line line(p - d * 2.0, p + d * 3.0);
        ON_SimpleArray<ON_X_EVENT> x;
        line.IntersectSurface(s.get(), x);
        SCOPED_TRACE(trial);
        ExpectEventsOnBoth(line, *s, x);
        double nearest = INFINITY;
        for (int i = 0; i < x.Count(); ++i) nearest = std::fmin(nearest, x[i].m_B[0].DistanceTo(p));
        EXPECT_LE(nearest, 1e-6);
    }
}

TEST(OnCurveSurfaceIntersect, LinesAgainstASphereHitTwiceOrMiss) {
    const auto sphere = on_test::Sphere(1.5);
    std::mt19937 rng(8);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const ON_3dVector d = RandomUnit(rng);
        const ON_3dVector off = [&] {
            ON_3dVector o;
            o.PerpendicularTo(d);
            o.Unitize();
            return o;
        }();
        // Through the centre, at 0.9 r off it, and missing at 1.1 r.
        for (double offset : {0.0, 0.9 * 1.5, 1.1 * 1.5}) {
            const ON_3dPoint c = ON_3dPoint::Origin + off * offset;
            const ON_Line line(c - d * 4.0, c + d * 4.0);
            ON_SimpleArray<ON_X_EVENT> x;
            line.IntersectSurface(sphere.get(), x);
            ExpectEventsOnBoth(line, *sphere, x);
            if (offset > 1.5) {
                EXPECT_EQ(x.Count(), 0);
                continue;
            }
            ASSERT_EQ(x.Count(), 2);
            const double half = std::sqrt(1.5 * 1.5 - offset * offset);
            EXPECT_LE(x[0].m_A[0].DistanceTo(c - d * half), 1e-7);
            EXPECT_LE(x[1].m_A[0].DistanceTo(c + d * half), 1e-7);
        }
    }
}

TEST(OnCurveSurfaceIntersect, ArcCrossesAPlaneTwiceAndALineInItOverlaps) {
    const auto plane = on_test::Plane(ON_3dPoint(-2, -2, 0.5), ON_3dVector(4, 0, 0), ON_3dVector(0, 4, 0));
    const ON_Plane xz(ON_3dPoint::Origin, ON_3dVector::XAxis, ON_3dVector::ZAxis);
    const ON_ArcCurve circle{ON_Circle(xz, 1.0)};
    ON_SimpleArray<ON_X_EVENT> x;
    ASSERT_EQ(circle.IntersectSurface(plane.get(), x), 2);
    const double cx = std::sqrt(0.75);
    EXPECT_LE(x[0].m_A[0].DistanceTo(ON_3dPoint(cx, 0, 0.5)), 1e-7);
    EXPECT_LE(x[1].m_A[0].DistanceTo(ON_3dPoint(-cx, 0, 0.5)), 1e-7);

    const ON_LineCurve inside(ON_3dPoint(-1, 0.3, 0.5), ON_3dPoint(1.2, -0.4, 0.5));
    ON_SimpleArray<ON_X_EVENT> o;
    ASSERT_EQ(inside.IntersectSurface(plane.get(), o), 1);
    EXPECT_EQ(o[0].m_type, ON_X_EVENT::csx_overlap);
    EXPECT_NEAR(o[0].m_a[0], inside.Domain()[0], kTol);
    EXPECT_NEAR(o[0].m_a[1], inside.Domain()[1], kTol);
}

TEST(OnCurveSurfaceIntersect, BrokenInputGivesNoEvent) {
    std::mt19937 rng(4);
    auto nan_surface = on_test::RandomBicubic(rng, 2, 0.3);
    ASSERT_TRUE(nan_surface->SetCV(2, 2, ON_3dPoint(std::numeric_limits<double>::quiet_NaN(), 0, 0)));
    const auto good = on_test::RandomBicubic(rng, 2, 0.3);
    const ON_Line line(ON_3dPoint(0.5, 0.5, -2), ON_3dPoint(0.5, 0.5, 2));
    ON_SimpleArray<ON_X_EVENT> x;
    EXPECT_EQ(line.IntersectSurface(nan_surface.get(), x), 0);
    EXPECT_EQ(line.IntersectSurface(nullptr, x), 0);
    EXPECT_EQ(ON_Line(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1)).IntersectSurface(good.get(), x), 0);
    const ON_Interval backwards(1.0, 0.0);
    EXPECT_EQ(line.IntersectSurface(good.get(), x, 0.0, 0.0, nullptr, &backwards), 0);
    EXPECT_EQ(x.Count(), 0);
    EXPECT_EQ(line.IntersectSurface(good.get(), x), 1);
}

// Meshes against one planar quad.

ON_Mesh WavyGrid(int n) {
    ON_Mesh m;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double x = 4.0 * i / n - 2.0, y = 4.0 * j / n - 2.0;
            (void)m.SetVertex(m.VertexCount(), ON_3dPoint(x, y, 0.6 * std::sin(1.3 * x) * std::cos(0.9 * y)));
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j;
            if ((i + j) % 3 == 0) {
                (void)m.SetTriangle(m.FaceCount(), a, a + n + 1, a + n + 2);
                (void)m.SetTriangle(m.FaceCount(), a, a + n + 2, a + 1);
            } else {
                (void)m.SetQuad(m.FaceCount(), a, a + n + 1, a + n + 2, a + 1);
            }
        }
    return m;
}

ON_Mesh Quad(const ON_3dPoint& o, const ON_3dVector& x, const ON_3dVector& y) {
    ON_Mesh q;
    (void)q.SetVertex(0, o);
    (void)q.SetVertex(1, o + x);
    (void)q.SetVertex(2, o + x + y);
    (void)q.SetVertex(3, o + y);
    (void)q.SetQuad(0, 0, 1, 2, 3);
    return q;
}

ON_3dPoint V(const ON_Mesh& m, int i) { return ON_3dPoint(m.m_V[i].x, m.m_V[i].y, m.m_V[i].z); }

double DistanceToSegments(const std::vector<ON_Line>& segs, const ON_3dPoint& p) {
    double best = INFINITY;
    for (const ON_Line& l : segs) best = std::fmin(best, l.DistanceTo(p));
    return best;
}

TEST(OnMeshMeshIntersect, PlanarQuadCutAgreesWithABruteForceCut) {
    const ON_Mesh mesh = WavyGrid(24);
    // Planes through corners that floats hold exactly, so that the brute force cuts the same plane.
    struct Case {
        const char* name;
        double corners[4][3];
    };
    const Case cases[] = {{"level", {{-10, -10, 0.125}, {10, -10, 0.125}, {10, 10, 0.125}, {-10, 10, 0.125}}},
                          {"through grid vertices", {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}},
                          {"tilted", {{-10, -10, -1.1875}, {10, -10, 3.8125}, {10, 10, 1.3125}, {-10, 10, -3.6875}}},
                          {"steep", {{-2.375, -10, -10}, {7.625, 10, -10}, {2.625, 10, 10}, {-7.375, -10, 10}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_Mesh quad;
        for (int k = 0; k < 4; ++k)
            (void)quad.SetVertex(k, ON_3dPoint(c.corners[k][0], c.corners[k][1], c.corners[k][2]));
        (void)quad.SetQuad(0, 0, 1, 2, 3);
        const ON_3dPoint origin = V(quad, 0);
        ON_3dVector n = ON_CrossProduct(V(quad, 1) - origin, V(quad, 3) - origin);
        n.Unitize();
        ON_ClassArray<ON_Polyline> x, overlap;
        ASSERT_TRUE(ON_MeshMeshIntersect(&mesh, &quad, x, overlap, std::ldexp(1.0, -32), std::ldexp(1.0, -32)));
        EXPECT_EQ(overlap.Count(), 0);
        ASSERT_GT(x.Count(), 0);
        // The brute-force cut of every triangle by the plane.
        std::vector<ON_Line> cut;
        for (int f = 0; f < mesh.FaceCount(); ++f) {
            const ON_MeshFace& face = mesh.m_F[f];
            const int tris[2][3] = {{face.vi[0], face.vi[1], face.vi[2]}, {face.vi[0], face.vi[2], face.vi[3]}};
            for (int k = 0; k < (face.IsQuad() ? 2 : 1); ++k) {
                std::vector<ON_3dPoint> pts;
                for (int e = 0; e < 3; ++e) {
                    const ON_3dPoint p = V(mesh, tris[k][e]), q = V(mesh, tris[k][(e + 1) % 3]);
                    const double dp = (p - origin) * n, dq = (q - origin) * n;
                    if (dp == 0.0) pts.push_back(p);
                    if (dp * dq < 0.0) pts.push_back(p + (q - p) * (dp / (dp - dq)));
                }
                if (pts.size() >= 2) cut.emplace_back(pts[0], pts[1]);
            }
        }
        ASSERT_FALSE(cut.empty());
        std::vector<ON_Line> ours;
        for (int i = 0; i < x.Count(); ++i)
            for (int k = 0; k + 1 < x[i].Count(); ++k) ours.emplace_back(x[i][k], x[i][k + 1]);
        for (const ON_Line& l : ours)
            for (double f : {0.0, 0.5, 1.0}) EXPECT_LE(DistanceToSegments(cut, l.PointAt(f)), 1e-9);
        for (const ON_Line& l : cut)
            for (double f : {0.0, 0.5, 1.0}) EXPECT_LE(DistanceToSegments(ours, l.PointAt(f)), 1e-9);
        // Chained: far fewer polylines than segments.
        EXPECT_LT(x.Count() * 4, static_cast<int>(cut.size()));
    }
}

TEST(OnMeshMeshIntersect, AFaceInThePlaneGivesItsOutlineAsOverlap) {
    // An open box standing on z = 0: its bottom lies in the quad's plane.
    ON_Mesh box;
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) (void)box.SetVertex(i, ON_3dPoint(c[i][0], c[i][1], c[i][2]));
    const int faces[5][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int f = 0; f < 5; ++f) (void)box.SetQuad(f, faces[f][0], faces[f][1], faces[f][2], faces[f][3]);
    const ON_Mesh quad = Quad(ON_3dPoint(-1, -1, 0), ON_3dVector(3, 0, 0), ON_3dVector(0, 3, 0));
    ON_ClassArray<ON_Polyline> x, overlap;
    ASSERT_TRUE(ON_MeshMeshIntersect(&box, &quad, x, overlap, 1e-9, 1e-9));
    ASSERT_EQ(overlap.Count(), 1);
    const ON_Polyline& o = overlap[0];
    EXPECT_TRUE(o.IsClosed());
    for (int corner = 0; corner < 4; ++corner) {
        double nearest = INFINITY;
        for (int k = 0; k < o.Count(); ++k)
            nearest = std::fmin(nearest, o[k].DistanceTo(ON_3dPoint(c[corner][0], c[corner][1], 0)));
        EXPECT_LE(nearest, 1e-12);
    }
    for (int k = 0; k < o.Count(); ++k) {
        const double fx = std::fabs(o[k].x - 0.5), fy = std::fabs(o[k].y - 0.5);
        EXPECT_NEAR(std::fmax(fx, fy), 0.5, 1e-12);  // on the bottom's outline, never across it
        EXPECT_EQ(o[k].z, 0.0);
    }
}

TEST(OnMeshMeshIntersect, BrokenMeshesFail) {
    const ON_Mesh quad = Quad(ON_3dPoint(-1, -1, 0), ON_3dVector(3, 0, 0), ON_3dVector(0, 3, 0));
    ON_Mesh empty, beyond = quad, nan = quad;
    beyond.m_F[0].vi[2] = 7;
    nan.m_V[1].x = std::numeric_limits<float>::quiet_NaN();
    ON_ClassArray<ON_Polyline> x, overlap;
    x.AppendNew();
    EXPECT_FALSE(ON_MeshMeshIntersect(&empty, &quad, x, overlap, 0, 0));
    EXPECT_EQ(x.Count(), 0);
    EXPECT_FALSE(ON_MeshMeshIntersect(&beyond, &quad, x, overlap, 0, 0));
    EXPECT_FALSE(ON_MeshMeshIntersect(&quad, &nan, x, overlap, 0, 0));
    EXPECT_FALSE(ON_MeshMeshIntersect(nullptr, &quad, x, overlap, 0, 0));
}

// Surface–surface with closed forms.

// Parameter curves on a closed side run on past the seam by whole periods.
double Wrap(const ON_Interval& d, double x) {
    return d.Includes(x) ? x : x - d.Length() * std::floor((x - d[0]) / d.Length());
}

// The largest distance from the event curves' vertices and chord midpoints to the implicit surfaces,
// and that the parameter curves evaluate to the space curve.
double WorstGap(const ON_SimpleArray<ON_SSX_EVENT>& x, const ON_Surface& a, const ON_Surface& b,
                double (*dist_a)(const ON_3dPoint&), double (*dist_b)(const ON_3dPoint&)) {
    double worst = 0.0;
    for (int i = 0; i < x.Count(); ++i) {
        const auto* c = ON_PolylineCurve::Cast(x[i].m_curve3d);
        const auto* ca = ON_PolylineCurve::Cast(x[i].m_curveA);
        const auto* cb = ON_PolylineCurve::Cast(x[i].m_curveB);
        if (!c || !ca || !cb) return INFINITY;
        for (int k = 0; k < c->PointCount(); ++k) {
            const ON_3dPoint p = c->m_pline[k];
            worst = std::fmax(worst, std::fmax(dist_a(p), dist_b(p)));
            if (k + 1 < c->PointCount()) {
                const ON_3dPoint m = p + (c->m_pline[k + 1] - p) * 0.5;
                worst = std::fmax(worst, std::fmax(dist_a(m), dist_b(m)));
            }
            const double t = c->m_t[k];
            const ON_3dPoint uva = ca->PointAt(t), uvb = cb->PointAt(t);
            worst = std::fmax(worst, a.PointAt(Wrap(a.Domain(0), uva.x), Wrap(a.Domain(1), uva.y)).DistanceTo(p));
            worst = std::fmax(worst, b.PointAt(Wrap(b.Domain(0), uvb.x), Wrap(b.Domain(1), uvb.y)).DistanceTo(p));
        }
    }
    return worst;
}

double CylinderGap(const ON_3dPoint& p) { return std::fabs(std::hypot(p.x, p.y) - 1.0); }
double TorusGap(const ON_3dPoint& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 2.0, p.z) - 0.5); }
double SphereGap(const ON_3dPoint& p) { return std::fabs(ON_3dVector(p).Length() - 1.5); }
double PlaneX03(const ON_3dPoint& p) { return std::fabs(p.x - 0.3); }
double PlaneZ0(const ON_3dPoint& p) { return std::fabs(p.z); }
double PlaneZ02(const ON_3dPoint& p) { return std::fabs(p.z - 0.2); }
double PlaneX0(const ON_3dPoint& p) { return std::fabs(p.x); }

bool Closed(const ON_SSX_EVENT& e) {
    return e.m_curve3d->PointAtStart().DistanceTo(e.m_curve3d->PointAtEnd()) <= 1e-12;
}

TEST(OnSurfaceSurfaceIntersect, ClosedFormsCylinderTorusSphereAgainstPlanes) {
    const auto cylinder = on_test::Cylinder(1.0, 2.0);
    const auto torus = on_test::Torus(2.0, 0.5);
    const auto sphere = on_test::Sphere(1.5);
    struct Case {
        const char* name;
        const ON_Surface* a;
        std::unique_ptr<ON_NurbsSurface> b;
        double (*gap_a)(const ON_3dPoint&);
        double (*gap_b)(const ON_3dPoint&);
        int curves;
        bool closed;
        double radius[2];  // of circles, or the y of lines
    };
    Case cases[] = {
        {"cylinder along its axis",
         cylinder.get(),
         on_test::Plane({0.3, -2, -1}, {0, 4, 0}, {0, 0, 4}),
         CylinderGap,
         PlaneX03,
         2,
         false,
         {-std::sqrt(0.91), std::sqrt(0.91)}},
        {"torus across its axis",
         torus.get(),
         on_test::Plane({-3, -3, 0}, {6, 0, 0}, {0, 6, 0}),
         TorusGap,
         PlaneZ0,
         2,
         true,
         {1.5, 2.5}},
        {"torus off its middle",
         torus.get(),
         on_test::Plane({-3, -3, 0.2}, {6, 0, 0}, {0, 6, 0}),
         TorusGap,
         PlaneZ02,
         2,
         true,
         {2.0 - std::sqrt(0.21), 2.0 + std::sqrt(0.21)}},
        {"torus through its axis",
         torus.get(),
         on_test::Plane({0, -3, -1}, {0, 6, 0}, {0, 0, 2}),
         TorusGap,
         PlaneX0,
         2,
         true,
         {0.5, 0.5}},
        {"sphere",
         sphere.get(),
         on_test::Plane({-3, -3, 0.2}, {6, 0, 0}, {0, 6, 0}),
         SphereGap,
         PlaneZ02,
         1,
         true,
         {std::sqrt(2.25 - 0.04), std::sqrt(2.25 - 0.04)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool swap : {false, true}) {
            SCOPED_TRACE(swap ? "swapped" : "in order");
            const ON_Surface* a = swap ? c.b.get() : c.a;
            const ON_Surface* b = swap ? c.a : c.b.get();
            ON_SimpleArray<ON_SSX_EVENT> x;
            ASSERT_EQ(a->IntersectSurface(b, x, kTol), c.curves);
            EXPECT_LE(WorstGap(x, *a, *b, swap ? c.gap_b : c.gap_a, swap ? c.gap_a : c.gap_b), kTol);
            std::vector<double> seen;
            for (int i = 0; i < x.Count(); ++i) {
                EXPECT_EQ(x[i].m_type, ON_SSX_EVENT::ssx_transverse);
                EXPECT_EQ(Closed(x[i]), c.closed);
                const ON_3dPoint mid = x[i].m_curve3d->PointAt(x[i].m_curve3d->Domain().Mid());
                if (c.closed) {
                    // A circle: its length closes the form.
                    double len = 0.0;
                    ASSERT_TRUE(x[i].m_curve3d->GetLength(&len));
                    seen.push_back(len / (2.0 * ON_PI));
                } else {
                    seen.push_back(mid.y);
                    // The lines run the cylinder's whole height.
                    EXPECT_NEAR(std::fmin(x[i].m_curve3d->PointAtStart().z, x[i].m_curve3d->PointAtEnd().z), 0.0, kTol);
                    EXPECT_NEAR(std::fmax(x[i].m_curve3d->PointAtStart().z, x[i].m_curve3d->PointAtEnd().z), 2.0, kTol);
                }
            }
            std::sort(seen.begin(), seen.end());
            for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.radius[i], 10.0 * kTol);
        }
    }
}

TEST(OnSurfaceSurfaceIntersect, TangentIdenticalBrokenAndDegenerateSurfacesGiveNoPointOffThem) {
    std::mt19937 rng(12);
    const auto sphere = on_test::Sphere(1.5);
    const auto touching = on_test::Plane({-3, -3, 1.5}, {6, 0, 0}, {0, 6, 0});
    ON_SimpleArray<ON_SSX_EVENT> x;
    sphere->IntersectSurface(touching.get(), x, kTol);
    for (int i = 0; i < x.Count(); ++i)
        EXPECT_LE(WorstGap(x, *sphere, *touching, SphereGap, [](const ON_3dPoint& p) { return std::fabs(p.z - 1.5); }),
                  kTol);

    const auto a = on_test::RandomBicubic(rng, 4, 0.3);
    ON_SimpleArray<ON_SSX_EVENT> same;
    EXPECT_EQ(a->IntersectSurface(a.get(), same), 0);

    auto nan = on_test::RandomBicubic(rng, 2, 0.3);
    ASSERT_TRUE(nan->SetCV(1, 1, ON_3dPoint(0.2, std::numeric_limits<double>::quiet_NaN(), 0)));
    const auto level = on_test::Plane({-1, -1, 0}, {3, 0, 0}, {0, 3, 0});
    EXPECT_EQ(nan->IntersectSurface(level.get(), x), 0);
    EXPECT_EQ(level->IntersectSurface(nan.get(), x), 0);
    EXPECT_EQ(level->IntersectSurface(nullptr, x), 0);

    // A zero-length side: the whole first row of CVs in one point.
    auto collapsed = on_test::RandomBicubic(rng, 2, 0.3);
    for (int j = 0; j < collapsed->CVCount(1); ++j) ASSERT_TRUE(collapsed->SetCV(0, j, ON_3dPoint(0, 0.5, 0)));
    ON_SimpleArray<ON_SSX_EVENT> d;
    collapsed->IntersectSurface(level.get(), d);
    for (int i = 0; i < d.Count(); ++i) {
        const auto* c = ON_PolylineCurve::Cast(d[i].m_curve3d);
        ASSERT_NE(c, nullptr);
        for (int k = 0; k < c->PointCount(); ++k) {
            EXPECT_LE(std::fabs(c->m_pline[k].z), kTol);
            double s = 0, t = 0;
            ASSERT_TRUE(collapsed->GetClosestPoint(c->m_pline[k], &s, &t));
            EXPECT_LE(collapsed->PointAt(s, t).DistanceTo(c->m_pline[k]), kTol);
        }
    }
}

TEST(OnSurfaceSurfaceIntersect, EventsCopyAndMoveTheirCurves) {
    const auto sphere = on_test::Sphere(1.5);
    const auto plane = on_test::Plane({-3, -3, 0.2}, {6, 0, 0}, {0, 6, 0});
    ON_SimpleArray<ON_SSX_EVENT> x;
    ASSERT_EQ(sphere->IntersectSurface(plane.get(), x), 1);
    ON_SimpleArray<ON_SSX_EVENT> copy = x;
    ASSERT_NE(copy[0].m_curve3d, x[0].m_curve3d);
    EXPECT_EQ(copy[0].m_curve3d->PointAtEnd(), x[0].m_curve3d->PointAtEnd());
    ON_SSX_EVENT moved = std::move(copy[0]);
    EXPECT_EQ(copy[0].m_curve3d, nullptr);
    EXPECT_NE(moved.m_curveA, nullptr);
}

}  // namespace
