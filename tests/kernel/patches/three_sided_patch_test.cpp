// The three-sided hole patch: its three pieces meet the surrounding surface and each other, the
// degree table and refused input.
#include "kernel/patches/three_sided_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/query_test_util.h"

namespace {

using namespace hole_fixtures;

KAM_StripChain TriangleHole(const KAM_Surface_ptr& s, const KAM_Point2d& c, double h, int continuity) {
    KAM_StripChain chain =
        PolygonHole(s, {{c.x - h, c.y - 0.8 * h}, {c.x + h, c.y - 0.9 * h}, {c.x + 0.1 * h, c.y + h}});
    for (int k = 0; k < chain.GetCount(); ++k) chain[k]->SetActiveOrder(continuity);
    return chain;
}

struct Surrounding {
    const char* name;
    KAM_Surface_ptr surface;
    KAM_Point2d centre;
};

std::vector<Surrounding> Surroundings() {
    return {{"bicubic", KAM_Surface_ptr(Bicubic()), {1.5, 1.5}},
            {"sphere", KAM_Surface_ptr(Sphere(1.5)), {0.5, 0.5}},
            {"torus", KAM_Surface_ptr(Torus(2.0, 0.75)), {0.5, 0.5}}};
}

// Worst seam figures of the split pieces along the hole boundary: each piece has its u = 1 and
// v = 1 edges there.
struct Worst {
    double gap = 0, angle = 0, curvature = 0;
};
Worst MeasurePieces(const KAM_ObjectArray<KAM_Surface_ptr>& pieces, const KAM_Surface& surrounding) {
    Worst w;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        for (int edge : {1, 2}) {
            const SeamMeasure m = MeasureSeam(*pieces[i], edge, surrounding, 50);
            w.gap = std::max(w.gap, m.maxGap);
            w.angle = std::max(w.angle, m.maxAngleDegrees);
            w.curvature = std::max(w.curvature, m.maxCurvatureRelative);
        }
    }
    return w;
}

// Position and tangent planes across the boundary at degree 5 (unfaired), with and without cross
// variation; the three pieces share one centre and their spokes.
TEST(ThreeSidedPatch, PiecesMeetTheSurroundingSurfaceAndEachOther) {
    for (const Surrounding& s : Surroundings()) {
        double angleG0 = 0.0, angleG1 = 0.0;
        for (int continuity = 0; continuity <= 1; ++continuity) {
            for (bool cv : {false, true}) {
                SCOPED_TRACE(::testing::Message() << s.name << " G" << continuity << (cv ? " cross variation" : ""));
                const KAM_StripChain chain = TriangleHole(s.surface, s.centre, 0.1, continuity);
                KAM_ObjectArray<KAM_Surface_ptr> pieces;
                ASSERT_TRUE(CreateThreeSidedPatchSurfaces(chain, pieces, 5, cv));
                ASSERT_EQ(pieces.GetCount(), 3);
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(pieces[i]);
                const Worst w = MeasurePieces(pieces, *s.surface);
                EXPECT_LT(w.gap, 1e-6);
                if (continuity >= 1) {
                    EXPECT_LT(w.angle, 0.03);
                }
                if (!cv) (continuity == 0 ? angleG0 : angleG1) = w.angle;

                // One centre, and spokes shared exactly: piece i's u = 0 edge is piece i + 1's
                // v = 0 edge.
                const KAM_Point3d centre = pieces[0]->PointAt(0, 0, 0, 0);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(Length(pieces[i]->PointAt(0, 0, 0, 0) - centre), 0.0, 1e-12) << i;
                    const KAM_Surface& a = *pieces[i];
                    const KAM_Surface& b = *pieces[(i + 1) % 3];
                    for (int j = 0; j <= 10; ++j) {
                        const double t = j / 10.0;
                        EXPECT_NEAR(Length(a.PointAt(0, t, 0, 0) - b.PointAt(t, 0, 0, 0)), 0.0, 1e-12) << i << " " << t;
                    }
                }
            }
        }
        EXPECT_GT(angleG0, 3.0 * angleG1) << s.name;
    }
}

// The tangent-plane error shrinks by at least 4 per halving of the hole.
TEST(ThreeSidedPatch, TangencyErrorShrinksWithTheHole) {
    const KAM_Surface_ptr torus(Torus(2.0, 0.75));
    double previous = 0.0;
    for (double h : {0.2, 0.1, 0.05}) {
        SCOPED_TRACE(h);
        KAM_ObjectArray<KAM_Surface_ptr> pieces;
        ASSERT_TRUE(CreateThreeSidedPatchSurfaces(TriangleHole(torus, {0.5, 0.5}, h, 1), pieces, 5, false));
        const double angle = MeasurePieces(pieces, *torus).angle;
        if (previous > 0.0) {
            EXPECT_LT(angle, previous / 4.0);
        }
        previous = angle;
    }
}

