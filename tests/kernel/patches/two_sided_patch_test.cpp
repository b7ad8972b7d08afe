// Two-sided patch on lens holes cut from known surfaces: seams against the surrounding surface,
// inner edges and star points between the four patches, given stars, and refused input.
#include "kernel/patches/two_sided_patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/patch_measure.h"
#include "tests/support/hole_fixtures.h"

namespace {

using namespace hole_fixtures;

constexpr double kDeg = 180.0 / 3.14159265358979323846;
// A boundary third fitted by one polynomial span of degree p >= 3 keeps within this fraction of
// the hole's half width from the surrounding surface on these holes.
constexpr double kFitGap = 1e-3;
// With position-only boundary rows the inner edges' normals at the boundary follow the tangents of
// two independently fitted thirds, which agree only to the fits' accuracy.
constexpr double kPositionOnlyInnerAngle = 1.5;

// A lens of the parameter plane round c: corner 0 at c - (a, 0), corner 1 at c + (a, 0), strip 0
// the lower arc (bulge h0 below), strip 1 the upper one (bulge h1 above), so that the chain runs
// counter-clockwise. A cubic arc per side; `smooth` makes both arcs leave the corners vertically,
// so that the loop closes without corners.
KAM_StripChain LensHole(const KAM_Surface_ptr& surface, const KAM_Point2d& c, double a, double h0, double h1, int order,
                        bool smooth = false) {
    const KAM_Point2d c0(c.x - a, c.y), c1(c.x + a, c.y);
    const double in = smooth ? 0.0 : 0.45 * a;
    const std::vector<KAM_Point2d> lower = {c0, {c0.x + in, c.y - h0}, {c1.x - in, c.y - h0}, c1};
    const std::vector<KAM_Point2d> upper = {c1, {c1.x - in, c.y + h1}, {c0.x + in, c.y + h1}, c0};
    KAM_StripChain chain;
    for (const auto* side : {&lower, &upper}) {
        const KAM_Array<KAM_Point2d> cvs = List<KAM_Point2d>(*side);
        const KAM_Curve2d_ptr curve =
            KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, {0, 0, 0, 1, 1, 1}), &cvs, nullptr));
        KAM_Strip_ptr strip = StripOnSurface(surface, curve);
        strip->SetActiveOrder(order);
        chain.Append(strip);
    }
    return chain;
}

const KAM_Point3d kNone[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};

struct Surroundings {
    const char* name;
    KAM_NurbsSurface_ptr surface;
    KAM_Point2d centre;
    double a, h0, h1;
};

// Lenses whose corners turn by about 60 degrees in space (the torus's v runs about three times
// faster than its u); the bicubic's lies inside one knot span, where the surface is smooth to all
// orders.
std::vector<Surroundings> KnownSurfaces() {
    return {{"bicubic", Bicubic(), {1.5, 1.45}, 0.42, 0.3, 0.35},
            {"sphere", Sphere(), {0.5, 0.5}, 0.3, 0.2, 0.25},
            {"torus", Torus(), {0.45, 0.55}, 0.35, 0.08, 0.07}};
}

KAM_Point2d EdgeParameter(int side, double s) {
    switch (side) {
        case 0: return {s, 0.0};
        case 1: return {1.0, s};
        case 2: return {s, 1.0};
        default: return {0.0, s};
    }
}

// The largest angle between the normal lines of two patches along a shared edge, each edge given
// by (result, side, reversed), and the largest gap between their points.
void MeasureInnerEdge(const KAM_ArrayHolder<KAM_Surface_ptr>& r, int s0, int side0, int s1, int side1, bool reversed,
                      int stations, double& angle, double& gap) {
    angle = 0.0;
    gap = 0.0;
    for (int i = 0; i < stations; ++i) {
        const double s = double(i) / (stations - 1);
        const KAM_Point2d p0 = EdgeParameter(side0, s), p1 = EdgeParameter(side1, reversed ? 1.0 - s : s);
        Partials a, b;
        ASSERT_TRUE(EvaluatePartials(*r[s0], p0.x, p0.y, a));
        ASSERT_TRUE(EvaluatePartials(*r[s1], p1.x, p1.y, b));
        gap = std::max(gap, Length(a.s - b.s));
        const KAM_Point3d na = UnitNormal(a), nb = UnitNormal(b);
        angle = std::max(angle, std::atan2(Length(CrossProduct3d(na, nb)), std::fabs(DotProduct3d(na, nb))) * kDeg);
    }
}

