// Iso-line deviation graphs of surfaces and mesh-vertex graphs: closed forms (parallel planes,
// concentric spheres), runs cut where the reference ends, filters, extremes against the test's own
// scan, trimmed faces, and closest points against dense sampling on random patches.
#include "analysis/geometry/surface_deviation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/analysis/geometry/curvature_test_surfaces.h"
#include "tests/support/case_runner.h"
#include "tests/support/host_face_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// The plane z = h over [x0, x1] x [y0, y1].
std::unique_ptr<ON_NurbsSurface> RaisedPlane(double h, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) {
    return analysis_fixtures::FlatPatch(x0, y0, x1, y1, h);
}

// The stored result against the test's own scan: the extremes (first of equal ones), where they are,
// the sum and the box.
// `one_result` unless lines were appended by several measurements, each with its own sum.
void ExpectGraphs(const KAM_SurfaceDeviation& dev, bool one_result = true) {
    ASSERT_EQ(dev.SampleLines.Count(), dev.LineCount);
    ASSERT_EQ(dev.GraphLines.Count(), dev.LineCount);
    double lo = 0, hi = 0, sum = 0;
    bool any = false;
    for (int l = 0; l < dev.LineCount; ++l) {
        const ON_Polyline &s = *dev.SampleLines[l], &g = *dev.GraphLines[l];
        ASSERT_EQ(s.Count(), g.Count());
        ASSERT_GT(s.Count(), 0);
        for (int i = 0; i < s.Count(); ++i) {
            const double d = s[i].DistanceTo(g[i]);
            sum += d;
            if (!any || d < lo) lo = d;
            if (!any || d > hi) hi = d;
            any = true;
            const ON_3dPoint tip = s[i] + (g[i] - s[i]) * dev.ScalingFactor;
            EXPECT_TRUE(dev.BoundingBox.IsPointIn(s[i]) && dev.BoundingBox.IsPointIn(tip));
        }
    }
    EXPECT_EQ(dev.Valid, any);
    if (!any) {
        EXPECT_EQ(dev.MinDeviation, kAnalysisUnsetValue);
        EXPECT_EQ(dev.MaxDeviation, kAnalysisUnsetValue);
        return;
    }
    EXPECT_NEAR(dev.MinDeviation, lo, 1e-9);
    EXPECT_NEAR(dev.MaxDeviation, hi, 1e-9);
    if (one_result) EXPECT_NEAR(dev.DeviationSum, sum, 1e-9 * std::max(1.0, sum));
}

// The measured sample of the extreme by its stored line (the line's index among the stored ones).
double DeviationAt(const KAM_SurfaceDeviation& dev, int line, int index) {
    const ON_Polyline &s = *dev.SampleLines[line], &g = *dev.GraphLines[line];
    return s[index].DistanceTo(g[index]);
}

TEST(SurfaceDeviation, IsoLinesOfTheUnitSquare) {
    auto plane = RaisedPlane(0.0);
    for (int invert : {0, 1}) {
        KAM_SurfaceDeviation dev;
        dev.InvertUV = invert;
        ON_SimpleArray<ON_PolylineCurve*> lines = dev.BuildIsoLineGraphs(plane.get(), 3, 4);
        ASSERT_EQ(lines.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(lines[i]->PointCount(), 4);
            for (int j = 0; j < 4; ++j) {
                const ON_3dPoint& p = lines[i]->m_pline[j];
                EXPECT_NEAR(invert ? p.y : p.x, 0.5 * i, 1e-15);
                EXPECT_NEAR(invert ? p.x : p.y, j / 3.0, 1e-15);
            }
            delete lines[i];
        }
        EXPECT_EQ(dev.MinPoint, ON_3dPoint(0, 0, 0));
    }
    KAM_SurfaceDeviation dev;
    for (auto [lines, points] : {std::pair{1, 5}, {5, 1}, {0, 0}, {-3, 4}, {1000000000, 1000000000}})
        EXPECT_EQ(dev.BuildIsoLineGraphs(plane.get(), lines, points).Count(), 0);
    EXPECT_EQ(dev.BuildIsoLineGraphs(nullptr, 3, 3).Count(), 0);
}

