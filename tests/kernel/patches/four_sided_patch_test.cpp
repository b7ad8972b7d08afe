// The four-sided hole patch: seams measured against the surface the hole was cut from, corner
// twists, the degree table and refused input.
#include "kernel/patches/four_sided_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/query_test_util.h"

namespace {

using namespace hole_fixtures;

// A slightly skewed quadrilateral of half-size h round c in the surface's parameter plane.
KAM_StripChain QuadHole(const KAM_Surface_ptr& s, const KAM_Point2d& c, double h, int continuity) {
    KAM_StripChain chain = PolygonHole(
        s, {{c.x - h, c.y - 0.9 * h}, {c.x + h, c.y - h}, {c.x + 0.9 * h, c.y + h}, {c.x - h, c.y + 0.95 * h}});
    for (int k = 0; k < chain.GetCount(); ++k) chain[k]->SetActiveOrder(continuity);
    return chain;
}

struct Worst {
    double gap = 0, angle = 0, curvature = 0;
};

// Worst seam figures over the four sides, 50 stations a side.
Worst MeasureAllSides(const KAM_Surface& patch, const KAM_Surface& surrounding) {
    Worst w;
    for (int edge = 0; edge < 4; ++edge) {
        const SeamMeasure m = MeasureSeam(patch, edge, surrounding, 50);
        w.gap = std::max(w.gap, m.maxGap);
        w.angle = std::max(w.angle, m.maxAngleDegrees);
        w.curvature = std::max(w.curvature, m.maxCurvatureRelative);
    }
    return w;
}

struct Surrounding {
    const char* name;
    KAM_Surface_ptr surface;
    KAM_Point2d centre;
};

std::vector<Surrounding> Surroundings() {
    // The bicubic hole stays inside one knot span, so its strips are polynomial there.
    return {{"bicubic", KAM_Surface_ptr(Bicubic()), {1.5, 1.5}},
            {"sphere", KAM_Surface_ptr(Sphere(1.5)), {0.5, 0.5}},
            {"torus", KAM_Surface_ptr(Torus(2.0, 0.75)), {0.5, 0.5}}};
}

// Position, tangent plane and curvature across each side, as asked, with and without cross
// variation, at degree 5 (the least that curvature allows, and unfaired). The bounds are the fits'
// accuracy on holes of this size; a positional patch leaves the tangent planes visibly off, which
// shows that the cross rows, not luck, give the match.
TEST(FourSidedPatch, MeetsTheSurroundingSurfaceAsAsked) {
    for (const Surrounding& s : Surroundings()) {
        Worst byContinuity[3];
        for (int continuity = 0; continuity <= 2; ++continuity) {
            for (bool cv : {false, true}) {
                SCOPED_TRACE(::testing::Message() << s.name << " G" << continuity << (cv ? " cross variation" : ""));
                const KAM_StripChain chain = QuadHole(s.surface, s.centre, 0.1, continuity);
                KAM_Surface_ptr patch;
                ASSERT_TRUE(CreateFourSidedPatch(chain, patch, 5, 5, cv));
                ASSERT_TRUE(patch);
                const Worst w = MeasureAllSides(*patch, *s.surface);
                EXPECT_LT(w.gap, 1e-6);
                if (continuity >= 1) {
                    EXPECT_LT(w.angle, 0.02);
                }
                if (continuity >= 2) {
                    EXPECT_LT(w.curvature, 0.03);
                }
                if (!cv) byContinuity[continuity] = w;
            }
        }
        EXPECT_GT(byContinuity[0].angle, 3.0 * byContinuity[1].angle) << s.name;
    }
}

// On a polynomial surface the first cross derivative is reproduced exactly: tangent planes agree
// to rounding and positions to the fit's rounding.
TEST(FourSidedPatch, TangencyIsExactOnAPolynomialSurface) {
    const KAM_Surface_ptr s(Bicubic());
    for (double h : {0.4, 0.2}) {
        const KAM_StripChain chain = QuadHole(s, {1.5, 1.5}, h, 1);
        KAM_Surface_ptr patch;
        ASSERT_TRUE(CreateFourSidedPatch(chain, patch, 0, 0, false));
        const Worst w = MeasureAllSides(*patch, *s);
        EXPECT_LT(w.gap, 1e-9) << h;
        EXPECT_LT(w.angle, 1e-5) << h;
    }
}

// The seam errors of a curved surround shrink fast with the hole: at least a factor 3 per halving
// for the figure each continuity controls, on the patch as built. The routine refuses exactly the
// sizes where that figure, by this test's measure, lies beyond its own tolerance (the largest hole
// at degree 5 misses the tangent plane), and keeps the others.
TEST(FourSidedPatch, SeamErrorsShrinkWithTheHole) {
    const KAM_Surface_ptr torus(Torus(2.0, 0.75));
    for (int continuity = 0; continuity <= 2; ++continuity) {
        double previous = 0.0;
        for (double h : {0.4, 0.2, 0.1, 0.05, 0.025}) {
            SCOPED_TRACE(::testing::Message() << "G" << continuity << " h " << h);
            const KAM_StripChain chain = QuadHole(torus, {0.5, 0.5}, h, continuity);
            KAM_Surface_ptr built;
            ASSERT_TRUE(hole_patch::BuildFourSidedPatch(chain, built, 5, 5, false, 0));
            const Worst w = MeasureAllSides(*built, *torus);
            const double figure = continuity == 0 ? w.gap : continuity == 1 ? w.angle : w.curvature;
            if (previous > 0.0) {
                EXPECT_LT(figure, previous / 3.0);
            }
            previous = figure;
            // The routine's own bounds (gap 1e-3, 0.4 degree, 2 %), with this measure's stations a
            // little looser for a success.
            const bool within =
                w.gap <= 1e-3 && (continuity < 1 || w.angle <= 0.4) && (continuity < 2 || w.curvature <= 0.02);
            const bool clearlyOff =
                w.gap > 1.2e-3 || (continuity >= 1 && w.angle > 0.5) || (continuity >= 2 && w.curvature > 0.025);
            KAM_Surface_ptr patch;
            const bool made = CreateFourSidedPatch(chain, patch, 5, 5, false);
            std::printf("four-sided G%d h %.3f: gap %.2e angle %.3f curvature %.3f %s\n", continuity, h, w.gap, w.angle,
                        w.curvature, made ? "made" : "refused");
            if (within) {
                EXPECT_TRUE(made);
            }
            if (clearlyOff) {
                EXPECT_FALSE(made);
            }
            if (!made) {
                EXPECT_FALSE(patch);
                EXPECT_FALSE(within);
            }
        }
    }
}

// At every corner the side functions are balanced: the derivative along side k - 1 of its cross
// derivative at its end and that of side k at its start sum to zero, so the corner twist is one.
TEST(FourSidedPatch, CornerTwistsAgreeFromBothSides) {
    for (const Surrounding& s : Surroundings()) {
        for (int continuity = 1; continuity <= 2; ++continuity) {
            for (bool cv : {false, true}) {
                SCOPED_TRACE(::testing::Message() << s.name << " G" << continuity << (cv ? " cv" : ""));
                const KAM_StripChain chain = QuadHole(s.surface, s.centre, 0.2, continuity);
                hole_patch::SideFrame f;
                ASSERT_TRUE(hole_patch::Begin(chain, 4, cv, f));
                hole_patch::BalanceCorners(f, false);
                for (int k = 0; k < 4; ++k) {
                    const int p = (k + 3) % 4;
                    const KAM_SurfaceDerivatives& rp = f.table(p, 1);
                    const KAM_SurfaceDerivatives& rk = f.table(k, 0);
                    const KAM_Point3d fromPrev = rp.SecondDerivativeInDirections(f.F[p][1], f.AlongVector(p)) +
                                                 f.F1[p][1].x * rp.su + f.F1[p][1].y * rp.sv;
                    const KAM_Point3d fromNext = rk.SecondDerivativeInDirections(f.F[k][0], f.AlongVector(k)) +
                                                 f.F1[k][0].x * rk.su + f.F1[k][0].y * rk.sv;
                    const double scale = Length(fromPrev) + Length(fromNext) + 1.0;
                    EXPECT_LT(Length(fromPrev + fromNext), 1e-12 * scale) << "corner " << k;
                }
            }
        }
    }
}

// The automatic degrees from cubic strips: 3 + 2 and 3 + 3 for tangency, 3 + 4 and 3 + 5 for
// curvature, without and with cross variation; given degrees below 2c + 1 are raised to it.
TEST(FourSidedPatch, DegreeTable) {
    const KAM_Surface_ptr s(Bicubic());
    struct Case {
        int continuity, degreeU, degreeV;
        bool cv;
        int wantU, wantV;
    };
    const Case cases[] = {
        {0, 0, 0, false, 3, 3}, {1, 0, 0, false, 5, 5}, {1, 0, 0, true, 6, 6},  {2, 0, 0, false, 7, 7},
        {2, 0, 0, true, 8, 8},  {2, 3, 6, false, 5, 6}, {1, 2, 0, false, 3, 5}, {0, 1, 2, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "G" << c.continuity << " degrees " << c.degreeU << " " << c.degreeV << (c.cv ? " cv" : ""));
        const KAM_StripChain chain = QuadHole(s, {1.5, 1.5}, 0.3, c.continuity);
        ASSERT_EQ(chain[0]->GetKnotVector().Degree(), 3);
        KAM_Surface_ptr built;
        ASSERT_TRUE(hole_patch::BuildFourSidedPatch(chain, built, c.degreeU, c.degreeV, c.cv, 0));
        KAM_Surface_ptr patch;
        const bool made = CreateFourSidedPatch(chain, patch, c.degreeU, c.degreeV, c.cv);
        if (!made) {
            // Refused: by this test's measure the patch as built misses the boundary. Degree 1 across
            // makes two sides straight chords of strips that bend by more than the gap tolerance.
            EXPECT_FALSE(patch);
            const Worst w = MeasureAllSides(*built, *s);
            EXPECT_TRUE(w.gap > 1e-3 || (c.continuity >= 1 && w.angle > 0.4) ||
                        (c.continuity >= 2 && w.curvature > 0.02))
                << w.gap << " " << w.angle << " " << w.curvature;
            patch = built;
        } else if (c.degreeU != 0 && c.degreeV != 0) {
            // Asked degrees are not raised, so the made patch is the one built.
            EXPECT_EQ(MeasureAllSides(*patch, *s).gap, MeasureAllSides(*built, *s).gap);
        }
        KAM_NurbsSurface_ptr nurbs;
        nurbs = patch;
        ASSERT_TRUE(nurbs);
        EXPECT_EQ(nurbs->Degree(0), c.wantU);
        EXPECT_EQ(nurbs->Degree(1), c.wantV);
        EXPECT_EQ(nurbs->Count(0), c.wantU + 1);
        EXPECT_EQ(nurbs->Count(1), c.wantV + 1);
    }
}

// A side of mixed continuity: the tangent sides keep their tangent planes while a positional side
// only meets in position, and the corners between them stay shared.
TEST(FourSidedPatch, MixedContinuityPerSide) {
    const KAM_Surface_ptr s(Sphere(1.5));
    KAM_StripChain chain = QuadHole(s, {0.5, 0.5}, 0.1, 1);
    chain[2]->SetActiveOrder(0);
    KAM_Surface_ptr patch;
    ASSERT_TRUE(CreateFourSidedPatch(chain, patch, 0, 0, false));
    for (int edge = 0; edge < 4; ++edge) {
        const SeamMeasure m = MeasureSeam(*patch, edge, *s, 50);
        EXPECT_LT(m.maxGap, 2e-5) << edge;
        if (edge == 0) {
            EXPECT_LT(m.maxAngleDegrees, 0.05);
        }
    }
}

TEST(FourSidedPatch, RefusedInputGivesNoPatch) {
    const KAM_Surface_ptr s(Sphere(1.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto quad = [&](int continuity) { return QuadHole(s, {0.5, 0.5}, 0.1, continuity); };
    auto replace = [&](KAM_StripChain chain, int k, const KAM_Strip_ptr& strip) {
        chain[k] = strip;
        return chain;
    };
    const KAM_StripChain good = quad(1);
    const KAM_Point3d a = good[1]->PointAt(good[1]->Domain().Min(), 0),
                      b = good[1]->PointAt(good[1]->Domain().Max(), 0);
    const KAM_Curve3d_ptr line = query_test::MakeCurve3d(1, {0, 1}, {a, b});
    auto domainStrip = [&](KAM_Interval d) {
        KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new DomainStrip(line, d));
        strip->SetActiveOrder(0);
        return strip;
    };
    const KAM_StripChain three = PolygonHole(s, {{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.6}});
    const KAM_StripChain five = PolygonHole(s, {{0.4, 0.4}, {0.6, 0.4}, {0.65, 0.55}, {0.5, 0.6}, {0.35, 0.55}});
    const KAM_StripChain shifted = QuadHole(s, {0.52, 0.5}, 0.1, 1);
    KAM_StripChain withNaN = quad(1);
    withNaN[3] = KAM_Strip_ptr::Adopt(
        new KAM_CurveStrip(query_test::MakeCurve3d(1, {0, 1}, {withNaN[3]->PointAtStart(), {nan, 0, 0}})));
    struct Case {
        const char* name;
        KAM_StripChain chain;
        int degree;
    };
    const Case cases[] = {
        {"three strips", three, 0},
        {"five strips", five, 0},
        {"every continuity negative", quad(-1), 0},
        {"an empty strip", replace(good, 2, KAM_Strip_ptr()), 0},
        {"zero-length domain", replace(good, 1, domainStrip(KAM_Interval(0.5, 0.5))), 0},
        {"unset domain", replace(good, 1, domainStrip(KAM_Interval())), 0},
        {"strips that do not close", replace(good, 1, shifted[1]), 0},
        {"degree above 32", good, 33},
        {"a NaN point", withNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Surface_ptr patch;
        EXPECT_FALSE(CreateFourSidedPatch(c.chain, patch, c.degree, c.degree, false));
        EXPECT_FALSE(patch);
        KAM_ObjectArray<KAM_Surface_ptr> result;
        result.Append(KAM_Surface_ptr(s));
        EXPECT_FALSE(CreateFourSidedPatchSurface(c.chain, result, c.degree, c.degree, false));
        EXPECT_EQ(result.GetCount(), 0);
    }
    KAM_ObjectArray<KAM_Surface_ptr> result;
    ASSERT_TRUE(CreateFourSidedPatchSurface(good, result, 0, 0, false));
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_TRUE(result[0]);
}

// Fairing of the side fits: none below degree 6, always from degree 8, and between them only for
// a strip that is not one NURBS span of at most the patch degree.
TEST(FourSidedPatch, FairingWeightTable) {
    const KAM_Strip_ptr oneSpan = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(
        query_test::MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}})));
    const KAM_Strip_ptr twoSpans = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(
        query_test::MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}})));
    const KAM_Strip_ptr notNurbs =
        PolygonHole(KAM_Surface_ptr(Torus(2.0, 0.75)), {{0.4, 0.4}, {0.6, 0.45}, {0.5, 0.6}})[0];
    ASSERT_FALSE(notNurbs->HasNurbsForm());
    struct Case {
        const KAM_Strip_ptr* strip;
        int p;
        double want;
    };
    const Case cases[] = {{&twoSpans, 5, 0.0},  {&oneSpan, 6, 0.0},  {&oneSpan, 7, 0.0}, {&twoSpans, 6, 0.01},
                          {&notNurbs, 7, 0.01}, {&oneSpan, 8, 0.01}, {&notNurbs, 3, 0.0}};
    for (const Case& c : cases) EXPECT_EQ(hole_patch::FairingWeight(**c.strip, c.p), c.want) << c.p;
    // A single span of a degree above the patch's is faired.
    const KAM_Strip_ptr septic = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(query_test::MakeCurve3d(
        7, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1},
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 0, 0}, {7, 0, 0}})));
    EXPECT_EQ(hole_patch::FairingWeight(*septic, 6), 0.01);
    EXPECT_EQ(hole_patch::FairingWeight(*septic, 7), 0.0);
}

}  // namespace
