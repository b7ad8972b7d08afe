// Tests of KAM_FaceTrim: trimmed copies, intervals, direction, end points and the binary form.
#include "kernel/strips/face_trim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "kernel/nurbs/knot_vector.h"
#include "tests/support/archive_streams.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/test_util.h"

using namespace face_fixtures;

namespace {

// An S-shaped cubic over [0, 3] with two interior knots.
KAM_NurbsCurve2d_ptr Cubic() { return Nurbs(3, {{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, 0}, {5, 2}}, 0, 3); }

// A trim owned by a loop, so that its flags can be 0.
struct OwnedTrim {
    KAM_FaceLoop loop;
    KAM_FaceTrim_ptr trim;
    explicit OwnedTrim(const KAM_Curve2d_ptr& curve) : trim(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(curve))) {
        trim->SetLoop(&loop);
        trim->Validate(31);
    }
};

TEST(FaceTrim, TrimmedCopyFollowsIntervalAndTransformation) {
    KAM_NurbsCurve2d_ptr cubic = Cubic();
    KAM_FaceTrim trim{KAM_Curve2d_ptr(cubic)};
    EXPECT_EQ(trim.ValidationFlags(), KAM_FaceTrim::kNoLoop);  // free until a loop takes it
    EXPECT_EQ(trim.Interval(), KAM_Interval(0, 3));
    EXPECT_TRUE(trim.TrimmedCurve().IsEmpty());
    EXPECT_FALSE(trim.BaseCurve() == KAM_Curve2d_ptr(cubic));  // a copy of the given curve

    ASSERT_TRUE(trim.SetInterval(KAM_Interval(0.5, 2.25)));
    ASSERT_FALSE(trim.TrimmedCurve().IsEmpty());
    EXPECT_EQ(trim.Curve()->Domain(), KAM_Interval(0.5, 2.25));
    for (double t = 0.5; t <= 2.25; t += 0.125) EXPECT_NEAR2D(trim.Curve()->PointAt(t, 0), cubic->PointAt(t, 0), 1e-12);
    EXPECT_NEAR2D(trim.StartPoint(), cubic->PointAt(0.5, 0), 1e-12);
    EXPECT_NEAR2D(trim.EndPoint(), cubic->PointAt(2.25, 0), 1e-12);

    // (u, v) -> (2v + 1, -u): the copy is made again from the mapped curve.
    KAM_Matrix3x3 map;
    map.a[0][0] = 0, map.a[0][1] = 2, map.a[0][2] = 1, map.a[1][0] = -1, map.a[1][1] = 0;
    ASSERT_TRUE(trim.Transform(map));
    for (double t = 0.5; t <= 2.25; t += 0.25) {
        const KAM_Point2d p = cubic->PointAt(t, 0);
        EXPECT_NEAR2D(trim.Curve()->PointAt(t, 0), KAM_Point2d(2 * p.y + 1, -p.x), 1e-12);
    }

    ASSERT_TRUE(trim.SetInterval(KAM_Interval(0, 3)));
    EXPECT_TRUE(trim.TrimmedCurve().IsEmpty());
}