// Control points of a patch along one of its sides, from u = 0 or v = 0 upwards.
std::vector<KAM_Point3d> SideCVs(const KAM_Surface_ptr& surface, int side, bool reversed) {
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(surface);
    std::vector<KAM_Point3d> out;
    if (!s) return out;
    const int p = s->Degree(0);
    for (int k = 0; k <= p; ++k) {
        const int m = reversed ? p - k : k;
        KAM_Point3d q;
        const int i = side == 0 || side == 2 ? m : (side == 1 ? p : 0);
        const int j = side == 1 || side == 3 ? m : (side == 2 ? p : 0);
        EXPECT_TRUE(s->GetCV(i, j, q));
        out.push_back(q);
    }
    return out;
}

// The inner edges as (result, side) pairs; the middle edge runs in opposite senses.
struct InnerEdge {
    int s0, side0, s1, side1;
    bool reversed;
};
const InnerEdge kInnerEdges[] = {
    {0, 0, 3, 2, false}, {0, 3, 2, 0, false}, {1, 0, 2, 2, false}, {1, 3, 3, 0, false}, {2, 3, 3, 3, true}};
// Boundary edges as (result, side): each strip's thirds.
const int kBoundaryEdges[][2] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {3, 1}};

// A curvature fill the routine refused: at every degree it would have tried, the patches as built
// miss the strips' normal curvature across the boundary by this test's measure (41 stations a
// third; a little under the routine's 2 %, since the stations differ).
void ExpectCurvatureMissedAsBuilt(const KAM_StripChain& strips, const KAM_Surface& surface, int degree,
                                  bool crossVariation) {
    double best = 1e300;
    for (int raise = 0; raise <= (degree == 0 ? kPatchAutomaticDegreeRaise : 0); ++raise) {
        KAM_ArrayHolder<KAM_Surface_ptr> built;
        if (!BuildTwoSidedPatch(strips, kNone, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), built, degree,
                                crossVariation, 1.0, raise))
            continue;
        double worst = 0.0;
        for (const auto& e : kBoundaryEdges)
            worst = std::max(worst, MeasureSeam(*built[e[0]], e[1], surface, 41).maxCurvatureRelative);
        best = std::min(best, worst);
    }
    std::printf("two-sided refused at curvature: least miss as built %.4f\n", best);
    EXPECT_GT(best, 0.015);
}

