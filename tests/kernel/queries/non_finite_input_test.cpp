// Tests that every query taking a point or a parameter refuses one that is not a finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/base/circle.h"
#include "kernel/base/line.h"
#include "kernel/queries/circle_cone_queries.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_deviation.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/line_queries.h"
#include "kernel/queries/solve_curve1d_for_value.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

constexpr double U = KAM_UNSET_VALUE;

bool Unset(double x) { return x == U; }
bool Unset(const KAM_Point3d& p) { return !p.IsSet(); }

// One query with the bad value in one input slot; true when it answered (a flag of success or a
// set output).
struct Case {
    const char* name;
    int slots;
    std::function<bool(double bad, int slot)> answered;
};

double In(int slot, int which, double bad, double good) { return slot == which ? bad : good; }

}  // namespace

TEST(NonFiniteInput, EveryQueryRefusesIt) {
    const KAM_NurbsCurve3d_ptr curveA =
        MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
    const KAM_NurbsCurve3d_ptr curveB =
        MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 1}, {1, -1, -1}, {2, 1, 1}, {3, 0, -1}});
    const KAM_NurbsCurve2d_ptr planeA = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 0}, {1, 1}, {2, 0}});
    const KAM_NurbsCurve2d_ptr planeB = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 1}, {1, -1}, {2, 1}});
    const KAM_NurbsCurve1d_ptr law = MakeCurve1d(2, {0, 0, 1, 1}, {0, 4, 1});
    const KAM_NurbsSurface_ptr surface = WavyBicubic();
    const KAM_Surface_ptr s(surface);
    const KAM_Curve3d_ptr cA(curveA), cB(curveB);

    const std::vector<Case> cases = {
        {"refine pair 3d", 2,
         [&](double bad, int k) {
             KAM_Interval wa, wb;
             double a = U, b = U;
             const double d = RefineClosestPairOnCurves3d(*curveA, *curveB, In(k, 0, bad, 0.4), In(k, 1, bad, 0.6), wa,
                                                          wb, nullptr, nullptr, &a, &b);
             return !Unset(d) || !Unset(a) || !Unset(b);
         }},
        {"refine pair 2d", 2,
         [&](double bad, int k) {
             KAM_Interval wa, wb;
             double a = U, b = U;
             const double d = RefineClosestPairOnCurves2d(*planeA, *planeB, In(k, 0, bad, 0.4), In(k, 1, bad, 0.6), wa,
                                                          wb, nullptr, nullptr, &a, &b);
             return !Unset(d) || !Unset(a) || !Unset(b);
         }},
        {"refine deviation 3d", 2,
         [&](double bad, int k) {
             KAM_Interval wa, wb;
             double a = U, b = U;
             const double d = RefineDeviationPointsBetweenCurves3d(
                 *curveA, *curveB, In(k, 0, bad, 0.4), In(k, 1, bad, 0.6), wa, wb, nullptr, nullptr, &a, &b);
             return !Unset(d) || !Unset(a) || !Unset(b);
         }},
        {"refine deviation 2d", 2,
         [&](double bad, int k) {
             KAM_Interval wa, wb;
             double a = U, b = U;
             const double d = RefineDeviationPointsBetweenCurves2d(
                 *planeA, *planeB, In(k, 0, bad, 0.4), In(k, 1, bad, 0.6), wa, wb, nullptr, nullptr, &a, &b);
             return !Unset(d) || !Unset(a) || !Unset(b);
         }},
        {"refine line curve", 4,
         [&](double bad, int k) {
             const KAM_Line line({In(k, 0, bad, 1), 0, In(k, 1, bad, 1)}, {0, In(k, 2, bad, 1), 0});
             KAM_Interval w;
             KAM_Point3d q;
             double t = U, d = U;
             RefineClosestPointsLineCurve(line, cA, In(k, 3, bad, 0.5), w, q, &t, &d);
             return !Unset(q) || !Unset(t) || !Unset(d);
         }},
        {"line curve", 3,
         [&](double bad, int k) {
             const KAM_Line line({In(k, 0, bad, 1), 0, In(k, 1, bad, 1)}, {0, In(k, 2, bad, 1), 0});
             KAM_Point3d q;
             double t = U, d = U;
             ClosestPointsLineCurve(line, cA, q, &t, &d);
             return !Unset(q) || !Unset(t) || !Unset(d);
         }},
        {"refine line surface", 4,
         [&](double bad, int k) {
             const KAM_Line line({In(k, 0, bad, 1), 1, 2}, {0, In(k, 1, bad, 0), 1});
             KAM_Interval box[2];
             KAM_Point3d q;
             KAM_Point2d uv;
             return RefineLineSurfaceIntersection(line, s, In(k, 2, bad, 1), In(k, 3, bad, 1), box, q, &uv);
         }},
        {"line surface", 2,
         [&](double bad, int k) {
             const KAM_Line line({In(k, 0, bad, 1), 1, 2}, {0, In(k, 1, bad, 0), 1});
             KAM_Point3d q;
             KAM_Point2d uv;
             return IntersectLineSurface(line, s, q, &uv);
         }},
        {"refine curve surface intersection", 3,
         [&](double bad, int k) {
             KAM_Interval w, box[2];
             KAM_Point3d q;
             double t = U;
             KAM_Point2d uv;
             return RefineCurveSurfaceIntersection(cA, s, In(k, 0, bad, 0.5), In(k, 1, bad, 1), In(k, 2, bad, 1), w,
                                                   box, q, &t, &uv);
         }},
        {"refine curve surface closest", 3,
         [&](double bad, int k) {
             KAM_Interval w, box[2];
             double t = U;
             KAM_Point2d uv;
             const double d = RefineCurveSurfaceClosestPoints(cA, s, In(k, 0, bad, 0.5), In(k, 1, bad, 1),
                                                              In(k, 2, bad, 1), w, box, nullptr, nullptr, &t, &uv);
             return !Unset(d) || !Unset(t);
         }},
        {"refine curve surface closest 2", 3,
         [&](double bad, int k) {
             KAM_Interval w, box[2];
             double t = U;
             KAM_Point2d uv;
             const double d = RefineCurveSurfaceClosestPoints2(cA, s, In(k, 0, bad, 0.5), In(k, 1, bad, 1),
                                                               In(k, 2, bad, 1), w, box, nullptr, nullptr, &t, &uv);
             return !Unset(d) || !Unset(t);
         }},
        {"solve law for value", 2,
         [&](double bad, int k) {
             double t = U;
             const bool ok = SolveCurve1dForValue(In(k, 0, bad, 1.0), *law, In(k, 1, bad, 0.3), KAM_Interval(), t);
             return ok || !Unset(t);
         }},
        {"refine surface closest", 5,
         [&](double bad, int k) {
             KAM_Interval box[2];
             KAM_Point3d q;
             KAM_Point2d uv;
             double d = U;
             int flags[2] = {5, 5};
             RefineClosestPointOnSurface({In(k, 0, bad, 1), In(k, 1, bad, 1), In(k, 2, bad, 1)}, s, In(k, 3, bad, 1),
                                         In(k, 4, bad, 1), box, q, &uv, &d, flags);
             return !Unset(q) || !Unset(d);
         }},
        {"surface closest", 3,
         [&](double bad, int k) {
             KAM_Point3d q;
             KAM_Point2d uv;
             double d = U;
             int flags[2] = {5, 5};
             ClosestPointOnSurface({In(k, 0, bad, 1), In(k, 1, bad, 1), In(k, 2, bad, 1)}, s, q, &uv, &d, flags);
             return !Unset(q) || !Unset(d);
         }},
        {"extended surface", 5,
         [&](double bad, int k) {
             KAM_Interval box[2];
             KAM_Point3d q;
             KAM_Point2d uv;
             RefineClosestPointOnExtendedSurface({In(k, 0, bad, 1), In(k, 1, bad, 1), In(k, 2, bad, 1)}, s,
                                                 In(k, 3, bad, 1), In(k, 4, bad, 1), box, q, &uv);
             return !Unset(q);
         }},
        {"project on surface", 3,
         [&](double bad, int k) {
             KAM_Point3d q;
             KAM_Point2d uv;
             ProjectPointOnSurface({In(k, 0, bad, 1), In(k, 1, bad, 1), In(k, 2, bad, 1)}, s, q, &uv);
             return !Unset(q);
         }},
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : cases) {
        for (const double bad : {kNaN, inf, -inf})
            for (int k = 0; k < c.slots; ++k)
                EXPECT_FALSE(c.answered(bad, k)) << c.name << ": " << bad << " in slot " << k;
        EXPECT_TRUE(c.answered(1.0 / 3.0, -1)) << c.name << " with finite input";
    }
}
