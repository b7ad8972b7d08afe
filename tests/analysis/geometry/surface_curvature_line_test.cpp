// Curvature lines on host surfaces and faces: closed forms on the sphere, cylinder and torus, the
// third-order measure against differences of the mean curvature, face clipping, and bad input.
#include "analysis/geometry/surface_curvature_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_polyline.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/analysis/geometry/curvature_test_surfaces.h"
#include "tests/support/host_face_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using curvature_test_surfaces::FiniteDifferenceNormalCurvature;
using on_mesh_fixtures::kPi;

// Every value of every piece, checked by f(sample, value); unset values are reported apart.
template <class F>
void ForEachSample(const KAM_ON_SurfaceCurvatureLineList& list, F f) {
    for (const auto& line : list) {
        ASSERT_EQ(line->m_samples.Count(), line->m_values.GetCount());
        for (int i = 0; i < line->m_samples.Count(); ++i) f(line->m_samples[i], line->m_values[i]);
    }
}

int SampleCount(const KAM_ON_SurfaceCurvatureLineList& list) {
    int n = 0;
    for (const auto& line : list) n += line->m_samples.Count();
    return n;
}

// The extremes by the test's own scan: first of equal |values|, unset values left out.
void ExpectExtremes(const KAM_ON_SurfaceCurvatureLine& line) {
    int lo = -1, hi = -1;
    for (int i = 0; i < line.m_values.GetCount(); ++i) {
        const double a = std::abs(line.m_values[i]);
        if (line.m_values[i] == KAM_UNSET_VALUE) continue;
        if (lo < 0 || a < std::abs(line.m_values[lo])) lo = i;
        if (hi < 0 || a > std::abs(line.m_values[hi])) hi = i;
    }
    EXPECT_EQ(line.m_minIndex, lo);
    EXPECT_EQ(line.m_maxIndex, hi);
}

TEST(EvaluateSurfaceFrame, DepthsMatchDifferencesOfTheLowerDepth) {
    auto dome = on_mesh_fixtures::Dome(3, 3);
    const double h = 1e-5, u = 1.37, v = 0.91;
    KAM_SurfaceDerivatives r[4];
    for (int depth = 0; depth < 4; ++depth) {
        (void)EvaluateSurfaceFrame(*dome, r[depth], u, v, depth);
        EXPECT_EQ(r[depth].order, depth);
    }
    const ON_3dPoint p = dome->PointAt(u, v);
    EXPECT_EQ(r[0].point, KAM_Point3d(p.x, p.y, p.z));
    // Each depth's partials against central differences of the depth below.
    auto diff = [&](int depth, int i, int j, int du) {
        KAM_SurfaceDerivatives a, b;
        (void)EvaluateSurfaceFrame(*dome, a, u + (du ? h : 0), v + (du ? 0 : h), depth);
        (void)EvaluateSurfaceFrame(*dome, b, u - (du ? h : 0), v - (du ? 0 : h), depth);
        const KAM_Point3d pa = i + j == 0 ? a.point : *a.Partial(i, j), pb = i + j == 0 ? b.point : *b.Partial(i, j);
        return KAM_Point3d((pa.x - pb.x) / (2 * h), (pa.y - pb.y) / (2 * h), (pa.z - pb.z) / (2 * h));
    };
    struct Case {
        int depth, i, j, du, ri, rj;
    };
    const Case cases[] = {{0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1}, {1, 1, 0, 1, 2, 0},
                          {1, 1, 0, 0, 1, 1}, {1, 0, 1, 0, 0, 2}, {2, 2, 0, 1, 3, 0},
                          {2, 1, 1, 1, 2, 1}, {2, 0, 2, 1, 1, 2}, {2, 0, 2, 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " partial " << c.ri << c.rj);
        const KAM_Point3d fd = diff(c.depth, c.i, c.j, c.du);
        const KAM_Point3d exact = *r[c.depth + 1].Partial(c.ri, c.rj);
        EXPECT_NEAR(fd.x, exact.x, 1e-4);
        EXPECT_NEAR(fd.y, exact.y, 1e-4);
        EXPECT_NEAR(fd.z, exact.z, 1e-4);
    }
    for (int depth : {-1, 4, 7}) {
        KAM_SurfaceDerivatives bad(2);
        EXPECT_EQ(EvaluateSurfaceFrame(*dome, bad, u, v, depth).order, -1);
    }
}

