// Tests of the shared knot sets: merging, union and intersection, span counts, compatibility.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/knot_vectors_for_fitting.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

// A clamped cubic on (t0, t1) with the given interior knots.
KAM_KnotVector ClampedCubic(double t0, double t1, const std::vector<double>& interior) {
    std::vector<double> k = {t0, t0, t0};
    k.insert(k.end(), interior.begin(), interior.end());
    k.insert(k.end(), {t1, t1, t1});
    return Knots(3, k);
}

template <class T>
std::vector<T> Values(const KAM_Array<T>& a) {
    return std::vector<T>(a.begin(), a.end());
}

void ExpectValues(const KAM_Array<double>& actual, const std::vector<double>& expected, double tol) {
    ASSERT_EQ(actual.GetCount(), int(expected.size()));
    for (int i = 0; i < actual.GetCount(); ++i) EXPECT_NEAR(actual[i], expected[i], tol) << "entry " << i;
}

// A curve with wavy control points on the knots, so that a wrong knot insertion shows in its points.
KAM_NurbsCurve3d_ptr WavyCurve(const KAM_KnotVector& knots, bool rational) {
    KAM_Array<KAM_Point3d> points;
    KAM_Array<double> weights;
    for (int i = 0; i < knots.Count(); ++i) {
        points.Append({double(i), std::sin(1.3 * i), 0.4 * i * i - std::cos(0.7 * i)});
        weights.Append(1.0 + 0.3 * std::sin(2.1 * i));
    }
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(knots, &points, rational ? &weights : nullptr);
    return c;
}

struct MergeOutput {
    KAM_KnotVector knots;
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    KAM_ObjectArray<KAM_Array<double>> maps;
    double maxMerge = -1.0;
};

MergeOutput Merge(const std::vector<KAM_KnotVector>& inputs, double fraction, int degree = 0) {
    KAM_ObjectArray<KAM_KnotVector> vectors;
    for (const KAM_KnotVector& kv : inputs) vectors.Append(kv);
    MergeOutput out;
    out.knots = KAM_KnotVector(vectors, KAM_ObjectArray<KAM_Array<double>>(), -1, out.values, out.multiplicities,
                               out.maps, &out.maxMerge, fraction, 0.0, degree);
    return out;
}

MergeOutput Intersect(const std::vector<KAM_KnotVector>& inputs, double fraction) {
    KAM_ObjectArray<KAM_KnotVector> vectors;
    for (const KAM_KnotVector& kv : inputs) vectors.Append(kv);
    MergeOutput out;
    out.knots = KAM_KnotVector(vectors, -1, out.values, out.multiplicities, out.maps, fraction);
    return out;
}

