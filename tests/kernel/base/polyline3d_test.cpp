// Tests of KAM_Polyline3d: the tolerance rule, validity, short segment removal and binary form.
#include "kernel/base/polyline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/base/xform.h"
#include "tests/support/test_util.h"

namespace {

const double U = KAM_UNSET_VALUE;
const double kTol23 = std::ldexp(1.0, -23);
const double kTol52 = std::ldexp(1.0, -52);

KAM_Polyline3d Make(std::initializer_list<KAM_Point3d> points) {
    KAM_Polyline3d p;
    for (const KAM_Point3d& q : points) p.AppendPoint(q);
    return p;
}

std::vector<KAM_Point3d> PointsOf(const KAM_Polyline3d& p) {
    return std::vector<KAM_Point3d>(p.Points().begin(), p.Points().end());
}

TEST(Polyline3d, ToleranceRule) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{-1, kTol23},     {-1e-300, kTol23}, {0, 0},         {1e-17, kTol52},
                          {kTol52, kTol52}, {1e-6, 1e-6},      {0.001, 0.001}, {0.5, 0.001}};
    for (const Case& c : cases) EXPECT_EQ(NormalizePolylineTolerance(c.in), c.out) << c.in;
}

TEST(Polyline3d, Validity) {
    struct Case {
        const char* name;
        KAM_Polyline3d polyline;
        double tolerance;
        bool valid;
    };
    const Case cases[] = {
        {"no points", Make({}), 0.0, false},
        {"one point", Make({{1, 2, 3}}), 0.0, false},
        {"two points exactly the tolerance apart", Make({{0, 0, 0}, {0.0005, 0, 0}}), 0.0005, true},
        {"two points closer than the tolerance", Make({{0, 0, 0}, {0.0004, 0, 0}}), 0.0005, false},
        {"two equal points, tolerance 0", Make({{1, 1, 1}, {1, 1, 1}}), 0.0, true},
        {"two equal points, negative tolerance", Make({{1, 1, 1}, {1, 1, 1}}), -1.0, false},
        {"three points, first two coincide", Make({{0, 0, 0}, {0, 0, 0}, {1e-6, 0, 0}}), -1.0, true},
        {"three points, closed", Make({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}), -1.0, false},
        {"four points, a repeated pair", Make({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}), -1.0, false},
        {"four distinct points", Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}), -1.0, true},
        {"large tolerance is clamped to 0.001", Make({{0, 0, 0}, {0.002, 0, 0}, {0.004, 0, 0}, {0.006, 0, 0}}), 5.0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.polyline.IsValid(c.tolerance), c.valid);
    }
    EXPECT_TRUE(Make({{0, 0, 0}, {kTol23, 0, 0}}).IsValid()) << "the virtual test uses 2^-23";
    EXPECT_FALSE(Make({{0, 0, 0}, {kTol23 / 2, 0, 0}}).IsValid());
}

TEST(Polyline3d, Closedness) {
    struct Case {
        const char* name;
        KAM_Polyline3d polyline;
        double tolerance;
        bool closed;
    };
    const Case cases[] = {
        {"triangle of three points", Make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 0.001, false},
        {"triangle with the first point repeated", Make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}), 0.0, true},
        {"ends within the tolerance", Make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0005, 0, 0}}), 0.0006, true},
        {"tolerance clamped to 0.001", Make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.002, 0, 0}}), 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.polyline.IsClosed(c.tolerance), c.closed);
    }
}

