// Tests of KAM_PolylineCurve3d: evaluation, finite differences, edits, binary form and NURBS form.
#include "kernel/base/polyline_curve3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/derivative_checks.h"
#include "tests/support/test_util.h"

namespace {

KAM_PolylineCurve3d Make(std::initializer_list<KAM_Point3d> points, std::initializer_list<double> parameters) {
    KAM_ObjectArray<KAM_Point3d> p;
    for (const KAM_Point3d& q : points) p.Append(q);
    KAM_Array<double> t;
    for (double v : parameters) t.Append(v);
    return KAM_PolylineCurve3d(p, t);
}

std::vector<double> ParametersOf(const KAM_PolylineCurve3d& c) {
    return std::vector<double>(c.Parameters().begin(), c.Parameters().end());
}

// A bent chain with unequal parameter steps, so slopes differ per segment.
KAM_PolylineCurve3d Bent() { return Make({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}}, {0, 1, 3, 3.5}); }

TEST(PolylineCurve3d, ConstructionAndKind) {
    KAM_ObjectArray<KAM_Point3d> points;
    points.Append({0, 0, 0});
    points.Append({1, 0, 0});
    points.Append({2, 0, 0});
    EXPECT_EQ(ParametersOf(KAM_PolylineCurve3d(points)), (std::vector<double>{0, 1, 2}));
    KAM_Array<double> bad;
    bad.Append(0);
    bad.Append(2);
    bad.Append(2);
    EXPECT_EQ(ParametersOf(KAM_PolylineCurve3d(points, bad)), (std::vector<double>{0, 1, 2})) << "not increasing";
    bad.SetCount(2);
    EXPECT_EQ(ParametersOf(KAM_PolylineCurve3d(points, bad)), (std::vector<double>{0, 1, 2})) << "count differs";

    const KAM_PolylineCurve3d c = Bent();
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.SnapTolerance(), 1e-5);
    EXPECT_TRUE(c.IsKindOf("KAM_Curve3d"));
    EXPECT_TRUE(c.IsKindOf("KAM_Geometry"));
    EXPECT_EQ(c.GetClassId(), 105);
    EXPECT_EQ(c.GetVersion(), 2);
    EXPECT_EQ(c.Domain(), KAM_Interval(0, 3.5));
    EXPECT_FALSE(KAM_PolylineCurve3d().Domain().IsSet());
    KAM_Geometry_ptr copy = c.Duplicate();
    KAM_PolylineCurve3d_ptr dup(copy);
    ASSERT_FALSE(dup.IsEmpty());
    EXPECT_EQ(ParametersOf(*dup), ParametersOf(c));
}

