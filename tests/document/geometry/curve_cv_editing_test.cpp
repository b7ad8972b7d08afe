// Curve control-point editing: the blend weights against the law curves built as the host builds
// them, the seam overlaps, and the invariants of every move (weights kept, seam partners equal,
// constraints honoured), extrapolation and nudges.
#include "document/geometry/curve_cv_editing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

TEST(BlendWeight, TablesOfThePart) {
    struct Case {
        const char* name;
        int law;
        bool closed;
        int overlap;
        int c;
        int n;
        std::vector<double> weights;
    };
    const double t = 1.0 / 3.0;
    const Case cases[] = {
        {"open, 7 CVs, Linear", kBlendLinear, false, -1, 3, 7, {0, t, 2 * t, 1, 2 * t, t, 0}},
        {"open, 7 CVs, Strong", kBlendStrong, false, -1, 3, 7, {0, 0.5111, 0.8444, 1, 0.8444, 0.5111, 0}},
        {"open, 7 CVs, Weak", kBlendWeak, false, -1, 3, 7, {0, 0.2444, 0.5778, 1, 0.5778, 0.2444, 0}},
        {"open, moved first", kBlendLinear, false, -1, 0, 7, {1, 5.0 / 6, 4.0 / 6, 3.0 / 6, 2.0 / 6, 1.0 / 6, 0}},
        {"periodic cubic, 10 CVs", kBlendLinear, true, 3, 0, 10, {1, 2 * t, t, 0, 0, t, 2 * t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t d = 0; d < c.weights.size(); ++d)
            EXPECT_NEAR(ComputeBlendWeight(c.law, c.closed, c.overlap, c.c, int(d), c.n), c.weights[d], 5e-5) << d;
    }
    // Overlap 1: the last CV is the first and moves with it.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(ComputeBlendWeight(kBlendStrong, true, 1, c, 7, 8),
                  ComputeBlendWeight(kBlendStrong, true, 1, c, 0, 8));
    // Indices at or beyond the count, and negative ones, weigh nothing.
    for (auto [c, d, n] :
         {std::tuple{6, 7, 7}, std::tuple{7, 3, 7}, std::tuple{-1, 2, 7}, std::tuple{2, -1, 7}, std::tuple{0, 0, -1}})
        for (bool closed : {false, true}) EXPECT_EQ(ComputeBlendWeight(kBlendLinear, closed, -1, c, d, n), 0.0);
}

TEST(BlendWeight, LawsAreTheirCurvesAtTheParameter) {
    // The law curves as the command's blend builds them: dimension 2, clamped uniform knots.
    struct Law {
        int law;
        int order;
        std::vector<ON_3dPoint> cvs;
    };
    const Law laws[] = {{kBlendLinear, 2, {{0, 0, 0}, {1, 1, 0}}},
                        {kBlendStrong, 3, {{0, 0, 0}, {0.3, 0.9, 0}, {1, 1, 0}}},
                        {kBlendWeak, 3, {{0, 0, 0}, {0.9, 0.3, 0}, {1, 1, 0}}}};
    for (const Law& law : laws) {
        ON_NurbsCurve curve(2, false, law.order, int(law.cvs.size()));
        ASSERT_TRUE(curve.MakeClampedUniformKnotVector(1.0));
        for (size_t i = 0; i < law.cvs.size(); ++i) ASSERT_TRUE(curve.SetCV(int(i), law.cvs[i]));
        // Open chains of every length and moved index: l is d/c or (n - d - 1)/(n - c - 1).
        for (int n = 2; n <= 12; ++n)
            for (int c = 0; c < n; ++c)
                for (int d = 0; d < n; ++d) {
                    const double l = d == c ? 1.0 : d < c ? double(d) / c : double(n - d - 1) / (n - c - 1);
                    double y = curve.PointAt(l).y;
                    if (y < 1e-5) y = 0;
                    EXPECT_NEAR(ComputeBlendWeight(law.law, false, -1, c, d, n), y, 1e-12);
                }
    }
}

