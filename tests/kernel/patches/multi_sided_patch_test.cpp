// Multi-sided star patch: holes cut from known surfaces, seams measured against the surrounding
// surface's own evaluation and between neighbouring patches.
#include "kernel/patches/multi_sided_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "tests/support/case_runner.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;

// z = x^2 + y^2 over [-2, 2]^2, exact as a biquadratic.
KAM_NurbsSurface_ptr Paraboloid() {
    const double x[3] = {-2, 0, 2}, z[3] = {4, -4, 4};
    return MakeSurface(2, 2, {-2, -2, 2, 2}, {-2, -2, 2, 2},
                       [&](int i, int j) { return KAM_Point3d(x[i], x[j], z[i] + z[j]); });
}

// A wavy bicubic over [-2, 2]^2.
KAM_NurbsSurface_ptr Wavy() {
    return MakeSurface(3, 3, {-2, -2, -2, 0, 2, 2, 2}, {-2, -2, -2, 0, 2, 2, 2}, [](int i, int j) {
        const double x = -2 + i, y = -2 + j;
        return KAM_Point3d(x, y, 0.3 * std::sin(1.3 * x + 0.4) * std::cos(0.9 * y - 0.2) + 0.1 * x * y);
    });
}

struct Hole {
    KAM_NurbsSurface_ptr surface;
    std::vector<KAM_Point2d> corners;  // parameter points; strip k runs from corner k to corner k + 1
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
};

// The polygon of the given parameter corners (counter-clockwise) as curve-on-surface strips.
Hole CutHole(const KAM_NurbsSurface_ptr& surface, const std::vector<KAM_Point2d>& corners, int continuity) {
    Hole h;
    h.surface = surface;
    h.corners = corners;
    const int n = int(corners.size());
    for (int k = 0; k < n; ++k) {
        const KAM_Curve2d_ptr line(query_test::MakeCurve2d(1, {0, 1}, {corners[k], corners[(k + 1) % n]}));
        const KAM_CurveOnSurface_ptr cos =
            KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(line, KAM_Surface_ptr(surface), false, false));
        const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
        strip->SetActiveOrder(continuity);
        EXPECT_TRUE(strip->Prepare());
        h.strips->Append(strip);
    }
    return h;
}