TEST(PolylineCurve3d, EvaluateAtVerticesAndSides) {
    // Vertices 0, 1, 2 at parameters 0, 1, 2; the snap tolerance is 1e-5.
    const KAM_PolylineCurve3d c = Make({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, {0, 1, 2});
    struct Case {
        const char* name;
        double t;
        int side;
        bool ok;
        KAM_Point3d point, d1;
    };
    const Case cases[] = {
        {"snap to vertex 1 from below", 1.000004, 0, true, {1, 0, 0}, {1, 0, 0}},
        {"snap to vertex 1 from above", 1.000004, 1, true, {1, 0, 0}, {0, 3, 0}},
        {"first vertex ignores side 0", 0.0, 0, true, {0, 0, 0}, {1, 0, 0}},
        {"last vertex ignores side 1", 2.0, 1, true, {1, 3, 0}, {0, 3, 0}},
        {"inside a segment", 1.5, 0, true, {1, 1.5, 0}, {0, 3, 0}},
        {"half a snap past the end", 2.0 + 0.5e-5, 1, true, {1, 3, 0}, {0, 3, 0}},
        {"two snaps past the end", 2.0 + 2e-5, 0, false, {}, {}},
        {"before the start", -0.1, 1, false, {}, {}},
        {"NaN", std::nan(""), 0, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double v[12];
        for (double& x : v) x = 7.0;
        ASSERT_EQ(c.Evaluate(k.t, v, 3, k.side), k.ok);
        if (!k.ok) continue;
        EXPECT_EQ(KAM_Point3d(v[0], v[1], v[2]), k.point) << "vertices are exact";
        EXPECT_NEAR3D(KAM_Point3d(v[3], v[4], v[5]), k.d1, 1e-12);
        for (int i = 6; i < 12; ++i) EXPECT_EQ(v[i], 0.0);
    }
}

TEST(PolylineCurve3d, DerivativeMatchesFiniteDifferences) {
    const KAM_PolylineCurve3d c = Bent();
    const double h = 1e-6;
    for (double t : {0.3, 0.9, 1.7, 2.5, 3.2}) {
        KAM_Point3d p, d;
        ASSERT_TRUE(c.Ev1Der(t, p, d, 0));
        const KAM_Point3d fd = (c.PointAt(t + h, 0) - c.PointAt(t - h, 0)) * (0.5 / h);
        EXPECT_NEAR3D(d, fd, ScaledTolerance(5e-8, 4.0, 1)) << t;  // the bent polyline reaches about 4
    }
}

TEST(PolylineCurve3d, InvalidCurvesDoNotEvaluate) {
    KAM_PolylineCurve3d repeated = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    KAM_Array<double> t;
    t.Append(0);
    t.Append(1);
    t.Append(1);
    EXPECT_FALSE(repeated.SetParameters(t)) << "the spacing rule";
    KAM_PolylineCurve3d single = Make({{1, 1, 1}}, {0});
    KAM_PolylineCurve3d empty;
    for (KAM_PolylineCurve3d* c : {&single, &empty}) {
        double v[6];
        EXPECT_FALSE(c->IsValid());
        EXPECT_FALSE(c->Evaluate(0.0, v, 1, 0));
        EXPECT_FALSE(c->Reverse());
        EXPECT_FALSE(c->Trim(KAM_Interval(0, 0.5), 0.0));
        EXPECT_EQ(c->PointAt(0.0, 0), KAM_UNSET_POINT);
    }
}

TEST(PolylineCurve3d, FindSegment) {
    const KAM_PolylineCurve3d c = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    struct Case {
        double t;
        int j;
    };
    const Case cases[] = {{-1, KAM_PolylineCurve3d::kNoSegment},
                          {0, 1},
                          {0.5, 1},
                          {1, 2},
                          {1.9, 2},
                          {2, KAM_PolylineCurve3d::kNoSegment},
                          {std::nan(""), KAM_PolylineCurve3d::kNoSegment}};
    for (const Case& k : cases) EXPECT_EQ(c.FindSegment(k.t), k.j) << k.t;
}

TEST(PolylineCurve3d, SetDomainAndReverse) {
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i <= 10; ++i) points.Append({double(i), double(i * i), 0});
    KAM_PolylineCurve3d c(points);
    EXPECT_FALSE(c.SetDomain(KAM_Interval(0, 0.00001))) << "gaps would fall below twice the snap";
    EXPECT_FALSE(c.SetDomain(KAM_Interval(3, 1)));
    EXPECT_FALSE(c.SetDomain(KAM_Interval(0, KAM_UNSET_VALUE)));
    ASSERT_TRUE(c.SetDomain(KAM_Interval(0, 100)));
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(c.Parameters()[i], 10.0 * i, 1e-12);
    // Gaps that would end at exactly twice the snap tolerance are refused too: the reader refuses them.
    const double s = KAM_PolylineCurve3d::kDefaultSnapTolerance;
    KAM_PolylineCurve3d three = Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2});
    EXPECT_FALSE(three.SetDomain(KAM_Interval(0, 4 * s)));
    EXPECT_EQ(ParametersOf(three), (std::vector<double>{0, 1, 2}));
    ASSERT_TRUE(three.SetDomain(KAM_Interval(0, 5 * s)));
    KAM_Array<double> same;
    ASSERT_TRUE(three.GetParameters(same));
    EXPECT_TRUE(three.SetParameters(same)) << "what SetDomain leaves passes the reader's rule";
    // The point set does not change under a reparametrisation.
    EXPECT_NEAR3D(c.PointAt(55, 0), KAM_Point3d(5.5, 30.5, 0), 1e-12);

    KAM_PolylineCurve3d r = Bent();
    ASSERT_TRUE(r.Reverse());
    EXPECT_EQ(r.Domain(), KAM_Interval(-3.5, 0));
    const KAM_PolylineCurve3d original = Bent();
    for (double t : {0.0, 0.4, 1.0, 2.2, 3.5}) EXPECT_NEAR3D(r.PointAt(-t, 0), original.PointAt(t, 0), 1e-12) << t;
}