TEST(FaceTrim, RefusedIntervalsChangeNothing) {
    KAM_FaceTrim trim{KAM_Curve2d_ptr(Cubic())};
    ASSERT_TRUE(trim.SetInterval(KAM_Interval(1, 2)));
    const struct {
        const char* name;
        KAM_Interval interval;
    } cases[] = {{"unset end", KAM_Interval(1, KAM_UNSET_VALUE)},
                 {"equal ends", KAM_Interval(1.5, 1.5)},
                 {"below the domain", KAM_Interval(-0.1, 2)},
                 {"above the domain", KAM_Interval(1, 3.0001)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(trim.SetInterval(c.interval));
        EXPECT_EQ(trim.Interval(), KAM_Interval(1, 2));
        EXPECT_EQ(trim.Curve()->Domain(), KAM_Interval(1, 2));
    }
    // An interval the curve refuses to be trimmed to (a polyline step no longer than twice its snap
    // tolerance) leaves interval and copy as they were, so the trim still reads back as written.
    OwnedTrim polyline{Polyline({{0, 0}, {1, 0}, {1, 1}})};
    ASSERT_TRUE(polyline.trim->SetInterval(KAM_Interval(0.5, 2)));
    EXPECT_FALSE(polyline.trim->SetInterval(KAM_Interval(0.5, 0.5 + KAM_PolylineCurve2d::kDefaultSnapTolerance)));
    EXPECT_EQ(polyline.trim->Interval(), KAM_Interval(0.5, 2));
    ASSERT_FALSE(polyline.trim->TrimmedCurve().IsEmpty());
    EXPECT_EQ(polyline.trim->Curve()->Domain(), KAM_Interval(0.5, 2));
    const std::string bytes = WrittenElement(*polyline.trim);
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_FaceTrim_ptr read;
    ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
    EXPECT_EQ(WrittenElement(*read), bytes);

    // Without a snap tolerance the polyline trims to a piece shorter than its point tolerance: a
    // degenerate copy that evaluates nowhere, refused like the others.
    KAM_ObjectArray<KAM_Point2d> ends;
    ends.Append(KAM_Point2d(0, 0));
    ends.Append(KAM_Point2d(1, 0));
    KAM_PolylineCurve2d_ptr unsnapped = KAM_PolylineCurve2d_ptr::Adopt(new KAM_PolylineCurve2d(ends));
    ASSERT_TRUE(unsnapped->SetSnapTolerance(0.0));
    OwnedTrim fine{KAM_Curve2d_ptr(unsnapped)};
    ASSERT_TRUE(fine.trim->SetInterval(KAM_Interval(0.25, 0.75)));
    const double tiny = 0.5 * KAM_PARAMETER_TOLERANCE;
    EXPECT_FALSE(fine.trim->SetInterval(KAM_Interval(0.5, 0.5 + tiny)));
    EXPECT_EQ(fine.trim->Interval(), KAM_Interval(0.25, 0.75));
    ASSERT_FALSE(fine.trim->TrimmedCurve().IsEmpty());
    EXPECT_TRUE(fine.trim->Curve()->IsValid());
    EXPECT_TRUE(fine.trim->IsValid());

    KAM_FaceTrim empty;
    EXPECT_EQ(empty.ValidationFlags(), KAM_FaceTrim::kBadCurve);
    EXPECT_FALSE(empty.SetInterval(KAM_Interval(0, 1)));
    EXPECT_EQ(empty.Validate(31), KAM_FaceTrim::kNoLoop | KAM_FaceTrim::kBadCurve);
    EXPECT_FALSE(empty.StartPoint().IsSet());
    KAM_BoundingBox2d box;
    EXPECT_FALSE(empty.GetBoundingBox(box));
}

TEST(FaceTrim, NurbsFormRunsInTrimDirection) {
    struct Case {
        const char* name;
        KAM_Curve2d_ptr curve;
        KAM_Interval interval;
    };
    const Case cases[] = {
        {"cubic, part", KAM_Curve2d_ptr(Cubic()), KAM_Interval(0.4, 2.6)},
        {"rational arc, whole", KAM_Curve2d_ptr(QuarterCircle({1, 1}, 0.3, 2, 5)), KAM_Interval(2, 5)},
        {"polyline, part", Polyline({{0, 0}, {1, 0}, {1, 1}, {3, 2}}), KAM_Interval(0.5, 2.5)}};
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : ""));
            OwnedTrim owned(c.curve);
            KAM_FaceTrim& trim = *owned.trim;
            ASSERT_TRUE(trim.SetInterval(c.interval));
            trim.SetReversed(reversed);
            ASSERT_EQ(trim.Validate(31), 0);
            KAM_NurbsCurve2d_ptr nurbs = trim.ToNurbsCurve();
            ASSERT_TRUE(nurbs);
            EXPECT_NEAR2D(nurbs->PointAtStart(), trim.StartPoint(), 1e-12);
            EXPECT_NEAR2D(nurbs->PointAtEnd(), trim.EndPoint(), 1e-12);
            const KAM_Interval d = nurbs->Domain();
            ASSERT_NEAR(d.Length(), c.interval.Length(), 1e-12);
            for (int k = 0; k <= 16; ++k) {
                const double s = k / 16.0;
                const double t = reversed ? c.interval.ParameterAt(1 - s) : c.interval.ParameterAt(s);
                EXPECT_NEAR2D(nurbs->PointAt(d.ParameterAt(s), 0), c.curve->PointAt(t, 0), 1e-12);
            }
        }
    }
    // A free trim, or a kind without a NURBS form, gives none.
    EXPECT_TRUE(KAM_FaceTrim(KAM_Curve2d_ptr(Cubic())).ToNurbsCurve().IsEmpty());
    OwnedTrim circle(KAM_Curve2d_ptr::Adopt(new CircleCurve2d({0, 0}, 1, KAM_Interval(0, 1))));
    ASSERT_TRUE(circle.trim->IsValid());
    EXPECT_TRUE(circle.trim->ToNurbsCurve().IsEmpty());
    EXPECT_FALSE(circle.trim->SetEndPoints({0, 0}, {1, 1}, true));
}

