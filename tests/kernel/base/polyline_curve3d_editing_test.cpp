// Tests of KAM_PolylineCurve3d's editing: joining, clean-up and chord-length parameters.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/base/polyline_curve3d.h"

namespace {

KAM_PolylineCurve3d Curve(const std::vector<KAM_Point3d>& points, const std::vector<double>& parameters) {
    KAM_ObjectArray<KAM_Point3d> p;
    KAM_Array<double> t;
    for (const KAM_Point3d& x : points) p.Append(x);
    for (double x : parameters) t.Append(x);
    return KAM_PolylineCurve3d(p, t);
}

std::vector<double> Parameters(const KAM_PolylineCurve3d& c) {
    std::vector<double> out;
    for (int i = 0; i < c.Parameters().GetCount(); ++i) out.push_back(c.Parameters()[i]);
    return out;
}

}  // namespace

TEST(PolylineCurve3dEditing, JoiningContinuesTheSpacing) {
    KAM_PolylineCurve3d a = Curve({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    const KAM_PolylineCurve3d b = Curve({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {5, 7, 8});
    EXPECT_EQ(a.Append(b), 2);
    EXPECT_EQ(Parameters(a), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.PointAt(2.5, 0), KAM_Point3d(2, 0.5, 0));
    // Into an empty curve: all but the other's first vertex, with the other's parameters.
    KAM_PolylineCurve3d empty;
    EXPECT_EQ(empty.Append(b), 2);
    EXPECT_EQ(Parameters(empty), (std::vector<double>{7, 8}));
    EXPECT_EQ(empty.PointAt(7, 0), KAM_Point3d(2, 0, 0));
    // An invalid other changes nothing; the smaller snap tolerance holds after a join.
    KAM_PolylineCurve3d c = Curve({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    EXPECT_EQ(c.Append(KAM_PolylineCurve3d()), 0);
    EXPECT_EQ(c.PointCount(), 2);
    KAM_PolylineCurve3d fine = b;
    ASSERT_TRUE(fine.SetSnapTolerance(1e-7));
    EXPECT_EQ(c.Append(fine), 2);
    EXPECT_EQ(c.SnapTolerance(), 1e-7);
}

TEST(PolylineCurve3dEditing, CleanUpKeepsParametersWithTheirVertices) {
    // Short segments: the close vertices collapse onto the first of their run.
    KAM_PolylineCurve3d c = Curve({{0, 0, 0}, {1, 0, 0}, {1, 1e-6, 0}, {1, 2e-6, 0}, {2, 0, 0}}, {0, 1, 2, 3, 4});
    EXPECT_EQ(c.RemoveShortSegments(1e-5), 2);
    EXPECT_EQ(Parameters(c), (std::vector<double>{0, 1, 4}));
    EXPECT_EQ(c.PointAt(4, 0), KAM_Point3d(2, 0, 0));
    // Hairpin: the chain doubles back at P(1).
    KAM_PolylineCurve3d h = Curve({{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}}, {0, 1, 2, 3});
    EXPECT_EQ(h.Simplify(1e-5), 1);
    EXPECT_EQ(Parameters(h), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(h.PointAt(2, 0), KAM_Point3d(0.5, 0, 0));
    // Three vertices whose ends coincide lose the last.
    KAM_PolylineCurve3d loop = Curve({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 2});
    EXPECT_EQ(loop.Simplify(1e-5), 1);
    EXPECT_EQ(loop.PointCount(), 2);
    // End vertices lying on the inner part go; a straight run keeps its middle vertices.
    KAM_PolylineCurve3d ends = Curve({{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0.5, 0}}, {0, 1, 2, 3, 4});
    EXPECT_EQ(ends.Simplify(1e-3), 2);
    KAM_PolylineCurve3d straight = Curve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 3});
    EXPECT_EQ(straight.Simplify(1e-5), 0);
}

TEST(PolylineCurve3dEditing, PointsAndChordLengths) {
    KAM_PolylineCurve3d c;
    KAM_ObjectArray<KAM_Point3d> p;
    for (const KAM_Point3d& x : {KAM_Point3d(0, 0, 0), KAM_Point3d(3, 4, 0), KAM_Point3d(3, 4, 12)}) p.Append(x);
    EXPECT_TRUE(c.SetPoints(p));
    EXPECT_EQ(Parameters(c), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(c.SetChordLengthParameters(0));
    EXPECT_EQ(Parameters(c), (std::vector<double>{0, 5, 17}));
    // The curve's arc length now equals its parameter span: the speed is 1 on every segment.
    EXPECT_NEAR(c.DerivativeAt(2.5, 0).Length(), 1.0, 1e-15);
    EXPECT_NEAR(c.DerivativeAt(11, 0).Length(), 1.0, 1e-15);
    KAM_PolylineCurve3d none;
    EXPECT_TRUE(none.SetChordLengthParameters(3));
}