TEST(PolylineCurve3d, Trim) {
    struct Case {
        const char* name;
        int vertices;
        KAM_Interval interval;
        double tolerance;
        bool ok;
        std::vector<double> parameters;
    };
    const Case cases[] = {
        {"interior start, end on a vertex", 4, {0.5, 2}, -1.0, true, {0.5, 1, 2}},
        {"start snaps to vertex 1", 4, {1.004, 3}, 0.01, true, {1.004, 2, 3}},
        {"start inside segment 2", 5, {2.5, 4}, -1.0, true, {2.5, 3, 4}},
        {"full domain", 4, {0, 3}, 0.0, true, {0, 1, 2, 3}},
        {"equal ends", 4, {1, 1}, 0.0, false, {0, 1, 2, 3}},
        {"outside the domain", 4, {-1, 2}, 0.0, false, {0, 1, 2, 3}},
        {"decreasing", 4, {2, 0.5}, 0.0, false, {0, 1, 2, 3}},
        {"both ends snap onto one vertex", 4, {0.996, 1.004}, 0.01, false, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_ObjectArray<KAM_Point3d> points;
        for (int i = 0; i < k.vertices; ++i) points.Append({double(i), double(i % 2), 0});
        KAM_PolylineCurve3d c(points);
        const KAM_PolylineCurve3d before(c);
        EXPECT_EQ(c.Trim(k.interval, k.tolerance), k.ok);
        EXPECT_EQ(ParametersOf(c), k.parameters);
        if (!k.ok) continue;
        EXPECT_TRUE(c.IsValid());
        // Away from snapped ends the trimmed curve is the original curve.
        for (int i = 0; i <= 8; ++i) {
            const double t = c.Domain().ParameterAt(i / 8.0);
            // A snapped start keeps its vertex's point under a new parameter: its segment is stretched.
            if (k.tolerance > 0.0 && t < c.Parameters()[1]) continue;
            EXPECT_NEAR3D(c.PointAt(t, 0), before.PointAt(t, 0), 1e-12) << t;
        }
    }
}

// The ends of a trim keep the spacing rule the reader holds every curve to: an inner vertex within
// twice the snap tolerance of a new end goes, an interval no longer than that is refused, and what
// Trim makes writes and reads back as it is.
TEST(PolylineCurve3d, TrimKeepsTheSpacingRule) {
    const double s = KAM_PolylineCurve3d::kDefaultSnapTolerance;
    struct Case {
        const char* name;
        KAM_Interval interval;
        bool ok;
        std::vector<double> parameters;
    };
    const Case cases[] = {
        {"new start just below vertex 1", {1 - 1.5 * s, 3}, true, {1 - 1.5 * s, 2, 3}},
        {"new end just above vertex 2", {0, 2 + 1.5 * s}, true, {0, 1, 2 + 1.5 * s}},
        {"both ends beside vertices", {1 - s, 2 + s}, true, {1 - s, 2 + s}},
        {"new start beyond the spacing", {1 - 3 * s, 3}, true, {1 - 3 * s, 1, 2, 3}},
        {"interval inside a segment", {1.25, 1.25 + 3 * s}, true, {1.25, 1.25 + 3 * s}},
        {"interval of twice the snap tolerance", {0, 2 * s}, false, {0, 1, 2, 3}},
        {"interval shorter than that", {1.25, 1.25 + 1.5 * s}, false, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KAM_PolylineCurve3d before = Make({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 1, 2, 3});
        KAM_PolylineCurve3d c(before);
        ASSERT_EQ(c.Trim(k.interval, -1.0), k.ok);
        EXPECT_EQ(ParametersOf(c), k.parameters);
        if (!k.ok) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Polyline().Points()[i], before.Polyline().Points()[i]);
            continue;
        }
        ASSERT_TRUE(c.IsValid());
        // The new ends are the curve's points there; a dropped vertex moves the rest by no more than
        // the spacing at this speed (at most sqrt 2).
        EXPECT_NEAR3D(c.PointAtStart(), before.PointAt(k.interval.t0, 1), 1e-15);
        EXPECT_NEAR3D(c.PointAtEnd(), before.PointAt(k.interval.t1, 0), 1e-15);
        for (int i = 0; i <= 16; ++i) {
            const double t = c.Domain().ParameterAt(i / 16.0);
            EXPECT_NEAR3D(c.PointAt(t, 0), before.PointAt(t, 0), 4 * s) << t;
        }

        std::stringstream element;
        KAM_BinaryWriter writer(element);
        ASSERT_GT(c.WriteElement(writer), 0);
        const std::string bytes = element.str();
        KAM_BinaryReader reader(element);
        KAM_Geometry3d_ptr back;
        ASSERT_EQ(reader.ReadElement(back), int(bytes.size()));
        KAM_PolylineCurve3d_ptr read(back);
        ASSERT_FALSE(read.IsEmpty());
        EXPECT_EQ(ParametersOf(*read), ParametersOf(c));
        for (int i = 0; i < c.PointCount(); ++i) EXPECT_EQ(read->Polyline().Points()[i], c.Polyline().Points()[i]);
    }
}

