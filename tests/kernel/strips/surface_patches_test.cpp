// Tests of patch grids, kink splits, boundary samples and moving a surface side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face.h"
#include "kernel/strips/surface_patches.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

KAM_NurbsSurface_ptr MakeSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                                 const std::function<KAM_Point3d(int, int)>& net, bool rational = false) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(du, dv, cu, cv, rational);
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, net(i, j)));
            if (rational) {
                EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j)));
            }
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

KAM_Point3d Wavy(int i, int j) { return {i + 0.2 * j * j, j - 0.1 * i, std::sin(0.7 * i + 0.4 * j)}; }

// Bicubic by biquadratic over [0, 1] x [0, 1] with interior knots in both directions.
KAM_NurbsSurface_ptr Curved(bool rational = false) {
    return MakeSurface(3, 2, {0, 0, 0, 0.4, 0.7, 1, 1, 1}, {0, 0, 0.5, 1, 1}, Wavy, rational);
}

// The plane z = 0 over [0, 1]^2 with S(u, v) = (u, v, 0), as a bicubic so that extending is not
// trivially linear in the net.
KAM_NurbsSurface_ptr Flat() {
    return MakeSurface(3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                       [](int i, int j) { return KAM_Point3d(i / 3.0, j / 3.0, 0); });
}

KAM_Point3d At(const KAM_Surface& s, double u, double v, int su = 0, int sv = 0) {
    KAM_Point3d p;
    EXPECT_TRUE(s.EvPoint(u, v, p, su, sv));
    return p;
}

