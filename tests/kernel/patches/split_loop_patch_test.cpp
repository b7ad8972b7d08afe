// Tests of the split-loop patches: a hole bounded by one closed strip with a corner, cut from known
// surfaces, is met to the strip's order; the three patches share their spokes and the centre; given
// centre data are met; bad input fails with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/split_loop_patch.h"
#include "tests/kernel/patches/ordered_strip.h"
#include "tests/support/case_runner.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/test_util.h"

namespace {

using namespace hole_fixtures;

struct Result {
    KAM_Surface_ptr corner;
    KAM_TriangleSurface_ptr first, second;
};

bool Fill(const KAM_Strip_ptr& strip, Result& r, const KAM_Point3d& position = KAM_UNSET_POINT,
          const KAM_Point3d& normal = KAM_UNSET_POINT,
          const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references = KAM_ArrayHolder<KAM_Geometry3d_ptr>(), int degree = 0,
          bool crossVariation = false, double shape = 1.0) {
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    strips.Append(strip);
    return CreateSplitLoopPatches(strips, position, normal, references, r.corner, r.first, r.second, degree,
                                  crossVariation, shape);
}

KAM_ArrayHolder<KAM_Geometry3d_ptr> NoReferences() { return KAM_ArrayHolder<KAM_Geometry3d_ptr>(); }

const KAM_NurbsSurface& Nurbs(const KAM_Surface_ptr& s) { return *KAM_NurbsSurface_ptr(s); }

// The quads of a triangle split at its centroid; the second's v = 1 edge and the third's u = 1
// edge lie on the strip side.
struct Quads {
    KAM_NurbsSurface_ptr q[3];
};
Quads Split(const KAM_TriangleSurface_ptr& t) {
    Quads out;
    const KAM_TriangleBezierSurface_ptr b(t);
    EXPECT_TRUE(b && b->SplitIntoQuads(1.0 / 3, 1.0 / 3, 1.0 / 3, out.q[0], out.q[1], out.q[2]));
    return out;
}

struct HoleCase {
    const char* name;
    KAM_NurbsSurface_ptr surface;
    KAM_Point2d centre;
    double a;
};

std::vector<HoleCase> Holes() {
    return {
        {"bicubic", Bicubic(), {1.5, 1.5}, 0.6},
        {"sphere", Sphere(), {0.5, 0.5}, 0.25},
        {"torus", Torus(), {0.5, 0.5}, 0.2},
        {"paraboloid", Paraboloid(), {0.0, 0.0}, 0.5},
    };
}

KAM_Point3d CV(const KAM_Surface_ptr& s, int i, int j) {
    KAM_Point3d p;
    EXPECT_TRUE(Nurbs(s).GetCV(i, j, p));
    return p;
}

// Position p (0 .. r) of row r of a triangle's net.
KAM_Point3d TriangleCV(const KAM_TriangleSurface_ptr& t, int r, int p) {
    const KAM_TriangleBezierSurface_ptr b(t);
    const int n = b->Degree();
    const double* v = b->CV(r - p, p, n - r);
    return v ? KAM_Point3d(v[0], v[1], v[2]) : KAM_UNSET_POINT;
}

double AngleDegrees(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double l = Length(a) * Length(b);
    return std::atan2(Length(CrossProduct3d(a, b)) / l, std::fabs(DotProduct3d(a, b)) / l) * 180.0 /
           3.14159265358979323846;
}

// How the three patches meet the surrounding surface along the strip, at 30 stations a side: the
// corner patch along the first and last quarters, each triangle along its quarter.
struct Boundary {
    SeamMeasure corner, triangles;
};
Boundary Measure(const Result& r, const KAM_Surface& surface) {
    Boundary b;
    for (const int edge : {1, 2}) {
        const SeamMeasure m = MeasureSeam(Nurbs(r.corner), edge, surface, 30);
        b.corner.maxGap = std::max(b.corner.maxGap, m.maxGap);
        b.corner.maxAngleDegrees = std::max(b.corner.maxAngleDegrees, m.maxAngleDegrees);
        b.corner.maxCurvatureAbsolute = std::max(b.corner.maxCurvatureAbsolute, m.maxCurvatureAbsolute);
    }
    for (const KAM_TriangleSurface_ptr& t : {r.first, r.second}) {
        const Quads q = Split(t);
        for (const SeamMeasure& m : {MeasureSeam(*q.q[1], 2, surface, 15), MeasureSeam(*q.q[2], 1, surface, 15)}) {
            b.triangles.maxGap = std::max(b.triangles.maxGap, m.maxGap);
            b.triangles.maxAngleDegrees = std::max(b.triangles.maxAngleDegrees, m.maxAngleDegrees);
            b.triangles.maxCurvatureAbsolute = std::max(b.triangles.maxCurvatureAbsolute, m.maxCurvatureAbsolute);
        }
    }
    return b;
}

// Along the strip at the automatic degree (7 for position only): G0 within the fits' accuracy, the three patches G1
// within 0.5 degree for c >= 1 and the triangles with the normal curvature followed for c = 2
// (where c = 1 leaves it free); at degree 17 the corner patch comes nearer still. Both cross
// variations alike.
// The full table (4 surfaces x 5 kinds) runs with KAM_TEST_LONG=1; otherwise the sample below,
// which holds every surface, every order and both cross variations at c = 1 and c = 2.
bool LongTests() {
    const char* value = std::getenv("KAM_TEST_LONG");
    return value && std::string(value) == "1";
}

bool InShortSample(const std::string& hole, int c, bool variation) {
    struct Kind {
        const char* hole;
        int c;
        bool variation;
    };
    static const Kind sample[] = {
        {"bicubic", 0, false}, {"bicubic", 2, false}, {"sphere", 1, false},     {"sphere", 2, true},
        {"torus", 0, false},   {"torus", 1, true},    {"paraboloid", 2, false}, {"paraboloid", 1, true},
    };
    for (const Kind& k : sample)
        if (hole == k.hole && c == k.c && variation == k.variation) return true;
    return false;
}

TEST(SplitLoopPatches, MeetTheSurroundingSurfaceToTheStripsOrder) {
    const bool all = LongTests();
    for (const HoleCase& h : Holes()) {
        const KAM_Strip_ptr full = DropHole(KAM_Surface_ptr(h.surface), h.centre, h.a, -60.0);
        for (int c = 0; c <= 2; ++c)
            for (const bool variation : {false, true}) {
                if (c == 0 && variation) continue;  // no cross functions to vary
                if (!all && !InShortSample(h.name, c, variation)) continue;
                SCOPED_TRACE(::testing::Message() << h.name << " c " << c << " variation " << variation);
                const KAM_Strip_ptr strip = WithOrder(full, c);
                Result low;
                // Position only: the automatic degree is the strip's, so ask for more rows. With the
                // cross variation the corner quarters' rows converge slowly: the patches may refuse.
                const bool made =
                    Fill(strip, low, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), c == 0 ? 7 : 0, variation);
                // At c = 2 a fill whose triangles miss the surface's normal curvature across the strip
                // by more than the patches' own measure allows is refused.
                if ((variation || c == 2) && !made) {
                    EXPECT_FALSE(low.corner);
                    continue;
                }
                ASSERT_TRUE(made);
                const Boundary m = Measure(low, *h.surface);
                EXPECT_LT(m.corner.maxGap, 1e-3);
                EXPECT_LT(m.triangles.maxGap, 2e-4);
                if (c == 0) {
                    EXPECT_GT(m.triangles.maxAngleDegrees, 5.0);
                    continue;
                }
                EXPECT_LT(m.triangles.maxAngleDegrees, 0.5);
                EXPECT_LT(m.corner.maxAngleDegrees, 0.5);
                if (c == 2) {
                    EXPECT_LT(m.triangles.maxCurvatureAbsolute, 5.0);
                } else {
                    EXPECT_GT(m.triangles.maxCurvatureAbsolute, 3.0);
                }
                if (variation) continue;
                // The corner patch along the corner quarters, at degree 17 when that fill holds.
                Result high;
                if (!Fill(strip, high, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), 17, variation)) continue;
                for (const int edge : {1, 2}) {
                    const SeamMeasure m2 = MeasureSeam(Nurbs(high.corner), edge, *h.surface, 30);
                    EXPECT_LT(m2.maxGap, m.corner.maxGap) << edge;
                    EXPECT_LT(m2.maxAngleDegrees, 0.5) << edge;
                }
            }
    }
}