TEST(EvaluateSurfaceFrame, CubicFormNormIsTheGradientOfTheMeanCurvature) {
    // |grad H| in the surface metric: sqrt(g^ij H_i H_j) from differences of H at depth 2.
    auto dome = on_mesh_fixtures::Dome(3, 3);
    const double h = 1e-5;
    const double points[][2] = {{0.7, 0.6}, {1.37, 0.91}, {2.5, 2.2}, {3.3, 1.4}};
    for (const auto& q : points) {
        SCOPED_TRACE(testing::Message() << q[0] << ", " << q[1]);
        auto mean = [&](double a, double b) {
            KAM_SurfaceDerivatives r;
            return EvaluateSurfaceFrame(*dome, r, a, b, 2).MeanCurvature();
        };
        const double hu = (mean(q[0] + h, q[1]) - mean(q[0] - h, q[1])) / (2 * h);
        const double hv = (mean(q[0], q[1] + h) - mean(q[0], q[1] - h)) / (2 * h);
        KAM_SurfaceDerivatives r;
        (void)EvaluateSurfaceFrame(*dome, r, q[0], q[1], 3);
        const double e = r.su.x * r.su.x + r.su.y * r.su.y + r.su.z * r.su.z;
        const double f = r.su.x * r.sv.x + r.su.y * r.sv.y + r.su.z * r.sv.z;
        const double g = r.sv.x * r.sv.x + r.sv.y * r.sv.y + r.sv.z * r.sv.z;
        const double det = e * g - f * f;
        const double oracle = std::sqrt((g * hu * hu - 2 * f * hu * hv + e * hv * hv) / det);
        EXPECT_NEAR(r.CubicFormNorm(), oracle, 1e-5 * std::max(1.0, oracle));
        KAM_SurfaceDerivatives low;
        (void)EvaluateSurfaceFrame(*dome, low, q[0], q[1], 2);
        EXPECT_EQ(low.CubicFormNorm(), KAM_UNSET_VALUE);
    }
}

TEST(CurvatureLines, SphereCylinderTorusClosedForms) {
    const double r = 2.0;
    auto sphere = on_mesh_fixtures::Sphere(r);
    auto cylinder = on_mesh_fixtures::Cylinder(1.5, 2.0);
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        KAM_ON_SurfaceCurvatureLineSet set;
        ASSERT_TRUE(BuildIsoCurvatureLines(sphere.get(), direction, 7, set, 25, 0.0001));
        ASSERT_EQ(set.GetCount(), 7);
        for (const auto& list : set) {
            EXPECT_GE(SampleCount(list), 24);
            ForEachSample(list, [&](const ON_2dPoint&, double k) { EXPECT_NEAR(std::abs(k), 1.0 / r, 1e-9); });
            for (const auto& line : list) ExpectExtremes(*line);
        }
        // The cylinder's u runs around: lines of constant v (direction 0) bend by 1/r, the others not.
        ASSERT_TRUE(BuildIsoCurvatureLines(cylinder.get(), direction, 5, set, 12, 0.0001));
        for (const auto& list : set)
            ForEachSample(list, [&](const ON_2dPoint&, double k) {
                EXPECT_NEAR(std::abs(k), direction == 0 ? 1.0 / 1.5 : 0.0, 1e-9);
            });
    }
    // Torus: K = cos(phi) / (b (a + b cos(phi))), |H| = (a + 2 b cos(phi)) / (2 b (a + b cos(phi))),
    // phi read from the point's distance to the axis.
    const double a = 3.0, b = 1.0;
    auto torus = on_mesh_fixtures::Torus(a, b);
    const ON_Interval du = torus->Domain(0), dv = torus->Domain(1);
    for (int kind : {kCurvatureLineGaussian, kCurvatureLineMean}) {
        for (double s : {0.1, 0.4, 0.77}) {
            KAM_ON_SurfaceCurvatureLineList list;
            ASSERT_TRUE(BuildCurvatureLinesOnFace(torus.get(), ON_2dPoint(du.ParameterAt(s), dv.Min()),
                                                  ON_2dVector(0.05, 1.0), list, kind, 0.0001));
            ASSERT_EQ(list.GetCount(), 1);
            EXPECT_GE(list[0]->m_samples.Count(), 100);
            ForEachSample(list, [&](const ON_2dPoint& uv, double k) {
                const ON_3dPoint p = torus->PointAt(uv.x, uv.y);
                const double c = (std::hypot(p.x, p.y) - a) / b;
                if (kind == kCurvatureLineGaussian)
                    EXPECT_NEAR(k, c / (b * (a + b * c)), 1e-9);
                else
                    EXPECT_NEAR(std::abs(k), (a + 2 * b * c) / (2 * b * (a + b * c)), 1e-9);
            });
        }
    }
}