TEST(FaceTrim, SetEndPointsMovesOnlyTheEnds) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        OwnedTrim owned{KAM_Curve2d_ptr(Cubic())};
        KAM_FaceTrim& trim = *owned.trim;
        ASSERT_TRUE(trim.SetInterval(KAM_Interval(0.5, 2.5)));  // an unclamped part of the curve
        trim.SetReversed(reversed);
        const KAM_Point2d middle = trim.Curve()->PointAt(1.5, 0);
        const KAM_Point2d start{-1, 7}, end{9, -3};
        ASSERT_TRUE(trim.SetEndPoints(start, end, true));
        EXPECT_EQ(trim.ValidationFlags(), 0);
        EXPECT_TRUE(trim.TrimmedCurve().IsEmpty());
        EXPECT_EQ(trim.Interval(), trim.BaseCurve()->Domain());
        EXPECT_NEAR2D(trim.StartPoint(), start, 1e-12);
        EXPECT_NEAR2D(trim.EndPoint(), end, 1e-12);
        EXPECT_EQ(trim.IsReversed(), reversed);
        // The cubic spans reach the ends' control points only near them: the middle stays.
        EXPECT_NEAR2D(trim.Curve()->PointAt(1.5, 0), middle, 1e-12);
    }
}

TEST(FaceTrim, CopyKeepsGeometryAndCachedPolylineButNotTheLoop) {
    OwnedTrim owned{KAM_Curve2d_ptr(Cubic())};
    ASSERT_TRUE(owned.trim->SetInterval(KAM_Interval(1, 2)));
    owned.trim->SetReversed(true);
    KAM_PolylineCurve2d polyline(*KAM_PolylineCurve2d_ptr(Polyline({{0, 0}, {1, 1}})));
    KAM_FaceTrimPolylineSettings settings;
    settings.m_values[3] = 0.25;
    owned.trim->SetCachedPolyline(&polyline, &settings);

    KAM_FaceTrim_ptr copy(owned.trim->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Loop(), nullptr);
    EXPECT_EQ(copy->ValidationFlags(), KAM_FaceTrim::kNoLoop);
    EXPECT_TRUE(copy->IsReversed());
    EXPECT_EQ(copy->Interval(), KAM_Interval(1, 2));
    EXPECT_FALSE(copy->Curve() == owned.trim->Curve());
    EXPECT_NEAR2D(copy->StartPoint(), owned.trim->StartPoint(), 0);
    ASSERT_NE(copy->CachedPolyline(), nullptr);
    ASSERT_NE(copy->CachedPolylineSettings(), nullptr);
    EXPECT_EQ(copy->CachedPolylineSettings()->m_values[3], 0.25);
    EXPECT_EQ(copy->CachedPolyline()->PointCount(), 2);

    // A polyline without settings is not copied; a change of the curve drops the cached one.
    owned.trim->SetCachedPolyline(&polyline, nullptr);
    EXPECT_EQ(KAM_FaceTrim(*owned.trim).CachedPolyline(), nullptr);
    ASSERT_TRUE(copy->SetInterval(KAM_Interval(1, 1.5)));
    EXPECT_EQ(copy->CachedPolyline(), nullptr);
}