TEST(TwoSidedPatch, MeetsTheSurroundingSurfaceAndItselfOnKnownSurfaces) {
    struct Case {
        int c;
        bool crossVariation;
        int degree;
    };
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {1, true, 0}, {2, false, 0}, {2, true, 0}, {1, false, 6}};
    for (const Surroundings& sur : KnownSurfaces()) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message()
                         << sur.name << " c " << k.c << (k.crossVariation ? " crossed" : "") << " degree " << k.degree);
            const KAM_StripChain strips =
                LensHole(KAM_Surface_ptr(sur.surface), sur.centre, sur.a, sur.h0, sur.h1, k.c);
            KAM_ArrayHolder<KAM_Surface_ptr> results;
            if (!CreateTwoSidedPatch(strips, kNone, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results, k.degree,
                                     k.crossVariation, 1.0)) {
                ASSERT_EQ(k.c, 2);
                ExpectCurvatureMissedAsBuilt(strips, *sur.surface, k.degree, k.crossVariation);
                continue;
            }
            ASSERT_EQ(results.GetCount(), 4);
            const KAM_NurbsSurface* first = KAM_KindCast<KAM_NurbsSurface>(results[0]);
            ASSERT_TRUE(first);
            const int p = first->Degree(0);
            EXPECT_GE(p, std::max(3, k.c + 2));
            if (k.degree > 0) {
                EXPECT_EQ(p, k.degree);
            }
            for (int i = 0; i < 4; ++i) {
                const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(results[i]);
                ASSERT_TRUE(s);
                EXPECT_EQ(s->Degree(0), p);
                EXPECT_EQ(s->Degree(1), p);
                EXPECT_EQ(s->Count(0), p + 1);
                EXPECT_FALSE(s->IsRational());
                EXPECT_EQ(results[i]->RefCount(), 1);
            }
            // Seams against the surrounding surface, 30 stations on each third.
            for (const auto& e : kBoundaryEdges) {
                SCOPED_TRACE(::testing::Message() << "result " << e[0] << " side " << e[1]);
                const SeamMeasure m = MeasureSeam(*results[e[0]], e[1], *sur.surface, 30);
                EXPECT_LE(m.maxGap, kFitGap * sur.a);
                if (k.c >= 1) {
                    EXPECT_LE(m.maxAngleDegrees, 0.5);
                }
                // Curvature on the middle thirds; the corner patches' twists rest on the strips'
                // mixed partials (see CornerPatchesMatchCurvature).
                if (k.c >= 2 && e[0] >= 2) {
                    EXPECT_LE(m.maxCurvatureRelative, 0.02);
                }
                // The thirds' ends are fitted exactly.
                const SeamMeasure ends = MeasureSeam(*results[e[0]], e[1], *sur.surface, 2);
                EXPECT_LE(ends.maxGap, 1e-9);
            }
            // Inner edges: one control polygon, one tangent plane.
            for (const InnerEdge& e : kInnerEdges) {
                SCOPED_TRACE(::testing::Message() << "inner edge " << e.s0 << "/" << e.side0);
                EXPECT_EQ(SideCVs(results[e.s0], e.side0, false), SideCVs(results[e.s1], e.side1, e.reversed));
                double angle = 0, gap = 0;
                MeasureInnerEdge(results, e.s0, e.side0, e.s1, e.side1, e.reversed, 30, angle, gap);
                EXPECT_LE(gap, 1e-12);
                EXPECT_LE(angle, k.c == 0 ? kPositionOnlyInnerAngle : 0.5);
            }
            // Star g is [0][0] of result g, [0][0] of the middle patch of strip g' and [0][p] of that
            // of strip g, with one tangent plane there.
            for (int g = 0; g < 2; ++g) {
                SCOPED_TRACE(::testing::Message() << "star " << g);
                const int mine = g == 0 ? 3 : 2, other = g == 0 ? 2 : 3;
                const std::vector<KAM_Point3d> a = SideCVs(results[g], 0, false);
                EXPECT_EQ(a.front(), SideCVs(results[other], 0, false).front());
                EXPECT_EQ(a.front(), SideCVs(results[mine], 2, false).front());
                Partials pg, po, pm;
                ASSERT_TRUE(EvaluatePartials(*results[g], 0, 0, pg));
                ASSERT_TRUE(EvaluatePartials(*results[other], 0, 0, po));
                ASSERT_TRUE(EvaluatePartials(*results[mine], 0, 1, pm));
                for (const Partials* q : {&po, &pm}) {
                    const KAM_Point3d n0 = UnitNormal(pg), n1 = UnitNormal(*q);
                    EXPECT_LE(std::atan2(Length(CrossProduct3d(n0, n1)), std::fabs(DotProduct3d(n0, n1))) * kDeg, 0.5);
                }
            }
        }
    }
}

TEST(TwoSidedPatch, SeededLensesKeepTangencyEverywhere) {
    // Lenses of random size, bulges and corner angles on the bicubic, G1 at every seam.
    const KAM_NurbsSurface_ptr surface = Bicubic();
    std::mt19937 rng(2601);
    std::uniform_real_distribution<double> centre(1.2, 1.8), half(0.4, 1.0), bulge(0.15, 0.8);
    for (int trial = 0; trial < 12; ++trial) {
        const double cx = centre(rng);
        const double cy = centre(rng);
        const double a = half(rng);
        const double h0 = bulge(rng);
        const double h1 = bulge(rng);
        const int c = 1 + trial % 2;
        SCOPED_TRACE(::testing::Message()
                     << "trial " << trial << " c " << c << " a " << a << " h " << h0 << ", " << h1);
        const KAM_StripChain strips = LensHole(KAM_Surface_ptr(surface), {cx, cy}, a, h0, h1, c);
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        if (!CreateTwoSidedPatch(strips, kNone, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results, 0,
                                 trial % 3 == 0, 1.0)) {
            ASSERT_EQ(c, 2);
            ExpectCurvatureMissedAsBuilt(strips, *surface, 0, trial % 3 == 0);
            continue;
        }
        for (const auto& e : kBoundaryEdges) {
            const SeamMeasure m = MeasureSeam(*results[e[0]], e[1], *surface, 30);
            EXPECT_LE(m.maxAngleDegrees, 0.5) << "result " << e[0] << " side " << e[1];
        }
        for (const InnerEdge& e : kInnerEdges) {
            double angle = 0, gap = 0;
            MeasureInnerEdge(results, e.s0, e.side0, e.s1, e.side1, e.reversed, 30, angle, gap);
            EXPECT_LE(angle, 0.5) << "inner edge " << e.s0 << "/" << e.side0;
        }
    }
}