TEST(CurvatureLines, PolesAreSkippedNeverNaN) {
    // A line from the south pole of the sphere along v starts on the pole: no sample there.
    auto sphere = on_mesh_fixtures::Sphere(2.0);
    const ON_Interval du = sphere->Domain(0), dv = sphere->Domain(1);
    for (int kind : {kCurvatureLineNormal, kCurvatureLineGaussian, kCurvatureLineMean}) {
        KAM_ON_SurfaceCurvatureLineList list;
        ASSERT_TRUE(BuildCurvatureLinesOnFace(sphere.get(), ON_2dPoint(du.Mid(), dv.Min()), ON_2dVector(0, 1), list,
                                              kind, 0.0001));
        ASSERT_EQ(list.GetCount(), 1);
        const auto& line = *list[0];
        ASSERT_GT(line.m_samples.Count(), 90);
        EXPECT_LT(line.m_samples.Count(), 101);
        for (int i = 0; i < line.m_values.GetCount(); ++i) {
            EXPECT_FALSE(std::isnan(line.m_values[i]));
            EXPECT_GT(line.m_samples[i].y, dv.Min());
            EXPECT_LT(line.m_samples[i].y, dv.Max());
        }
    }
}

TEST(CurvatureLines, IsoLinePlacementOnFacesAndClosedSurfaces) {
    // An untrimmed unit-square face: lines at u = e + i (1 - 2e) / 9 running from v = c to 1 - c, c
    // twice the lines' own margin e / 2 normalised (so e again unless that clamps); a line whose
    // step is below that margin keeps its two ends only.
    auto plane = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*plane));
    ASSERT_TRUE(brep);
    const ON_BrepFace* face = &brep->m_F[0];
    struct Case {
        double margin, normalised, end;
    };
    const Case cases[] = {{0.0001, 0.0001, 0.0001},
                          {0.0, 0.0001, 0.0001},
                          {-3.0, 0.0001, 0.0001},
                          {0.0000005, 0.000001, 0.000002},
                          {0.5, 0.1, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        KAM_ON_SurfaceCurvatureLineSet set;
        ASSERT_TRUE(BuildIsoCurvatureLines(face, 1, 10, set, 20, c.margin));
        ASSERT_EQ(set.GetCount(), 10);
        const double e = c.normalised;
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(set[i].GetCount(), 1);
            const auto& line = *set[i][0];
            const bool ends_only = c.end / 2 > (1 - 2 * c.end) / 19;
            if (ends_only)
                ASSERT_EQ(line.m_samples.Count(), 2);
            else
                ASSERT_GE(line.m_samples.Count(), 20);
            for (int j = 0; j < line.m_samples.Count(); ++j) {
                EXPECT_NEAR(line.m_samples[j].x, e + i * (1 - 2 * e) / 9, 1e-12);
                EXPECT_EQ(line.m_values[j], 0.0);
            }
            EXPECT_NEAR(line.m_samples[0].y, c.end, 1e-12);
            EXPECT_NEAR(line.m_samples[line.m_samples.Count() - 1].y, 1 - c.end, 1e-12);
        }
    }
    // A closed cylinder, not a face: (length - 2e) / 10 apart, the last line not on the first.
    auto cylinder = on_mesh_fixtures::Cylinder(1.0, 2.0);
    ASSERT_TRUE(cylinder->IsClosed(0));
    KAM_ON_SurfaceCurvatureLineSet set;
    ASSERT_TRUE(BuildIsoCurvatureLines(cylinder.get(), 1, 10, set, 5, 0.0001));
    ASSERT_EQ(set.GetCount(), 10);
    const ON_Interval du = cylinder->Domain(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(set[i][0]->m_samples[0].x, du.Min() + 0.0001 + i * (du.Length() - 0.0002) / 10, 1e-12);
}

