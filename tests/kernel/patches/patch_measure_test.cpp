// Every patch routine on holes of three to six sides, lenses, drops and circles cut from a wavy
// bicubic, a unit sphere and a torus: a fill reported as made meets its boundary and its seams to
// the asked order by this test's own measure; and the patches' self-measure against known faults.
#include "kernel/patches/patch_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/base/matrix.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/closed_loop_patch.h"
#include "kernel/patches/four_sided_patch.h"
#include "kernel/patches/multi_sided_patch.h"
#include "kernel/patches/split_triangle_patch.h"
#include "kernel/patches/three_sided_patch.h"
#include "kernel/patches/two_sided_patch.h"
#include "tests/kernel/patches/hole_measure.h"
#include "tests/support/case_runner.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/query_geometry_util.h"

namespace {

using namespace hole_fixtures;

struct Carrier {
    const char* name;
    KAM_Surface_ptr surface;
    KAM_Point2d centre;
    double radius;  // of the holes in the parameter plane
};

std::vector<Carrier> Carriers() {
    // The bicubic's holes cross its knot lines at 1 and 2.
    return {{"wavy bicubic", KAM_Surface_ptr(query_geometry::WavyBicubic(3)), {1.5, 1.5}, 0.7},
            {"unit sphere", KAM_Surface_ptr(Sphere(1.0)), {0.5, 0.5}, 0.25},
            {"torus R 6 r 2", KAM_Surface_ptr(SweptTorus(6.0, 2.0, 60.0)), {0.5, 0.5}, 0.25}};
}

std::vector<KAM_Point2d> Polygon(const KAM_Point2d& c, double r, int n) {
    std::vector<KAM_Point2d> v;
    for (int k = 0; k < n; ++k) {
        const double a = 0.3 + 2.0 * KAM_PI * k / n;
        // Slightly irregular, so that no symmetry hides a fault.
        const double rk = r * (1.0 + 0.08 * std::sin(2.0 * k + 1.0));
        v.push_back({c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
    }
    return v;
}

KAM_StripChain Lens(const KAM_Surface_ptr& surface, const KAM_Point2d& c, double a) {
    const KAM_Point2d c0(c.x - a, c.y), c1(c.x + a, c.y);
    const std::vector<KAM_Point2d> lower = {c0, {c0.x + 0.45 * a, c.y - 0.6 * a}, {c1.x - 0.45 * a, c.y - 0.5 * a}, c1};
    const std::vector<KAM_Point2d> upper = {
        c1, {c1.x - 0.45 * a, c.y + 0.55 * a}, {c0.x + 0.45 * a, c.y + 0.6 * a}, c0};
    KAM_StripChain chain;
    for (const auto* side : {&lower, &upper}) {
        const KAM_Array<KAM_Point2d> cvs = List<KAM_Point2d>(*side);
        chain.Append(StripOnSurface(
            surface, KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, {0, 0, 0, 1, 1, 1}), &cvs, nullptr))));
    }
    return chain;
}

enum class Routine { kThreeSided, kFourSided, kStar, kTwoSided, kClosedLoop, kSplitTriangle };

const char* RoutineName(Routine r) {
    switch (r) {
        case Routine::kThreeSided: return "three-sided";
        case Routine::kFourSided: return "four-sided";
        case Routine::kStar: return "star";
        case Routine::kTwoSided: return "two-sided";
        case Routine::kClosedLoop: return "closed loop";
        default: return "split triangle";
    }
}

struct Case {
    Routine routine;
    int sides;  // polygon holes; 1 circle or drop, 2 lens
    int seam;   // star seam continuity
};

struct Outcome {
    bool made = false;
    std::vector<KAM_Surface_ptr> patches;
};

Outcome Fill(const Case& c, const KAM_StripChain& chain) {
    Outcome o;
    KAM_ObjectArray<KAM_Surface_ptr> result;
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
    const KAM_Point3d none[4] = {KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT};
    switch (c.routine) {
        case Routine::kThreeSided: o.made = CreateThreeSidedPatchSurfaces(chain, result, 0, false); break;
        case Routine::kFourSided: o.made = CreateFourSidedPatchSurface(chain, result, 0, 0, false); break;
        case Routine::kStar:
            o.made = CreateMultiSidedPatch(chain, KAM_UNSET_POINT, KAM_UNSET_POINT, noReferences, result, 0, false,
                                           c.seam, false, 1.0);
            break;
        case Routine::kTwoSided: {
            KAM_ArrayHolder<KAM_Surface_ptr> r;
            o.made = CreateTwoSidedPatch(chain, none, none, noReferences, r, 0, false, 1.0);
            result = *r;
            break;
        }
        case Routine::kClosedLoop: {
            KAM_ArrayHolder<KAM_Surface_ptr> r;
            o.made = CreateClosedLoopPatch(chain[0], none, none, noReferences, r, 0, 1.0, false);
            result = *r;
            break;
        }
        default:
            o.made =
                CreateSplitTrianglePatch(chain, KAM_UNSET_POINT, KAM_UNSET_POINT, noReferences, result, 0, false, 1.0);
            break;
    }
    for (int i = 0; i < result.GetCount(); ++i) o.patches.push_back(result[i]);
    return o;
}