TEST(KnotVectorsForFitting, MergingSnapsCloseValuesAndInsertsOthers) {
    struct Case {
        const char* name;
        KAM_KnotVector a, b;
        double fraction;
        std::vector<double> values;
        std::vector<double> map0, map1;
        double maxMerge;
    };
    const Case cases[] = {
        {"same normalised knot",
         ClampedCubic(0, 1, {0.5}),
         ClampedCubic(0, 2, {1.0}),
         0.1,
         {0, 0.5, 1},
         {0, 0.5, 1},
         {0, 1, 2},
         0.0},
        {"within the snapping distance",
         ClampedCubic(0, 1, {0.5}),
         ClampedCubic(0, 1, {0.52}),
         0.1,
         {0, 0.51, 1},
         {0, 0.5, 1},
         {0, 0.52, 1},
         0.02},
        {"beyond it",
         ClampedCubic(0, 1, {0.5}),
         ClampedCubic(0, 1, {0.52}),
         0.01,
         {0, 0.5, 0.52, 1},
         {0, 0.5, 0.52, 1},
         {0, 0.5, 0.52, 1},
         0.0},
        {"a fraction above the cap acts as the cap",
         ClampedCubic(0, 1, {0.5}),
         ClampedCubic(0, 1, {0.74}),
         0.9,
         {0, 0.62, 1},
         {0, 0.5, 1},
         {0, 0.74, 1},
         0.24},
        {"below the cap they stay apart",
         ClampedCubic(0, 1, {0.5}),
         ClampedCubic(0, 1, {0.76}),
         0.9,
         {0, 0.5, 0.76, 1},
         {0, 0.5, 0.76, 1},
         {0, 0.5, 0.76, 1},
         0.0},
        {"values past the last merged one",
         ClampedCubic(0, 1, {0.2}),
         ClampedCubic(10, 20, {16, 18}),
         0.01,
         {0, 0.2, 0.6, 0.8, 1},
         {0, 0.2, 0.6, 0.8, 1},
         {10, 12, 16, 18, 20},
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeOutput out = Merge({c.a, c.b}, c.fraction);
        ExpectValues(out.values, c.values, 1e-12);
        ASSERT_EQ(out.maps.GetCount(), 2);
        ExpectValues(out.maps[0], c.map0, 1e-12);
        ExpectValues(out.maps[1], c.map1, 1e-12);
        EXPECT_NEAR(out.maxMerge, c.maxMerge, 1e-12);
        EXPECT_TRUE(out.knots.IsValid(false));
        EXPECT_EQ(out.knots.Degree(), 3);
        EXPECT_EQ(out.knots.Domain(), KAM_Interval(0, 1));
        for (int m : Values(out.multiplicities)) EXPECT_GE(m, 1);
    }
}

TEST(KnotVectorsForFitting, EmptyInputGivesEmptyVectors) {
    const MergeOutput merged = Merge({}, 0.1);
    const MergeOutput shared = Intersect({}, 0.1);
    for (const MergeOutput* out : {&merged, &shared}) {
        EXPECT_EQ(out->knots.Degree(), 0);
        EXPECT_EQ(out->knots.Count(), 0);
        EXPECT_EQ(out->values.GetCount(), 0);
        EXPECT_EQ(out->maps.GetCount(), 0);
    }
    EXPECT_EQ(merged.maxMerge, 0.0);
}

// The union without snapping holds every input's knots once its domain is mapped: each curve,
// raised to the common degree and refined by the knots it lacks, keeps every point and ends up on
// the common knot vector.
TEST(KnotVectorsForFitting, UnionRefinesEveryCurveWithoutChangingIt) {
    std::vector<KAM_NurbsCurve3d_ptr> curves = {
        WavyCurve(ClampedCubic(0, 1, {0.25, 0.5, 0.5}), false),
        WavyCurve(Knots(2, {2, 2, 2.5, 3.5, 4, 4}), true),
        WavyCurve(Knots(4, {-1, -1, -1, -1, 0, 0.6, 3, 3, 3, 3}), false),
    };
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> list;
    for (const KAM_NurbsCurve3d_ptr& c : curves) list.Append(c);
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    KAM_ObjectArray<KAM_Array<double>> maps;
    double maxMerge = -1;
    const KAM_KnotVector common(list, -1, values, multiplicities, maps, &maxMerge, 0.0, 0.0);
    ASSERT_TRUE(common.IsValid(false));
    EXPECT_EQ(common.Degree(), 4);
    EXPECT_EQ(maxMerge, 0.0);

    KAM_ObjectArray<KAM_KnotVector> refined;
    for (size_t j = 0; j < curves.size(); ++j) {
        SCOPED_TRACE(j);
        const KAM_NurbsCurve3d& original = *curves[j];
        KAM_NurbsCurve3d_ptr copy = CopyNurbsCurve3d(original);
        const KAM_Interval domain = original.Domain();
        // Without snapping the maps are the linear change of domain.
        ASSERT_EQ(maps[int(j)].GetCount(), values.GetCount());
        for (int i = 0; i < values.GetCount(); ++i) EXPECT_NEAR(maps[int(j)][i], domain.ParameterAt(values[i]), 1e-12);

        if (copy->Degree() < common.Degree()) {
            ASSERT_TRUE(copy->Engine().IncreaseDegree(common.Degree()));
        }
        KAM_KnotVector target(common);
        ASSERT_TRUE(target.SetDomain(domain.t0, domain.t1));
        KAM_Array<double> missing;
        ASSERT_TRUE(target.GetMissingKnots(copy->Engine().Knots(), missing, 1e-12));
        for (double t : missing) ASSERT_TRUE(copy->Engine().InsertKnotAt(t, 1, 1e-12, true));
        EXPECT_TRUE(copy->Engine().Knots().IsEqual(target, 1e-12));
        refined.Append(copy->Engine().Knots());

        for (int i = 0; i <= 200; ++i) {
            const double t = domain.ParameterAt(i / 200.0);
            EXPECT_NEAR3D(copy->PointAt(t, 1), original.PointAt(t, 1), 1e-10);
        }
    }
    EXPECT_TRUE(AreKnotVectorsCompatible(refined, 1e-12));
}

TEST(KnotVectorsForFitting, IntersectionKeepsOnlySharedKnots) {
    {
        SCOPED_TRACE("near knots that do not snap");
        const MergeOutput out = Intersect({ClampedCubic(0, 1, {0.5}), ClampedCubic(0, 1, {0.52})}, 0.01);
        ExpectValues(out.values, {0, 1}, 0);
        EXPECT_EQ(out.knots.SpanCount(), 1);
        EXPECT_TRUE(out.knots.IsClamped(-1));
    }
    {
        SCOPED_TRACE("shared knot at the lower multiplicity and degree");
        const MergeOutput out = Intersect(
            {ClampedCubic(0, 1, {0.3, 0.3, 0.6}), Knots(2, {0, 0, 0.3, 0.8, 1, 1}), ClampedCubic(0, 2, {0.6, 1.2})},
            0.01);
        ExpectValues(out.values, {0, 0.3, 1}, 1e-12);
        EXPECT_EQ(Values(out.multiplicities), (std::vector<int>{2, 1, 2}));
        EXPECT_EQ(out.knots.Degree(), 2);
        ASSERT_EQ(out.maps.GetCount(), 3);
        ExpectValues(out.maps[0], {0, 0.3, 1}, 1e-12);
        ExpectValues(out.maps[1], {0, 0.3, 1}, 1e-12);
        ExpectValues(out.maps[2], {0, 0.6, 2}, 1e-12);
    }
}

TEST(KnotVectorsForFitting, AdjustSpanCount) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<int> multiplicities;
        int target;
        std::vector<double> expected;
        std::vector<int> expectedMultiplicities;
    };
    const Case cases[] = {
        {"two to five spans", {0, 0.5, 1}, {4, 1, 4}, 5, {0, 0.125, 0.25, 0.5, 0.75, 1}, {4, 1, 1, 1, 1, 4}},
        {"uneven gaps", {0, 0.1, 1}, {4, 1, 4}, 4, {0, 0.1, 0.4, 0.7, 1}, {4, 1, 1, 1, 4}},
        {"lowest multiplicity on the shortest double span",
         {0, 0.5, 0.6, 0.65, 1},
         {4, 1, 2, 1, 4},
         3,
         {0, 0.5, 0.6, 1},
         {4, 1, 2, 4}},
        {"equal double spans drop the first",
         {0, 0.25, 0.5, 0.75, 1},
         {4, 1, 1, 1, 4},
         3,
         {0, 0.5, 0.75, 1},
         {4, 1, 1, 4}},
        {"down to one span", {0, 0.5, 0.6, 0.65, 1}, {4, 1, 2, 1, 4}, 1, {0, 1}, {4, 4}},
        {"already there", {0, 0.3, 1}, {4, 1, 4}, 2, {0, 0.3, 1}, {4, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        for (double v : c.values) values.Append(v);
        for (int m : c.multiplicities) multiplicities.Append(m);
        // One map on a domain of its own, to see it follow every change.
        KAM_ObjectArray<KAM_Array<double>> maps;
        maps.Append(KAM_Array<double>());
        for (double v : c.values) maps[0].Append(10.0 + 2.0 * v);
        int spans = -1;
        AdjustSpanCount(c.target, spans, values, multiplicities, maps);
        EXPECT_EQ(spans, c.target);
        ExpectValues(values, c.expected, 1e-12);
        EXPECT_EQ(Values(multiplicities), c.expectedMultiplicities);
        std::vector<double> mapped;
        for (double v : c.expected) mapped.push_back(10.0 + 2.0 * v);
        ExpectValues(maps[0], mapped, 1e-12);
    }
}

TEST(KnotVectorsForFitting, Compatibility) {
    struct Case {
        const char* name;
        std::vector<KAM_KnotVector> vectors;
        bool compatible;
    };
    const Case cases[] = {
        {"a single vector", {ClampedCubic(0, 1, {0.5})}, true},
        {"quadratic raised to cubic", {Knots(2, {0, 0, 1, 2, 2}), ClampedCubic(5, 7, {6, 6})}, true},
        {"raised quadratic against a simple knot", {Knots(2, {0, 0, 1, 2, 2}), ClampedCubic(5, 7, {6})}, false},
        {"quadratic with a double knot and cubic with a triple one",
         {Knots(2, {0, 0, 1, 1, 2, 2}), ClampedCubic(5, 7, {6, 6, 6})},
         true},
        {"other domain, same shape", {ClampedCubic(0, 1, {0.25, 0.5}), ClampedCubic(3, 7, {4, 5})}, true},
        {"one knot moved", {ClampedCubic(0, 1, {0.25, 0.5}), ClampedCubic(3, 7, {4, 5.01})}, false},
        {"the third differs", {ClampedCubic(0, 1, {0.5}), ClampedCubic(0, 2, {1}), ClampedCubic(0, 1, {0.6})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_KnotVector> list;
        for (const KAM_KnotVector& kv : c.vectors) list.Append(kv);
        EXPECT_EQ(AreKnotVectorsCompatible(list, 1e-9), c.compatible);
    }
}

// A straight cubic along x whose control points are spread as given; its arc length grows like x.
KAM_Curve3d_ptr LineWithSpeed(const std::vector<double>& xs, double t0, double t1) {
    KAM_Array<KAM_Point3d> points;
    for (double x : xs) points.Append({x, 0, 0});
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(ClampedCubic(t0, t1, {}), &points, nullptr);
    return KAM_Curve3d_ptr(c);
}

TEST(KnotVectorsForFitting, SimilarParameterization) {
    const KAM_Curve3d_ptr uniform = LineWithSpeed({0, 1, 2, 3}, 0, 1);
    const KAM_Curve3d_ptr uniformElsewhere = LineWithSpeed({5, 7, 9, 11}, 10, 30);
    const KAM_Curve3d_ptr slowStart = LineWithSpeed({0, 0.1, 0.2, 3}, 0, 1);
    const KAM_Curve3d_ptr slightlyUneven = LineWithSpeed({0, 1.02, 2.02, 3}, 0, 1);
    struct Case {
        const char* name;
        std::vector<KAM_Curve3d_ptr> curves;
        double fraction;
        bool similar;
    };
    const Case cases[] = {
        {"same speed on other domains", {uniform, uniformElsewhere}, 0.01, true},
        {"slow start", {uniform, slowStart}, 0.5, false},
        {"slightly uneven, loose", {uniform, slightlyUneven}, 0.5, true},
        {"slightly uneven, strict", {uniform, slightlyUneven}, 1e-4, false},
        {"the third differs", {uniform, uniformElsewhere, slowStart}, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_Curve3d_ptr> list;
        for (const KAM_Curve3d_ptr& curve : c.curves) list.Append(curve);
        EXPECT_EQ(HaveSimilarParameterization(list, c.fraction), c.similar);
    }
}

TEST(KnotVectorsForFitting, RemoveKnotsOnShortSpans) {
    // A smooth cubic through wavy points with one span of a hundredth of the others.
    const KAM_KnotVector knots = ClampedCubic(0, 4, {1, 1.01, 2, 3});
    const KAM_Curve3d_ptr curve(WavyCurve(knots, false));
    struct Case {
        const char* name;
        double minSpanLength;
        int removed;
        std::vector<double> remaining;
    };
    const double length = CurveLength3d(curve);
    const Case cases[] = {
        {"no span short enough", 1e-6 * length, 0, {1, 1.01, 2, 3}},
        {"one end of the short span goes", 0.02 * length, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv(knots);
        EXPECT_EQ(RemoveKnotsOnShortSpans(curve, 0.0, c.minSpanLength, false, kv), c.removed);
        EXPECT_TRUE(kv.IsValid(false));
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        ASSERT_TRUE(kv.GetDistinctKnots(values, multiplicities));
        std::vector<double> interior(values.begin() + 1, values.end() - 1);
        ASSERT_EQ(interior.size(), c.remaining.size());
        // Which end of the short span survives depends on the lengths around it.
        for (size_t i = 0; i < interior.size(); ++i) EXPECT_NEAR(interior[i], c.remaining[i], 0.011);
    }

    // A kink of full multiplicity next to a short span: kept when protected or when its turn costs
    // more than allowed.
    const KAM_KnotVector kinked = ClampedCubic(0, 3, {1, 1, 1, 1.01, 2});
    const KAM_Curve3d_ptr kinkCurve(WavyCurve(kinked, false));
    const double kinkLength = CurveLength3d(kinkCurve);
    KAM_KnotVector kept(kinked);
    RemoveKnotsOnShortSpans(kinkCurve, 0.0, 0.05 * kinkLength, true, kept);
    EXPECT_EQ(kept.MultiplicityAt(1.0), 3);
    KAM_KnotVector tight(kinked);
    RemoveKnotsOnShortSpans(kinkCurve, 1e-9, 0.05 * kinkLength, false, tight);
    EXPECT_EQ(tight.MultiplicityAt(1.0), 3);
}

}  // namespace