TEST(SurfaceDeviation, ClosedFormsAgainstSurfacesMeshesAndBreps) {
    // Parallel planes 0.3 apart and concentric spheres of radii 2.5 and 2: every deviation the gap.
    auto low = RaisedPlane(0.0), high = RaisedPlane(0.3, -1, -1, 2, 2);
    auto small = on_mesh_fixtures::Sphere(2.0), large = on_mesh_fixtures::Sphere(2.5);
    struct Case {
        const char* name;
        const ON_Surface* measured;
        const ON_Surface* reference;
        double gap;
    };
    const Case cases[] = {{"planes", low.get(), high.get(), 0.3}, {"spheres", large.get(), small.get(), 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceDeviation dev;
        ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(c.measured, 6, 9, c.reference));
        ExpectGraphs(dev);
        EXPECT_EQ(dev.LineCount, 6);
        EXPECT_EQ(dev.Kind, KAM_ON_Deviation::kDeviationGraph);
        EXPECT_NEAR(dev.MinDeviation, c.gap, 1e-7);
        EXPECT_NEAR(dev.MaxDeviation, c.gap, 1e-7);
        EXPECT_NEAR(DeviationAt(dev, dev.MaxLine, dev.MaxIndex), dev.MaxDeviation, 1e-15);

        std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*c.reference));
        ASSERT_TRUE(dev.ComputeSurfaceToBrep(c.measured, brep.get()));
        ExpectGraphs(dev);
        ASSERT_EQ(dev.LineCount, 10);
        for (int l = 0; l < 10; ++l) EXPECT_EQ(dev.SampleLines[l]->Count(), 10);
        EXPECT_NEAR(dev.MaxDeviation, c.gap, 1e-7);
    }
    // Against a mesh of the raised plane: its closest points, and along z (its vertices are floats).
    std::unique_ptr<ON_Mesh> mesh(high->CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(mesh);
    for (bool closest : {true, false}) {
        KAM_SurfaceDeviation dev;
        dev.ClosestPointMode = closest;
        dev.Direction = ON_3dVector(0, 0, 1);
        ASSERT_TRUE(dev.ComputeSurfaceToGeometry(low.get(), 4, 5, mesh.get()));
        ExpectGraphs(dev);
        EXPECT_EQ(dev.LineCount, 4);
        EXPECT_NEAR(dev.MinDeviation, 0.3, 1e-7);
        EXPECT_NEAR(dev.MaxDeviation, 0.3, 1e-7);
    }
    // Mesh vertices against a mesh: each call appends one line.
    std::unique_ptr<ON_Mesh> flat(low->CreateMesh(ON_MeshParameters()));
    KAM_SurfaceDeviation dev;
    ASSERT_TRUE(dev.MeasurePolylineToMesh(flat.get(), mesh.get()));
    ASSERT_TRUE(dev.MeasurePolylineToMesh(flat.get(), mesh.get()));
    EXPECT_EQ(dev.LineCount, 2);
    EXPECT_EQ(dev.SampleLines[1]->Count(), flat->VertexCount());
    EXPECT_EQ(dev.MaxLine, 1);
    ExpectGraphs(dev, false);
    EXPECT_FALSE(dev.MeasurePolylineToMesh(flat.get(), nullptr));
}