TEST(SurfacePatches, PatchesAgreeWithSurfaceAndShareBoundaries) {
    struct Case {
        const char* name;
        bool rational;
        std::vector<double> u, v;
    };
    const Case cases[] = {
        {"no parameters", false, {}, {}},
        {"u only", false, {0.25, 0.5}, {}},
        {"v only, at a knot", false, {}, {0.5}},
        {"both, rational", true, {0.3, 0.7}, {0.2, 0.6, 0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsSurface_ptr s = Curved(c.rational);
        KAM_Matrix<KAM_NurbsSurface_ptr> grid;
        ASSERT_TRUE(SplitSurfaceIntoPatches(grid, s, List(c.u), List(c.v)));
        ASSERT_EQ(grid.Rows(), int(c.u.size()) + 1);
        ASSERT_EQ(grid.Columns(), int(c.v.size()) + 1);
        std::vector<double> us{0}, vs{0};
        us.insert(us.end(), c.u.begin(), c.u.end());
        vs.insert(vs.end(), c.v.begin(), c.v.end());
        us.push_back(1);
        vs.push_back(1);
        for (int i = 0; i < grid.Rows(); ++i)
            for (int j = 0; j < grid.Columns(); ++j) {
                const KAM_NurbsSurface_ptr& p = grid(i, j);
                ASSERT_TRUE(p);
                ASSERT_TRUE(p->IsValid());
                ASSERT_NE(p.RawObject(), s.RawObject());
                EXPECT_NEAR(p->Domain(0).Min(), us[i], 1e-15);
                EXPECT_NEAR(p->Domain(0).Max(), us[i + 1], 1e-15);
                EXPECT_NEAR(p->Domain(1).Min(), vs[j], 1e-15);
                EXPECT_NEAR(p->Domain(1).Max(), vs[j + 1], 1e-15);
                // Pointwise agreement over the patch, its edges included.
                for (int a = 0; a <= 4; ++a)
                    for (int b = 0; b <= 4; ++b) {
                        const double u = us[i] + (us[i + 1] - us[i]) * a / 4;
                        const double v = vs[j] + (vs[j + 1] - vs[j]) * b / 4;
                        EXPECT_NEAR3D(At(*p, u, v), At(*s, u, v), 1e-12);
                    }
                // Neighbours share the common edge, with their own boundary rows.
                if (i + 1 < grid.Rows())
                    for (int b = 0; b <= 6; ++b) {
                        const double v = vs[j] + (vs[j + 1] - vs[j]) * b / 6;
                        EXPECT_NEAR3D(At(*p, us[i + 1], v, 0, 0), At(*grid(i + 1, j), us[i + 1], v, 1, 0), 1e-12);
                    }
                if (j + 1 < grid.Columns())
                    for (int a = 0; a <= 6; ++a) {
                        const double u = us[i] + (us[i + 1] - us[i]) * a / 6;
                        EXPECT_NEAR3D(At(*p, u, vs[j + 1], 0, 0), At(*grid(i, j + 1), u, vs[j + 1], 0, 1), 1e-12);
                    }
            }
        // The input surface is left as it was.
        EXPECT_TRUE(s->IsEqual(*Curved(c.rational), 0));
    }
}

TEST(SurfacePatches, RefusedSplits) {
    struct Case {
        const char* name;
        std::vector<double> u, v;
    };
    const Case cases[] = {
        {"u at the domain end", {1.0}, {}}, {"u at the domain start", {0.0}, {}},
        {"u out of order", {0.6, 0.3}, {}}, {"v repeated", {0.5}, {0.4, 0.4}},
        {"v outside", {}, {1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Matrix<KAM_NurbsSurface_ptr> grid;
        EXPECT_FALSE(SplitSurfaceIntoPatches(grid, Curved(), List(c.u), List(c.v)));
    }

    // An empty or invalid surface leaves the grid as it was.
    KAM_Matrix<KAM_NurbsSurface_ptr> grid;
    ASSERT_TRUE(SplitSurfaceIntoPatches(grid, Curved(), List({0.5}), List({})));
    KAM_NurbsSurface_ptr invalid;
    invalid = new KAM_NurbsSurface();
    EXPECT_FALSE(SplitSurfaceIntoPatches(grid, invalid, List({}), List({})));
    EXPECT_FALSE(SplitSurfaceIntoPatches(grid, KAM_NurbsSurface_ptr(), List({}), List({})));
    EXPECT_FALSE(SplitSurfaceAtKinks(grid, invalid));
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_TRUE(grid(0, 0) && grid(1, 0));
}

TEST(SurfacePatches, SplitAtKinksOnlyAtPositionContinuousKnots) {
    // u: a knot of full multiplicity at 1 (a crease) and a simple knot at 2; v: a double knot of a
    // cubic, still tangent-continuous.
    const KAM_NurbsSurface_ptr creased =
        MakeSurface(3, 3, {0, 0, 0, 1, 1, 1, 2, 3, 3, 3}, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, Wavy);
    KAM_Matrix<KAM_NurbsSurface_ptr> grid;
    ASSERT_TRUE(SplitSurfaceAtKinks(grid, creased));
    ASSERT_EQ(grid.Rows(), 2);
    ASSERT_EQ(grid.Columns(), 1);
    EXPECT_EQ(grid(0, 0)->Domain(0), KAM_Interval(0, 1));
    EXPECT_EQ(grid(1, 0)->Domain(0), KAM_Interval(1, 3));
    EXPECT_NEAR3D(At(*grid(1, 0), 2.2, 0.3), At(*creased, 2.2, 0.3), 1e-12);

    const KAM_NurbsSurface_ptr smooth = Curved();
    ASSERT_TRUE(SplitSurfaceAtKinks(grid, smooth));
    ASSERT_EQ(grid.Rows(), 1);
    ASSERT_EQ(grid.Columns(), 1);
    ASSERT_NE(grid(0, 0).RawObject(), smooth.RawObject());
    EXPECT_TRUE(grid(0, 0)->IsEqual(*smooth, 0));
}

TEST(SurfacePatches, BoundarySamplesLieOnTheBoundarySides) {
    // Domain [0, 1] x [0, 2].
    const KAM_NurbsSurface_ptr s = MakeSurface(3, 2, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 1.2, 2, 2}, Wavy);
    struct Case {
        int side;
        KAM_Point2d start, end;
    };
    const Case cases[] = {{1, {0, 0}, {0, 2}}, {2, {0, 2}, {1, 2}}, {3, {1, 0}, {1, 2}}, {4, {0, 0}, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        KAM_ArrayHolder<KAM_Point3d> points;
        points.Append(KAM_Point3d(7, 7, 7));  // samples are appended
        ASSERT_TRUE(SampleSurfaceBoundary(points, s, c.side));
        ASSERT_EQ(points.GetCount(), 1 + KAM_BOUNDARY_SAMPLE_COUNT);
        EXPECT_EQ(points[0], KAM_Point3d(7, 7, 7));
        for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
            const double f = k / 30.0;
            const KAM_Point2d uv = c.start + f * (c.end - c.start);
            EXPECT_NEAR3D(points[1 + k], At(*s, uv.x, uv.y), 1e-12);
        }
        // The boundary curve of the same side holds every sample.
        const int boundarySide = c.side == 1 ? 3 : c.side == 2 ? 2 : c.side == 3 ? 1 : 0;
        KAM_Curve3d_ptr edge;
        ASSERT_TRUE(s->BoundaryCurve(boundarySide, edge));
        const KAM_Interval d = edge->Domain();
        for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
            const double t = d.Min() + (d.Max() - d.Min()) * k / 30.0;
            EXPECT_NEAR3D(points[1 + k], edge->PointAt(t, 0), 1e-12);
        }
    }
    for (int side : {0, 5, -1}) {
        SCOPED_TRACE(side);
        KAM_ArrayHolder<KAM_Point3d> points;
        EXPECT_FALSE(SampleSurfaceBoundary(points, s, side));
        EXPECT_EQ(points.GetCount(), 0);
    }
    KAM_ArrayHolder<KAM_Point3d> points;
    EXPECT_FALSE(SampleSurfaceBoundary(points, KAM_Surface_ptr(), 1));
    EXPECT_EQ(points.GetCount(), 0);
}

TEST(SurfacePatches, MovingASideTrimsOrExtendsThatSideOnly) {
    struct Case {
        const char* name;
        int dir, side;
        KAM_Point3d point;
        KAM_Interval expected;
    };
    // On the plane S(u, v) = (u, v, 0) the projection's parameter is the point's coordinate.
    const Case cases[] = {
        {"side 0 trims the start", 0, 0, {0.2, 0.5, 0.3}, {0.2, 1}},
        {"side 0 extends the start", 0, 0, {-0.3, 0.5, 0.1}, {-0.3, 1}},
        {"side 1, start nearer: unchanged", 0, 1, {0.2, 0.5, 0.3}, {0, 1}},
        {"side 1 trims the end", 0, 1, {0.8, 0.4, -0.2}, {0, 0.8}},
        {"side 2 extends the end", 0, 2, {1.4, 0.4, 0.0}, {0, 1.4}},
        {"side 0, end nearer: unchanged", 0, 0, {0.8, 0.4, 0}, {0, 1}},
        {"v start", 1, 0, {0.5, 0.35, 0.2}, {0.35, 1}},
        {"v end extended", 1, 1, {0.5, 1.25, 0.0}, {0, 1.25}},
        {"at the end itself", 1, 1, {0.5, 1.0, 0.4}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsSurface_ptr before = Flat(), s = Flat();
        ASSERT_TRUE(MoveSurfaceSideToPoint(s, c.dir, c.side, c.point));
        EXPECT_NEAR(s->Domain(c.dir).Min(), c.expected.t0, 1e-9);
        EXPECT_NEAR(s->Domain(c.dir).Max(), c.expected.t1, 1e-9);
        EXPECT_EQ(s->Domain(1 - c.dir), before->Domain(1 - c.dir));
        // The surface stays the same plane with the same parametrization.
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b) {
                const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
                const double u = du.t0 + (du.t1 - du.t0) * a / 4, v = dv.t0 + (dv.t1 - dv.t0) * b / 4;
                EXPECT_NEAR3D(At(*s, u, v), KAM_Point3d(u, v, 0), 1e-9);
            }
    }
}

TEST(SurfacePatches, TrimmingACurvedSideKeepsTheRestOfTheSurface) {
    const KAM_NurbsSurface_ptr before = Curved();
    const KAM_NurbsSurface_ptr s = Curved();
    // A point off the surface along its normal at (0.3, 0.6) projects back there.
    const KAM_Point3d target = At(*s, 0.3, 0.6) + 0.05 * s->NormalAt(0.3, 0.6, 0, 0);
    ASSERT_TRUE(MoveSurfaceSideToPoint(s, 0, 0, target));
    EXPECT_NEAR(s->Domain(0).Min(), 0.3, 1e-7);
    EXPECT_EQ(s->Domain(0).Max(), 1);
    EXPECT_EQ(s->Domain(1), before->Domain(1));
    for (double u : {0.31, 0.5, 0.77, 1.0})
        for (double v : {0.0, 0.45, 1.0}) EXPECT_NEAR3D(At(*s, u, v), At(*before, u, v), 1e-12);
    // The new boundary passes through the foot point.
    EXPECT_NEAR3D(At(*s, s->Domain(0).Min(), 0.6), At(*before, 0.3, 0.6), 1e-6);
}

TEST(SurfacePatches, MovingASideRefusesBadInput) {
    const KAM_Point3d p(0.2, 0.5, 0);
    EXPECT_FALSE(MoveSurfaceSideToPoint(Flat(), 0, -1, p));
    EXPECT_FALSE(MoveSurfaceSideToPoint(Flat(), 2, 0, p));
    EXPECT_FALSE(MoveSurfaceSideToPoint(KAM_NurbsSurface_ptr(), 0, 0, p));
    KAM_NurbsSurface_ptr invalid;
    invalid = new KAM_NurbsSurface();
    EXPECT_FALSE(MoveSurfaceSideToPoint(invalid, 0, 0, p));
    // A refused move leaves the surface alone.
    const KAM_NurbsSurface_ptr s = Flat();
    EXPECT_FALSE(MoveSurfaceSideToPoint(s, 0, -1, p));
    EXPECT_TRUE(s->IsEqual(*Flat(), 0));
}

TEST(SurfacePatches, FaceTrimSamplesLieOnTheSurfaceAlongTheTrim) {
    const KAM_NurbsSurface_ptr s = Curved();
    KAM_Face_ptr face;
    face = new KAM_Face(KAM_Surface_ptr(s), -1);
    ASSERT_EQ(face->LoopCount(), 1);
    const KAM_FaceLoop_ptr outer = face->Loop(0);
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->TrimCount(), 4);
    // The natural boundary's trims are the four sides: each trim's samples are one side's samples,
    // in one order or the other.
    std::vector<int> sidesFound;
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        KAM_ArrayHolder<KAM_Point3d> points;
        ASSERT_TRUE(SampleFaceBoundary(points, face, 0, b));
        ASSERT_EQ(points.GetCount(), KAM_BOUNDARY_SAMPLE_COUNT);
        for (int side = 1; side <= 4; ++side) {
            KAM_ArrayHolder<KAM_Point3d> expected;
            ASSERT_TRUE(SampleSurfaceBoundary(expected, KAM_Surface_ptr(s), side));
            bool forward = true, backward = true;
            for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
                forward = forward && Distance3d(points[k], expected[k]) < 1e-12;
                backward = backward && Distance3d(points[k], expected[KAM_BOUNDARY_SAMPLE_COUNT - 1 - k]) < 1e-12;
            }
            if (forward || backward) sidesFound.push_back(side);
        }
    }
    std::sort(sidesFound.begin(), sidesFound.end());
    EXPECT_EQ(sidesFound, (std::vector<int>{1, 2, 3, 4}));

    // A hole bounded by a curved trim: every sample is the surface at the trim's point, at evenly
    // spaced parameters from the start of the trim's curve to its end.
    const KAM_Curve2d_ptr arc(face_fixtures::Nurbs(2, {{0.3, 0.3}, {0.7, 0.2}, {0.6, 0.7}}, 2.0, 5.0, {1.0, 0.7, 1.0}));
    const KAM_Curve2d_ptr chord(face_fixtures::Nurbs(1, {arc->PointAtEnd(), arc->PointAtStart()}, 0.0, 1.0));
    ASSERT_TRUE(face->AddInnerLoop(face_fixtures::Trims({arc, chord})));
    ASSERT_EQ(face->LoopCount(), 2);
    KAM_ArrayHolder<KAM_Point3d> hole;
    ASSERT_TRUE(SampleFaceBoundary(hole, face, 1, 0));
    ASSERT_EQ(hole.GetCount(), KAM_BOUNDARY_SAMPLE_COUNT);
    const KAM_Curve2d_ptr used = face->Loop(1)->Trim(0)->Curve();
    const KAM_Interval d = used->Domain();
    for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
        const KAM_Point2d uv = used->PointAt(d.Min() + (d.Max() - d.Min()) * k / 30.0, 0);
        EXPECT_NEAR3D(hole[k], At(*s, uv.x, uv.y), 1e-12);
    }
    // The arc's own points, so the samples follow the curve and not its chord.
    EXPECT_NEAR3D(hole[0], At(*s, arc->PointAtStart().x, arc->PointAtStart().y), 1e-12);
    const KAM_Point2d mid = arc->PointAt(3.5, 0);
    EXPECT_NEAR3D(hole[15], At(*s, mid.x, mid.y), 1e-12);

    // Out of range indices give nothing.
    const std::pair<int, int> bad[] = {{0, 4}, {0, -1}, {1, 2}, {2, 0}, {-1, 0}};
    for (const auto& [a, b] : bad) {
        SCOPED_TRACE(testing::Message() << a << " " << b);
        KAM_ArrayHolder<KAM_Point3d> points;
        EXPECT_FALSE(SampleFaceBoundary(points, face, a, b));
        EXPECT_EQ(points.GetCount(), 0);
    }
    KAM_ArrayHolder<KAM_Point3d> points;
    EXPECT_FALSE(SampleFaceBoundary(points, KAM_Face_ptr(), 0, 0));
}

}  // namespace