TEST(CurvatureLines, FaceWithHolesSplitsLinesByLength) {
    auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace* face = &brep->m_F[0];
    const host_face_fixtures::DensePolygons oracle(*face, 400);
    auto dome = on_mesh_fixtures::Dome(3, 3);
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        KAM_ON_SurfaceCurvatureLineSet set;
        ASSERT_TRUE(BuildIsoCurvatureLines(face, direction, 15, set, 60, 0.0001));
        ASSERT_EQ(set.GetCount(), 15);
        int split = 0;
        for (const auto& list : set) {
            if (list.GetCount() > 1) ++split;
            // About the requested number in all, each piece at least 3.
            EXPECT_GE(SampleCount(list), 60);
            EXPECT_LE(SampleCount(list), 60 + 2 * list.GetCount());
            double inside_length = 0;
            for (const auto& line : list) {
                EXPECT_GE(line->m_samples.Count(), 3);
                inside_length += line->m_samples[0].DistanceTo(line->m_samples[line->m_samples.Count() - 1]);
            }
            for (const auto& line : list) {
                const double share =
                    line->m_samples[0].DistanceTo(line->m_samples[line->m_samples.Count() - 1]) / inside_length;
                EXPECT_NEAR(line->m_samples.Count(), share * 59, 2.5);
            }
            ForEachSample(list, [&](const ON_2dPoint& uv, double k) {
                EXPECT_TRUE(oracle.Inside(uv) || oracle.Distance(uv) < 1e-3) << uv.x << ", " << uv.y;
                EXPECT_NE(k, KAM_UNSET_VALUE);
            });
            // The face's surface is the dome: the values are its own normal curvature along the line.
            for (const auto& line : list)
                for (int i = 0; i < line->m_samples.Count(); i += 7) {
                    const ON_2dPoint& uv = line->m_samples[i];
                    const double k = FiniteDifferenceNormalCurvature(*dome, uv.x, uv.y, direction == 0, direction == 1);
                    EXPECT_NEAR(line->m_values[i], k, 1e-5);
                }
        }
        EXPECT_GE(split, 3);
    }
}

