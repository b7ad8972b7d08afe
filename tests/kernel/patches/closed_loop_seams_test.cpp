// The closed-loop patch on holes elongated in space: every fill it answers true for meets the
// surrounding surface and has G1 seams between its five patches within 0.5 degree, measured here
// from exact normals; none folds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/closed_loop_patch.h"
#include "tests/kernel/patches/ordered_strip.h"
#include "tests/support/case_runner.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/patch_seams.h"

namespace {

using namespace hole_fixtures;

struct Figures {
    double gap = 0, boundaryAngle = 0, sideAngle = 0, centreAngle = 0, turn = 0, innerGap = 0;
};

// Side k's v = 0 edge against side k - 1's v = 1 edge; side k's u = 0 edge against the centre's
// edge k (v = 0, u = 1, v = 1 reversed, u = 0 reversed); side k's u = 1 edge against the surface.
Figures Measure(const KAM_ArrayHolder<KAM_Surface_ptr>& r, const KAM_Surface& surface, int stations) {
    Figures f;
    const Projector surrounding(surface);  // its grid of starts evaluated once for the four sides
    static const int centreEdge[4] = {0, 1, 2, 3};
    static const bool centreReversed[4] = {false, false, true, true};
    for (int k = 0; k < 4; ++k) {
        const SeamMeasure b = MeasureSeam(*r[k], 1, surrounding, stations);
        f.gap = std::max(f.gap, b.maxGap);
        f.boundaryAngle = std::max(f.boundaryAngle, b.maxAngleDegrees);
        const patch_seams::Seam s = patch_seams::MeasureBetween(*r[k], 0, *r[(k + 3) % 4], 2, false, stations);
        f.sideAngle = std::max(f.sideAngle, s.maxAngleDegrees);
        f.innerGap = std::max(f.innerGap, s.maxGap);
        const patch_seams::Seam c =
            patch_seams::MeasureBetween(*r[k], 3, *r[4], centreEdge[k], centreReversed[k], stations);
        f.centreAngle = std::max(f.centreAngle, c.maxAngleDegrees);
        f.innerGap = std::max(f.innerGap, c.maxGap);
    }
    for (int k = 0; k < 5; ++k) f.turn = std::max(f.turn, patch_seams::LargestTurnDegrees(*r[k], 20));
    return f;
}

bool Fill(const KAM_Strip_ptr& strip, KAM_ArrayHolder<KAM_Surface_ptr>& result, int degree = 0) {
    const KAM_Point3d none[4] = {KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT};
    return CreateClosedLoopPatch(strip, none, none, KAM_ArrayHolder<KAM_Geometry3d_ptr>(), result, degree, 1.0, false);
}

// The hole of the fold: a circle of the parameter plane on a torus patch, about 3:1 in space. The
// side patches used to turn over against each other (normals 2.98 rad apart across their seams).
TEST(ClosedLoopPatchSeams, CircleOnTheTorusIsElongatedInSpaceAndDoesNotFold) {
    const KAM_NurbsSurface_ptr torus = SweptTorus(6, 2, 60);
    const KAM_NurbsSurface_ptr sphere = Sphere();
    for (const KAM_NurbsSurface_ptr& surface : {torus, sphere}) {
        const KAM_Strip_ptr strip = EllipseHole(KAM_Surface_ptr(surface), {0.5, 0.5}, 0.25, 0.25);
        KAM_ArrayHolder<KAM_Surface_ptr> r;
        ASSERT_TRUE(Fill(strip, r));
        ASSERT_EQ(r.GetCount(), 5);
        const Figures f = Measure(r, *surface, 41);
        EXPECT_LT(f.boundaryAngle, 0.5);
        EXPECT_LT(f.sideAngle, 0.5);
        EXPECT_LT(f.centreAngle, 0.5);
        EXPECT_LT(f.innerGap, 1e-9);
        EXPECT_LT(f.gap, 1e-3);
        EXPECT_LT(f.turn, 45.0);  // the surface itself turns about 20 degrees across the hole
    }
}

// Seeded circles and ellipses of aspect 1 to 4 in space on the sphere, two tori and the bicubic,
// boundary order 1 and 2, automatic degree: each fill reported as made meets the surrounding
// surface within 0.5 degree, has G1 seams within 0.5 degree between its patches, shares its inner
// edges and does not fold. The trials are drawn in full and then sampled, so that the sample's
// trials are those of the full set.
TEST(ClosedLoopPatchSeams, SeededElongatedHolesAreG1OrRefused) {
    struct Trial {
        int index = 0;  // in the seed's draw
        int surface = 0, order = 1;
        double cu = 0, cv = 0, su = 0, sv = 0, lu = 1, lv = 1;
    };
    struct Outcome {
        bool filled = false;
        int count = 0;
        Figures f;
    };
    static const char* const names[] = {"sphere", "swept torus", "torus", "bicubic"};
    const std::vector<KAM_NurbsSurface_ptr> surfaces = {Sphere(), SweptTorus(6, 2, 60), Torus(), Bicubic()};
    std::mt19937 rng(35102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Trial> trials;
    for (int trial = 0; trial < 64; ++trial) {
        Trial t;
        t.index = trial;
        t.surface = trial % 4;
        const KAM_Surface& surface = *surfaces[std::size_t(t.surface)];
        const KAM_Interval du = surface.Domain(0), dv = surface.Domain(1);
        t.cu = du.ParameterAt(0.35 + 0.3 * unit(rng));
        t.cv = dv.ParameterAt(0.35 + 0.3 * unit(rng));
        Partials at;
        ASSERT_TRUE(EvaluatePartials(surface, t.cu, t.cv, at));
        t.lu = Length(at.su);
        t.lv = Length(at.sv);
        // Space semi-axes: the longer one a share of the room, the other 1 to 4 times shorter.
        const double aspect = trial % 8 < 2 ? 1.0 : 1.0 + 3.0 * unit(rng);
        const double room = std::min(
            {(t.cu - du.Min()) * t.lu, (du.Max() - t.cu) * t.lu, (t.cv - dv.Min()) * t.lv, (dv.Max() - t.cv) * t.lv});
        const bool longAlongU = unit(rng) < 0.5;
        t.su = (0.4 + 0.4 * unit(rng)) * room;
        t.sv = t.su / aspect;
        if (!longAlongU) std::swap(t.su, t.sv);
        t.order = 1 + trial % 2;
        trials.push_back(t);
    }
    // The 64 trials with KAM_TEST_LONG=1; otherwise these 16 of seed 35102: the round holes 0 and 1
    // (sphere, swept torus), the bicubic's 3, and every trial whose fill turns out off the surface's
    // tangent plane once the fill's own boundary angle goes unmeasured (2 6 7 10 22 26 28 35 36 42
    // 44 52 59): each surface, both orders, round and elongated holes.
    if (!kam_test::LongRun()) {
        static const int kSample[] = {0, 1, 2, 3, 6, 7, 10, 22, 26, 28, 35, 36, 42, 44, 52, 59};
        std::vector<Trial> sample;
        for (int i : kSample) sample.push_back(trials[std::size_t(i)]);
        trials = sample;
    }
    // The trials are independent: each fills and measures on a surrounding surface of its own, on
    // worker threads.
    std::vector<Outcome> outcomes(trials.size());
    auto Surrounding = [](int which) {
        return which == 0 ? Sphere() : which == 1 ? SweptTorus(6, 2, 60) : which == 2 ? Torus() : Bicubic();
    };
    kam_test::ForEachCase(int(trials.size()), [&](int i) {
        const Trial& t = trials[std::size_t(i)];
        const KAM_NurbsSurface_ptr surface = Surrounding(t.surface);
        const KAM_Strip_ptr strip =
            WithOrder(EllipseHole(KAM_Surface_ptr(surface), {t.cu, t.cv}, t.su / t.lu, t.sv / t.lv), t.order);
        KAM_ArrayHolder<KAM_Surface_ptr> r;
        Outcome& o = outcomes[std::size_t(i)];
        o.filled = Fill(strip, r);
        o.count = r.GetCount();
        if (o.filled && o.count == 5) o.f = Measure(r, *surface, 41);
    });
    int made = 0;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const Trial& t = trials[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(::testing::Message() << names[t.surface] << " trial " << t.index << " centre " << t.cu << " "
                                          << t.cv << " space axes " << t.su << " " << t.sv << " order " << t.order);
        if (!o.filled) {
            EXPECT_EQ(o.count, 0);
            continue;
        }
        ++made;
        ASSERT_EQ(o.count, 5);
        EXPECT_LT(o.f.boundaryAngle, 0.5);
        EXPECT_LT(o.f.sideAngle, 0.5);
        EXPECT_LT(o.f.centreAngle, 0.5);
        EXPECT_LT(o.f.innerGap, 1e-9);
        EXPECT_LT(o.f.gap, 2e-3 * std::max(t.su, t.sv));
        EXPECT_LT(o.f.turn, 90.0);
    }
    std::printf("closed-loop patch: %d of %zu seeded holes filled\n", made, trials.size());
}

}  // namespace
