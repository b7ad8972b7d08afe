// Tests of KAM_Ellipse3d: circle closed forms, finite differences, NURBS form, edits and binary form.
#include "kernel/nurbs/ellipse3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kPi = 3.141592653589793;

KAM_Ellipse3d UnitCircle() {
    return KAM_Ellipse3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, KAM_Interval(0, 2 * kPi), KAM_Interval(0, 1));
}

// Skewed axes, an offset centre, a backwards angle range and a domain unlike the angles: every term
// of the evaluation matters.
KAM_Ellipse3d Skewed() {
    return KAM_Ellipse3d({1, -2, 0.5}, {3, 0.5, 0}, {0.4, 1.5, 0.8}, KAM_Interval(2.5, -1.0), KAM_Interval(-1, 3));
}

// Coordinates (x, y) of p - C in the basis A, B, by the normal equations of the plane they span.
void EllipseCoordinates(const KAM_Ellipse3d& e, const KAM_Point3d& p, double& x, double& y) {
    const KAM_Point3d d = p - e.m_centre;
    const double aa = DotProduct3d(e.m_firstAxis, e.m_firstAxis), ab = DotProduct3d(e.m_firstAxis, e.m_secondAxis);
    const double bb = DotProduct3d(e.m_secondAxis, e.m_secondAxis);
    const double da = DotProduct3d(d, e.m_firstAxis), db = DotProduct3d(d, e.m_secondAxis);
    const double det = aa * bb - ab * ab;
    x = (da * bb - db * ab) / det;
    y = (db * aa - da * ab) / det;
}

TEST(Ellipse3d, CircleClosedForms) {
    const KAM_Ellipse3d c = UnitCircle();
    ASSERT_TRUE(c.IsValid());
    EXPECT_TRUE(c.IsCircle());
    EXPECT_TRUE(c.IsPeriodic());
    EXPECT_TRUE(c.IsKindOf("KAM_Curve3d"));
    EXPECT_EQ(c.GetClassId(), 110);
    double v[9];
    ASSERT_TRUE(c.Evaluate(0.25, v, 2, 0));
    EXPECT_NEAR3D(KAM_Point3d(v[0], v[1], v[2]), KAM_Point3d(0, 1, 0), 1e-15);
    EXPECT_NEAR3D(KAM_Point3d(v[3], v[4], v[5]), KAM_Point3d(-2 * kPi, 0, 0), 1e-14);
    EXPECT_NEAR3D(KAM_Point3d(v[6], v[7], v[8]), KAM_Point3d(0, -4 * kPi * kPi, 0), 1e-12);

    // A circle of radius 2.5 has curvature 0.4 everywhere, whatever the parametrisation speed.
    const KAM_Ellipse3d big({1, 1, 1}, {0, 0, 2.5}, {2.5, 0, 0}, KAM_Interval(0.3, 1.9), KAM_Interval(10, 17));
    for (double t : {10.0, 12.2, 17.0}) EXPECT_NEAR(big.CurvatureAt(t, 0), 0.4, 1e-13) << t;
    EXPECT_FALSE(big.IsPeriodic());

    // An ellipse with semi-axes a, b has curvature a / b^2 at the end of its major axis.
    const KAM_Ellipse3d e({0, 0, 0}, {3, 0, 0}, {0, 1, 0}, KAM_Interval(0, 2 * kPi), KAM_Interval(0, 2 * kPi));
    EXPECT_FALSE(e.IsCircle());
    EXPECT_NEAR(e.CurvatureAt(0, 1), 3.0, 1e-13);
    EXPECT_NEAR(e.CurvatureAt(kPi / 2, 1), 1.0 / 9.0, 1e-13);
}

TEST(Ellipse3d, DerivativesAgreeWithFiniteDifferences) {
    const KAM_Ellipse3d e = Skewed();
    const double h = 1e-5;
    for (double t : {-0.7, 0.0, 1.3, 2.6}) {
        double at[15], below[15], above[15];
        ASSERT_TRUE(e.Evaluate(t, at, 4, 0));
        ASSERT_TRUE(e.Evaluate(t - h, below, 4, 0));
        ASSERT_TRUE(e.Evaluate(t + h, above, 4, 0));
        for (int k = 1; k <= 4; ++k)
            for (int x = 0; x < 3; ++x) {
                const double difference = (above[3 * (k - 1) + x] - below[3 * (k - 1) + x]) / (2 * h);
                EXPECT_NEAR(at[3 * k + x], difference, 1e-6 * (1 + std::fabs(difference))) << t << " order " << k;
            }
        EXPECT_EQ(e.PointAt(t, 0), KAM_Point3d(at[0], at[1], at[2]));
    }
}