TEST(CurvatureLines, AlongPolylineOnePerVertexAndRunsInsideTheFace) {
    // A circle of latitude on the sphere as a uv polyline: |k| = 1 / r along every latitude on a sphere.
    const double r = 2.0;
    auto sphere = on_mesh_fixtures::Sphere(r);
    const ON_Interval du = sphere->Domain(0), dv = sphere->Domain(1);
    ON_Polyline latitude;
    for (int i = 0; i <= 40; ++i) latitude.Append(ON_3dPoint(du.ParameterAt(i / 40.0), dv.ParameterAt(0.3), 0));
    for (bool negate : {false, true}) {
        KAM_ON_SurfaceCurvatureLineList list;
        ASSERT_TRUE(BuildCurvatureLinesAlongPolyline(sphere.get(), latitude, list, negate, 0.0001));
        ASSERT_EQ(list.GetCount(), 1);
        ASSERT_EQ(list[0]->m_samples.Count(), 41);
        KAM_ON_SurfaceCurvatureLineList plain;
        ASSERT_TRUE(BuildCurvatureLinesAlongPolyline(sphere.get(), latitude, plain, false, 0.0001));
        for (int i = 0; i < 41; ++i) {
            EXPECT_NEAR(std::abs(list[0]->m_values[i]), 1.0 / r, 1e-6);
            EXPECT_EQ(list[0]->m_values[i], negate ? -plain[0]->m_values[i] : plain[0]->m_values[i]);
        }
    }
    // Across a face with a hole: the runs inside, every vertex inside kept.
    auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace* face = &brep->m_F[0];
    const host_face_fixtures::DensePolygons oracle(*face, 400);
    ON_Polyline across;
    for (int i = 0; i <= 80; ++i) across.Append(ON_3dPoint(0.05 + 3.9 * i / 80.0, 1.5, 0));
    KAM_ON_SurfaceCurvatureLineList list;
    ASSERT_TRUE(BuildCurvatureLinesAlongPolyline(face, across, list, false, 0.0001));
    int inside = 0, runs = 0;
    for (int i = 0; i <= 80; ++i) {
        const bool in = oracle.Inside(ON_2dPoint(across[i].x, across[i].y));
        runs += in && (i == 0 || !oracle.Inside(ON_2dPoint(across[i - 1].x, across[i - 1].y)));
        inside += in;
    }
    EXPECT_EQ(runs, 3);  // the outer loop, the circle and the triangle cut it
    EXPECT_EQ(list.GetCount(), runs);
    EXPECT_EQ(SampleCount(list), inside);
    for (const auto& line : list) ExpectExtremes(*line);

    ON_Polyline one_point;
    one_point.Append(ON_3dPoint(0.5, 0.5, 0));
    EXPECT_FALSE(BuildCurvatureLinesAlongPolyline(sphere.get(), one_point, list, false, 0.0001));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CurvatureLines, NormalCurvatureAgainstDifferencesOnRandomPatches) {
    // Random lines across random bicubics of several spans (rational half the time): every sample
    // against the point-difference oracle in the line's direction.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0), angle(0.0, 2 * kPi);
    int checked = 0;
    for (int s = 0; s < 120; ++s) {
        const int spans = 1 + s % 4;
        auto surface = curvature_test_surfaces::RandomBicubic(rng, spans, s % 2 == 1);
        // Differences straddling a knot line see the jump of the third derivative.
        auto near_knot = [&](double x) { return std::abs(x - std::round(x * spans) / spans) < 1e-3; };
        const double t = angle(rng);
        const ON_2dVector d(std::cos(t), std::sin(t));
        const ON_2dPoint p(0.05 + 0.9 * unit(rng), 0.05 + 0.9 * unit(rng));
        KAM_ON_SurfaceCurvatureLineList list;
        ASSERT_TRUE(BuildCurvatureLinesOnFace(surface.get(), p, d, list, kCurvatureLineNormal, 0.0001));
        ForEachSample(list, [&](const ON_2dPoint& uv, double k) {
            if (near_knot(uv.x) || near_knot(uv.y)) return;
            ON_3dPoint q;
            ON_3dVector su, sv;
            ASSERT_TRUE(surface->Ev1Der(uv.x, uv.y, q, su, sv));
            // Near-folded points make both the value and its difference unstable: the oracle stands
            // only where the metric is sound.
            if (ON_CrossProduct(su, sv).Length() < 0.05 * su.Length() * sv.Length()) return;
            const double fd = FiniteDifferenceNormalCurvature(*surface, uv.x, uv.y, d.x, d.y);
            ASSERT_NE(k, KAM_UNSET_VALUE);
            EXPECT_NEAR(k, fd, 1e-4 * std::max(1.0, std::abs(fd))) << "surface " << s;
            ++checked;
        });
        for (const auto& line : list) ExpectExtremes(*line);
    }
    EXPECT_GT(checked, 5000);
}