TEST(SurfaceDeviation, RunsEndWhereTheReferenceEnds) {
    // Lines running in u across a strip x in [0.3, 0.7] measured along z: one run per line, inside
    // the strip; a direction that misses gives no feet, true and Valid false.
    auto plane = RaisedPlane(0.0);
    auto strip = RaisedPlane(0.2, 0.3, -1, 0.7, 2);
    KAM_SurfaceDeviation dev;
    dev.InvertUV = 1;
    dev.ClosestPointMode = false;
    dev.Direction = ON_3dVector(0, 0, 1);
    ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(plane.get(), 5, 41, strip.get()));
    ExpectGraphs(dev);
    ASSERT_EQ(dev.LineCount, 5);
    for (int l = 0; l < 5; ++l) {
        const ON_Polyline& s = *dev.SampleLines[l];
        EXPECT_EQ(s.Count(), 17);  // x = 0.3, 0.325, ..., 0.7
        for (int i = 0; i < s.Count(); ++i) EXPECT_TRUE(s[i].x > 0.3 - 1e-9 && s[i].x < 0.7 + 1e-9);
    }
    // A strip hole in the middle cuts every line into two runs; the line numbers are the input's.
    auto left = RaisedPlane(0.2, -1, -1, 0.3, 2);
    auto right = RaisedPlane(0.2, 0.7, -1, 2, 2);
    ON_SimpleArray<ON_PolylineCurve*> lines = dev.BuildIsoLineGraphs(plane.get(), 3, 41);
    ASSERT_TRUE(dev.MeasureLinesToSurfaceAlongVector(lines, plane.get(), left.get()));
    EXPECT_EQ(dev.LineCount, 3);
    for (int i = 0; i < lines.Count(); ++i) delete lines[i];

    dev.Direction = ON_3dVector(1, 0, 0);
    ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(plane.get(), 5, 5, strip.get()));
    EXPECT_FALSE(dev.Valid);
    EXPECT_EQ(dev.LineCount, 0);
    EXPECT_EQ(dev.MinDeviation, kAnalysisUnsetValue);
    EXPECT_EQ(dev.MaxDeviation, kAnalysisUnsetValue);
}

TEST(SurfaceDeviation, FiltersAndBadInput) {
    auto low = RaisedPlane(0.0), high = RaisedPlane(0.3, -1, -1, 2, 2);
    KAM_SurfaceDeviation dev;
    dev.MinFilterOn = true;
    dev.MinFilterValue = 0.5;
    ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(low.get(), 4, 4, high.get()));
    EXPECT_FALSE(dev.Valid);
    EXPECT_EQ(dev.LineCount, 0);
    EXPECT_EQ(dev.MinDeviation, kAnalysisUnsetValue);
    // A band that holds some: only those kept (the dome's heights spread the deviations).
    auto dome = on_mesh_fixtures::Dome(3, 3);
    KAM_SurfaceDeviation all;
    ASSERT_TRUE(all.ComputeSurfaceToSurfaceAlongVector(dome.get(), 8, 12, high.get()));
    ExpectGraphs(all);
    KAM_SurfaceDeviation band;
    band.MinFilterOn = band.MaxFilterOn = true;
    band.MinFilterValue = 0.3;
    band.MaxFilterValue = 0.6;
    ASSERT_TRUE(band.ComputeSurfaceToSurfaceAlongVector(dome.get(), 8, 12, high.get()));
    ExpectGraphs(band);
    int expected = 0, kept = 0;
    for (int l = 0; l < all.LineCount; ++l)
        for (int i = 0; i < all.SampleLines[l]->Count(); ++i) {
            const double d = DeviationAt(all, l, i);
            expected += d >= 0.3 && d <= 0.6;
        }
    for (int l = 0; l < band.LineCount; ++l) kept += band.SampleLines[l]->Count();
    EXPECT_EQ(kept, expected);
    EXPECT_GE(band.MinDeviation, 0.3);
    EXPECT_LE(band.MaxDeviation, 0.6);

    EXPECT_FALSE(dev.ComputeSurfaceToSurfaceAlongVector(low.get(), 1, 4, high.get()));
    EXPECT_FALSE(dev.ComputeSurfaceToSurfaceAlongVector(low.get(), 4, 0, high.get()));
    EXPECT_FALSE(dev.ComputeSurfaceToSurfaceAlongVector(low.get(), 4, 4, nullptr));
    EXPECT_FALSE(dev.ComputeSurfaceToGeometry(nullptr, 4, 4, nullptr));
    EXPECT_FALSE(dev.ComputeSurfaceToBrep(nullptr, nullptr));
    const ON_SimpleArray<ON_PolylineCurve*> none;
    EXPECT_FALSE(dev.MeasureLinesToBrep(none, nullptr));
    EXPECT_FALSE(dev.MeasureLinesToSurfaceAlongVector(none, low.get(), high.get()));
}

