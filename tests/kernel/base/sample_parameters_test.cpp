// Tests of sample parameter subdivision, division, clipping and interval ends in grids.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/sample_parameters.h"

#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

std::vector<double> Vec(const KAM_Array<double>& a) { return std::vector<double>(a.begin(), a.end()); }

// z = u^2 - 2 v over the whole plane: every grid point can be checked against the formula.
class Paraboloid : public KAM_Surface {
    KAM_DECLARE_KIND(Paraboloid, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Paraboloid(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int) const override { return {-10, 10}; }
    bool SetDomain(int, const KAM_Interval&) override { return false; }
    bool Evaluate(double u, double v, double* out, int n, int, int) const override {
        if (n != 0) return false;
        out[0] = u, out[1] = v, out[2] = u * u - 2 * v;
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }
    static KAM_Point3d At(double u, double v) { return {u, v, u * u - 2 * v}; }
};

// Grid of the paraboloid over the two lists, rows along u.
KAM_Matrix<KAM_Point3d> Grid(const std::vector<double>& us, const std::vector<double>& vs) {
    KAM_Matrix<KAM_Point3d> g(int(us.size()), int(vs.size()));
    for (size_t i = 0; i < us.size(); ++i)
        for (size_t j = 0; j < vs.size(); ++j) g(int(i), int(j)) = Paraboloid::At(us[i], vs[j]);
    return g;
}

void ExpectGridOnSurface(const KAM_Matrix<KAM_Point3d>& g, const KAM_Array<double>& us, const KAM_Array<double>& vs) {
    ASSERT_EQ(g.Rows(), us.GetCount());
    ASSERT_EQ(g.Columns(), vs.GetCount());
    for (int i = 0; i < g.Rows(); ++i)
        for (int j = 0; j < g.Columns(); ++j) EXPECT_NEAR3D(g(i, j), Paraboloid::At(us[i], vs[j]), 1e-15);
}

TEST(SampleParameters, SubdivisionKeepsTheInputAtEveryDthPlace) {
    struct Case {
        const char* name;
        std::vector<double> in;
        int minimum, perSpan, maximum;
        std::vector<double> out;
    };
    const Case cases[] = {
        {"one value per span", {0, 1, 3}, 0, 1, 0, {0, 0.5, 1, 2, 3}},
        {"maximum wins over values per span", {0, 1, 3}, 0, 5, 4, {0, 1, 3}},
        {"minimum raises the division", {0, 1}, 5, 0, 0, {0, 0.25, 0.5, 0.75, 1}},
        {"minimum rounds up", {0, 2, 4}, 6, 0, 0, {0, 2.0 / 3, 4.0 / 3, 2, 8.0 / 3, 10.0 / 3, 4}},
        {"enough values, nothing per span", {0, 1, 2}, 3, 0, 10, {0, 1, 2}},
        {"a single value", {4}, 10, 3, 0, {4}},
        {"empty", {}, 10, 3, 0, {}},
        {"maximum below one per span", {0, 1, 2, 3}, 0, 2, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> list = List(c.in);
        SubdivideParameters(list, c.minimum, c.perSpan, c.maximum);
        ASSERT_EQ(list.GetCount(), int(c.out.size()));
        for (int i = 0; i < list.GetCount(); ++i) EXPECT_NEAR(list[i], c.out[i], 1e-15) << i;
        if (!c.in.empty() && list.GetCount() > int(c.in.size())) {
            const int d = (list.GetCount() - 1) / (int(c.in.size()) - 1);
            for (size_t k = 0; k < c.in.size(); ++k) EXPECT_EQ(list[int(k) * d], c.in[k]);
        }
    }
}

TEST(SampleParameters, IntervalDivisionCountsAndSpacing) {
    struct Case {
        const char* name;
        KAM_Interval interval;
        int minimum, perSpan, maximum, count;
    };
    const Case cases[] = {
        {"minimum 30", {0, 1}, 30, 0, 0, 30},
        {"three per span", {0, 1}, 0, 3, 0, 5},
        {"maximum sets the count", {0, 1}, 30, 3, 400, 400},
        {"no limits: the two ends", {0, 1}, 0, 0, 0, 2},
        {"maximum below the minimum is ignored", {0, 1}, 30, 0, 10, 30},
        {"reversed interval ascends", {3, -1}, 7, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> list;
        DivideInterval(c.interval, list, c.minimum, c.perSpan, c.maximum);
        ASSERT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list[0], c.interval.Min());
        EXPECT_EQ(list[c.count - 1], c.interval.Max());
        const double step = c.interval.Length() / (c.count - 1);
        for (int i = 1; i < c.count; ++i) EXPECT_NEAR(list[i] - list[i - 1], step, 1e-14);
    }
    KAM_Array<double> list = List({1, 2});
    DivideInterval(KAM_Interval(0, KAM_UNSET_VALUE), list, 4, 0, 0);
    ASSERT_EQ(list.GetCount(), 4);
    for (double x : list) EXPECT_EQ(x, KAM_UNSET_VALUE);
}

TEST(SampleParameters, ClippingKeepsTheValuesInsideWithTheirGridLines) {
    const std::vector<double> us = {-1, 0, 0.5, 1, 2}, vs = {-3, 0.25, 0.5, 4};
    {
        KAM_Array<double> list = List(us);
        ClipToInterval(KAM_Interval(1, 0), list);
        EXPECT_EQ(Vec(list), (std::vector<double>{0, 0.5, 1}));
    }
    {
        KAM_Array<double> u = List(us), v = List(vs);
        KAM_Matrix<KAM_Point3d> g = Grid(us, vs);
        ClipToIntervalWithGrid(0, KAM_Interval(0, 1), u, g);
        ClipToIntervalWithGrid(1, KAM_Interval(0, 1), v, g);
        EXPECT_EQ(Vec(u), (std::vector<double>{0, 0.5, 1}));
        EXPECT_EQ(Vec(v), (std::vector<double>{0.25, 0.5}));
        ExpectGridOnSurface(g, u, v);
    }
    {
        // A grid that does not belong to the list is not cut, and neither is the list.
        KAM_Array<double> u = List(us);
        KAM_Matrix<KAM_Point3d> g = Grid({0, 1}, vs);
        ClipToIntervalWithGrid(0, KAM_Interval(0, 1), u, g);
        EXPECT_EQ(u.GetCount(), 5);
        EXPECT_EQ(g.Rows(), 2);
    }
}

TEST(SampleParameters, IntervalEndsReplaceNearValuesAndExtendFarOnes) {
    const double tol = KAM_PARAMETER_TOLERANCE;
    struct Case {
        const char* name;
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {"start within the tolerance moves", {0.0000001, 0.5}, {0, 0.5, 1}},
        {"start twice the tolerance away stays", {2 * tol, 0.5, 1}, {0, 2 * tol, 0.5, 1}},
        {"end within the tolerance moves", {0, 0.5, 1 - tol}, {0, 0.5, 1}},
        {"end beyond the tolerance stays", {0, 0.5, 1 - 2 * tol}, {0, 0.5, 1 - 2 * tol, 1}},
        {"empty list", {}, {0, 1}},
        {"one value at the start", {0}, {0, 1}},
        {"one value inside", {0.5}, {0, 0.5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> list = List(c.in);
        IncludeIntervalEnds(KAM_Interval(0, 1), list);
        EXPECT_EQ(Vec(list), c.out);
    }
}

TEST(SampleParameters, IntervalEndsInAGridEvaluateOnlyNewAndMovedLines) {
    const KAM_Surface_ptr surface = KAM_Surface_ptr::Adopt(new Paraboloid);
    const KAM_Point3d marker(99, 99, 99);
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        // Direction d starts within the tolerance of 0 (moved) and stops short of 1 (appended).
        KAM_Array<double> list = List({1e-8, 0.3, 0.6}), other = List({-1, 0, 2});
        KAM_Matrix<KAM_Point3d> g(d == 0 ? 3 : 3, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) g(i, j) = marker;
        IncludeIntervalEndsInGrid(d, surface, KAM_Interval(0, 1), list, other, g);
        EXPECT_EQ(Vec(list), (std::vector<double>{0, 0.3, 0.6, 1}));
        const int lines = d == 0 ? g.Rows() : g.Columns();
        ASSERT_EQ(lines, 4);
        ASSERT_EQ(d == 0 ? g.Columns() : g.Rows(), 3);
        for (int k = 0; k < 3; ++k) {
            const KAM_Point3d first = d == 0 ? g(0, k) : g(k, 0), last = d == 0 ? g(3, k) : g(k, 3);
            const KAM_Point3d kept = d == 0 ? g(1, k) : g(k, 1);
            EXPECT_EQ(first, d == 0 ? Paraboloid::At(0, other[k]) : Paraboloid::At(other[k], 0));
            EXPECT_EQ(last, d == 0 ? Paraboloid::At(1, other[k]) : Paraboloid::At(other[k], 1));
            EXPECT_EQ(kept, marker);
        }
    }
    // Without a surface, or with a grid of another size, nothing changes.
    KAM_Array<double> list = List({0.3}), other = List({0, 1});
    KAM_Matrix<KAM_Point3d> g(1, 2);
    IncludeIntervalEndsInGrid(0, KAM_Surface_ptr(), KAM_Interval(0, 1), list, other, g);
    IncludeIntervalEndsInGrid(1, surface, KAM_Interval(0, 1), list, other, g);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(g.Rows(), 1);
}

}  // namespace
