// Tests of KAM_PolylineCurve2d: evaluation at vertices, domain edits, NURBS form and binary form.
#include "kernel/nurbs/polyline_curve2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "tests/support/test_util.h"

namespace {

KAM_PolylineCurve2d Make(std::initializer_list<KAM_Point2d> points, std::initializer_list<double> parameters) {
    KAM_ObjectArray<KAM_Point2d> p;
    for (const KAM_Point2d& q : points) p.Append(q);
    KAM_Array<double> t;
    for (double v : parameters) t.Append(v);
    return KAM_PolylineCurve2d(p, t);
}

std::vector<double> ParametersOf(const KAM_PolylineCurve2d& c) {
    return std::vector<double>(c.Parameters().begin(), c.Parameters().end());
}

KAM_PolylineCurve2d Bent() { return Make({{0, 0}, {1, 0}, {1, 2}, {3, 2}}, {0, 1, 3, 3.5}); }

TEST(PolylineCurve2d, EvaluateAtVerticesAndSides) {
    const KAM_PolylineCurve2d c = Make({{0, 0}, {1, 0}, {1, 3}}, {0, 1, 2});
    ASSERT_TRUE(c.IsValid());
    EXPECT_TRUE(c.IsKindOf("KAM_Curve2d"));
    EXPECT_EQ(c.GetClassId(), 104);
    struct Case {
        const char* name;
        double t;
        int side;
        bool ok;
        KAM_Point2d point, d1;
    };
    const Case cases[] = {
        {"snap to vertex 1 from below", 1.000004, 0, true, {1, 0}, {1, 0}},
        {"snap to vertex 1 from above", 1.000004, 1, true, {1, 0}, {0, 3}},
        {"first vertex ignores side 0", 0.0, 0, true, {0, 0}, {1, 0}},
        {"last vertex ignores side 1", 2.0, 1, true, {1, 3}, {0, 3}},
        {"inside a segment", 1.5, 0, true, {1, 1.5}, {0, 3}},
        {"two snaps past the end", 2.0 + 2e-5, 0, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double v[8];
        for (double& x : v) x = 7.0;
        ASSERT_EQ(c.Evaluate(k.t, v, 3, k.side), k.ok);
        if (!k.ok) continue;
        EXPECT_EQ(KAM_Point2d(v[0], v[1]), k.point);
        EXPECT_NEAR2D(KAM_Point2d(v[2], v[3]), k.d1, 1e-12);
        for (int i = 4; i < 8; ++i) EXPECT_EQ(v[i], 0.0) << "two doubles per order, higher orders zero";
    }
}

TEST(PolylineCurve2d, DomainReverseAndTrim) {
    KAM_PolylineCurve2d c = Bent();
    ASSERT_TRUE(c.SetDomain(KAM_Interval(0, 7)));
    EXPECT_EQ(ParametersOf(c), (std::vector<double>{0, 2, 6, 7}));
    EXPECT_NEAR2D(c.PointAt(4, 0), Bent().PointAt(2, 0), 1e-15);

    KAM_PolylineCurve2d r = Bent();
    ASSERT_TRUE(r.Reverse());
    EXPECT_EQ(r.Domain(), KAM_Interval(-3.5, 0));
    for (double t : {0.0, 0.4, 2.2, 3.5}) EXPECT_NEAR2D(r.PointAt(-t, 0), Bent().PointAt(t, 0), 1e-12) << t;

    KAM_PolylineCurve2d t = Bent();
    ASSERT_TRUE(t.Trim(KAM_Interval(0.5, 3.25), -1));
    EXPECT_EQ(ParametersOf(t), (std::vector<double>{0.5, 1, 3, 3.25}));
    for (double u : {0.5, 2.0, 3.25}) EXPECT_NEAR2D(t.PointAt(u, 0), Bent().PointAt(u, 0), 1e-15) << u;
    EXPECT_FALSE(t.Trim(KAM_Interval(1, 1), 0));
}

TEST(PolylineCurve2d, ConvertsToTheSameDegreeOneNurbsCurve) {
    const KAM_PolylineCurve2d c = Bent();
    KAM_NurbsCurve2d_ptr n = c.ToNurbsCurve();
    ASSERT_FALSE(n.IsEmpty());
    EXPECT_EQ(n->Degree(), 1);
    EXPECT_EQ(n->Count(), 4);
    EXPECT_FALSE(n->IsRational());
    EXPECT_EQ(n->Domain(), c.Domain());
    for (int i = 0; i <= 70; ++i) {
        const double t = 3.5 * i / 70;
        for (int side : {0, 1}) {
            double a[4], b[4];
            ASSERT_TRUE(c.Evaluate(t, a, 1, side));
            ASSERT_TRUE(n->Evaluate(t, b, 1, side));
            EXPECT_NEAR2D(KAM_Point2d(a[0], a[1]), KAM_Point2d(b[0], b[1]), 1e-14) << t;
            EXPECT_NEAR2D(KAM_Point2d(a[2], a[3]), KAM_Point2d(b[2], b[3]), 1e-12) << t << " side " << side;
        }
    }
    EXPECT_TRUE(Make({{0, 0}}, {0}).ToNurbsCurve().IsEmpty());
}

TEST(PolylineCurve2d, BinaryForm) {
    const KAM_PolylineCurve2d c = Bent();
    std::stringstream element;
    KAM_BinaryWriter writer(element);
    ASSERT_EQ(c.WriteElement(writer), 16 + 4 + 16 * 4 + 8 + 8 * 4);
    KAM_BinaryReader reader(element);
    KAM_Curve2d_ptr back;
    ASSERT_GT(reader.ReadElement(back), 0);
    KAM_PolylineCurve2d_ptr read(back);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(ParametersOf(*read), ParametersOf(c));
    EXPECT_EQ(read->PointAt(1.7, 0), c.PointAt(1.7, 0));

    // The plane curve reports a broken polyline body as its own code, not with the polyline's code.
    std::stringstream zero;
    KAM_BinaryWriter zeroWriter(zero);
    zeroWriter.WriteInt(0);
    KAM_BinaryReader zeroReader(zero);
    EXPECT_EQ(KAM_PolylineCurve2d().Read(zeroReader), KAM_PolylineCurve2d::kPolylineFailed);

    std::stringstream bad;
    KAM_BinaryWriter badWriter(bad);
    badWriter.WriteInt(3);
    for (int i = 0; i < 3; ++i) {
        badWriter.WriteDouble(i);
        badWriter.WriteDouble(0);
    }
    badWriter.WriteDouble(1e-5);
    for (double t : {0.0, 0.00001, 1.0}) badWriter.WriteDouble(t);
    KAM_BinaryReader badReader(bad);
    EXPECT_EQ(KAM_PolylineCurve2d().Read(badReader), KAM_PolylineCurve2d::kBadParameters);
}

}  // namespace