TEST(Ellipse3d, ParameterAtTheDomainEndsSnapsWithinTheParameterTolerance) {
    const KAM_Ellipse3d c = UnitCircle();
    double v[3], end[3];
    ASSERT_TRUE(c.Evaluate(1.0, end, 0, 0));
    ASSERT_TRUE(c.Evaluate(1.0 + 1e-7, v, 0, 0));
    EXPECT_EQ(KAM_Point3d(v[0], v[1], v[2]), KAM_Point3d(end[0], end[1], end[2]));
    EXPECT_FALSE(c.Evaluate(1.0 + 1e-6, v, 0, 0));
    EXPECT_FALSE(c.Evaluate(-1e-6, v, 0, 0));
    EXPECT_TRUE(c.Evaluate(0.5, v, -1, 0)) << "a negative order asks for nothing";
    EXPECT_FALSE(KAM_Ellipse3d().Evaluate(0.5, v, 0, 0));
}

TEST(Ellipse3d, Validity) {
    struct Case {
        const char* name;
        KAM_Point3d a, b;
        KAM_Interval angles, domain;
        bool valid;
    };
    const Case cases[] = {
        {"circle", {1, 0, 0}, {0, 1, 0}, {0, 1}, {0, 1}, true},
        {"angles unset", {1, 0, 0}, {0, 1, 0}, {}, {0, 1}, true},
        {"short first axis", {1e-4, 0, 0}, {0, 1, 0}, {0, 1}, {0, 1}, false},
        {"equal angles", {1, 0, 0}, {0, 1, 0}, {1, 1}, {0, 1}, false},
        {"decreasing domain", {1, 0, 0}, {0, 1, 0}, {0, 1}, {1, 0}, false},
        {"domain unset", {1, 0, 0}, {0, 1, 0}, {0, 1}, {}, false},
        {"backwards angles", {1, 0, 0}, {0, 1, 0}, {1, -5}, {0, 1}, true},
        {"parallel axes", {1, 0, 0}, {2, 0, 0}, {0, 1}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Ellipse3d e({0, 0, 0}, c.a, c.b, c.angles, c.domain);
        EXPECT_EQ(e.IsValid(), c.valid);
        EXPECT_EQ(!e.ToNurbsCurve().IsEmpty(), c.valid && c.angles.IsSet());
    }
    EXPECT_FALSE(KAM_Ellipse3d().IsValid());

    KAM_Ellipse3d c = UnitCircle();
    EXPECT_FALSE(c.SetDomain(KAM_Interval(2, 2)));
    EXPECT_FALSE(c.SetDomain(KAM_Interval(0, KAM_UNSET_VALUE)));
    EXPECT_TRUE(c.SetDomain(KAM_Interval(1, 0)));
    EXPECT_FALSE(c.IsValid());
}

// The conversion's point set is the arc: every sample lies on the ellipse, inside the angle range
// and in its order, and the ends are the arc's ends.
void ExpectNurbsTracesArc(const KAM_Ellipse3d& e, const KAM_NurbsCurve3d& n) {
    ASSERT_TRUE(n.IsValid());
    EXPECT_EQ(n.Domain(), e.Domain());
    EXPECT_NEAR3D(n.PointAtStart(), e.PointAtStart(), 1e-13);
    EXPECT_NEAR3D(n.PointAtEnd(), e.PointAtEnd(), 1e-13);
    const double a0 = e.m_angles.t0, a1 = e.m_angles.t1;
    double previous = a0;
    const int samples = 200;
    for (int i = 0; i <= samples; ++i) {
        const double t = e.Domain().ParameterAt(double(i) / samples);
        double x, y;
        EllipseCoordinates(e, n.PointAt(t, 0), x, y);
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-13) << t;
        // The angle unwrapped next to the previous one, so that arcs of more than a turn track.
        double angle = std::atan2(y, x);
        angle += 2 * kPi * std::round((previous - angle) / (2 * kPi));
        EXPECT_GE((angle - previous) * (a1 - a0), -1e-12) << "runs the arc's way at " << t;
        previous = angle;
    }
    EXPECT_NEAR(previous, a1, 1e-12);
}