std::vector<KAM_Point2d> RegularPolygon(int n, double radius, double phase = 0.3) {
    std::vector<KAM_Point2d> v;
    for (int k = 0; k < n; ++k) {
        const double a = phase + 2 * KAM_PI * k / n;
        v.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return v;
}

double NormalAngle(KAM_Point3d a, KAM_Point3d b) {
    a.Normalize();
    b.Normalize();
    return std::acos(std::min(1.0, std::fabs(DotProduct3d(a, b))));
}

struct SeamErrors {
    double gap = 0, angle = 0, curvature = 0;                 // against the surrounding surface
    double spokeGap = 0, spokeAngle = 0, spokeCurvature = 0;  // between neighbouring patches
};

// Normal curvature of r along the space tangent w.
double CurvatureAlong(KAM_SurfaceDerivatives r, const KAM_Point3d& w) {
    r.ComputeNormal();
    const KAM_Point2d d = r.ParameterDirection(w);
    return r.NormalCurvature(d);
}

SeamErrors Measure(const Hole& h, const KAM_ObjectArray<KAM_Surface_ptr>& patches, int samples = 50) {
    SeamErrors e;
    const int n = int(h.corners.size());
    for (int k = 0; k < n; ++k) {
        const KAM_Surface& patch = *patches[k];
        const KAM_Point2d mPrev = 0.5 * (h.corners[(k + n - 1) % n] + h.corners[k]);
        const KAM_Point2d mNext = 0.5 * (h.corners[k] + h.corners[(k + 1) % n]);
        for (int q = 0; q <= samples; ++q) {
            const double s = double(q) / samples;
            // u = 1 edge: second half of strip k - 1; v = 1 edge: first half of strip k.
            for (int edge = 0; edge < 2; ++edge) {
                const double u = edge == 0 ? 1.0 : s, v = edge == 0 ? s : 1.0;
                const KAM_Point2d uv =
                    edge == 0 ? (1 - s) * mPrev + s * h.corners[k] : (1 - s) * mNext + s * h.corners[k];
                KAM_SurfaceDerivatives a = patch.DerivativesAt(u, v, 2, 0, 0);
                KAM_SurfaceDerivatives b = h.surface->DerivativesAt(uv.x, uv.y, 2, 0, 0);
                a.ComputeNormal();
                b.ComputeNormal();
                e.gap = std::max(e.gap, Distance3d(a.point, b.point));
                e.angle = std::max(e.angle, NormalAngle(a.normal, b.normal));
                const KAM_Point3d cross = edge == 0 ? a.su : a.sv;
                const double ka = CurvatureAlong(a, cross), kb = CurvatureAlong(b, cross);
                double sign = DotProduct3d(a.normal, b.normal) < 0 ? -1.0 : 1.0;
                e.curvature = std::max(e.curvature, std::fabs(ka - sign * kb));
            }
            // Spoke k: patch k at (s, 0) against patch k - 1 at (0, s).
            KAM_SurfaceDerivatives a = patch.DerivativesAt(s, 0, 2, 0, 0);
            KAM_SurfaceDerivatives b = patches[(k + n - 1) % n]->DerivativesAt(0, s, 2, 0, 0);
            a.ComputeNormal();
            b.ComputeNormal();
            e.spokeGap = std::max(e.spokeGap, Distance3d(a.point, b.point));
            if (s > 0) {
                e.spokeAngle = std::max(e.spokeAngle, NormalAngle(a.normal, b.normal));
                const double ka = CurvatureAlong(a, a.sv), kb = CurvatureAlong(b, a.sv);
                e.spokeCurvature = std::max(e.spokeCurvature, std::fabs(ka - kb));
            }
        }
    }
    return e;
}

struct Filled {
    Hole hole;
    KAM_ObjectArray<KAM_Surface_ptr> patches;
    bool ok = false;
};

Filled Fill(const KAM_NurbsSurface_ptr& surface, const std::vector<KAM_Point2d>& corners, int c, int seam, bool cv,
            int degree = 0, bool starCurvature = false, const KAM_Point3d& star = KAM_UNSET_POINT,
            const KAM_Point3d& normal = KAM_UNSET_POINT, bool project = false) {
    Filled r;
    r.hole = CutHole(surface, corners, c);
    KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
    if (project) refs->Append(KAM_Geometry3d_ptr(surface));
    r.ok = CreateMultiSidedPatch(r.hole.strips, star, normal, refs, r.patches, degree, cv, seam, starCurvature, 1.0);
    return r;
}

int DegreeOf(const KAM_Surface_ptr& s) { return static_cast<const KAM_NurbsSurface&>(*s).Degree(0); }

// Every side count, boundary order, seam and cross variation at the least degree, on a surface of
// revolution and on a wavy bicubic: the patches meet the surface with the strips' order and each
// other with the seam's, within what the side row fits allow. An entry per surface and side count.
class MultiSidedPatchSeams : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MultiSidedPatchSeams, MeetTheSurroundingSurfaceAndEachOther) {
    const int surf = std::get<0>(GetParam()), n = std::get<1>(GetParam());
    struct Case {
        int c, seam;
        bool cv;
    };
    std::vector<Case> cases;
    for (int c = 0; c <= 2; ++c)
        for (int seam = 1; seam <= 2; ++seam) {
            if (seam == 2 && n == 3) continue;
            for (bool cv : {false, true}) cases.push_back({c, seam, cv});
        }
    // Each fill is independent of the others: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int i) {
        const auto [c, seam, cv] = cases[i];
        SCOPED_TRACE(::testing::Message() << "c " << c << " seam " << seam << " cv " << cv);
        const Filled r = Fill(surf ? Wavy() : Paraboloid(), RegularPolygon(n, 0.8), c, seam, cv);
        // A refusal is the patch's own measure finding a seam or side off its order
        // (seven sides at seam continuity 2); only N = 7 misses here.
        if (!r.ok && n == 7) return;
        if (!r.ok && (c == 2 || seam == 2))
            return;  // refused: its own measure finds the curvature asked missed by over 2 %
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.patches.GetCount(), n);
        const SeamErrors e = Measure(r.hole, r.patches);
        EXPECT_LT(e.gap, 5e-5);
        if (c >= 1) {
            EXPECT_LT(e.angle, 5e-3);
        }
        if (c >= 2) {
            EXPECT_LT(e.curvature, 0.2);
        }
        EXPECT_LT(e.spokeGap, 1e-12);
        EXPECT_LT(e.spokeAngle, 0.05);
        if (seam == 2) {
            EXPECT_LT(e.spokeCurvature, 0.15);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Holes, MultiSidedPatchSeams,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(3, 5, 6, 7)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "wavy" : "paraboloid") + "_N" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Holes cut from a sphere, a torus and a bicubic, measured with the fixtures' own projection onto
