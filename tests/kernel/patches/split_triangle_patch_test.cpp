// The split-triangle patch of a strip closing with a corner: its seven surfaces meet the
// surrounding surface and each other, the centre and refused input.
#include "kernel/patches/split_triangle_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/patch_seams.h"

namespace {

using namespace hole_fixtures;

KAM_Point3d Unit(const KAM_Point3d& v) { return (1.0 / Length(v)) * v; }

// A drop whose corner K is convex: the strip turns towards the hole there.
KAM_StripChain Drop(const KAM_Surface_ptr& s, const KAM_Point2d& c, double a, int continuity) {
    KAM_StripChain chain;
    chain.Append(DropHole(s, c, a, -60.0));
    chain[0]->SetActiveOrder(continuity);
    return chain;
}

struct Surrounding {
    const char* name;
    KAM_Surface_ptr surface;
    KAM_Point2d centre;
    double radius;
};

std::vector<Surrounding> Surroundings() {
    return {{"bicubic", KAM_Surface_ptr(Bicubic()), {1.5, 1.5}, 0.3},
            {"sphere", KAM_Surface_ptr(Sphere(1.5)), {0.45, 0.5}, 0.08},
            {"torus", KAM_Surface_ptr(Torus(2.0, 0.75)), {0.45, 0.5}, 0.08}};
}

struct Worst {
    double gap = 0, angle = 0;
};

// The edges on the hole boundary: the corner surface's sides 1 and 2, and of each triangle the
// half-edges on the strip side: its second piece's v = 1 edge and its third piece's u = 1 edge.
Worst MeasureBoundary(const KAM_ObjectArray<KAM_Surface_ptr>& s, const KAM_Surface& surface) {
    Worst w;
    const std::pair<int, int> edges[] = {{0, 1}, {0, 2}, {2, 2}, {3, 1}, {5, 2}, {6, 1}};
    const Projector surrounding(surface);  // its grid of starts evaluated once for all six edges
    for (const auto& [piece, edge] : edges) {
        const SeamMeasure m = MeasureSeam(*s[piece], edge, surrounding, 50);
        w.gap = std::max(w.gap, m.maxGap);
        w.angle = std::max(w.angle, m.maxAngleDegrees);
    }
    return w;
}

// onto[i] projects onto s[i]: each piece's grid of starts is evaluated once for all the points.
double NearestDistance(const KAM_Point3d& p, const KAM_ObjectArray<KAM_Surface_ptr>& s,
                       const std::vector<Projector>& onto, int from, int to) {
    double best = 1e300;
    for (int i = from; i < to; ++i) {
        const KAM_Point2d f = onto[std::size_t(i)](p);
        best = std::min(best, Length(s[i]->PointAt(f.x, f.y, 0, 0) - p));
    }
    return best;
}

// The automatic degree (5 for position only) over quarters that each hold more than one span of the strip's cubic
// spline: the bounds are those fits' accuracy; positional patches leave the tangent planes along the strip far off.
// Inside, the seven surfaces meet with one tangent plane across every seam (spokes and splits)
// and none folds.
TEST(SplitTrianglePatch, SevenSurfacesMeetTheStripAndEachOther) {
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
    for (const Surrounding& s : Surroundings()) {
        double angle[2] = {0, 0};
        for (int continuity = 0; continuity <= 1; ++continuity) {
            for (bool cv : {false, true}) {
                SCOPED_TRACE(::testing::Message() << s.name << " G" << continuity << (cv ? " cross variation" : ""));
                const KAM_StripChain chain = Drop(s.surface, s.centre, s.radius, continuity);
                KAM_ObjectArray<KAM_Surface_ptr> result;
                ASSERT_TRUE(CreateSplitTrianglePatch(chain, KAM_UNSET_POINT, KAM_UNSET_POINT, noReferences, result,
                                                     continuity == 0 ? 5 : 0, cv, 1.0));
                ASSERT_EQ(result.GetCount(), 7);
                for (int i = 0; i < 7; ++i) ASSERT_TRUE(result[i]) << i;
                const Worst w = MeasureBoundary(result, *s.surface);
                EXPECT_LT(w.gap, 5e-5);
                if (!cv) angle[continuity] = w.angle;
                if (continuity == 1) {
                    EXPECT_LT(w.angle, 0.5);
                }
                const std::vector<KAM_Surface_ptr> pieces = {result[0], result[1], result[2], result[3],
                                                             result[4], result[5], result[6]};
                // Each piece's grid of starts evaluated once, for the seams and the spokes below.
                std::vector<Projector> onto;
                for (int i = 0; i < 7; ++i) onto.emplace_back(*result[i]);
                EXPECT_LT(patch_seams::LargestSeamAngleDegrees(pieces, onto, 12, 1e-7), 0.5);
                for (int i = 0; i < 7; ++i) EXPECT_LT(patch_seams::LargestTurnDegrees(*result[i], 10), 60.0) << i;

                // The three pieces of each triangle meet at its centroid image; the centre Z, the
                // corner surface's first corner, is a corner of a piece of each triangle.
                const KAM_Point3d z = result[0]->PointAt(0, 0, 0, 0);
                for (int t = 0; t < 2; ++t) {
                    const KAM_Point3d centroid = result[1 + 3 * t]->PointAt(0, 0, 0, 0);
                    double toZ = 1e300;
                    for (int i = 0; i < 3; ++i) {
                        const KAM_Surface& piece = *result[1 + 3 * t + i];
                        EXPECT_NEAR(Length(piece.PointAt(0, 0, 0, 0) - centroid), 0.0, 1e-12);
                        for (double u : {0.0, 1.0})
                            for (double v : {0.0, 1.0}) toZ = std::min(toZ, Length(piece.PointAt(u, v, 0, 0) - z));
                    }
                    EXPECT_LT(toZ, 1e-10) << t;
                }
                // Spokes shared: the corner surface's sides 0 (Z to J3) and 3 (Z to J1) lie on the
                // second and the first triangle.
                for (int i = 0; i <= 8; ++i) {
                    const double t = i / 8.0;
                    EXPECT_LT(NearestDistance(result[0]->PointAt(t, 0, 0, 0), result, onto, 4, 7), 1e-9) << t;
                    EXPECT_LT(NearestDistance(result[0]->PointAt(0, t, 0, 0), result, onto, 1, 4), 1e-9) << t;
                }
            }
        }
        EXPECT_GT(angle[0], 10.0 * angle[1]) << s.name;
    }
}

// A given centre is met exactly, and a given normal is the tangent plane there: the spokes leave
// the centre at right angles to it.
TEST(SplitTrianglePatch, GivenCentreAndNormalAreKept) {
    const KAM_Surface_ptr s(Sphere(1.5));
    const KAM_StripChain chain = Drop(s, {0.45, 0.5}, 0.2, 1);
    const KAM_Point3d inside = s->PointAt(0.45, 0.5, 0, 0);
    const KAM_Point3d normal = Unit(inside);
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
    KAM_ObjectArray<KAM_Surface_ptr> result;
    ASSERT_TRUE(CreateSplitTrianglePatch(chain, inside, normal, noReferences, result, 0, false, 1.0));
    ASSERT_EQ(result.GetCount(), 7);
    EXPECT_NEAR(Length(result[0]->PointAt(0, 0, 0, 0) - inside), 0.0, 1e-10);
    Partials p;
    ASSERT_TRUE(EvaluatePartials(*result[0], 0, 0, p));
    EXPECT_NEAR(DotProduct3d(Unit(p.su), normal), 0.0, 1e-9);
    EXPECT_NEAR(DotProduct3d(Unit(p.sv), normal), 0.0, 1e-9);

    // Without a centre the estimate is moved onto the references.
    KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    references.Append(KAM_Geometry3d_ptr(s));
    ASSERT_TRUE(CreateSplitTrianglePatch(chain, KAM_UNSET_POINT, KAM_UNSET_POINT, references, result, 0, false, 1.0));
    EXPECT_NEAR(Length(result[0]->PointAt(0, 0, 0, 0)), 1.5, 1e-9);
}

TEST(SplitTrianglePatch, RefusedInputGivesNoPatch) {
    const KAM_Surface_ptr s(Sphere(1.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
    const KAM_StripChain good = Drop(s, {0.45, 0.5}, 0.2, 1);
    KAM_StripChain two = good;
    two.Append(good[0]);
    KAM_StripChain smooth;
    smooth.Append(EllipseHole(s, {0.5, 0.5}, 0.2, 0.15));
    KAM_StripChain empty;
    empty.Append(KAM_Strip_ptr());
    KAM_StripChain reflex;
    reflex.Append(DropHole(s, {0.45, 0.5}, 0.2, 60.0));
    reflex[0]->SetActiveOrder(1);
    struct Case {
        const char* name;
        KAM_StripChain chain;
        int degree;
        double factor;
        KAM_Point3d position;
    };
    const Case cases[] = {
        {"two strips", two, 0, 1.0, KAM_UNSET_POINT},
        {"no strip", KAM_StripChain(), 0, 1.0, KAM_UNSET_POINT},
        {"an empty strip", empty, 0, 1.0, KAM_UNSET_POINT},
        {"negative continuity", Drop(s, {0.45, 0.5}, 0.2, -1), 0, 1.0, KAM_UNSET_POINT},
        {"closing smoothly", smooth, 0, 1.0, KAM_UNSET_POINT},
        {"a reflex corner", reflex, 0, 1.0, KAM_UNSET_POINT},
        {"factor 0", good, 0, 0.0, KAM_UNSET_POINT},
        {"factor 2", good, 0, 2.0, KAM_UNSET_POINT},
        {"factor NaN", good, 0, nan, KAM_UNSET_POINT},
        {"degree above 32", good, 33, 1.0, KAM_UNSET_POINT},
        {"NaN centre", good, 0, 1.0, KAM_Point3d(nan, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_Surface_ptr> result;
        result.Append(KAM_Surface_ptr(s));
        EXPECT_FALSE(CreateSplitTrianglePatch(c.chain, c.position, KAM_UNSET_POINT, noReferences, result, c.degree,
                                              false, c.factor));
        EXPECT_EQ(result.GetCount(), 0);
        KAM_Surface_ptr corner;
        KAM_TriangleSurface_ptr a, b;
        EXPECT_FALSE(CreateTriangularBezierPatch(c.chain, c.position, KAM_UNSET_POINT, noReferences, corner, a, b,
                                                 c.degree, false, c.factor));
        EXPECT_FALSE(corner);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
    }
}

}  // namespace

namespace {

// Seeded drops with convex corners of 30 to 120 degrees on the sphere, the torus and the bicubic,
// tangent continuity asked, automatic degree and degree 7: every fill reported as made meets the
// surrounding surface within 0.5 degree along the whole boundary, has one tangent plane across its
// inner seams within 0.5 degree and does not fold.
TEST(SplitTrianglePatch, SeededConvexDropsAreG1) {
    auto Surroundings = []() {
        return std::vector<Surrounding>{{"bicubic", KAM_Surface_ptr(Bicubic()), {1.5, 1.5}, 0.4},
                                        {"sphere", KAM_Surface_ptr(Sphere(1.0)), {0.5, 0.5}, 0.2},
                                        {"torus", KAM_Surface_ptr(Torus(2.0, 0.75)), {0.5, 0.5}, 0.15}};
    };
    struct Trial {
        int index = 0;  // in the seed's draw
        int surface = 0, degree = 0;
        double radius = 0, corner = 0;
        KAM_Point2d centre;
        bool cv = false;
    };
    struct Outcome {
        bool filled = false;
        int count = 0;
        Worst w;
        double seamAngle = 0, turn[7] = {};
    };
    const std::vector<Surrounding> surfaces = Surroundings();
    std::mt19937 rng(35203);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Trial> trials;
    for (int trial = 0; trial < 24; ++trial) {
        Trial t;
        t.index = trial;
        t.surface = trial % 3;
        const Surrounding& s = surfaces[std::size_t(t.surface)];
        t.radius = s.radius * (0.5 + 0.5 * unit(rng));
        t.corner = 30.0 + 90.0 * unit(rng);
        const double x = s.centre.x + 0.2 * s.radius * (unit(rng) - 0.5);
        t.centre = KAM_Point2d(x, s.centre.y + 0.2 * s.radius * (unit(rng) - 0.5));
        t.degree = trial % 2 == 0 ? 0 : 7;
        t.cv = unit(rng) < 0.5;
        trials.push_back(t);
    }
    // The 24 trials with KAM_TEST_LONG=1; otherwise these 9 of seed 35203: the bicubic at the automatic
    // degree (0), the sphere at degree 7 (1), and every trial whose fill leaves the tangent plane once the
    // fill's own boundary angle goes unmeasured (2 4 8 10 14 20 22, sphere and torus).
    if (!kam_test::LongRun()) {
        static const int kSample[] = {0, 1, 2, 4, 8, 10, 14, 20, 22};
        std::vector<Trial> sample;
        for (int i : kSample) sample.push_back(trials[std::size_t(i)]);
        trials = sample;
    }
    // The trials are independent: each fills and measures on a surrounding surface of its own, on
    // worker threads.
    std::vector<Outcome> outcomes(trials.size());
    kam_test::ForEachCase(int(trials.size()), [&](int i) {
        const Trial& t = trials[std::size_t(i)];
        const Surrounding s = Surroundings()[std::size_t(t.surface)];
        const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
        KAM_StripChain chain;
        chain.Append(DropHole(s.surface, t.centre, t.radius, -t.corner));
        chain[0]->SetActiveOrder(1);
        KAM_ObjectArray<KAM_Surface_ptr> result;
        Outcome& o = outcomes[std::size_t(i)];
        o.filled = CreateSplitTrianglePatch(chain, KAM_UNSET_POINT, KAM_UNSET_POINT, noReferences, result, t.degree,
                                            t.cv, 1.0);
        o.count = result.GetCount();
        if (!o.filled || o.count != 7) return;
        o.w = MeasureBoundary(result, *s.surface);
        const std::vector<KAM_Surface_ptr> pieces = {result[0], result[1], result[2], result[3],
                                                     result[4], result[5], result[6]};
        o.seamAngle = patch_seams::LargestSeamAngleDegrees(pieces, 12, 1e-7);
        for (int k = 0; k < 7; ++k) o.turn[k] = patch_seams::LargestTurnDegrees(*result[k], 10);
    });
    int made = 0;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const Trial& t = trials[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(::testing::Message()
                     << surfaces[std::size_t(t.surface)].name << " trial " << t.index << " radius " << t.radius
                     << " corner " << t.corner << " degree " << t.degree << " cv " << t.cv);
        if (!o.filled) {
            EXPECT_EQ(o.count, 0);
            continue;
        }
        ++made;
        ASSERT_EQ(o.count, 7);
        EXPECT_LT(o.w.angle, 0.5);
        EXPECT_LT(o.w.gap, 1e-3 * t.radius);
        EXPECT_LT(o.seamAngle, 0.5);
        for (int k = 0; k < 7; ++k) EXPECT_LT(o.turn[k], 90.0) << k;
    }
    std::printf("split-triangle patch: %d of %zu seeded drops filled\n", made, trials.size());
}

}  // namespace