TEST(SurfaceDeviation, TrimmedFacesAreSampledOnTheFace) {
    auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace* face = &brep->m_F[0];
    const host_face_fixtures::DensePolygons oracle(*face, 400);
    auto high = RaisedPlane(3.0, -1, -1, 5, 5);
    KAM_SurfaceDeviation dev;
    ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(face, 12, 30, high.get()));
    ExpectGraphs(dev);
    ASSERT_GT(dev.LineCount, 12);  // the holes cut lines
    const ON_Surface* dome = face->SurfaceOf();
    for (int l = 0; l < dev.LineCount; ++l)
        for (int i = 0; i < dev.SampleLines[l]->Count(); ++i) {
            const ON_3dPoint& p = (*dev.SampleLines[l])[i];
            double u = 0, v = 0;
            ASSERT_TRUE(dome->GetClosestPoint(p, &u, &v));
            EXPECT_TRUE(oracle.Inside(ON_2dPoint(u, v)) || oracle.Distance(ON_2dPoint(u, v)) < 0.02) << u << ", " << v;
        }
}

TEST(SurfaceDeviation, ClosestPointsAgainstDenseSamplingOnRandomPatches) {
    // Random bicubics of several spans (rational half the time) measured against each other, against
    // the distance to the reference found by a dense grid refined around its best cell.
    // The pairs drawn in order from one seed, then measured one per worker.
    std::mt19937 rng(99);
    constexpr int kPairs = 6;
    std::unique_ptr<ON_NurbsSurface> measures[kPairs], references[kPairs];
    for (int k = 0; k < kPairs; ++k) {
        measures[k] = curvature_test_surfaces::RandomBicubic(rng, 1 + k % 3, k % 2 == 0);
        references[k] = curvature_test_surfaces::RandomBicubic(rng, 1 + (k + 1) % 3, k % 3 == 0);
    }
    int checks[kPairs] = {};
    kam_test::ForEachCase(kPairs, [&](int k) {
        ON_NurbsSurface* measured = measures[k].get();
        const ON_NurbsSurface* reference = references[k].get();
        int& checked = checks[k];
        for (int i = 0; i < measured->CVCount(0); ++i)
            for (int j = 0; j < measured->CVCount(1); ++j) {
                ON_4dPoint cv;
                (void)measured->GetCV(i, j, cv);
                cv.z += 0.4 * cv.w;  // apart from the reference, so that feet are not on crossings
                (void)measured->SetCV(i, j, cv);
            }
        const int g = 60;
        std::vector<ON_3dPoint> grid;
        for (int i = 0; i <= g; ++i)
            for (int j = 0; j <= g; ++j) grid.push_back(reference->PointAt(double(i) / g, double(j) / g));
        KAM_SurfaceDeviation dev;
        ASSERT_TRUE(dev.ComputeSurfaceToSurfaceAlongVector(measured, 10, 10, reference));
        ExpectGraphs(dev);
        for (int l = 0; l < dev.LineCount; ++l)
            for (int n = 0; n < dev.SampleLines[l]->Count(); ++n) {
                const ON_3dPoint& p = (*dev.SampleLines[l])[n];
                int best = 0;
                for (int q = 1; q < int(grid.size()); ++q)
                    if (p.DistanceTo(grid[q]) < p.DistanceTo(grid[best])) best = q;
                double u = double(best / (g + 1)) / g, v = double(best % (g + 1)) / g, h = 1.0 / g,
                       d = p.DistanceTo(grid[best]);
                while (h > 1e-9) {
                    bool moved = false;
                    for (auto [du, dv] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const double a = std::clamp(u + du * h, 0.0, 1.0), b = std::clamp(v + dv * h, 0.0, 1.0);
                        const double e = p.DistanceTo(reference->PointAt(a, b));
                        if (e < d) {
                            d = e;
                            u = a;
                            v = b;
                            moved = true;
                        }
                    }
                    if (!moved) h /= 2;
                }
                // No foot on the reference is nearer than its nearest point; where that lies inside
                // (the normal line through p reaches it) the routine finds it. A nearest point on the
                // border is no foot of a normal: the routine then measures along the normal.
                EXPECT_GE(DeviationAt(dev, l, n), d - 1e-6) << "pair " << k;
                const bool inside = u > 1e-6 && u < 1 - 1e-6 && v > 1e-6 && v < 1 - 1e-6;
                if (!inside) continue;
                EXPECT_NEAR(DeviationAt(dev, l, n), d, 1e-6) << "pair " << k << " at " << u << ", " << v;
                ++checked;
            }
    });
    int checked = 0;
    for (int c : checks) checked += c;
    EXPECT_GE(checked, 300);
}

}  // namespace