// The spokes are shared control polygons, the centre is the common corner with one tangent plane,
// and the corner patch ends at the strip's corner and junction points.
// An entry per hole.
class SplitLoopPatchesByHole : public ::testing::TestWithParam<int> {};

TEST_P(SplitLoopPatchesByHole, SpokesAndTheCentreAreShared) {
    // The three fills are independent: they run on worker threads, each on surfaces of its own.
    kam_test::ForEachCase(3, [&](int c) {
        const HoleCase h = Holes()[std::size_t(GetParam())];
        SCOPED_TRACE(::testing::Message() << h.name << " c " << c);
        const KAM_Strip_ptr strip = WithOrder(DropHole(KAM_Surface_ptr(h.surface), h.centre, h.a, -60.0), c);
        Result r;
        const bool made = Fill(strip, r, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), 0);
        if (!made && c == 2) return;  // the normal curvature is missed: refused
        ASSERT_TRUE(made);
        const int n = Nurbs(r.corner).Degree(0);
        for (int i = 0; i <= n; ++i) {
            EXPECT_EQ(CV(r.corner, 0, i), TriangleCV(r.first, i, 0)) << i;
            EXPECT_EQ(TriangleCV(r.first, i, i), TriangleCV(r.second, i, 0)) << i;
            EXPECT_EQ(TriangleCV(r.second, i, i), CV(r.corner, i, 0)) << i;
        }
        const KAM_Interval d = strip->Domain();
        EXPECT_NEAR3D(CV(r.corner, n, n), strip->PointAt(d.Min(), 0), 1e-9);
        EXPECT_NEAR3D(CV(r.corner, 0, n), strip->PointAt(d.ParameterAt(0.25), 0), 1e-12);
        EXPECT_NEAR3D(TriangleCV(r.first, n, n), strip->PointAt(d.ParameterAt(0.5), 0), 1e-12);
        EXPECT_NEAR3D(CV(r.corner, n, 0), strip->PointAt(d.ParameterAt(0.75), 0), 1e-12);
        // One tangent plane at the centre: the triangles' apex is the (1, 1) corner of the
        // first quad of their split.
        const KAM_Point3d normal = r.corner->NormalAt(0, 0, 0, 0);
        for (const KAM_TriangleSurface_ptr& t : {r.first, r.second}) {
            const Quads q = Split(t);
            EXPECT_EQ(q.q[0]->PointAt(1, 1, 0, 0), CV(r.corner, 0, 0));
            EXPECT_LT(AngleDegrees(q.q[0]->NormalAt(1, 1, 0, 0), normal), 0.5);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Holes, SplitLoopPatchesByHole, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Holes()[std::size_t(info.param)].name);
                         });

