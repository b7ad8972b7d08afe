// Tests of KAM_Polyline2d: validity at the tolerance, edits, box, dump and binary form.
#include "kernel/base/polyline2d.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/base/polyline3d.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kTwoToMinus23 = 1.1920928955078125e-7;

KAM_Polyline2d Make(std::initializer_list<KAM_Point2d> points) {
    KAM_Polyline2d p;
    for (const KAM_Point2d& q : points) p.Points().Append(q);
    return p;
}

TEST(Polyline2d, ValidityIsStrictAtTheTolerance) {
    struct Case {
        const char* name;
        KAM_Polyline2d p;
        bool valid;
    };
    const Case cases[] = {
        {"empty", Make({}), false},
        {"one point", Make({{1, 1}}), false},
        {"two points the tolerance apart", Make({{0, 0}, {kTwoToMinus23, 0}}), false},
        {"two points twice the tolerance apart", Make({{0, 0}, {2 * kTwoToMinus23, 0}}), true},
        {"three points, first two equal", Make({{0, 0}, {0, 0}, {1, 0}}), true},
        {"four points with a repeat", Make({{0, 0}, {1, 0}, {1, 0}, {2, 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.p.IsValid(), c.valid);
    }
    // The space polyline accepts a distance equal to the tolerance.
    KAM_Polyline3d space;
    space.AppendPoint({0, 0, 0});
    space.AppendPoint({kTwoToMinus23, 0, 0});
    EXPECT_TRUE(space.IsValid());
}

TEST(Polyline2d, ClosedAndLinear) {
    EXPECT_FALSE(Make({{0, 0}, {1, 0}, {0, 1}}).IsClosed(0.0)) << "a triangle of three points";
    EXPECT_TRUE(Make({{0, 0}, {1, 0}, {0, 1}, {0, 1e-4}}).IsClosed(0.001));
    EXPECT_FALSE(Make({{0, 0}, {1, 0}, {0, 1}, {0, 1e-4}}).IsClosed(1e-5));

    EXPECT_TRUE(Make({{0, 0}, {5, 3}}).IsLinear(-1, -1));
    EXPECT_TRUE(Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).IsLinear(-1, -1));
    // Turns of 6e-5 alternating in sign: each within 1e-4, their sum beyond it.
    KAM_Polyline2d zigzag;
    for (int i = 0; i < 5; ++i) zigzag.Points().Append({double(i), (i % 2) * 3e-5});
    EXPECT_FALSE(zigzag.IsLinear(-1, -1));
    EXPECT_TRUE(zigzag.IsLinear(-1, 0.01));
}

TEST(Polyline2d, AppendRemoveAndReverse) {
    KAM_Polyline2d p = Make({{0, 0}});
    const KAM_Polyline2d other = Make({{1, 0}, {2, 0}, {3, 0}});
    EXPECT_EQ(p.Append(other, 1), 2);
    EXPECT_EQ(p.Append(other, 7), 3) << "a start out of range counts as 0";
    EXPECT_EQ(p.PointCount(), 6);
    EXPECT_EQ(p.Append(Make({{1, 1}}), 0), 0) << "an invalid other";
    EXPECT_EQ(p.Append(p, 0), 6) << "itself, once";
    EXPECT_EQ(p.PointCount(), 12);

    KAM_Polyline2d q = Make({{0, 0}, {0, 0.0001}, {0, 0.0002}, {1, 0}});
    EXPECT_EQ(q.RemoveShortSegments(0.00015), 2);
    EXPECT_EQ(q.PointCount(), 2);
    EXPECT_EQ(q.Points()[1], KAM_Point2d(1, 0));
    KAM_Polyline2d exact = Make({{0, 0}, {0, 0}, {0, 1e-9}, {1, 0}});
    EXPECT_EQ(exact.RemoveShortSegments(0), 1) << "tolerance 0 removes exact repeats only";

    KAM_Polyline2d r = Make({{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(r.Reverse());
    EXPECT_EQ(r.Points()[0], KAM_Point2d(1, 1));
    EXPECT_FALSE(Make({{0, 0}}).Reverse());
}

TEST(Polyline2d, BoxTransformAndDump) {
    KAM_Polyline2d p = Make({{1, 2}, {-3, 5}, {KAM_UNSET_VALUE, 0}});
    KAM_BoundingBox2d box;
    ASSERT_TRUE(p.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point2d(-3, 0));
    EXPECT_EQ(box.m_max, KAM_Point2d(1, 5));
    ASSERT_TRUE(Make({}).GetBoundingBox(box));
    EXPECT_TRUE(box.IsEmpty());

    // A rotation by 90 degrees and a shift; the third row, set to nonsense, is not read.
    KAM_Matrix3x3 m;
    m.a[0][0] = 0, m.a[0][1] = -1, m.a[0][2] = 10;
    m.a[1][0] = 1, m.a[1][1] = 0, m.a[1][2] = 20;
    m.a[2][0] = 7, m.a[2][1] = 7, m.a[2][2] = 7;
    KAM_Polyline2d q = Make({{1, 2}, {3, 4}});
    ASSERT_TRUE(q.Transform(m));
    EXPECT_EQ(q.Points()[0], KAM_Point2d(8, 21));
    EXPECT_EQ(q.Points()[1], KAM_Point2d(6, 23));

    KAM_String text("kept\n");
    q.Dump(text, true);
    const std::string s = text.GetBuffer();
    EXPECT_EQ(s.rfind("kept\nNumber of Vertices of Polyline = 2\n\t0\t", 0), 0u) << s;
}

TEST(Polyline2d, BinaryForm) {
    const KAM_Polyline2d p = Make({{1, 2}, {3, 4.5}, {-1, 0}});
    std::stringstream element;
    KAM_BinaryWriter writer(element);
    ASSERT_EQ(p.WriteElement(writer), 16 + 4 + 16 * 3);
    KAM_BinaryReader reader(element);
    KAM_Geometry2d_ptr back;
    ASSERT_GT(reader.ReadElement(back), 0);
    KAM_Polyline2d_ptr read(back);
    ASSERT_FALSE(read.IsEmpty());
    ASSERT_EQ(read->PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read->Points()[i], p.Points()[i]);

    std::stringstream body;
    KAM_BinaryWriter bodyWriter(body);
    ASSERT_EQ(p.Write(bodyWriter), 52);
    KAM_Polyline2d target = Make({{9, 9}});
    std::stringstream cut(body.str().substr(0, 40));
    KAM_BinaryReader cutReader(cut);
    EXPECT_EQ(target.Read(cutReader), KAM_Polyline2d::kCoordinateFailed);
    EXPECT_EQ(target.PointCount(), 1) << "a failed read changes nothing";
    std::stringstream zero;
    KAM_BinaryWriter zeroWriter(zero);
    zeroWriter.WriteInt(0);
    KAM_BinaryReader zeroReader(zero);
    EXPECT_EQ(target.Read(zeroReader), KAM_Polyline2d::kCountFailed);
}

}  // namespace