KAM_StripChain Hole(const Carrier& carrier, const Case& c, int order) {
    KAM_StripChain chain;
    if (c.routine == Routine::kClosedLoop)
        chain.Append(EllipseHole(carrier.surface, carrier.centre, carrier.radius, 0.8 * carrier.radius));
    else if (c.routine == Routine::kSplitTriangle)
        chain.Append(DropHole(carrier.surface, carrier.centre, carrier.radius, -60.0));
    else if (c.routine == Routine::kTwoSided)
        chain = Lens(carrier.surface, carrier.centre, carrier.radius);
    else
        chain = PolygonHole(carrier.surface, Polygon(carrier.centre, carrier.radius, c.sides));
    for (int k = 0; k < chain.GetCount(); ++k) chain[k]->SetActiveOrder(order);
    return chain;
}

const Case kSingleCases[] = {{Routine::kThreeSided, 3, 1},
                             {Routine::kFourSided, 4, 1},
                             {Routine::kTwoSided, 2, 1},
                             {Routine::kClosedLoop, 1, 1}};
const Case kStarCases[] = {{Routine::kStar, 3, 1}, {Routine::kStar, 4, 1}, {Routine::kStar, 4, 2},
                           {Routine::kStar, 5, 1}, {Routine::kStar, 5, 2}, {Routine::kStar, 6, 1},
                           {Routine::kStar, 6, 2}};
const Case kSplitCases[] = {{Routine::kSplitTriangle, 1, 1}};

// Bounds of this test's measure at its own stations, a little above the routines' own acceptance
// (0.4 degree, 2 %) since the stations differ.
constexpr double kGap = 1e-3, kAngle = 0.5 * KAM_PI / 180.0, kCurvature = 0.025;

// Fills every case on one carrier at orders 0 to 2; a fill reported as made meets its boundary
// and seams as asked. The figures are printed for the record.
template <std::size_t N>
void CheckEverySuccess(const Carrier& carrier, const Case (&cases)[N]) {
    // Each (case, order) fill is independent: the table runs on worker threads, each fill writing
    // only its own slot; the figures are printed afterwards in the table's order.
    struct Slot {
        bool made = false;
        hole_measure::Figures f;
    };
    const int count = int(N) * 3;
    std::vector<Slot> slots(static_cast<std::size_t>(count));
    kam_test::ForEachCase(count, [&](int n) {
        const Case& c = cases[std::size_t(n / 3)];
        const int order = n % 3;
        SCOPED_TRACE(::testing::Message() << carrier.name << " " << RoutineName(c.routine) << " sides " << c.sides
                                          << " seam G" << c.seam << " order " << order);
        const KAM_StripChain chain = Hole(carrier, c, order);
        const Outcome o = Fill(c, chain);
        // The split triangle reaches position and tangency on these carriers; at curvature it
        // misses 2 % and is refused.
        if (c.routine == Routine::kSplitTriangle) {
            EXPECT_EQ(o.made, order <= 1);
        }
        Slot& slot = slots[std::size_t(n)];
        slot.made = o.made;
        if (!o.made) return;
        KAM_BoundingBox box;
        for (const KAM_Surface_ptr& p : o.patches)
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j)
                    box.Union(p->PointAt(p->Domain(0).ParameterAt(i / 8.0), p->Domain(1).ParameterAt(j / 8.0), 0, 0));
        const double size = Length(box.m_max - box.m_min);
        const hole_measure::Figures f =
            hole_measure::Measure(*carrier.surface, o.patches, 20, 1e-6 * size, kPatchCurvatureFloor);
        slot.f = f;
        EXPECT_GT(f.boundaryEdges, 0);
        EXPECT_LE(f.gap, kGap);
        EXPECT_LE(f.seamGap, kGap);
        EXPECT_LE(f.seamAngle, kAngle);
        if (order >= 1) {
            EXPECT_LE(f.angle, kAngle);
        }
        if (order >= 2) {
            EXPECT_LE(f.curvature, kCurvature);
        }
        if (c.routine == Routine::kStar && c.seam == 2) {
            EXPECT_LE(f.seamCurvature, kCurvature);
        }
    });
    int made = 0;
    for (int n = 0; n < count; ++n) {
        const Case& c = cases[std::size_t(n / 3)];
        const int order = n % 3;
        const Slot& slot = slots[std::size_t(n)];
        if (!slot.made) {
            std::printf("%-14s %-14s n %d seam %d G%d: refused\n", carrier.name, RoutineName(c.routine), c.sides,
                        c.seam, order);
            continue;
        }
        ++made;
        const hole_measure::Figures& f = slot.f;
        std::printf(
            "%-14s %-14s n %d seam %d G%d: gap %.2e angle %.2e curv %.3f | seam gap %.1e angle %.2e curv %.3f\n",
            carrier.name, RoutineName(c.routine), c.sides, c.seam, order, f.gap, f.angle, f.curvature, f.seamGap,
            f.seamAngle, f.seamCurvature);
    }
    std::printf("%s: %d of %d holes filled\n", carrier.name, made, count);
}