TEST(FaceTrim, BinaryFormRoundTrips) {
    OwnedTrim owned{KAM_Curve2d_ptr(QuarterCircle({0, 0}, 0, 0, 4))};
    KAM_FaceTrim& trim = *owned.trim;
    ASSERT_TRUE(trim.SetInterval(KAM_Interval(3, 1)));  // written smaller end first
    trim.SetReversed(true);
    const std::string bytes = WrittenElement(trim);

    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_FaceTrim_ptr read;
    ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
    EXPECT_EQ(read->ValidationFlags(), KAM_FaceTrim::kBadCurve);  // not validated by reading
    EXPECT_EQ(read->Interval(), KAM_Interval(1, 3));
    EXPECT_TRUE(read->IsReversed());
    ASSERT_FALSE(read->TrimmedCurve().IsEmpty());
    for (double t = 1; t <= 3; t += 0.25)
        EXPECT_NEAR2D(read->Curve()->PointAt(t, 0), trim.Curve()->PointAt(t, 0), 1e-15);
    EXPECT_EQ(WrittenElement(*read), bytes);

    int result = 0;
    Written(KAM_FaceTrim(), &result);
    EXPECT_EQ(result, KAM_FaceTrim::kNoCurve);
}

// A hand-made trim body: a curve element, the copy flag, two ends and the reversed byte.
std::string TrimBody(const KAM_Serializable& curve, double t0, double t1, bool cut = false) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    curve.WriteElement(writer);
    writer.WriteBool(false);
    writer.WriteDouble(t0);
    writer.WriteDouble(t1);
    if (!cut) writer.WriteBool(false);
    return out.str();
}

TEST(FaceTrim, ReadReportsEachBadField) {
    KAM_NurbsCurve2d_ptr curve = Cubic();
    const std::string good = TrimBody(*curve, 0.5, 1.5);
    const std::string notCurve = TrimBody(KAM_KnotVector(3, KAM_Interval(0, 1)), 0, 1);
    const std::string outside = TrimBody(*curve, 0.5, 3.5);
    const struct {
        const char* name;
        std::string body;
        int code;
    } cases[] = {{"good", good, int(good.size())},
                 {"no element", "", KAM_FaceTrim::kCurveFailed},
                 {"not a plane curve", notCurve, KAM_FaceTrim::kNotPlaneCurve},
                 {"interval outside the domain", outside, KAM_FaceTrim::kIntervalRefused},
                 {"equal ends", TrimBody(*curve, 1, 1), KAM_FaceTrim::kIntervalRefused},
                 {"no reversed byte", TrimBody(*curve, 0.5, 1.5, true), KAM_FaceTrim::kReversedFailed},
                 {"no second end", good.substr(0, good.size() - 9), KAM_FaceTrim::kEndFailed},
                 {"no first end", good.substr(0, good.size() - 17), KAM_FaceTrim::kStartFailed},
                 {"no flag", good.substr(0, good.size() - 18), KAM_FaceTrim::kFlagFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.body);
        KAM_BinaryReader reader(in);
        KAM_FaceTrim trim;
        EXPECT_EQ(trim.Read(reader), c.code);
    }
}

}  // namespace