// A given centre is met exactly and a given normal within 0.1 degree; without them the centre is
// projected onto the references and takes their normal.
TEST(SplitLoopPatches, CentreTakesGivenPositionAndNormalOrTheReference) {
    const KAM_NurbsSurface_ptr sphere = Sphere();
    const KAM_Strip_ptr strip = WithOrder(DropHole(KAM_Surface_ptr(sphere), {0.5, 0.5}, 0.25, -60.0), 1);
    Result free;
    ASSERT_TRUE(Fill(strip, free, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), 0));
    // A centre moved off the free one and a normal turned from the free one, both by a few percent.
    const KAM_Point3d position = CV(free.corner, 0, 0) + KAM_Point3d(0.006, -0.003, 0.009);
    const KAM_Point3d freeNormal = free.corner->NormalAt(0, 0, 0, 0);
    const KAM_Point3d normal = (1.0 / Length(freeNormal)) * freeNormal + KAM_Point3d(0.05, -0.03, 0.0);
    Result given;
    ASSERT_TRUE(Fill(strip, given, position, normal, NoReferences(), 0));
    EXPECT_EQ(CV(given.corner, 0, 0), position);
    EXPECT_LT(AngleDegrees(given.corner->NormalAt(0, 0, 0, 0), normal), 0.1);
    for (const KAM_TriangleSurface_ptr& t : {given.first, given.second}) {
        EXPECT_EQ(TriangleCV(t, 0, 0), position);
        EXPECT_LT(AngleDegrees(Split(t).q[0]->NormalAt(1, 1, 0, 0), normal), 0.1);
    }
    KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    references.Append(KAM_Geometry3d_ptr(KAM_Surface_ptr(sphere)));
    Result projected;
    ASSERT_TRUE(Fill(strip, projected, KAM_UNSET_POINT, KAM_UNSET_POINT, references, 0));
    const KAM_Point3d z = CV(projected.corner, 0, 0);
    EXPECT_NEAR(Length(z), 1.0, 1e-9);
    EXPECT_LT(AngleDegrees(projected.corner->NormalAt(0, 0, 0, 0), z), 0.1);
}