ON_NurbsCurve ClosedCubic(std::mt19937& rng, bool rational) {
    ON_NurbsCurve c = on_test::RandomCurve(rng, 3, rational, 4, {1, 1, 1, 1});
    ON_4dPoint first;
    EXPECT_TRUE(c.GetCV(0, first));
    const double w = c.Weight(c.CVCount() - 1);
    EXPECT_TRUE(
        c.SetCV(c.CVCount() - 1, ON_4dPoint(first.x / first.w * w, first.y / first.w * w, first.z / first.w * w, w)));
    return c;
}

ON_NurbsCurve PeriodicCubic(std::mt19937& rng, bool rational) {
    ON_NurbsCurve c(3, rational, 4, 10);
    std::uniform_real_distribution<double> w(0.5, 2.0);
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * 3.141592653589793 * i / 7;
        const double weight = rational ? w(rng) : 1.0;
        EXPECT_TRUE(c.SetCV(i, ON_4dPoint(weight * std::cos(a), weight * std::sin(a), weight * 0.1 * i, weight)));
    }
    for (int i = 7; i < 10; ++i) {
        ON_4dPoint p;
        EXPECT_TRUE(c.GetCV(i - 7, p));
        EXPECT_TRUE(c.SetCV(i, p));
    }
    EXPECT_TRUE(c.MakePeriodicUniformKnotVector(1.0));
    EXPECT_TRUE(c.IsPeriodic());
    return c;
}

TEST(SeamOverlap, Kinds) {
    std::mt19937 rng(3);
    const ON_NurbsCurve open = on_test::RandomCurve(rng, 3, false, 4, {1, 1});
    const ON_NurbsCurve closed = ClosedCubic(rng, false);
    const ON_NurbsCurve periodic = PeriodicCubic(rng, false);
    // The last two CVs repeat the first two on a clamped curve.
    ON_NurbsCurve two = on_test::RandomCurve(rng, 3, false, 4, {1, 1, 1});
    ON_3dPoint p;
    ASSERT_TRUE(two.GetCV(0, p) && two.SetCV(two.CVCount() - 2, p));
    ASSERT_TRUE(two.GetCV(1, p) && two.SetCV(two.CVCount() - 1, p));
    EXPECT_EQ(GetCurveSeamOverlap(&open), kNoSeamOverlap);
    EXPECT_EQ(GetCurveSeamOverlap(&closed), 1);
    EXPECT_EQ(GetCurveSeamOverlap(&periodic), 3);
    EXPECT_EQ(GetCurveSeamOverlap(&two), 2);
    EXPECT_EQ(GetCurveSeamOverlap(nullptr), kNoSeamOverlap);
}

// The invariants every edit keeps: weights, and the repeated seam CVs equal to their partners.
void ExpectWeightsAndSeams(const ON_NurbsCurve& before, const ON_NurbsCurve& after, int overlap) {
    ASSERT_EQ(after.CVCount(), before.CVCount());
    for (int i = 0; i < after.CVCount(); ++i) EXPECT_DOUBLE_EQ(after.Weight(i), before.Weight(i)) << i;
    const int n = after.CVCount();
    for (int j = 0; overlap > 0 && j < overlap; ++j) {
        ON_3dPoint a, b;
        ASSERT_TRUE(after.GetCV(j, a) && after.GetCV(n - overlap + j, b));
        EXPECT_LE(a.DistanceTo(b), 1e-12) << "seam " << j;
    }
}

