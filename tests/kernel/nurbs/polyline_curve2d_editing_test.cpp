// Tests of KAM_PolylineCurve2d's editing: joining from a start index and simplifying.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nurbs/polyline_curve2d.h"

namespace {

KAM_PolylineCurve2d Curve(const std::vector<KAM_Point2d>& points, const std::vector<double>& parameters) {
    KAM_ObjectArray<KAM_Point2d> p;
    KAM_Array<double> t;
    for (const KAM_Point2d& x : points) p.Append(x);
    for (double x : parameters) t.Append(x);
    return KAM_PolylineCurve2d(p, t);
}

std::vector<double> Parameters(const KAM_PolylineCurve2d& c) {
    std::vector<double> out;
    for (int i = 0; i < c.Parameters().GetCount(); ++i) out.push_back(c.Parameters()[i]);
    return out;
}

}  // namespace

TEST(PolylineCurve2dEditing, JoiningFromAStartIndex) {
    const KAM_PolylineCurve2d other = Curve({{1, 0}, {2, 0}, {2, 1}}, {5, 7, 8});
    struct Case {
        int start;
        int added;
        std::vector<double> parameters;
    } cases[] = {{1, 2, {0, 1, 2, 3}}, {0, 3, {0, 1, 2, 4, 5}}, {9, 3, {0, 1, 2, 4, 5}}, {-1, 3, {0, 1, 2, 4, 5}}};
    for (const Case& c : cases) {
        KAM_PolylineCurve2d a = Curve({{0, 0}, {1, 0}}, {0, 1});
        EXPECT_EQ(a.Append(other, c.start), c.added) << c.start;
        EXPECT_EQ(Parameters(a), c.parameters) << c.start;
    }
}

TEST(PolylineCurve2dEditing, SimplifyInThePlane) {
    KAM_PolylineCurve2d h = Curve({{0, 0}, {1, 0}, {0.5, 0}, {0.5, 1}}, {0, 1, 2, 3});
    EXPECT_EQ(h.Simplify(1e-5), 1);
    EXPECT_EQ(Parameters(h), (std::vector<double>{0, 2, 3}));
    KAM_PolylineCurve2d shortRun = Curve({{0, 0}, {1e-6, 0}, {1, 0}}, {0, 1, 2});
    EXPECT_EQ(shortRun.RemoveShortSegments(1e-5), 1);
    EXPECT_EQ(Parameters(shortRun), (std::vector<double>{0, 2}));
    KAM_PolylineCurve2d c;
    KAM_ObjectArray<KAM_Point2d> p;
    p.Append({0, 0});
    p.Append({2, 0});
    EXPECT_TRUE(c.SetPoints(p));
    EXPECT_EQ(Parameters(c), (std::vector<double>{0, 1}));
}