TEST(Ellipse3d, NurbsFormTracesTheArc) {
    struct Case {
        const char* name;
        KAM_Ellipse3d e;
        int count;
    };
    const Case cases[] = {
        {"full circle", UnitCircle(), 7},
        {"120 degrees", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 2 * kPi / 3}, {0, 1}}, 3},
        {"121 degrees", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 121 * kPi / 180}, {0, 1}}, 5},
        {"240 degrees", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 4 * kPi / 3}, {0, 1}}, 5},
        {"clockwise", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1.0, -2.0}, {0, 1}}, 5},
        {"skewed", Skewed(), 5},
        {"a turn and a half", {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 3 * kPi}, {5, 6}}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr n = c.e.ToNurbsCurve();
        ASSERT_FALSE(n.IsEmpty());
        EXPECT_EQ(n->Degree(), 2);
        EXPECT_TRUE(n->IsRational());
        EXPECT_EQ(n->Count(), c.count);
        for (int i = 0; i < n->Count(); ++i) EXPECT_GT(n->Engine().Weight(i), 0.0) << i;
        ExpectNurbsTracesArc(c.e, *n);
    }
}

TEST(Ellipse3d, FullCircleNurbsWeightsAndKnots) {
    KAM_NurbsCurve3d_ptr n = UnitCircle().ToNurbsCurve();
    ASSERT_FALSE(n.IsEmpty());
    const double weights[] = {1, 0.5, 1, 0.5, 1, 0.5, 1};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(n->Engine().Weight(i), weights[i], 1e-15) << i;
    KAM_Array<double> knots;
    ASSERT_TRUE(n->Engine().Knots().GetKnots(knots));
    const double expected[] = {0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1};
    ASSERT_EQ(knots.GetCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(knots[i], expected[i], 1e-15) << i;
    KAM_Point3d corner;
    ASSERT_TRUE(n->GetCV(1, corner));
    EXPECT_NEAR3D(corner, KAM_Point3d(1, std::sqrt(3.0), 0), 1e-14);
    EXPECT_NEAR(n->CurvatureAt(0.1, 0), 1.0, 1e-12);
}

TEST(Ellipse3d, ReverseRunsTheSamePointsBackwards) {
    const KAM_Ellipse3d before = Skewed();
    KAM_Ellipse3d after = before;
    ASSERT_TRUE(after.Reverse());
    EXPECT_EQ(after.Domain(), KAM_Interval(-3, 1));
    for (double t : {-1.0, 0.4, 3.0}) {
        EXPECT_NEAR3D(after.PointAt(-t, 0), before.PointAt(t, 0), 1e-14) << t;
        EXPECT_NEAR3D(after.DerivativeAt(-t, 0), -1.0 * before.DerivativeAt(t, 0), 1e-13) << t;
    }
    KAM_Ellipse3d invalid;
    EXPECT_FALSE(invalid.Reverse());
}

TEST(Ellipse3d, TrimKeepsThePointsOfTheKeptPart) {
    const KAM_Ellipse3d whole = Skewed();
    KAM_Ellipse3d part = whole;
    ASSERT_TRUE(part.Trim(KAM_Interval(0.5, 2.0), 0.0));
    EXPECT_EQ(part.Domain(), KAM_Interval(0.5, 2.0));
    for (double t : {0.5, 1.1, 2.0}) {
        EXPECT_NEAR3D(part.PointAt(t, 0), whole.PointAt(t, 0), 1e-14) << t;
        EXPECT_NEAR3D(part.DerivativeAt(t, 0), whole.DerivativeAt(t, 0), 1e-13) << t;
    }

    KAM_Ellipse3d same = whole;
    EXPECT_TRUE(same.Trim(whole.Domain(), 0.0));
    EXPECT_EQ(same.m_angles, whole.m_angles);
    EXPECT_EQ(same.Domain(), whole.Domain());

    // An end within the tolerance of its domain end keeps that end's angle.
    KAM_Ellipse3d snapped = whole;
    ASSERT_TRUE(snapped.Trim(KAM_Interval(-0.999, 1.0), 0.01));
    EXPECT_EQ(snapped.m_angles.t0, whole.m_angles.t0);

    struct Refused {
        const char* name;
        KAM_Interval interval;
    };
    const Refused refused[] = {
        {"equal ends", {1, 1}}, {"outside", {-2, 1}}, {"unset end", {0, KAM_UNSET_VALUE}}, {"decreasing", {2, 0}}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        KAM_Ellipse3d e = whole;
        EXPECT_FALSE(e.Trim(r.interval, 0.0));
        EXPECT_EQ(e.Domain(), whole.Domain());
    }

    // Split through the shared behaviour gives two halves that meet.
    KAM_Ellipse3d first = whole, second = whole;
    ASSERT_TRUE(whole.Split(1.2, &first, &second, 0.0));
    EXPECT_NEAR3D(first.PointAtEnd(), second.PointAtStart(), 1e-14);
    EXPECT_NEAR3D(first.PointAtEnd(), whole.PointAt(1.2, 0), 1e-14);
}

TEST(Ellipse3d, BoxAndTransform) {
    // Axes turned by 45 degrees: the box of C +- A, C +- B would miss the ellipse's extreme points,
    // which lie sqrt(4 r^2 + r^2) = sqrt(2.5) from the centre along x and y.
    const double r = std::sqrt(0.5);
    const KAM_Ellipse3d e({0, 0, 0}, {2 * r, 2 * r, 0}, {-r, r, 0}, KAM_Interval(0, 1), KAM_Interval(0, 1));
    KAM_BoundingBox box;
    ASSERT_TRUE(e.GetBoundingBox(box));
    EXPECT_NEAR3D(box.m_min, KAM_Point3d(-std::sqrt(2.5), -std::sqrt(2.5), 0), 1e-15);
    EXPECT_NEAR3D(box.m_max, KAM_Point3d(std::sqrt(2.5), std::sqrt(2.5), 0), 1e-15);
    // Seeded ellipses with skewed axes: every point of the whole ellipse lies in the box, and each face
    // of the box is touched by a dense sample.
    std::mt19937 rng(20261229);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int k = 0; k < 50; ++k) {
        const KAM_Ellipse3d s({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                              KAM_Interval(0, 2 * kPi), KAM_Interval(0, 2 * kPi));
        if (!s.IsValid()) continue;
        KAM_BoundingBox b;
        ASSERT_TRUE(s.GetBoundingBox(b));
        KAM_BoundingBox sampled;
        for (int i = 0; i < 20000; ++i) sampled.Union(s.PointAt(2 * kPi * i / 20000.0, 0));
        for (int c = 0; c < 3; ++c) {
            const double size = b.m_max[c] - b.m_min[c];
            EXPECT_LE(b.m_min[c], sampled.m_min[c] + 1e-12) << "seed case " << k << ", coordinate " << c;
            EXPECT_GE(b.m_max[c], sampled.m_max[c] - 1e-12) << "seed case " << k << ", coordinate " << c;
            EXPECT_NEAR(b.m_min[c], sampled.m_min[c], 1e-6 * size + 1e-12) << "seed case " << k;
            EXPECT_NEAR(b.m_max[c], sampled.m_max[c], 1e-6 * size + 1e-12) << "seed case " << k;
        }
    }
    KAM_Ellipse3d invalid;
    EXPECT_FALSE(invalid.GetBoundingBox(box));
    EXPECT_TRUE(box.IsEmpty());

    KAM_Ellipse3d moved = Skewed();
    KAM_Xform x;
    x.Rotation({1, 2, 3}, {0.3, -1, 0.2}, 0.7);
    x.m[0][3] += 5;
    ASSERT_TRUE(moved.Transform(x));
    for (double t : {-1.0, 0.3, 2.9})
        EXPECT_NEAR3D(moved.PointAt(t, 0), x.TransformPoint(Skewed().PointAt(t, 0)), 1e-13);
    EXPECT_FALSE(invalid.Transform(x));
}

TEST(Ellipse3d, BinaryForm) {
    const KAM_Ellipse3d e = Skewed();
    std::stringstream body;
    KAM_BinaryWriter writer(body);
    ASSERT_EQ(e.Write(writer), 104);
    std::stringstream element;
    KAM_BinaryWriter elementWriter(element);
    ASSERT_EQ(e.WriteElement(elementWriter), 120);
    KAM_BinaryReader reader(element);
    KAM_Curve3d_ptr back;
    ASSERT_EQ(reader.ReadElement(back), 120);
    KAM_Ellipse3d_ptr read(back);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(read->m_centre, e.m_centre);
    EXPECT_EQ(read->m_secondAxis, e.m_secondAxis);
    EXPECT_EQ(read->m_angles, e.m_angles);
    EXPECT_EQ(read->Domain(), e.Domain());

    // Cut after the second axis: the fields before stay replaced, the angles fail.
    std::stringstream cut(body.str().substr(0, 72));
    KAM_BinaryReader cutReader(cut);
    KAM_Ellipse3d target;
    EXPECT_EQ(target.Read(cutReader), KAM_Ellipse3d::kAnglesFailed);
    EXPECT_EQ(target.m_secondAxis, e.m_secondAxis);
    EXPECT_FALSE(target.m_angles.IsSet());
}

}  // namespace