TEST(Polyline3d, Straightness) {
    // A zigzag whose turns alternate in sign: every turn is 2 a, so the sum grows with every vertex.
    const double a = 0.01;
    KAM_Polyline3d zigzag;
    for (int i = 0; i < 6; ++i) zigzag.AppendPoint({double(i), (i % 2) * std::tan(a), 0});
    const double turn =
        AngleBetween3d(zigzag.Points()[1] - zigzag.Points()[0], zigzag.Points()[2] - zigzag.Points()[1]);
    ASSERT_NEAR(turn, 2 * a, 1e-12);
    KAM_Polyline3d longZigzag;  // eight turns, 0.16 in all
    for (int i = 0; i < 10; ++i) longZigzag.AppendPoint({double(i), (i % 2) * std::tan(a), 0});

    struct Case {
        const char* name;
        const KAM_Polyline3d* polyline;
        double angleTolerance;
        bool linear;
    };
    const KAM_Polyline3d two = Make({{0, 0, 0}, {5, 1, 0}});
    const KAM_Polyline3d straight = Make({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}});
    const KAM_Polyline3d invalid = Make({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const Case cases[] = {
        {"any valid two points", &two, 0.0, true},
        {"collinear", &straight, 1e-6, true},
        {"each turn passes, the sum does not", &zigzag, 3 * turn, false},
        {"the sum passes", &zigzag, 4 * turn + 1e-9, true},
        {"large tolerance clamped to 0.1", &longZigzag, 1.0, false},
        {"not valid", &invalid, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.polyline->IsLinear(-1.0, c.angleTolerance), c.linear);
    }
    // A negative angle tolerance means 1e-4.
    const KAM_Polyline3d bent = Make({{0, 0, 0}, {1, 0, 0}, {2, 0.5e-4, 0}});
    EXPECT_TRUE(bent.IsLinear(-1.0, -1.0));
    const KAM_Polyline3d bentMore = Make({{0, 0, 0}, {1, 0, 0}, {2, 2e-4, 0}});
    EXPECT_FALSE(bentMore.IsLinear(-1.0, -1.0));
}

// The obviously right form: remove backwards one point at a time, measuring the original points.
std::vector<KAM_Point3d> RemoveShortOracle(std::vector<KAM_Point3d> points, double tolerance) {
    const std::vector<KAM_Point3d> original = points;
    for (int k = int(points.size()) - 1; k >= 1; --k)
        if (Distance3d(original[k], original[k - 1]) <= tolerance) points.erase(points.begin() + k);
    return points;
}

TEST(Polyline3d, RemoveShortSegments) {
    KAM_Polyline3d p = Make({{0, 0, 0}, {0, 0, 0.0001}, {0, 0, 0.0002}, {1, 0, 0}});
    EXPECT_EQ(p.RemoveShortSegments(0.00015), 2);
    EXPECT_EQ(PointsOf(p), (std::vector<KAM_Point3d>{{0, 0, 0}, {1, 0, 0}}));

    KAM_Polyline3d repeats = Make({{0, 0, 0}, {0, 0, 0}, {1e-12, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(repeats.RemoveShortSegments(0.0), 2) << "exact repeats only";
    EXPECT_EQ(PointsOf(repeats), (std::vector<KAM_Point3d>{{0, 0, 0}, {1e-12, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(repeats.Points().GetData()[3], KAM_Point3d()) << "freed slots are cleared";

    KAM_Polyline3d single = Make({{1, 1, 1}});
    EXPECT_EQ(single.RemoveShortSegments(1.0), 0);

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> step(0.0, 0.0015);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<KAM_Point3d> points;
        KAM_Point3d at;
        for (int i = 0; i < 40; ++i) {
            at += KAM_Point3d(step(rng), step(rng) * 0.1, 0);
            points.push_back(at);
        }
        KAM_Polyline3d polyline;
        for (const KAM_Point3d& q : points) polyline.AppendPoint(q);
        const std::vector<KAM_Point3d> want = RemoveShortOracle(points, 0.0008);
        EXPECT_EQ(polyline.RemoveShortSegments(0.0008), int(points.size() - want.size()));
        EXPECT_EQ(PointsOf(polyline), want) << trial;
    }
}

TEST(Polyline3d, AppendAndReverse) {
    KAM_Polyline3d p = Make({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(p.Append(Make({{1, 0, 0}})), 0) << "an invalid other";
    EXPECT_EQ(p.PointCount(), 2);
    EXPECT_EQ(p.Append(Make({{1, 0, 0}, {1, 1, 0}})), 1);
    EXPECT_EQ(PointsOf(p), (std::vector<KAM_Point3d>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    KAM_Polyline3d empty;
    EXPECT_EQ(empty.Append(p), 2) << "the receiver may be empty";
    EXPECT_EQ(p.Append(p), 2) << "appending itself";
    EXPECT_EQ(p.PointCount(), 5);

    EXPECT_FALSE(Make({{1, 1, 1}}).Reverse());
    KAM_Polyline3d r = Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 3, 4}});
    ASSERT_TRUE(r.Reverse());
    EXPECT_EQ(PointsOf(r), (std::vector<KAM_Point3d>{{2, 3, 4}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
    KAM_Polyline3d invalid = Make({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(invalid.Reverse());
    EXPECT_EQ(invalid.Points()[0], KAM_Point3d(0, 0, 0)) << "unchanged";
}

TEST(Polyline3d, BoxTransformCopy) {
    KAM_BoundingBox box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(KAM_Polyline3d().GetBoundingBox(box));
    EXPECT_TRUE(box.IsEmpty()) << "an empty polyline gives the empty box";

    KAM_Polyline3d p = Make({{1, 5, -2}, {3, U, 0}, {-1, 2, 7}});
    ASSERT_TRUE(p.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point3d(-1, 2, -2));
    EXPECT_EQ(box.m_max, KAM_Point3d(3, 5, 7));

    KAM_Polyline3d copy(p);
    EXPECT_EQ(copy.Points().GetCapacity(), 10);
    EXPECT_EQ(copy.Points().GetGrowStep(), 10);
    KAM_Xform move;
    move.m[0][3] = 10;
    ASSERT_TRUE(copy.Transform(move));
    EXPECT_EQ(copy.Points()[2], KAM_Point3d(9, 2, 7));
    EXPECT_EQ(p.Points()[2], KAM_Point3d(-1, 2, 7)) << "the copy shares no points";

    KAM_Polyline3d_ptr dup(p.Duplicate());
    ASSERT_FALSE(dup.IsEmpty());
    EXPECT_EQ(PointsOf(*dup), PointsOf(p));
    EXPECT_NE(dup->Points().GetData(), p.Points().GetData());

    for (const char* name : {"KAM_Polyline3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable", "KAM_BaseUnknown"})
        EXPECT_TRUE(p.IsKindOf(name)) << name;
    EXPECT_FALSE(p.IsKindOf("KAM_Curve3d"));
    EXPECT_EQ(p.GetClassId(), 107);
    EXPECT_EQ(p.GetVersion(), 1);
}

TEST(Polyline3d, BinaryForm) {
    const KAM_Polyline3d p = Make({{1, 2, 3}, {-4.5, 1e-200, 6e15}});
    std::stringstream body;
    KAM_BinaryWriter writer(body);
    EXPECT_EQ(p.Write(writer), 52);
    EXPECT_EQ(body.str().size(), 52u);

    std::stringstream element;
    KAM_BinaryWriter elementWriter(element);
    ASSERT_EQ(p.WriteElement(elementWriter), 68);
    KAM_BinaryReader reader(element);
    KAM_Geometry3d_ptr back;
    ASSERT_EQ(reader.ReadElement(back), 68);
    KAM_Polyline3d_ptr polyline(back);
    ASSERT_FALSE(polyline.IsEmpty());
    EXPECT_EQ(PointsOf(*polyline), PointsOf(p));

    std::stringstream emptyBody;
    KAM_BinaryWriter emptyWriter(emptyBody);
    EXPECT_EQ(KAM_Polyline3d().Write(emptyWriter), 4);
    KAM_BinaryReader emptyReader(emptyBody);
    KAM_Polyline3d target = Make({{7, 7, 7}, {8, 8, 8}});
    EXPECT_EQ(target.Read(emptyReader), KAM_Polyline3d::kCountFailed) << "a count of 0";

    const std::string bytes = body.str();
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    std::string huge = bytes;
    huge[0] = huge[1] = huge[2] = '\xff';
    huge[3] = '\x7f';  // 2^31 - 1 points announced, two present
    const Case cases[] = {
        {"count cut", bytes.substr(0, 3), KAM_Polyline3d::kCountFailed},
        {"inside the first point", bytes.substr(0, 20), KAM_Polyline3d::kCoordinateFailed},
        {"inside the last coordinate", bytes.substr(0, 51), KAM_Polyline3d::kCoordinateFailed},
        {"negative count", std::string("\xfe\xff\xff\xff", 4) + bytes.substr(4), KAM_Polyline3d::kCountFailed},
        {"count far beyond the data", huge, KAM_Polyline3d::kCoordinateFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringstream in(c.bytes);
        KAM_BinaryReader r(in);
        EXPECT_EQ(target.Read(r), c.result);
        EXPECT_EQ(PointsOf(target), (std::vector<KAM_Point3d>{{7, 7, 7}, {8, 8, 8}})) << "unchanged";
    }
}

TEST(Polyline3d, Dump) {
    const KAM_Polyline3d p = Make({{1, 0.5, 1e-11}, {2e13, -3, 0}});
    KAM_String text("old ");
    p.Dump(text, false);
    EXPECT_STREQ(text.c_str(),
                 "Number of Vertices of Polyline = 2\n"
                 "\t0\t( 1.000000, 0.500000, 0.000000 )\n"
                 "\t1\t( 2e+13, -3.000000, 0.000000 )\n");
    KAM_String kept("kept\n");
    KAM_Polyline3d().Dump(kept, true);
    EXPECT_STREQ(kept.c_str(), "kept\nNumber of Vertices of Polyline = 0\n");
}

}  // namespace

TEST(Polyline3dRemoveClosePoints, ThinsInnerPointsAndKeepsBothEnds) {
    struct Case {
        const char* name;
        std::vector<double> xs;  // points along x
        std::vector<double> expected;
    };
    const double e = 1e-9;
    const Case cases[] = {
        {"a repeat at a join", {0, 1, 1, 2}, {0, 1, 2}},
        {"a run of close points collapses onto its first", {0, 1, 1 + e, 1 + 2 * e, 2}, {0, 1, 2}},
        {"the last point close to the one before: that one goes", {0, 1, 2, 2 + e}, {0, 1, 2 + e}},
        {"two points stay, however close", {0, e}, {0, e}},
        {"three close points keep the first and the last", {0, e, 2 * e}, {0, 2 * e}},
        {"nothing close", {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        KAM_Polyline3d p;
        for (double x : c.xs) (void)p.AppendPoint({x, 0, 0});
        const int removed = p.RemoveClosePoints(1e-7);
        ASSERT_EQ(p.PointCount(), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(removed, static_cast<int>(c.xs.size() - c.expected.size())) << c.name;
        for (int i = 0; i < p.PointCount(); ++i)
            EXPECT_EQ(p.Points()[i].x, c.expected[static_cast<std::size_t>(i)]) << c.name;
    }
}