TEST(CurveMoves, KeepWeightsSeamsAndConstraints) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::pair<const char*, ON_NurbsCurve>> curves;
    curves.push_back({"open rational", on_test::RandomCurve(rng, 3, true, 4, {1, 2, 1})});
    curves.push_back({"closed rational", ClosedCubic(rng, true)});
    curves.push_back({"periodic rational", PeriodicCubic(rng, true)});
    curves.push_back({"periodic", PeriodicCubic(rng, false)});
    for (auto& [name, base] : curves) {
        SCOPED_TRACE(name);
        const int n = base.CVCount();
        const int overlap = GetCurveSeamOverlap(&base);
        for (int trial = 0; trial < 12; ++trial) {
            const int a = trial % n;
            const ON_3dVector delta(u(rng), u(rng), u(rng));
            const int law = trial % 3;
            ON_NurbsCurve c = base;
            MoveCurveCV(c, &base, a, std::min(a, n - 2), true, law, {}, delta, ON_3dVector(0, 0, 1), n);
            ExpectWeightsAndSeams(base, c, overlap);
            ON_3dPoint before, after;
            ASSERT_TRUE(base.GetCV(a, before) && c.GetCV(a, after));
            EXPECT_LE(after.DistanceTo(before + delta), 1e-12);
            EXPECT_EQ(c.IsPeriodic(), base.IsPeriodic());
            c = base;
            MoveCurveSegmentCVs(c, &base, std::min(a, n - 2), true, law, {}, delta, ON_3dVector(0, 0, 1), n);
            ExpectWeightsAndSeams(base, c, overlap);
            c = base;
            MoveCurveCVTangent(c, a, std::min(a, n - 2), trial % 2 == 0, law, delta);
            ExpectWeightsAndSeams(base, c, overlap);
            // The tangent move slides the CV along the picked leg only.
            ASSERT_TRUE(c.GetCV(a, after));
            ON_3dPoint l0, l1;
            ASSERT_TRUE(base.GetCV(std::min(a, n - 2), l0) && base.GetCV(std::min(a, n - 2) + 1, l1));
            EXPECT_LE(ON_CrossProduct(after - before, l1 - l0).Length(), 1e-9 * (1 + (l1 - l0).Length()));
            c = base;
            MoveAllCurveCVs(c, &base, a, {}, delta, ON_3dVector(0, 0, 1));
            ExpectWeightsAndSeams(base, c, overlap);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(base.GetCV(i, before) && c.GetCV(i, after));
                EXPECT_LE(after.DistanceTo(before + delta), 1e-12);
            }
        }
    }
}