TEST(PolylineCurve3d, Editing) {
    KAM_PolylineCurve3d c;
    EXPECT_TRUE(c.Append(1.0, {0, 0, 0})) << "a parameter-free curve takes any t";
    EXPECT_FALSE(c.Append(1.00001, {1, 0, 0})) << "not more than twice the snap above";
    EXPECT_TRUE(c.Append(1.001, {1, 0, 0}));
    EXPECT_FALSE(c.Append(std::nan(""), {2, 0, 0}));
    EXPECT_TRUE(c.AppendPoint({2, 0, 0}));
    EXPECT_NEAR(c.Parameters()[2], 1.002, 1e-15) << "the last step repeated";
    EXPECT_FALSE(c.Insert(-5, 0.99999, {-1, 0, 0}));
    EXPECT_TRUE(c.Insert(-5, 0.5, {-1, 0, 0}));
    EXPECT_TRUE(c.Insert(99, 5.0, {3, 0, 0})) << "the space curve appends at the end";
    const std::vector<double> expected{0.5, 1.0, 1.001, 1.002, 5.0};
    ASSERT_EQ(c.Parameters().GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c.Parameters()[i], expected[i], 1e-15) << i;
    EXPECT_EQ(c.Polyline().Points()[0], KAM_Point3d(-1, 0, 0));
    EXPECT_FALSE(c.Remove(5));
    EXPECT_FALSE(c.Remove(-1));
    EXPECT_TRUE(c.Remove(0));
    EXPECT_EQ(c.PointCount(), 4);
    EXPECT_EQ(c.Parameters().GetCount(), 4);
}