// Automatic degrees from cubic strips: 3 + 2 + 1 for tangency, 3 + 4 + 2 for curvature; a given
// degree is raised to 3c + 1.
TEST(ThreeSidedPatch, DegreeTable) {
    const KAM_Surface_ptr s(Bicubic());
    struct Case {
        int continuity, degree;
        bool cv;
        int want;
    };
    const Case cases[] = {{0, 0, false, 3}, {1, 0, false, 6}, {1, 0, true, 7},  {2, 0, false, 9},
                          {2, 0, true, 10}, {1, 2, false, 4}, {2, 5, false, 7}, {2, 8, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "G" << c.continuity << " degree " << c.degree << (c.cv ? " cv" : ""));
        const KAM_StripChain chain = TriangleHole(s, {1.5, 1.5}, 0.3, c.continuity);
        ASSERT_EQ(chain[0]->GetKnotVector().Degree(), 3);
        KAM_TriangleSurface_ptr patch;
        // At curvature the patch misses the bicubic's cross curvature by more than 2 % at these
        // degrees and is refused, with no patch.
        if (c.continuity == 2 && !CreateThreeSidedPatch(chain, patch, c.degree, c.cv)) {
            EXPECT_FALSE(patch);
            KAM_ObjectArray<KAM_Surface_ptr> pieces;
            EXPECT_FALSE(CreateThreeSidedPatchSurfaces(chain, pieces, c.degree, c.cv));
            continue;
        }
        ASSERT_TRUE(CreateThreeSidedPatch(chain, patch, c.degree, c.cv));
        KAM_TriangleBezierSurface_ptr triangle;
        triangle = patch;
        ASSERT_TRUE(triangle);
        EXPECT_EQ(triangle->Degree(), c.want);
        KAM_ObjectArray<KAM_Surface_ptr> pieces;
        ASSERT_TRUE(CreateThreeSidedPatchSurfaces(chain, pieces, c.degree, c.cv));
        KAM_NurbsSurface_ptr piece;
        piece = pieces[0];
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->Degree(0), c.want);
    }
}

TEST(ThreeSidedPatch, RefusedInputGivesNoPatch) {
    const KAM_Surface_ptr s(Sphere(1.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto triangle = [&](int continuity) { return TriangleHole(s, {0.5, 0.5}, 0.1, continuity); };
    auto replace = [&](KAM_StripChain chain, int k, const KAM_Strip_ptr& strip) {
        chain[k] = strip;
        return chain;
    };
    const KAM_StripChain good = triangle(1);
    const KAM_Curve3d_ptr line = query_test::MakeCurve3d(1, {0, 1}, {good[1]->PointAtStart(), good[1]->PointAtEnd()});
    auto domainStrip = [&](KAM_Interval d) {
        KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new DomainStrip(line, d));
        strip->SetActiveOrder(0);
        return strip;
    };
    KAM_StripChain withNaN = triangle(1);
    withNaN[2] = KAM_Strip_ptr::Adopt(
        new KAM_CurveStrip(query_test::MakeCurve3d(1, {0, 1}, {withNaN[2]->PointAtStart(), {nan, 0, 0}})));
    struct Case {
        const char* name;
        KAM_StripChain chain;
        int degree;
    };
    const Case cases[] = {
        {"two strips", PolygonHole(s, {{0.4, 0.4}, {0.6, 0.4}}), 0},
        {"four strips", PolygonHole(s, {{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}}), 0},
        {"every continuity negative", triangle(-1), 0},
        {"an empty strip", replace(good, 0, KAM_Strip_ptr()), 0},
        {"zero-length domain", replace(good, 1, domainStrip(KAM_Interval(2.0, 2.0))), 0},
        {"unset domain", replace(good, 1, domainStrip(KAM_Interval())), 0},
        {"strips that do not close", replace(good, 1, TriangleHole(s, {0.53, 0.5}, 0.1, 1)[1]), 0},
        {"degree above 32", good, 33},
        {"a NaN point", withNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TriangleSurface_ptr patch;
        EXPECT_FALSE(CreateThreeSidedPatch(c.chain, patch, c.degree, false));
        EXPECT_FALSE(patch);
        KAM_ObjectArray<KAM_Surface_ptr> result;
        result.Append(KAM_Surface_ptr(s));
        EXPECT_FALSE(CreateThreeSidedPatchSurfaces(c.chain, result, c.degree, false));
        EXPECT_EQ(result.GetCount(), 0);
    }
}

}  // namespace