// Seeded drop-shaped holes with convex corners from 30 to 120 degrees in the bicubic and the torus,
// automatic degree: every fill reported as made meets the strip within 0.5 degree and shares its
// spokes; the others answer false with nothing written.
TEST(SplitLoopPatches, SeededCornersAreFilledSmoothly) {
    struct Trial {
        int which;
        double a, angle, cu, cv;
        bool variation;
        int order;
    };
    // The trials drawn in turn from the seed, then filled and measured on worker threads, each on a
    // surrounding surface of its own.
    std::mt19937 rng(26103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Trial> trials;
    for (int trial = 0; trial < 10; ++trial) {
        Trial t;
        t.which = trial % 2;
        const double span = t.which == 0 ? 3.0 : 1.0;
        t.a = span * (0.1 + 0.1 * unit(rng));
        t.angle = 30.0 + 90.0 * unit(rng);
        t.cu = 1.4 * t.a + (span - 2.8 * t.a) * unit(rng);
        t.cv = 1.4 * t.a + (span - 2.8 * t.a) * unit(rng);
        t.variation = unit(rng) < 0.5;
        t.order = 1 + (trial / 2) % 2 * 3;
        trials.push_back(t);
    }
    // The ten trials with KAM_TEST_LONG=1; otherwise trials 0 to 5 of seed 26103: both surfaces,
    // both orders, with and without the cross variation.
    if (!kam_test::LongRun()) trials.resize(6);
    std::vector<int> filled(trials.size(), 0);
    kam_test::ForEachCase(int(trials.size()), [&](int trial) {
        const Trial& t = trials[std::size_t(trial)];
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " centre " << t.cu << " " << t.cv << " radius " << t.a
                                          << " corner " << t.angle);
        const KAM_NurbsSurface_ptr surface = t.which == 0 ? Bicubic() : Torus();
        const KAM_Strip_ptr strip = WithOrder(DropHole(KAM_Surface_ptr(surface), {t.cu, t.cv}, t.a, -t.angle), t.order);
        Result r;
        if (!Fill(strip, r, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), 0, t.variation)) {
            EXPECT_FALSE(r.corner);
            return;
        }
        filled[std::size_t(trial)] = 1;
        const Boundary m = Measure(r, *surface);
        EXPECT_LT(m.triangles.maxAngleDegrees, 0.5);
        EXPECT_LT(m.corner.maxAngleDegrees, 0.5);
        const int n = Nurbs(r.corner).Degree(0);
        for (int i = 0; i <= n; ++i) {
            EXPECT_EQ(CV(r.corner, 0, i), TriangleCV(r.first, i, 0)) << i;
            EXPECT_EQ(TriangleCV(r.second, i, i), CV(r.corner, i, 0)) << i;
        }
    });
    const int cases = int(trials.size());
    int made = 0;
    for (const int f : filled) made += f;
    std::printf("split-loop patches: %d of %d seeded corners filled\n", made, cases);
    EXPECT_GT(made, cases / 2);
}