TEST(TwoSidedPatch, GivenStarsAreMetAndReportedByTheFirstTwoResults) {
    const KAM_NurbsSurface_ptr sphere = Sphere();
    const KAM_StripChain strips = LensHole(KAM_Surface_ptr(sphere), {0.5, 0.5}, 0.3, 0.2, 0.25, 1);
    KAM_ArrayHolder<KAM_Surface_ptr> free;
    ASSERT_TRUE(CreateTwoSidedPatch(strips, kNone, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), free, 0, false, 1.0));
    Partials s0, s1;
    ASSERT_TRUE(EvaluatePartials(*free[0], 0, 0, s0));
    ASSERT_TRUE(EvaluatePartials(*free[1], 0, 0, s1));
    // Positions moved off the free ones, normals tilted from the free ones by 10 degrees.
    const KAM_Point3d positions[2] = {s0.s + KAM_Point3d(0.01, -0.02, 0.015), s1.s + KAM_Point3d(-0.01, 0.01, 0.02)};
    KAM_Point3d normals[2];
    const Partials* frees[2] = {&s0, &s1};
    for (int g = 0; g < 2; ++g) {
        const KAM_Point3d n = UnitNormal(*frees[g]);
        KAM_Point3d t = frees[g]->su;
        t = (1.0 / Length(t)) * t;
        normals[g] = std::cos(10.0 / kDeg) * n + std::sin(10.0 / kDeg) * t;
    }
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode == 0 ? "positions" : mode == 1 ? "normals" : "both");
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        ASSERT_TRUE(CreateTwoSidedPatch(strips, mode != 1 ? positions : kNone, mode != 0 ? normals : kNone,
                                        KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results, 0, false, 1.0));
        for (int g = 0; g < 2; ++g) {
            Partials q;
            ASSERT_TRUE(EvaluatePartials(*results[g], 0, 0, q));
            if (mode != 1) {
                EXPECT_EQ(q.s, positions[g]);
            }
            if (mode != 0) {
                const KAM_Point3d n = UnitNormal(q);
                EXPECT_LE(
                    std::atan2(Length(CrossProduct3d(n, normals[g])), std::fabs(DotProduct3d(n, normals[g]))) * kDeg,
                    0.1);
            }
            // The three patches still share the star and its tangent plane.
            for (const InnerEdge& e : kInnerEdges) {
                double angle = 0, gap = 0;
                MeasureInnerEdge(results, e.s0, e.side0, e.s1, e.side1, e.reversed, 30, angle, gap);
                EXPECT_LE(angle, 0.5) << "inner edge " << e.s0 << "/" << e.side0;
            }
        }
    }
}

TEST(TwoSidedPatch, FreeStarsAreProjectedOntoSurfacesOnly) {
    const KAM_NurbsSurface_ptr sphere = Sphere();
    const KAM_StripChain strips = LensHole(KAM_Surface_ptr(sphere), {0.5, 0.5}, 0.3, 0.2, 0.25, 1);
    auto starOf = [&](const KAM_ArrayHolder<KAM_Geometry3d_ptr>& refs, KAM_Point3d& star) {
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        ASSERT_TRUE(CreateTwoSidedPatch(strips, kNone, kNone, refs, results, 0, false, 1.0));
        Partials q;
        ASSERT_TRUE(EvaluatePartials(*results[0], 0, 0, q));
        star = q.s;
    };
    KAM_Point3d none, curvesOnly, onSphere;
    starOf(KAM_ArrayHolder<KAM_Geometry3d_ptr>(), none);
    KAM_ArrayHolder<KAM_Geometry3d_ptr> curves;
    curves.Append(KAM_Geometry3d_ptr(strips[0]));
    starOf(curves, curvesOnly);
    EXPECT_EQ(none, curvesOnly);
    KAM_ArrayHolder<KAM_Geometry3d_ptr> surfaces;
    surfaces.Append(KAM_Geometry3d_ptr(sphere));
    starOf(surfaces, onSphere);
    EXPECT_NEAR(Length(onSphere), 1.0, 1e-9);
    EXPECT_GT(Length(onSphere - none), 1e-6);
}