TEST(CurveMoves, LocksAndNormals) {
    // A planar curve in the XY plane.
    ON_NurbsCurve c(3, false, 4, 6);
    ASSERT_TRUE(c.MakeClampedUniformKnotVector(1.0));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(c.SetCV(i, ON_3dPoint(i, (i % 2) ? 1.0 : 0.0, 0)));
    const ON_3dVector delta(0.3, 0.4, 0.5);
    const ON_3dVector pick(0, 0, -1);
    ON_3dPoint before, after;
    ASSERT_TRUE(c.GetCV(2, before));
    {
        ON_NurbsCurve x = c;
        KAM_CVEditConstraints lock;
        lock.lockX = true;
        MoveCurveCV(x, &c, 2, 1, false, kBlendLinear, lock, delta, pick, 6);
        ASSERT_TRUE(x.GetCV(2, after));
        EXPECT_EQ(after.x, before.x);
        EXPECT_DOUBLE_EQ(after.y, before.y + 0.4);
        EXPECT_DOUBLE_EQ(after.z, before.z + 0.5);
    }
    {
        ON_NurbsCurve x = c;
        KAM_CVEditConstraints normal;
        normal.lockX = true;  // ignored under Normal
        normal.normal = true;
        MoveCurveCV(x, &c, 2, 1, true, kBlendStrong, normal, delta, pick, 6);
        ASSERT_TRUE(x.GetCV(2, after));
        const ON_3dVector nrm = GetCurveNormalAtCV(c, 2, pick);
        ASSERT_NEAR(nrm.Length(), 1.0, 1e-12);
        EXPECT_NEAR(nrm.z, 0.0, 1e-12);  // planar: in the plane, across the tangent
        EXPECT_LE(ON_CrossProduct(after - before, nrm).Length(), 1e-12);
        EXPECT_GT((after - before).Length(), 0.1);
        // Blended: the ends stay.
        ON_3dPoint e0, e1;
        ASSERT_TRUE(x.GetCV(0, e0) && c.GetCV(0, e1));
        EXPECT_EQ(e0, e1);
    }
    {
        ON_NurbsCurve x = c;
        KAM_CVEditConstraints normal;
        normal.normal = true;
        MoveAllCurveCVs(x, &c, 2, normal, delta, pick);
        // Every CV moves by the same signed distance along its own normal.
        ASSERT_TRUE(x.GetCV(2, after));
        const double m = SignedDistanceAlong(before, after, GetCurveNormalAtCV(c, 2, pick));
        for (int i = 0; i < 6; ++i) {
            ON_3dPoint p, q;
            ASSERT_TRUE(c.GetCV(i, p) && x.GetCV(i, q));
            EXPECT_LE(q.DistanceTo(p + GetCurveNormalAtCV(c, i, pick) * m), 1e-12);
        }
    }
    // The leg normal needs both CVs of the leg.
    EXPECT_EQ(GetCurveSegmentNormal(c, 5, pick), ON_3dVector(0, 0, 0));
    EXPECT_NEAR(GetCurveSegmentNormal(c, 4, pick).Length(), 1.0, 1e-12);
    EXPECT_EQ(GetCurveNormalAtCV(c, 6, pick), ON_3dVector(0, 0, 0));
    // Bad indices change nothing.
    ON_NurbsCurve x = c;
    MoveCurveCV(x, &c, 6, 1, false, 0, {}, delta, pick, 6);
    MoveCurveCV(x, nullptr, 2, 1, false, 0, {}, delta, pick, 6);
    MoveCurveSegmentCVs(x, &c, 5, true, 0, {}, delta, pick, 6);
    MoveAllCurveCVs(x, &c, -1, {}, delta, pick);
    for (int i = 0; i < 6; ++i) {
        ON_3dPoint p, q;
        ASSERT_TRUE(c.GetCV(i, p) && x.GetCV(i, q));
        EXPECT_EQ(p, q);
    }
}

TEST(CurveMoves, PolylinesMoveTheirPoints) {
    ON_Polyline closed;
    for (int k = 0; k < 6; ++k)
        closed.Append(ON_3dPoint(std::cos(k * 1.2566370614359172), std::sin(k * 1.2566370614359172), 0));
    closed[5] = closed[0];
    std::unique_ptr<ON_Polyline> moved(MovePolylinePoints(closed, 0, ON_3dPoint(2, 0, 0), kBlendLinear));
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0], ON_3dPoint(2, 0, 0));
    EXPECT_EQ((*moved)[5], ON_3dPoint(2, 0, 0));
    EXPECT_EQ(MovePolylinePoints(closed, 6, ON_3dPoint(), 0), nullptr);
    // A degree-1 curve moves as the polyline of its CVs.
    ON_NurbsCurve line(3, false, 2, 5);
    ASSERT_TRUE(line.MakeClampedUniformKnotVector(1.0));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(line.SetCV(i, ON_3dPoint(i, 0, 0)));
    std::unique_ptr<ON_NurbsCurve> bent(MoveCurveCVs(line, 2, ON_3dPoint(2, 3, 0), kBlendLinear));
    ASSERT_TRUE(bent);
    ASSERT_EQ(bent->CVCount(), 5);
    const double expect[5] = {0, 1.5, 3, 1.5, 0};
    for (int i = 0; i < 5; ++i) {
        ON_3dPoint p;
        ASSERT_TRUE(bent->GetCV(i, p));
        EXPECT_NEAR(p.y, expect[i], 1e-12);
    }
    EXPECT_EQ(MoveCurveCVs(line, 5, ON_3dPoint(), 0), nullptr);
}