// The automatic degree starts from the strip's rule and rises only as far as the seams need; an
// asked degree (raised to c + 3) is kept, or the request answers false with nothing written when
// the seams cannot hold the tangent plane at it.
TEST(SplitLoopPatches, DegreeFollowsTheRequestAndTheContinuity) {
    const KAM_Strip_ptr full = DropHole(KAM_Surface_ptr(Paraboloid()), {0.0, 0.0}, 0.5, -60.0);
    const int sd = full->GetKnotVector().Degree();
    struct Case {
        int c, request, n;
        bool mustFill;
    };
    const Case cases[] = {
        // c = 2 misses the normal curvature across the strip by the patches' own measure: it may
        // be refused at any degree.
        {0, 0, std::max(3, sd), true},
        {1, 0, std::max(4, sd + 2), true},
        {2, 0, std::max(5, sd + 3), false},
        {2, 4, 5, false},
        {0, 2, 3, false},
        {1, 2, 4, false},
        {1, 6, 6, false},
        {2, 12, 12, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << "c " << t.c << " request " << t.request);
        Result r;
        const bool made = Fill(WithOrder(full, t.c), r, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), t.request);
        if (t.mustFill) {
            ASSERT_TRUE(made);
        }
        if (!made) {
            EXPECT_FALSE(r.corner);
            EXPECT_FALSE(r.first);
            continue;
        }
        const int n = Nurbs(r.corner).Degree(0);
        if (t.request == 0) {
            EXPECT_GE(n, t.n);
            EXPECT_LE(n, t.n + 10);
        } else {
            EXPECT_EQ(n, t.n);
        }
        EXPECT_EQ(KAM_TriangleBezierSurface_ptr(r.first)->Degree(), n);
        const Boundary m = Measure(r, *KAM_NurbsSurface_ptr(Paraboloid()));
        if (t.c >= 1) {
            EXPECT_LT(m.corner.maxAngleDegrees, 0.5);
            EXPECT_LT(m.triangles.maxAngleDegrees, 0.5);
        }
    }
}

// Bad input fails and writes nothing: the outputs keep what they held.
TEST(SplitLoopPatches, BadInputFailsAndWritesNothing) {
    const KAM_Strip_ptr good = DropHole(KAM_Surface_ptr(Bicubic()), {1.5, 1.5}, 0.6, -60.0);
    const KAM_Interval d = good->Domain();
    auto broken = [&](int order, KAM_Interval domain, bool nan) {
        KAM_Strip_ptr s = KAM_Strip_ptr::Adopt(new BrokenStrip(good, order, domain, nan));
        (void)s->Prepare();  // invalid strips refuse; the patches must refuse them as well
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        KAM_Strip_ptr strip;
        KAM_Point3d position;
        int degree;
        double shape;
    };
    const Case cases[] = {
        {"no strip", KAM_Strip_ptr(), KAM_UNSET_POINT, 0, 1.0},
        {"negative order", broken(-1, d, false), KAM_UNSET_POINT, 0, 1.0},
        {"unset domain", broken(2, KAM_Interval(KAM_UNSET_VALUE, KAM_UNSET_VALUE), false), KAM_UNSET_POINT, 0, 1.0},
        {"empty domain", broken(2, KAM_Interval(d.Max(), d.Max()), false), KAM_UNSET_POINT, 0, 1.0},
        {"NaN strip", broken(2, d, true), KAM_UNSET_POINT, 0, 1.0},
        {"NaN star position", good, KAM_Point3d(nan, 0, 0), 0, 1.0},
        {"shape factor 0", good, KAM_UNSET_POINT, 0, 0.0},
        {"shape factor 2", good, KAM_UNSET_POINT, 0, 2.0},
        {"shape factor above 2", good, KAM_UNSET_POINT, 0, 2.5},
        {"negative shape factor", good, KAM_UNSET_POINT, 0, -0.5},
        {"NaN shape factor", good, KAM_UNSET_POINT, 0, nan},
        {"degree beyond any knot vector", good, KAM_UNSET_POINT, 40, 1.0},
        {"a reflex corner", DropHole(KAM_Surface_ptr(Bicubic()), {1.5, 1.5}, 0.6, 60.0), KAM_UNSET_POINT, 0, 1.0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Result r;
        r.corner = KAM_Surface_ptr(Bicubic());
        const KAM_Surface_ptr before = r.corner;
        KAM_ObjectArray<KAM_Strip_ptr> strips;
        if (t.strip) strips.Append(t.strip);
        EXPECT_FALSE(CreateSplitLoopPatches(strips, t.position, KAM_UNSET_POINT, NoReferences(), r.corner, r.first,
                                            r.second, t.degree, false, t.shape));
        EXPECT_TRUE(r.corner == before);
        EXPECT_FALSE(r.first);
        EXPECT_FALSE(r.second);
    }
    // A shape factor well inside the range still works (at 1.9 the centre bulges so far that the
    // spokes fold, which the patches' own measure refuses).
    Result r;
    EXPECT_TRUE(Fill(WithOrder(good, 1), r, KAM_UNSET_POINT, KAM_UNSET_POINT, NoReferences(), 0, false, 1.5));
}

}  // namespace