TEST(PolylineCurve3d, BinaryRoundTripAndErrors) {
    const KAM_PolylineCurve3d c = Bent();
    std::stringstream element;
    KAM_BinaryWriter writer(element);
    ASSERT_EQ(c.WriteElement(writer), 16 + 4 + 24 * 4 + 8 + 8 * 4);
    KAM_BinaryReader reader(element);
    KAM_Geometry3d_ptr back;
    ASSERT_GT(reader.ReadElement(back), 0);
    KAM_PolylineCurve3d_ptr read(back);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(ParametersOf(*read), ParametersOf(c));
    for (double t : {0.0, 1.3, 3.5}) EXPECT_EQ(read->PointAt(t, 0), c.PointAt(t, 0));

    // One vertex more than parameters: that vertex cannot be written.
    KAM_PolylineCurve3d broken = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    const_cast<KAM_ObjectArray<KAM_Point3d>&>(broken.Polyline().Points()).Append({3, 0, 0});
    std::stringstream body;
    KAM_BinaryWriter bodyWriter(body);
    EXPECT_EQ(broken.Write(bodyWriter), KAM_PolylineCurve3d::kParameterFailed);

    // A body whose parameters break the spacing rule.
    std::stringstream bad;
    KAM_BinaryWriter badWriter(bad);
    badWriter.WriteInt(3);
    for (int i = 0; i < 3; ++i) badWriter.WritePoint3d(KAM_Point3d(double(i), 0, 0));
    badWriter.WriteDouble(1e-5);
    for (double t : {0.0, 0.00001, 1.0}) badWriter.WriteDouble(t);
    KAM_BinaryReader badReader(bad);
    KAM_PolylineCurve3d target;
    EXPECT_EQ(target.Read(badReader), KAM_PolylineCurve3d::kBadParameters);

    // An unset last parameter passes the spacing rule but could not be written again.
    std::stringstream unset;
    KAM_BinaryWriter unsetWriter(unset);
    unsetWriter.WriteInt(2);
    for (int i = 0; i < 2; ++i) unsetWriter.WritePoint3d(KAM_Point3d(double(i), 0, 0));
    unsetWriter.WriteDouble(1e-5);
    for (double t : {0.0, KAM_UNSET_VALUE}) unsetWriter.WriteDouble(t);
    KAM_BinaryReader unsetReader(unset);
    EXPECT_EQ(KAM_PolylineCurve3d().Read(unsetReader), KAM_PolylineCurve3d::kBadParameters);

    // A body cut off inside the parameters.
    std::stringstream cut(bad.str().substr(0, bad.str().size() - 4));
    KAM_BinaryReader cutReader(cut);
    EXPECT_EQ(KAM_PolylineCurve3d().Read(cutReader), KAM_PolylineCurve3d::kParameterFailed);
}

TEST(PolylineCurve3d, DumpText) {
    const KAM_PolylineCurve3d c = Make({{0, 0, 0}, {1, 2, 3}}, {0, 0.5});
    KAM_String text("old");
    c.Dump(text, false);
    const std::string s = text.GetBuffer();
    EXPECT_EQ(s.rfind("Parameter snap tolerance = 0.000010\nNumber of Vertices of Polyline Curve = 2\n", 0), 0u) << s;
    EXPECT_NE(s.find("\t1\t0.500000\t"), std::string::npos) << s;
}

}  // namespace

namespace {

TEST(PolylineCurve3d, ConvertsToTheSameDegreeOneNurbsCurve) {
    const KAM_PolylineCurve3d c = Bent();
    KAM_NurbsCurve3d_ptr n = c.ToNurbsCurve();
    ASSERT_FALSE(n.IsEmpty());
    EXPECT_EQ(n->Degree(), 1);
    EXPECT_EQ(n->Count(), 4);
    EXPECT_FALSE(n->IsRational());
    EXPECT_EQ(n->Domain(), c.Domain());
    for (int i = 0; i <= 70; ++i) {
        const double t = 3.5 * i / 70;
        for (int side : {0, 1}) {
            double a[6], b[6];
            ASSERT_TRUE(c.Evaluate(t, a, 1, side));
            ASSERT_TRUE(n->Evaluate(t, b, 1, side));
            EXPECT_NEAR3D(KAM_Point3d(a[0], a[1], a[2]), KAM_Point3d(b[0], b[1], b[2]), 1e-14) << t;
            EXPECT_NEAR3D(KAM_Point3d(a[3], a[4], a[5]), KAM_Point3d(b[3], b[4], b[5]), 1e-12) << t << " side " << side;
        }
    }
    EXPECT_TRUE(Make({{0, 0, 0}}, {0}).ToNurbsCurve().IsEmpty());
}

}  // namespace