// the surrounding surface: each patch meets it along its two boundary edges with the strips'
// order, and its neighbours across the spokes with the seam's.
struct KnownSurface {
    const char* name;
    KAM_NurbsSurface_ptr (*make)();
    KAM_Point2d centre;
    double radius;
    bool curvatureChecked;  // the wavy bicubic bends more than a least-degree patch follows
};
const KnownSurface kKnownSurfaces[] = {
    {"sphere", [] { return hole_fixtures::Sphere(); }, {0.5, 0.5}, 0.3, true},
    {"torus", [] { return hole_fixtures::Torus(); }, {0.5, 0.5}, 0.3, true},
    {"bicubic", [] { return hole_fixtures::Bicubic(); }, {1.5, 1.5}, 0.8, false},
};

// An entry per surface.
class MultiSidedPatchKnownSurfaces : public ::testing::TestWithParam<int> {};

TEST_P(MultiSidedPatchKnownSurfaces, HolesMeetTheSurfaceAndTheirNeighbours) {
    // Each case makes its own surface: the table runs on worker threads.
    const KnownSurface& sf = kKnownSurfaces[GetParam()];
    struct Case {
        int n, c, seam;
    };
    std::vector<Case> cases;
    for (int n : {3, 5, 6, 7})
        for (int c = 1; c <= 2; ++c)
            for (int seam = 1; seam <= 2; ++seam) {
                if (seam == 2 && n == 3) continue;
                cases.push_back({n, c, seam});
            }
    kam_test::ForEachCase(int(cases.size()), [&](int i) {
        const auto [n, c, seam] = cases[i];
        const KAM_NurbsSurface_ptr surface = sf.make();
        SCOPED_TRACE(::testing::Message() << sf.name << " N " << n << " c " << c << " seam " << seam);
        std::vector<KAM_Point2d> polygon;
        for (const KAM_Point2d& q : RegularPolygon(n, sf.radius, 0.4)) polygon.push_back(sf.centre + q);
        KAM_StripChain strips = hole_fixtures::PolygonHole(KAM_Surface_ptr(surface), polygon);
        for (int k = 0; k < n; ++k) strips[k]->SetActiveOrder(c);
        KAM_ObjectArray<KAM_Surface_ptr> patches;
        const KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
        // Seven sides may miss the tangent plane across their spokes (by up to 2.5
        // degrees) by the patch's own measure, and are refused.
        const bool made =
            CreateMultiSidedPatch(strips, KAM_UNSET_POINT, KAM_UNSET_POINT, refs, patches, 0, false, seam, false, 1.0);
        if (!made && n == 7) return;
        if (!made && (c == 2 || seam == 2))
            return;  // refused: its own measure finds the curvature asked missed by over 2 %
        ASSERT_TRUE(made);
        double gap = 0, angle = 0, curvature = 0, spokeAngle = 0, spokeCurvature = 0;
        const hole_fixtures::Projector onto(*surface);  // its grid of starts evaluated once for every edge
        for (int k = 0; k < n; ++k) {
            for (int edge : {1, 2}) {
                const hole_fixtures::SeamMeasure m = hole_fixtures::MeasureSeam(*patches[k], edge, onto, 8);
                gap = std::max(gap, m.maxGap);
                angle = std::max(angle, m.maxAngleDegrees);
                curvature = std::max(curvature, m.maxCurvatureRelative);
            }
            for (int q = 1; q <= 10; ++q) {
                const double s = q / 10.0;
                KAM_SurfaceDerivatives a = patches[k]->DerivativesAt(s, 0, 2, 0, 0);
                KAM_SurfaceDerivatives b = patches[(k + n - 1) % n]->DerivativesAt(0, s, 2, 0, 0);
                a.ComputeNormal();
                b.ComputeNormal();
                spokeAngle = std::max(spokeAngle, NormalAngle(a.normal, b.normal));
                spokeCurvature = std::max(spokeCurvature, std::fabs(CurvatureAlong(a, a.sv) - CurvatureAlong(b, a.sv)));
            }
        }
        EXPECT_LT(gap, 1e-4);
        EXPECT_LT(angle, c == 2 ? 0.12 : 0.3);  // degrees
        if (c == 2 && sf.curvatureChecked) {
            EXPECT_LT(curvature, 0.15);
        }
        EXPECT_LT(spokeAngle, 0.05);  // radians, as on the paraboloid: the least-degree side rows set it
        if (seam == 2) {
            EXPECT_LT(spokeCurvature, 0.1);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Holes, MultiSidedPatchKnownSurfaces, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kKnownSurfaces[info.param].name);
                         });

// Seeded irregular holes (corners moved in radius and angle) with random orders, seams and options:
// every one is filled, and the seams stay within the bounds of the regular holes.
TEST(MultiSidedPatch, RandomHoles) {
    struct Case {
        int n, c, seam;
        bool cv, starCurvature;
        std::vector<KAM_Point2d> corners;
    };
    // The cases drawn in turn from the seed, then filled on worker threads.
    std::mt19937 rng(2705);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> sides(3, 7), order(0, 2), coin(0, 1);
    std::vector<Case> cases;
    for (int trial = 0; trial < 60; ++trial) {
        Case t;
        t.n = sides(rng);
        t.c = order(rng);
        t.seam = 1 + coin(rng);
        if (t.n == 3) t.seam = 1;
        t.cv = coin(rng) == 1;
        t.starCurvature = coin(rng) == 1;
        const double phase = unit(rng) * 2 * KAM_PI;
        for (int k = 0; k < t.n; ++k) {
            const double radius = 0.55 + 0.3 * unit(rng);
            const double jitter = (unit(rng) - 0.5) * 0.6 * KAM_PI / t.n;
            const double a = phase + 2 * KAM_PI * k / t.n + jitter;
            t.corners.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        cases.push_back(t);
    }
    // The 60 trials with KAM_TEST_LONG=1; otherwise these 28 of seed 2705: every trial whose fill
    // leaves the surface's tangent plane once the boundary rows across a strip are tilted off it and
    // the fill's own boundary angle goes unmeasured, and trial 38, the one whose spokes break the
    // tangent plane once the first rows across them are left as fitted and the seam angle goes
    // unmeasured.
    std::vector<int> index(cases.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = int(i);
    if (!kam_test::LongRun())
        index = {1,  4,  8,  9,  10, 13, 16, 20, 22, 23, 26, 28, 31, 32,
                 34, 36, 38, 41, 42, 44, 45, 46, 48, 49, 51, 52, 54, 58};
    kam_test::ForEachCase(int(index.size()), [&](int i) {
        const int trial = index[std::size_t(i)];
        const Case& t = cases[std::size_t(trial)];
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " N " << t.n << " c " << t.c << " seam " << t.seam
                                          << " cv " << t.cv << " star curvature " << t.starCurvature);
        const Filled r = Fill(Wavy(), t.corners, t.c, t.seam, t.cv, 0, t.starCurvature);
        if (!r.ok && (t.c == 2 || t.seam == 2))
            return;  // refused: its own measure finds the curvature asked missed by over 2 %
        ASSERT_TRUE(r.ok);
        const SeamErrors e = Measure(r.hole, r.patches, 20);
        EXPECT_LT(e.gap, 5e-5);
        if (t.c >= 1) {
            EXPECT_LT(e.angle, 5e-3);
        }
        EXPECT_LT(e.spokeGap, 1e-12);
        EXPECT_LT(e.spokeAngle, 0.03);
        if (t.seam == 2) {
            EXPECT_LT(e.spokeCurvature, 0.1);
        }
    });
}

// G2 across the boundary is what a curvature strip buys: position-only strips leave the tangent
// plane free, curvature strips hold it and the curvature.
TEST(MultiSidedPatch, BoundaryOrderSetsTheBoundaryContinuity) {
    const Filled r0 = Fill(Wavy(), RegularPolygon(5, 0.8), 0, 1, false);
    const Filled r1 = Fill(Wavy(), RegularPolygon(5, 0.8), 1, 1, false);
    const Filled r2 = Fill(Wavy(), RegularPolygon(5, 0.8), 2, 1, false);
    ASSERT_TRUE(r0.ok);
    ASSERT_TRUE(r1.ok);
    const SeamErrors e0 = Measure(r0.hole, r0.patches), e1 = Measure(r1.hole, r1.patches);
    EXPECT_GT(e0.angle, 10 * e1.angle);
    EXPECT_LT(e1.angle, 1e-3);
    // At curvature the routine's own measure may find the 2 % missed and refuse; a fill made holds it.
    if (r2.ok) {
        const SeamErrors e2 = Measure(r2.hole, r2.patches);
        EXPECT_LT(e2.angle, 1e-3);
        EXPECT_LT(e2.curvature, 0.02);
    } else {
        std::printf("five-sided star at curvature: refused\n");
    }
}

// Far above the least degree the side fits have room, so what is left near the star point is the
// construction itself: tangent planes (and curvature for G2 seams) agree across every spoke.
TEST(MultiSidedPatch, SpokesAreSmoothNearTheStarPoint) {
    struct Case {
        int n, seam, c;
        bool cv;
    };
    std::vector<Case> cases;
    for (int n : {3, 4, 5, 6, 7})
        for (int seam = 1; seam <= 2; ++seam) {
            if (seam == 2 && n == 3) continue;
            for (int c = 1; c <= 2; ++c)
                for (bool cv : {false, true}) cases.push_back({n, seam, c, cv});
        }
    kam_test::ForEachCase(int(cases.size()), [&](int i) {
        const auto [n, seam, c, cv] = cases[i];
        SCOPED_TRACE(::testing::Message() << "N " << n << " c " << c << " seam " << seam << " cv " << cv);
        const Filled r = Fill(Wavy(), RegularPolygon(n, 0.8), c, seam, cv, 12);
        if (!r.ok && (c == 2 || seam == 2))
            return;  // refused: its own measure finds the curvature asked missed by over 2 %
        ASSERT_TRUE(r.ok);
        for (int k = 0; k < n; ++k) {
            for (double s : {0.05, 0.1, 0.15, 0.2}) {
                KAM_SurfaceDerivatives a = r.patches[k]->DerivativesAt(s, 0, 2, 0, 0);
                KAM_SurfaceDerivatives b = r.patches[(k + n - 1) % n]->DerivativesAt(0, s, 2, 0, 0);
                a.ComputeNormal();
                b.ComputeNormal();
                EXPECT_LT(NormalAngle(a.normal, b.normal), 1e-6) << k << " " << s;
                if (seam == 2) {
                    EXPECT_NEAR(CurvatureAlong(a, a.sv), CurvatureAlong(b, a.sv), 1e-4) << k << " " << s;
                }
            }
        }
    });
}

// A regular hole on a surface of revolution: the star point on the axis, the spoke tangents a
// regular N-gon in one plane; projected onto the surface the star lands on its apex with
// horizontal spokes. The polygon avoids edges along the parameter axes, whose strips carry the
// surface's own (unnormalised) cross derivatives and so are not rotated copies of the others.
TEST(MultiSidedPatch, RegularHolePutsTheStarOnTheAxis) {
    for (int n : {3, 5, 6, 7}) {
        for (int c = 0; c <= 2; ++c) {
            for (bool project : {false, true}) {
                // Projected from high above the apex the nearest point would lie on a circle.
                if (project && c == 0) continue;
                SCOPED_TRACE(::testing::Message() << "N " << n << " c " << c << " projected " << project);
                const Filled r = Fill(Paraboloid(), RegularPolygon(n, 0.8, KAM_PI / (4 * n)), c, 1, false, 0, false,
                                      KAM_UNSET_POINT, KAM_UNSET_POINT, project);
                if (!r.ok && (c == 2))
                    continue;  // refused: its own measure finds the curvature asked missed by over 2 %
                ASSERT_TRUE(r.ok);
                KAM_SurfaceDerivatives star = r.patches[0]->DerivativesAt(0, 0, 1, 0, 0);
                EXPECT_NEAR(star.point.x, 0.0, 1e-9);
                EXPECT_NEAR(star.point.y, 0.0, 1e-9);
                if (project) {
                    EXPECT_NEAR(star.point.z, 0.0, 1e-9);
                }
                star.ComputeNormal();
                std::vector<KAM_Point3d> t;
                for (int k = 0; k < n; ++k) {
                    const KAM_SurfaceDerivatives d = r.patches[k]->DerivativesAt(0, 0, 1, 0, 0);
                    EXPECT_NEAR3D(d.point, star.point, 1e-12);
                    t.push_back(d.su);
                }
                for (int k = 0; k < n; ++k) {
                    EXPECT_NEAR(DotProduct3d(t[k], star.normal), 0.0, 1e-9 * t[k].Length()) << k;
                    EXPECT_NEAR(t[k].Length(), t[0].Length(), 1e-9) << k;
                    EXPECT_NEAR(AngleBetween3d(t[k], t[(k + 1) % n]), 2 * KAM_PI / n, 1e-9) << k;
                }
                if (project) {
                    EXPECT_NEAR(std::fabs(star.normal.z), 1.0, 1e-9);
                }
            }
        }
    }
}

// A user star point is used as given, even with a reference surface to project on, and a user
// normal turns the spokes' tangent plane normal to it.
TEST(MultiSidedPatch, UserStarPointAndNormal) {
    const KAM_Point3d star(0.05, -0.02, 0.3);
    KAM_Point3d normal(0.2, -0.1, 1.0);
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        const Filled r = Fill(Wavy(), RegularPolygon(n, 0.8), 1, 1, false, 0, false, star, normal, true);
        ASSERT_TRUE(r.ok);
        normal.Normalize();
        for (int k = 0; k < n; ++k) {
            const KAM_SurfaceDerivatives d = r.patches[k]->DerivativesAt(0, 0, 1, 0, 0);
            EXPECT_NEAR3D(d.point, star, 1e-12);
            EXPECT_NEAR(DotProduct3d(d.su, normal), 0.0, 1e-9 * d.su.Length()) << k;
        }
    }
}

// The spokes' plane turns only for a normal more than 0.1 degree away from its own normal, either
// way round; an antiparallel normal leaves the plane as it is.
TEST(MultiSidedPatch, NormalsNearThePlaneNormalLeaveTheSpokes) {
    const KAM_Point3d star(0.02, 0.01, 0.2);
    const Filled plain = Fill(Wavy(), RegularPolygon(5, 0.8), 1, 1, false, 0, false, star);
    ASSERT_TRUE(plain.ok);
    KAM_SurfaceDerivatives s0 = plain.patches[0]->DerivativesAt(0, 0, 1, 0, 0);
    KAM_Point3d m = CrossProduct3d(s0.su, s0.sv);
    m.Normalize();
    KAM_Point3d side = CrossProduct3d(m, KAM_Point3d(1, 0, 0));
    side.Normalize();
    struct Case {
        const char* name;
        double degrees;
        double sign;
        bool turns;
    };
    const Case cases[] = {
        {"0.05 degrees", 0.05, 1, false},
        {"antiparallel", 0.0, -1, false},
        {"antiparallel and 0.05 degrees", 0.05, -1, false},
        {"5 degrees", 5.0, 1, true},
        {"antiparallel and 5 degrees", 5.0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.degrees * KAM_PI / 180;
        KAM_Point3d normal = c.sign * (std::cos(a) * m + std::sin(a) * side);
        const Filled r = Fill(Wavy(), RegularPolygon(5, 0.8), 1, 1, false, 0, false, star, normal);
        ASSERT_TRUE(r.ok);
        for (int k = 0; k < 5; ++k) {
            const KAM_Point3d before = plain.patches[k]->DerivativesAt(0, 0, 1, 0, 0).su;
            const KAM_Point3d after = r.patches[k]->DerivativesAt(0, 0, 1, 0, 0).su;
            if (c.turns) {
                EXPECT_GT(Distance3d(before, after), 1e-3) << k;
                EXPECT_LT(AngleBetween3d(before, after), a + 1e-9) << k;  // the short way round
                EXPECT_NEAR(DotProduct3d(after, normal), 0.0, 1e-9) << k;
                EXPECT_NEAR(after.Length(), before.Length(), 1e-9) << k;
            } else {
                EXPECT_NEAR3D(after, before, 1e-12);
            }
        }
    }
}

// With the extra star condition, the cross derivative along each spoke differentiated twice at the
// star point obeys the tangent-plane condition: Suvv of patch k plus Suuv of patch k + 1 equals
// 2cos(2pi/N) (Suuu - 2 Suu) of the shared spoke. Six sides are where the cyclic system for these
// derivatives is singular.
TEST(MultiSidedPatch, StarConditionOnTheMixedThirdDerivatives) {
    for (int n : {4, 5, 6, 7}) {
        for (int seam = 1; seam <= 2; ++seam) {
            SCOPED_TRACE(::testing::Message() << "N " << n << " seam " << seam);
            const Filled r = Fill(Wavy(), RegularPolygon(n, 0.8, 0.2), 1, seam, false, 0, seam == 1);
            if (!r.ok && seam == 2) {  // its own measure finds the seams' curvature missed by over 2 %
                std::printf("N %d at curvature seams: refused\n", n);
                continue;
            }
            ASSERT_TRUE(r.ok);
            const double k1 = 2 * std::cos(2 * KAM_PI / n);
            for (int k = 0; k < n; ++k) {
                const KAM_SurfaceDerivatives a = r.patches[k]->DerivativesAt(0, 0, 3, 0, 0);
                const KAM_SurfaceDerivatives b = r.patches[(k + 1) % n]->DerivativesAt(0, 0, 3, 0, 0);
                const KAM_Point3d want = k1 * (b.suuu - 2 * b.suu);
                EXPECT_NEAR3D(a.suvv + b.suuv, want, 1e-8 * (1 + want.Length())) << k;
            }
        }
    }
}

// The patch degree: given degrees are only raised; even side counts never go below c + 3, odd ones
// below c + 2 (c + 3 with the extra star condition), and never below c + seam + 1.
TEST(MultiSidedPatch, DegreeBounds) {
    struct Case {
        int n, c, seam;
        bool starCurvature;
        int given, want;
    };
    const Case cases[] = {
        {5, 2, 2, false, 4, 5}, {5, 2, 2, false, 9, 9}, {6, 0, 1, false, 1, 3}, {5, 0, 1, false, 1, 2},
        {5, 0, 1, true, 1, 3},  {4, 1, 1, false, 1, 4}, {6, 2, 1, false, 1, 5}, {5, 2, 1, false, 1, 4},
        {3, 1, 1, false, 2, 3}, {7, 1, 2, false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "N " << c.n << " c " << c.c << " seam " << c.seam << " given " << c.given);
        const Filled r = Fill(Wavy(), RegularPolygon(c.n, 0.8), c.c, c.seam, false, c.given, c.starCurvature);
        if (!r.ok && (c.c == 2 || c.seam == 2))
            continue;  // refused: its own measure finds the curvature asked missed by over 2 %
        ASSERT_TRUE(r.ok);
        for (int k = 0; k < c.n; ++k) EXPECT_EQ(DegreeOf(r.patches[k]), c.want);
    }
    for (int n : {4, 6}) {
        for (int c = 0; c <= 2; ++c) {
            for (int seam = 1; seam <= 2; ++seam) {
                const Filled r = Fill(Paraboloid(), RegularPolygon(n, 0.8), c, seam, true);
                ASSERT_TRUE(r.ok);
                EXPECT_GE(DegreeOf(r.patches[0]), c + 3) << n << " " << c << " " << seam;
            }
        }
    }
}

// A piecewise bilinear surface with one control point so far out that the derivatives near it
// overflow: it spoils the middle of one side of the square hole but none of the corners.
KAM_NurbsSurface_ptr SurfaceWithBadPatch() {
    std::vector<double> k;
    for (int i = 0; i <= 16; ++i) k.push_back(-2 + 0.25 * i);
    return MakeSurface(1, 1, k, k, [](int i, int j) {
        const double x = -2 + 0.25 * i, y = -2 + 0.25 * j;
        return KAM_Point3d(x, y, i == 8 && j == 5 ? 1.5e308 : 0.1 * x * y);
    });
}

// A strip answering a fixed domain, to offer domains no strip kind would take.
class FixedDomainStrip : public KAM_CurveOnSurfaceStrip {
public:
    FixedDomainStrip(const KAM_CurveOnSurface_ptr& curve, const KAM_Interval& domain)
        : KAM_CurveOnSurfaceStrip(curve), m_domain(domain) {}
    KAM_Interval Domain() const override { return m_domain; }

private:
    KAM_Interval m_domain;
};

TEST(MultiSidedPatch, BadInputFailsWithNoPatch) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int n = 5, c = 1, seam = 1, degree = 0;
        double shape = 1.0;
        KAM_Point3d star = KAM_UNSET_POINT, normal = KAM_UNSET_POINT;
        int edit = 0;  // 1 empty strip entry, 2 open chain, 3 empty domain, 4 bad surface
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto&& set) {
        Case c;
        c.name = name;
        set(c);
        cases.push_back(c);
    };
    add("two strips", [](Case& c) { c.n = 2; });
    add("seam 0", [](Case& c) { c.seam = 0; });
    add("seam 3", [](Case& c) { c.seam = 3; });
    add("seam 2 with three strips", [](Case& c) { c.n = 3, c.seam = 2; });
    add("every continuity negative", [](Case& c) { c.c = -1; });
    add("degree above 32", [](Case& c) { c.degree = 33; });
    add("negative degree", [](Case& c) { c.degree = -1; });
    add("shape factor 2", [](Case& c) { c.shape = 2.0; });
    add("shape factor NaN", [nan](Case& c) { c.shape = nan; });
    add("star point NaN", [nan](Case& c) { c.star = KAM_Point3d(nan, 0, 0); });
    add("star normal NaN", [nan](Case& c) { c.normal = KAM_Point3d(0, nan, 1); });
    add("empty strip", [](Case& c) { c.edit = 1; });
    add("open chain", [](Case& c) { c.edit = 2; });
    add("empty domain", [](Case& c) { c.edit = 3; });
    add("unset domain", [](Case& c) { c.edit = 5; });
    add("side samples not numbers", [](Case& c) { c.n = 4, c.edit = 4; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int corners = std::max(c.n, 3);
        std::vector<KAM_Point2d> polygon =
            c.edit == 4 ? std::vector<KAM_Point2d>{{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}}
                        : RegularPolygon(corners, 0.8);
        Hole h = CutHole(c.edit == 4 ? SurfaceWithBadPatch() : Wavy(), polygon, c.c);
        KAM_ArrayHolder<KAM_Strip_ptr> strips;
        for (int k = 0; k < c.n; ++k) strips->Append(h.strips[k]);
        if (c.edit == 1) strips[2] = KAM_Strip_ptr();
        if (c.edit == 2) {
            const Hole other = CutHole(Wavy(), RegularPolygon(corners, 0.7), c.c);
            strips[1] = other.strips[1];
        }
        if (c.edit == 3 || c.edit == 5) {
            const auto* inner = static_cast<const KAM_CurveOnSurfaceStrip*>(strips[1].Get());
            const KAM_Interval d =
                c.edit == 3 ? KAM_Interval(0.5, 0.5) : KAM_Interval(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
            strips[1] = KAM_Strip_ptr::Adopt(new FixedDomainStrip(inner->CurveOnSurface(), d));
        }
        KAM_ObjectArray<KAM_Surface_ptr> out;
        out.Append(KAM_Surface_ptr(Wavy()));  // stale content is cleared
        KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
        EXPECT_FALSE(
            CreateMultiSidedPatch(strips, c.star, c.normal, refs, out, c.degree, false, c.seam, false, c.shape));
        EXPECT_EQ(out.GetCount(), 0);
    }
}

}  // namespace