// A strip whose domain or validity is broken on purpose.
class BrokenStrip : public KAM_CurveOnSurfaceStrip {
public:
    enum class Fault { kUnsetDomain, kNanDomain, kEmptyDomain, kInvalid };
    BrokenStrip(const KAM_CurveOnSurfaceStrip& base, Fault fault) : KAM_CurveOnSurfaceStrip(base), m_fault(fault) {}
    KAM_Interval Domain() const override {
        const KAM_Interval d = KAM_CurveOnSurfaceStrip::Domain();
        switch (m_fault) {
            case Fault::kUnsetDomain: return KAM_Interval(d.Min(), KAM_UNSET_VALUE);
            case Fault::kNanDomain: return KAM_Interval(std::nan(""), d.Max());
            case Fault::kEmptyDomain: return KAM_Interval(d.Min(), d.Min());
            default: return d;
        }
    }
    bool IsValid() const override { return m_fault != Fault::kInvalid && KAM_CurveOnSurfaceStrip::IsValid(); }

private:
    Fault m_fault;
};

TEST(TwoSidedPatch, RefusesBadInputWithNoResults) {
    const KAM_NurbsSurface_ptr surface = Bicubic();
    const KAM_Surface_ptr base(surface);
    auto lens = [&](int order) { return LensHole(base, {1.5, 1.5}, 0.8, 0.5, 0.6, order); };
    auto broken = [&](BrokenStrip::Fault fault) {
        KAM_StripChain chain = lens(1);
        const KAM_CurveOnSurfaceStrip* s = KAM_KindCast<KAM_CurveOnSurfaceStrip>(chain[1]);
        EXPECT_TRUE(s);
        KAM_Strip_ptr b = KAM_Strip_ptr::Adopt(new BrokenStrip(*s, fault));
        b->SetActiveOrder(1);
        (*chain)[1] = b;
        return chain;
    };
    KAM_StripChain one = lens(1);
    one->SetCount(1);
    KAM_StripChain three = lens(1);
    three.Append(three[0]);
    KAM_StripChain none = lens(-1);
    KAM_StripChain withEmpty = lens(1);
    (*withEmpty)[0] = KAM_Strip_ptr();
    const KAM_Point3d nan(std::nan(""), 0.0, 0.0);
    const KAM_Point3d nanPositions[2] = {KAM_UNSET_POINT, nan};

    struct Case {
        const char* name;
        KAM_StripChain strips;
        const KAM_Point3d* positions;
        int degree;
        double shape;
    };
    const Case cases[] = {
        {"one strip", one, kNone, 0, 1.0},
        {"three strips", three, kNone, 0, 1.0},
        {"no strip has an order", none, kNone, 0, 1.0},
        {"an empty strip pointer", withEmpty, kNone, 0, 1.0},
        {"unset domain", broken(BrokenStrip::Fault::kUnsetDomain), kNone, 0, 1.0},
        {"NaN domain", broken(BrokenStrip::Fault::kNanDomain), kNone, 0, 1.0},
        {"empty domain", broken(BrokenStrip::Fault::kEmptyDomain), kNone, 0, 1.0},
        {"invalid strip", broken(BrokenStrip::Fault::kInvalid), kNone, 0, 1.0},
        {"smoothly closing loop", LensHole(base, {1.5, 1.5}, 0.8, 0.5, 0.6, 1, true), kNone, 0, 1.0},
        {"NaN star position", lens(1), nanPositions, 0, 1.0},
        {"NaN shape factor", lens(1), kNone, 0, std::nan("")},
        {"degree beyond the knot vectors' limit", lens(1), kNone, 40, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        results.Append(KAM_Surface_ptr(surface));  // emptied on every answer
        EXPECT_FALSE(CreateTwoSidedPatch(k.strips, k.positions, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results,
                                         k.degree, false, k.shape));
        EXPECT_EQ(results.GetCount(), 0);
    }
}

TEST(TwoSidedPatch, AcceptsWhatThePartsAllow) {
    const KAM_NurbsSurface_ptr surface = Bicubic();
    const KAM_Surface_ptr base(surface);
    const KAM_Point3d nanNormals[2] = {KAM_Point3d(std::nan(""), 0, 0), KAM_UNSET_POINT};
    struct Case {
        const char* name;
        int order0, order1, degree, wantDegree;
        const KAM_Point3d* normals;
    };
    const Case cases[] = {
        // The strips' curves are cubic; c = 1 adds one degree, c = 2 two.
        {"own degree choice, c = 1", 1, 1, 0, 4, kNone},
        {"own degree choice, c = 2", 2, 2, 0, 5, kNone},
        {"one strip without order", -1, 1, 0, 4, kNone},
        {"orders 0 and 2", 0, 2, 0, 5, kNone},
        {"NaN normal is no normal", 1, 1, 0, 4, nanNormals},
        // Asked degrees below the least are raised to it (3), and not beyond.
        {"degree 2 requested with c = 1", 1, 1, 2, 3, kNone},
        {"negative degree requested", 1, 1, -4, 3, kNone},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_StripChain strips = LensHole(base, {1.5, 1.5}, 0.8, 0.5, 0.6, k.order0);
        strips[1]->SetActiveOrder(k.order1);
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        const bool made = CreateTwoSidedPatch(strips, kNone, k.normals, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results,
                                              k.degree, false, 1.0);
        if (!made && k.degree != 0) {
            // Refused at an asked degree: the patches as built miss the strips' tangent planes (or
            // positions) by this test's measure, beyond the routine's own 0.4 degree (1e-3).
            EXPECT_EQ(results.GetCount(), 0);
            ASSERT_TRUE(BuildTwoSidedPatch(strips, kNone, k.normals, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results,
                                           k.degree, false, 1.0, 0));
            ASSERT_EQ(results.GetCount(), 4);
            EXPECT_EQ(KAM_KindCast<KAM_NurbsSurface>(results[0])->Degree(0), k.wantDegree);
            double gap = 0.0, angle = 0.0;
            for (const auto& e : kBoundaryEdges) {
                const SeamMeasure m = MeasureSeam(*results[e[0]], e[1], *surface, 30);
                gap = std::max(gap, m.maxGap);
                angle = std::max(angle, m.maxAngleDegrees);
            }
            std::printf("two-sided %s: refused, as built gap %.2e angle %.3f degrees\n", k.name, gap, angle);
            EXPECT_TRUE(gap > kFitGap || angle > 0.4) << gap << " " << angle;
            continue;
        }
        if (!made) {
            ASSERT_EQ(std::max(k.order0, k.order1), 2);
            ExpectCurvatureMissedAsBuilt(strips, *surface, 0, false);
            continue;
        }
        ASSERT_EQ(results.GetCount(), 4);
        // The own choice starts at the rule's degree and rises while the patch misses its order.
        if (k.degree == 0) {
            EXPECT_GE(KAM_KindCast<KAM_NurbsSurface>(results[0])->Degree(0), k.wantDegree);
        } else {
            EXPECT_EQ(KAM_KindCast<KAM_NurbsSurface>(results[0])->Degree(0), k.wantDegree);
        }
        for (const auto& e : kBoundaryEdges) {
            const SeamMeasure m = MeasureSeam(*results[e[0]], e[1], *surface, 30);
            EXPECT_LE(m.maxGap, kFitGap);
        }
    }
}

}  // namespace

namespace {

// The corner patches' rows two in from the boundary meet the other strip's rows near the corner, so
// their curvature across rests on corner data from both strips; at the automatic degree the worst
// case (the bicubic) misses 2 % at every degree tried and is refused; a fill made meets 2 %.
TEST(TwoSidedPatch, CornerPatchesMatchCurvature) {
    for (const Surroundings& sur : KnownSurfaces()) {
        SCOPED_TRACE(sur.name);
        const KAM_StripChain strips = LensHole(KAM_Surface_ptr(sur.surface), sur.centre, sur.a, sur.h0, sur.h1, 2);
        KAM_ArrayHolder<KAM_Surface_ptr> results;
        if (!CreateTwoSidedPatch(strips, kNone, kNone, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), results, 0, false, 1.0)) {
            ExpectCurvatureMissedAsBuilt(strips, *sur.surface, 0, false);
            continue;
        }
        for (const auto& e : kBoundaryEdges) {
            const SeamMeasure m = MeasureSeam(*results[e[0]], e[1], *sur.surface, 30);
            EXPECT_LE(m.maxCurvatureRelative, 0.025) << "result " << e[0] << " side " << e[1];
        }
    }
}

}  // namespace