TEST(PatchMeasure, SinglePatchesMeetTheirOrderOnTheWavyBicubic) { CheckEverySuccess(Carriers()[0], kSingleCases); }
TEST(PatchMeasure, SinglePatchesMeetTheirOrderOnTheUnitSphere) { CheckEverySuccess(Carriers()[1], kSingleCases); }
TEST(PatchMeasure, SinglePatchesMeetTheirOrderOnTheTorus) { CheckEverySuccess(Carriers()[2], kSingleCases); }
TEST(PatchMeasure, StarPatchesMeetTheirOrderOnTheWavyBicubic) { CheckEverySuccess(Carriers()[0], kStarCases); }
TEST(PatchMeasure, StarPatchesMeetTheirOrderOnTheUnitSphere) { CheckEverySuccess(Carriers()[1], kStarCases); }
TEST(PatchMeasure, StarPatchesMeetTheirOrderOnTheTorus) { CheckEverySuccess(Carriers()[2], kStarCases); }
TEST(PatchMeasure, SplitTrianglesMeetTheirOrderOnTheWavyBicubic) { CheckEverySuccess(Carriers()[0], kSplitCases); }
TEST(PatchMeasure, SplitTrianglesMeetTheirOrderOnTheUnitSphere) { CheckEverySuccess(Carriers()[1], kSplitCases); }
TEST(PatchMeasure, SplitTrianglesMeetTheirOrderOnTheTorus) { CheckEverySuccess(Carriers()[2], kSplitCases); }

// The measure itself on faults it must see: a patch moved off its strips by twice the gap
// tolerance, a position-only patch measured for tangency, and a star of tangent-plane seams
// measured for curvature seams.
TEST(PatchMeasure, SeesGapsAnglesAndCurvatureMisses) {
    const Carrier bicubic = Carriers()[0];
    const KAM_StripChain quad = Hole(bicubic, {Routine::kFourSided, 4, 1}, 1);
    KAM_ObjectArray<KAM_Surface_ptr> patch;
    ASSERT_TRUE(CreateFourSidedPatchSurface(quad, patch, 0, 0, false));
    const KAM_Array<int> tangency = patch_measure::ActiveOrders(*quad, 2);
    const patch_measure::Tolerances tolerances;
    EXPECT_TRUE(patch_measure::MeasureHole(*quad, tangency, patch, 1).Meet(tolerances));
    const KAM_NurbsSurface_ptr original(patch[0]);
    ASSERT_TRUE(original);
    KAM_Matrix<KAM_Point3d> net;
    ASSERT_TRUE(original->GetCVs(net));
    for (int i = 0; i < net.Rows(); ++i)
        for (int j = 0; j < net.Columns(); ++j) net(i, j) = net(i, j) + KAM_Point3d(0, 0, 2.0 * kPatchGapTolerance);
    const KAM_NurbsSurface_ptr moved =
        KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(original->Knots(0), original->Knots(1), &net, nullptr));
    KAM_ObjectArray<KAM_Surface_ptr> movedPatch;
    movedPatch.Append(KAM_Surface_ptr(moved));
    const patch_measure::Figures off = patch_measure::MeasureHole(*quad, tangency, movedPatch, 1);
    EXPECT_NEAR(off.boundaryGap, 2.0 * kPatchGapTolerance, 0.5 * kPatchGapTolerance);
    EXPECT_FALSE(off.Meet(tolerances));

    // Position only on a curved carrier: the tangent planes are visibly off.
    const Carrier sphere = Carriers()[1];
    const KAM_StripChain positional = Hole(sphere, {Routine::kFourSided, 4, 1}, 0);
    KAM_ObjectArray<KAM_Surface_ptr> flat;
    ASSERT_TRUE(CreateFourSidedPatchSurface(positional, flat, 0, 0, false));
    KAM_Array<int> asked;
    for (int k = 0; k < 4; ++k) asked.Append(1);
    const patch_measure::Figures tilted = patch_measure::MeasureHole(*positional, asked, flat, 1);
    EXPECT_GT(tilted.boundaryAngle, kPatchAngleTolerance);
    EXPECT_FALSE(tilted.Meet(tolerances));

    // A star of six with tangent-plane seams: its curvature jumps across the spokes.
    const KAM_StripChain six = Hole(bicubic, {Routine::kStar, 6, 1}, 1);
    const Outcome star = Fill({Routine::kStar, 6, 1}, six);
    ASSERT_TRUE(star.made);
    KAM_ObjectArray<KAM_Surface_ptr> pieces;
    for (const KAM_Surface_ptr& p : star.patches) pieces.Append(p);
    const KAM_Array<int> curvature = patch_measure::ActiveOrders(*six, 2);
    EXPECT_TRUE(patch_measure::MeasureHole(*six, curvature, pieces, 1).Meet(tolerances));
    const patch_measure::Figures seams = patch_measure::MeasureHole(*six, curvature, pieces, 2);
    EXPECT_GT(seams.seamCurvature, kPatchCurvatureTolerance);
}

}  // namespace