TEST(Extrapolation, LengthensOrKeepsTheCurve) {
    std::mt19937 rng(8);
    const ON_NurbsCurve base = on_test::RandomCurve(rng, 3, false, 4, {1, 1});
    const ON_Interval d = base.Domain();
    // Targets along the curve's own continuation beyond each end.
    ON_NurbsCurve wide = base;
    ASSERT_TRUE(wide.Extend(ON_Interval(d[0] - d.Length(), d[1] + d.Length())));
    const ON_3dPoint before_start = wide.PointAt(d[0] - 0.3 * d.Length());
    const ON_3dPoint after_end = wide.PointAt(d[1] + 0.3 * d.Length());
    struct Case {
        const char* name;
        ON_3dPoint target;
        bool at_start;
        double start, end;  // the expected domain
    };
    const Case cases[] = {
        {"beyond the start, at the start", before_start, true, d[0] - 0.3 * d.Length(), d[1]},
        {"beyond the end, at the end", after_end, false, d[0], d[1] + 0.3 * d.Length()},
        {"near the end, at the start: unchanged", base.PointAt(d.ParameterAt(0.9)), true, d[0], d[1]},
        {"before the middle, at the start: shortened", base.PointAt(d.ParameterAt(0.25)), true, d.ParameterAt(0.25),
         d[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_NurbsCurve x = base;
        ASSERT_TRUE(ExtrapolateCurveEnd(x, c.at_start, c.target));
        EXPECT_NEAR(x.Domain()[0], c.start, 1e-6);
        EXPECT_NEAR(x.Domain()[1], c.end, 1e-6);
        // The shape is the curve's own continuation.
        for (int k = 0; k <= 20; ++k) {
            const double t = x.Domain().ParameterAt(k / 20.0);
            EXPECT_LE(x.PointAt(t).DistanceTo(wide.PointAt(t)), 1e-8);
        }
    }
}

TEST(Nudges, ConstrainedDirections) {
    const ON_3dVector v(1, 2, 3), r(0, 0, -2);
    KAM_CVEditConstraints none, lock_y, normal;
    lock_y.lockY = true;
    normal.normal = true;
    ON_3dVector out;
    EXPECT_EQ(ConstrainNudgeDirection(v, r, none, out), v);
    EXPECT_EQ(ConstrainNudgeDirection(v, r, lock_y, out), ON_3dVector(1, 0, 3));
    EXPECT_EQ(ConstrainNudgeDirection(v, r, normal, out), ON_3dVector(0, 0, 2));  // turned towards v
    EXPECT_EQ(ConstrainNudgeDirection(ON_3dVector(0, 0, -1), r, normal, out), r);
    EXPECT_EQ(ConstrainNudgeDirection(ON_3dVector(1e-6, 0, 0), r, lock_y, out), ON_3dVector(0, 0, 0));
    EXPECT_EQ(out, ON_3dVector(0, 0, 0));

    EXPECT_EQ(ProjectPointToLine(ON_3dPoint(3, 4, 5), ON_3dPoint(1, 0, 0), ON_3dVector(0, 2, 0)), ON_3dPoint(1, 4, 0));
    EXPECT_EQ(ProjectPointToLine(ON_3dPoint(3, 4, 5), ON_3dPoint(1, 0, 0), ON_3dVector(0, 0, 0)), ON_3dPoint(1, 0, 0));
    EXPECT_LE((ProjectVectorOnDirection(ON_3dVector(3, 4, 5), ON_3dVector(0, 0, 7)) - ON_3dVector(0, 0, 5)).Length(),
              1e-12);
    EXPECT_EQ(ProjectVectorOnDirection(ON_3dVector(3, 4, 5), ON_3dVector(0, 0, 0)), ON_3dVector(0, 0, 0));
}

}  // namespace