TEST(CurvatureLines, BadInputAndShortLines) {
    auto plane = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    KAM_ON_SurfaceCurvatureLineSet set;
    struct Case {
        const char* name;
        const ON_Surface* surface;
        int direction, count, points;
    };
    const Case cases[] = {{"null surface", nullptr, 1, 5, 5},           {"direction 2", plane.get(), 2, 5, 5},
                          {"direction -1", plane.get(), -1, 5, 5},      {"one line", plane.get(), 1, 1, 5},
                          {"no lines", plane.get(), 1, 0, 5},           {"one point", plane.get(), 1, 5, 1},
                          {"negative points", plane.get(), 0, 5, -4},   {"10^9 points", plane.get(), 0, 5, 1000000000},
                          {"10^9 lines", plane.get(), 0, 1000000000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BuildIsoCurvatureLines(plane.get(), 0, 3, set, 3, 0.0001));
        EXPECT_FALSE(BuildIsoCurvatureLines(c.surface, c.direction, c.count, set, c.points, 0.0001));
        EXPECT_EQ(set.GetCount(), 0);
    }
    KAM_ON_SurfaceCurvatureLineList list;
    // A parameter beyond the iso domain fails that line; within 2^-23 it is taken at the end.
    EXPECT_FALSE(BuildIsoCurvatureLine(plane.get(), 1, 1.001, list, 10, 0.0001));
    EXPECT_FALSE(BuildIsoCurvatureLine(plane.get(), 1, std::nan(""), list, 10, 0.0001));
    ASSERT_TRUE(BuildIsoCurvatureLine(plane.get(), 1, 1.0 + 1e-8, list, 10, 0.0001));
    EXPECT_NEAR(list[0]->m_samples[0].x, 1.0 - 0.0002, 1e-15);
    // Lines from a point: outside the domain or without a direction nothing; kind 0 nothing and true;
    // an unknown kind false; a line shorter than the margin no pieces and true.
    EXPECT_FALSE(BuildCurvatureLinesOnFace(plane.get(), ON_2dPoint(1.5, 0.5), ON_2dVector(1, 0), list, 1, 0.0001));
    EXPECT_FALSE(BuildCurvatureLinesOnFace(plane.get(), ON_2dPoint(0.5, 0.5), ON_2dVector(0, 0), list, 1, 0.0001));
    EXPECT_TRUE(BuildCurvatureLinesOnFace(plane.get(), ON_2dPoint(0.5, 0.5), ON_2dVector(1, 0), list, 0, 0.0001));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(BuildCurvatureLinesOnFace(plane.get(), ON_2dPoint(0.5, 0.5), ON_2dVector(1, 0), list, 3, 0.0001));
    EXPECT_TRUE(
        BuildCurvatureLinesOnFace(plane.get(), ON_2dPoint(1 - 1e-6, 0.5), ON_2dVector(1, 0.2), list, 1, 0.0001));
    EXPECT_EQ(list.GetCount(), 0);
    ON_2dPoint end;
    ASSERT_TRUE(LineEndInDomain(plane.get(), ON_2dPoint(0.25, 0.5), ON_2dVector(-1, 2), end));
    EXPECT_NEAR(end.x, 0.0, 1e-15);
    EXPECT_NEAR(end.y, 1.0, 1e-15);
    ON_2dPoint a, b;
    EXPECT_FALSE(IsoLineEndPoints(nullptr, 1, 0.5, a, b, 0.0));
    EXPECT_FALSE(IsoLineEndPoints(plane.get(), 2, 0.5, a, b, 0.0));
}

}  // namespace
