// Tests of KAM_NurbsCurve1d/2d/3d and the 1D and 2D derivative records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "core/binary_writer.h"
#include "core/serializable.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kHalfRoot2 = std::sqrt(0.5);

// A rational cubic with a double interior knot, so that spans of both kinds are evaluated.
KAM_NurbsCurve3d_ptr RationalCubic() {
    const auto points = List<KAM_Point3d>({{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 2}, {4, 2, 1}, {5, 1, -1}});
    const auto weights = List<double>({1.0, 0.5, 2.0, 1.5, 0.8, 1.0});
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(Knots(3, {0, 0, 0, 1, 1, 2.5, 2.5, 2.5}), &points, &weights);
    return c;
}

// The full unit-radius circle as four rational quadratic quarters, centred at (cx, cy), radius r.
std::vector<KAM_Point2d> CirclePoints(double cx, double cy, double r) {
    const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<KAM_Point2d> p;
    for (int i = 0; i < 9; ++i) p.push_back({cx + r * xs[i], cy + r * ys[i]});
    return p;
}
const std::vector<double> kCircleKnots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
const std::vector<double> kCircleWeights = {1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1};

// Relative agreement of a derivative with its central difference quotient.
void ExpectDerivativeMatches(double analytic, double quotient, double scale) {
    EXPECT_NEAR(analytic, quotient, 1e-7 * std::max(1.0, scale));
}

}  // namespace

TEST(PlaneDerivativeRecord, CurvatureScaleAndTangent) {
    KAM_CurveDerivatives2d r;
    EXPECT_EQ(r.order, -1);
    EXPECT_EQ(r.d1, KAM_Point2d(1, 0));
    r.order = 2;
    const KAM_Point2d pts[3] = {{0, 0}, {1, 0}, {0, 2}};
    r.Set(pts);
    EXPECT_DOUBLE_EQ(r.Curvature(), 2.0);
    EXPECT_NEAR2D(r.CurvatureVector(), KAM_Point2d(0, 2), 1e-15);
    r.d1 = {0, 0};
    EXPECT_EQ(r.Curvature(), U);
    r.order = 1;
    r.d1 = {1, 0};
    EXPECT_EQ(r.Curvature(), U) << "order 1 has no curvature";

    KAM_CurveDerivatives2d s;
    s.d1 = {1, 1}, s.d2 = {1, 0}, s.d3 = {0, 1}, s.d4 = {1, -1};
    s.Scale(2);
    EXPECT_EQ(s.d1, KAM_Point2d(2, 2));
    EXPECT_EQ(s.d2, KAM_Point2d(4, 0));
    EXPECT_EQ(s.d3, KAM_Point2d(0, 8));
    EXPECT_EQ(s.d4, KAM_Point2d(16, -16));

    KAM_CurveDerivatives2d t;
    t.d1 = {0, 0}, t.d2 = {0, 1e-5}, t.d3 = {0, -3};
    t.ComputeTangentDirection();
    EXPECT_EQ(t.tangent, KAM_Point2d(0, -1)) << "d2 vanishes by its squared length";
    t.d3 = {0, 0};
    t.ComputeTangentDirection();
    EXPECT_EQ(t.tangent, KAM_Point2d(U, U));
    // Assignment leaves the cached tangent alone.
    KAM_CurveDerivatives2d u;
    u.tangent = {0.6, 0.8};
    u = s;
    EXPECT_EQ(u.tangent, KAM_Point2d(0.6, 0.8));
    EXPECT_EQ(u.d4, s.d4);
}

TEST(ScalarDerivativeRecord, TangentSign) {
    struct Case {
        double d1, d2, d3, d4, sign;
    };
    const Case cases[] = {{-2, 0, 0, 0, -1}, {1e-5, 3, 0, 0, 1}, {0, 0, 0, -1, -1}, {0, 0, 0, 0, U}};
    for (const Case& c : cases) {
        KAM_CurveDerivatives1d r;
        r.d1 = c.d1, r.d2 = c.d2, r.d3 = c.d3, r.d4 = c.d4;
        r.ComputeTangentDirection();
        EXPECT_EQ(r.tangentSign, c.sign) << c.d1 << " " << c.d2 << " " << c.d3 << " " << c.d4;
    }
}

TEST(NurbsCurves, KindsAndClassIds) {
    KAM_NurbsCurve1d c1;
    KAM_NurbsCurve2d c2;
    KAM_NurbsCurve3d c3;
    EXPECT_STREQ(c1.GetClassName(), "KAM_NurbsCurve1d");
    EXPECT_STREQ(c2.GetClassName(), "KAM_NurbsCurve2d");
    EXPECT_STREQ(c3.GetClassName(), "KAM_NurbsCurve3d");
    EXPECT_EQ(c1.GetClassId(), 101);
    EXPECT_EQ(c2.GetClassId(), 102);
    EXPECT_EQ(c3.GetClassId(), 103);
    EXPECT_EQ(c1.GetVersion(), 1);
    EXPECT_EQ(c1.Dimension(), 1);
    EXPECT_EQ(c2.Dimension(), 2);
    EXPECT_EQ(c3.Dimension(), 3);
    for (const char* name : {"KAM_Curve2d", "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable", "KAM_BaseUnknown"})
        EXPECT_TRUE(c2.IsKindOf(name)) << name;
    EXPECT_FALSE(c2.IsKindOf("KAM_Curve3d"));
    EXPECT_FALSE(c1.IsKindOf("KAM_Geometry2d"));
    EXPECT_TRUE(c3.IsKindOf("KAM_Geometry3d"));

    // Interface pointers keep only their kinds.
    KAM_Curve2d_ptr plane(KAM_Geometry_ptr(c2.Duplicate()));
    EXPECT_FALSE(plane.IsEmpty());
    KAM_Curve2d_ptr wrong(KAM_Geometry_ptr(c3.Duplicate()));
    EXPECT_TRUE(wrong.IsEmpty());
    KAM_Curve1d_ptr scalar(KAM_Geometry_ptr(c1.Duplicate()));
    EXPECT_FALSE(scalar.IsEmpty());
}

TEST(NurbsCurves, WritingRegistersTheBuilder) {
    KAM_NurbsCurve2d c;
    std::ostringstream bytes;
    KAM_BinaryWriter writer(bytes);
    c.Write(writer);
    ASSERT_TRUE(IsSerializableClassRegistered(102));
    KAM_Serializable_ptr made = KAM_Serializable::CreateByClassId(102);
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_STREQ(made->GetClassName(), "KAM_NurbsCurve2d");
    EXPECT_FALSE(KAM_Geometry_ptr(made)->IsValid()) << "a builder makes an empty curve";
}

TEST(NurbsCurves, ConstructorsHoldTheirData) {
    const KAM_KnotVector kv = Knots(2, {0, 0, 1, 2, 2});
    KAM_NurbsCurve2d fromKnots(kv);
    EXPECT_FALSE(fromKnots.IsRational()) << "the plane curve from knots is never rational";
    KAM_NurbsCurve3d rational3(kv, true);
    KAM_NurbsCurve1d rational1(kv, true);
    EXPECT_TRUE(rational3.IsRational());
    EXPECT_TRUE(rational1.Engine().IsRational());
    KAM_Point3d unsetPoint;
    ASSERT_TRUE(rational3.GetCV(1, unsetPoint));
    EXPECT_EQ(unsetPoint, KAM_UNSET_POINT) << "control points start unset";
    EXPECT_EQ(rational3.Engine().Weight(2), 1.0);
    EXPECT_EQ(rational3.Domain().t0, 0.0);
    EXPECT_EQ(rational3.Domain().t1, 2.0);

    // Points and weights given: the Euclidean points and weights come back as given.
    const auto pts = List<KAM_Point2d>({{0, 0}, {1, 3}, {2, 1}, {4, 4}});
    const auto ws = List<double>({1, 2, 0.5, 1});
    KAM_NurbsCurve2d c(kv, &pts, &ws);
    ASSERT_TRUE(c.IsValid());
    KAM_Array<KAM_Point2d> back;
    ASSERT_TRUE(c.GetCVs(back));
    ASSERT_EQ(back.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR2D(back[i], pts[i], 1e-15);
        EXPECT_EQ(c.Weight(i), ws[i]);
    }
    EXPECT_EQ(c.Weight(4), U);

    // Shorter lists fill what they have; the scalar curve takes plain values.
    const auto values = List<double>({3, -1, 2});
    KAM_NurbsCurve1d law(kv, values);
    KAM_Array<double> got;
    EXPECT_TRUE(law.GetValues(got));
    EXPECT_EQ(got.GetCount(), 4);
    EXPECT_EQ(got[1], -1.0);
    EXPECT_EQ(got[3], U);
}

TEST(NurbsCurves, EvaluationAgreesWithEngineAndDifferences) {
    KAM_NurbsCurve3d_ptr c3 = RationalCubic();
    ASSERT_TRUE(c3->IsValid());
    KAM_NurbsCurve2d c2(Knots(3, {0, 0, 0, 0.7, 1.5, 1.5, 1.5}), nullptr, nullptr);
    const KAM_Point2d p2[] = {{0, 0}, {1, 1}, {2, 0.5}, {2.5, -1}, {3, 0}};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c2.SetCV(i, p2[i]));
    KAM_NurbsCurve1d c1(Knots(2, {-1, -1, 0, 2, 2}), List<double>({1, -2, 4, 0.5}));
    ASSERT_TRUE(c2.IsValid());
    ASSERT_TRUE(c1.IsValid());

    const double h = 1e-5;
    for (int k = 1; k < 20; ++k) {
        // Engine agreement: the curve adds nothing to the engine's numbers.
        const double t3 = 2.5 * k / 20.0;
        double mine[12], engine[12];
        ASSERT_TRUE(c3->Evaluate(t3, mine, 3, 1));
        ASSERT_TRUE(c3->Engine().Evaluate(t3, engine, 3, 1));
        for (int i = 0; i < 12; ++i) EXPECT_EQ(mine[i], engine[i]);

        // Derivatives against difference quotients of the order below, away from knots.
        if (std::fabs(t3 - 1.0) > 2 * h) {
            const KAM_CurveDerivatives d = c3->DerivativesAt(t3, 3, 0);
            const KAM_CurveDerivatives lo = c3->DerivativesAt(t3 - h, 2, 0), hi = c3->DerivativesAt(t3 + h, 2, 0);
            for (int x = 0; x < 3; ++x) {
                ExpectDerivativeMatches(d.d1[x], (hi.point[x] - lo.point[x]) / (2 * h), std::fabs(d.d1[x]));
                ExpectDerivativeMatches(d.d2[x], (hi.d1[x] - lo.d1[x]) / (2 * h), std::fabs(d.d2[x]));
                ExpectDerivativeMatches(d.d3[x], (hi.d2[x] - lo.d2[x]) / (2 * h), std::fabs(d.d3[x]));
            }
        }
        const double t2 = 1.5 * k / 20.0;
        if (std::fabs(t2 - 0.7) > 2 * h) {
            const KAM_CurveDerivatives2d d = c2.DerivativesAt(t2, 2, 0);
            EXPECT_EQ(d.order, 2);
            EXPECT_EQ(d.tangent, KAM_Point2d(0, 0));
            const KAM_CurveDerivatives2d lo = c2.DerivativesAt(t2 - h, 1, 0), hi = c2.DerivativesAt(t2 + h, 1, 0);
            for (int x = 0; x < 2; ++x) {
                ExpectDerivativeMatches(d.d1[x], (hi.point[x] - lo.point[x]) / (2 * h), std::fabs(d.d1[x]));
                ExpectDerivativeMatches(d.d2[x], (hi.d1[x] - lo.d1[x]) / (2 * h), std::fabs(d.d2[x]));
            }
            KAM_Point2d p, e1, e2;
            ASSERT_TRUE(c2.Ev2Der(t2, p, e1, e2, 0));
            EXPECT_EQ(p, d.point);
            EXPECT_EQ(e2, d.d2);
            EXPECT_EQ(c2.SecondDerivativeAt(t2, 0), d.d2);
            EXPECT_NEAR2D(c2.TangentAt(t2, 0), (1.0 / d.d1.Length()) * d.d1, 1e-15);
        }
        const double t1 = -1 + 3.0 * k / 20.0;
        if (std::fabs(t1) > 2 * h) {
            const KAM_CurveDerivatives1d d = c1.DerivativesAt(t1, 2, 0);
            EXPECT_EQ(d.order, 2);
            ExpectDerivativeMatches(d.d1, (c1.PointAt(t1 + h, 0) - c1.PointAt(t1 - h, 0)) / (2 * h), std::fabs(d.d1));
            ExpectDerivativeMatches(d.d2, (c1.DerivativeAt(t1 + h, 0) - c1.DerivativeAt(t1 - h, 0)) / (2 * h),
                                    std::fabs(d.d2));
            EXPECT_EQ(c1.TangentAt(t1, 0), d.d1 * d.d1 < KAM_ZERO_TOLERANCE ? U : d.d1 > 0 ? 1.0 : -1.0);
        }
    }
    // The ends are read from inside the domain.
    EXPECT_NEAR3D(c3->PointAtStart(), KAM_Point3d(0, 0, 0), 1e-15);
    EXPECT_NEAR3D(c3->PointAtEnd(), KAM_Point3d(5, 1, -1), 1e-15);
    EXPECT_NEAR2D(c2.PointAtEnd(), KAM_Point2d(3, 0), 1e-15);
    EXPECT_DOUBLE_EQ(c1.PointAtStart(), 1.0);
    EXPECT_DOUBLE_EQ(c1.PointAtEnd(), 0.5);
}

TEST(NurbsCurves, OneSidedEvaluationAtAKink) {
    // Degree 2 with a double knot at 1: C0 there, so the two sides differ.
    KAM_NurbsCurve2d c(Knots(2, {0, 0, 1, 1, 2, 2}), nullptr, nullptr);
    const KAM_Point2d p[] = {{0, 0}, {1, 0}, {1, 1}, {1, 3}, {2, 3}};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.SetCV(i, p[i]));
    EXPECT_NEAR2D(c.DerivativeAt(1, 0), KAM_Point2d(0, 2), 1e-14);
    EXPECT_NEAR2D(c.DerivativeAt(1, 1), KAM_Point2d(0, 4), 1e-14);
    EXPECT_NEAR2D(c.TangentAt(1, 1), KAM_Point2d(0, 1), 1e-15);
}

TEST(NurbsCurves, RationalCirclesAreRound) {
    const double r = 2.5;
    const auto pts = CirclePoints(1, -2, r);
    const auto ws = List<double>(kCircleWeights);
    const auto pts2 = List<KAM_Point2d>(pts);
    KAM_NurbsCurve2d c2(Knots(2, kCircleKnots), &pts2, &ws);
    ASSERT_TRUE(c2.IsValid());
    std::vector<KAM_Point3d> pts3;
    for (const KAM_Point2d& p : pts) pts3.push_back({p.x, p.y, 0});
    const auto pts3List = List<KAM_Point3d>(pts3);
    KAM_NurbsCurve3d c3(Knots(2, kCircleKnots), &pts3List, &ws);
    // Tilted out of the plane: roundness must not depend on the placement.
    KAM_Xform tilt;
    tilt.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 1, 0), 0.7);
    ASSERT_TRUE(c3.Transform(tilt));
    const KAM_Point3d centre3 = tilt.TransformPoint(KAM_Point3d(1, -2, 0));
    for (int k = 0; k <= 64; ++k) {
        const double t = 4.0 * k / 64.0;
        EXPECT_NEAR(Distance2d(c2.PointAt(t, 0), KAM_Point2d(1, -2)), r, 1e-14);
        EXPECT_NEAR(c2.CurvatureAt(t, 0), 1.0 / r, 1e-13);
        EXPECT_NEAR((c3.PointAt(t, 1) - centre3).Length(), r, 1e-14);
        EXPECT_NEAR(c3.CurvatureAt(t, 1), 1.0 / r, 1e-13);
        // The curvature vector points at the centre.
        const KAM_Point2d k2 = c2.CurvatureVectorAt(t, 0);
        EXPECT_NEAR2D(c2.PointAt(t, 0) + r * r * k2, KAM_Point2d(1, -2), 1e-12);
    }
    EXPECT_TRUE(c2.IsClosed(0.0));
    EXPECT_TRUE(c3.IsClosed(1e-12));
}

TEST(NurbsCurves, SetDomainReparametrisesLinearly) {
    KAM_NurbsCurve3d_ptr before = RationalCubic();
    KAM_NurbsCurve3d_ptr after = CopyNurbsCurve3d(*before);
    ASSERT_NE(before.Get(), after.Get());
    const double a = -3, b = 2;  // from [0, 2.5]
    ASSERT_TRUE(after->SetDomain(KAM_Interval(a, b)));
    EXPECT_EQ(after->Domain().t0, a);
    EXPECT_EQ(after->Domain().t1, b);
    const double s = (b - a) / 2.5;
    for (int k = 0; k <= 25; ++k) {
        const double t = 2.5 * k / 25.0, u = a + s * t;
        EXPECT_NEAR3D(after->PointAt(u, 1), before->PointAt(t, 1), 1e-13);
        EXPECT_NEAR3D(s * after->DerivativeAt(u, 1), before->DerivativeAt(t, 1), 1e-11);
    }
    // Refusals leave the domain as it was.
    for (const KAM_Interval& bad : {KAM_Interval(1, 1), KAM_Interval(U, 2), KAM_Interval(0, kNaN)}) {
        EXPECT_FALSE(after->SetDomain(bad));
        EXPECT_EQ(after->Domain().t0, a);
        EXPECT_EQ(after->Domain().t1, b);
    }
    KAM_NurbsCurve1d law(Knots(1, {0, 1}), List<double>({2, 4}));
    ASSERT_TRUE(law.SetDomain(KAM_Interval(10, 20)));
    EXPECT_DOUBLE_EQ(law.PointAt(15, 0), 3.0);
    EXPECT_DOUBLE_EQ(law.DerivativeAt(15, 0), 0.2);
}

TEST(NurbsCurves, FailedEvaluationsAnswerTheUnsetValues) {
    KAM_NurbsCurve3d_ptr c3 = RationalCubic();
    KAM_NurbsCurve2d c2;
    ASSERT_TRUE(c2.MakeLineSegment({0, 0}, {1, 1}, KAM_Interval(0, 1), 0.0));
    KAM_NurbsCurve1d c1(Knots(1, {0, 1}), List<double>({2, 4}));
    KAM_NurbsCurve2d empty;
    for (double t : {-0.5, 3.0, kNaN, U}) {
        SCOPED_TRACE(t);
        double v[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(c3->Evaluate(t, v, 1, 0));
        KAM_Point3d p(9, 9, 9), d(9, 9, 9);
        EXPECT_FALSE(c3->Ev1Der(t, p, d, 0));
        EXPECT_EQ(p, KAM_UNSET_POINT);
        EXPECT_EQ(d, KAM_UNSET_POINT);
        const double t2 = t == 3.0 ? 1.5 : t;
        KAM_Point2d q(9, 9);
        EXPECT_FALSE(c2.EvPoint(t2, q, 1));
        EXPECT_EQ(q, KAM_Point2d(U, U));
        EXPECT_EQ(c2.PointAt(t2, 0), KAM_Point2d(U, U));
        EXPECT_EQ(c2.DerivativeAt(t2, 0), KAM_Point2d(1, 0));
        EXPECT_EQ(c2.TangentAt(t2, 0), KAM_Point2d(1, 0));
        EXPECT_EQ(c2.CurvatureAt(t2, 0), U);
        EXPECT_EQ(c2.CurvatureVectorAt(t2, 0), KAM_Point2d(U, U));
        EXPECT_EQ(c2.DerivativesAt(t2, 2, 0).order, -1);
        EXPECT_EQ(c1.PointAt(t2, 0), U);
        EXPECT_EQ(c1.DerivativeAt(t2, 0), 1.0);
        EXPECT_EQ(c1.TangentAt(t2, 0), 1.0);
        double a = 0, b = 0, e = 0;
        EXPECT_FALSE(c1.Ev2Der(t2, a, b, e, 0));
        EXPECT_EQ(e, U);
    }
    EXPECT_EQ(c2.DerivativesAt(0.5, -1, 0).order, -1);
    EXPECT_EQ(c1.DerivativesAt(0.5, -1, 0).d1, 1.0);
    // An empty curve evaluates nowhere and reports itself invalid.
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.PointAtStart(), KAM_Point2d(U, U));
    EXPECT_FALSE(empty.IsClosed(1.0));
    EXPECT_FALSE(empty.IsLinear(0.1, 0.1));
    KAM_BoundingBox2d box({5, 5}, {6, 6});
    EXPECT_FALSE(empty.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point2d(5, 5)) << "the box stays untouched";
    // A derivative order above four is evaluated and then capped in the record.
    const KAM_CurveDerivatives2d high = c2.DerivativesAt(0.5, 12, 0);
    EXPECT_EQ(high.order, 4);
    EXPECT_EQ(high.d4, KAM_Point2d(0, 0));
}

TEST(NurbsCurves, ControlPointAccessRefusesBadInput) {
    KAM_NurbsCurve3d_ptr c = RationalCubic();
    KAM_Point3d p(9, 9, 9);
    EXPECT_FALSE(c->GetCV(-1, p));
    EXPECT_FALSE(c->GetCV(6, p));
    EXPECT_EQ(p, KAM_Point3d(9, 9, 9));
    EXPECT_FALSE(c->SetCV(1, KAM_Point3d(kNaN, 0, 0)));
    ASSERT_TRUE(c->GetCV(1, p));
    EXPECT_NEAR3D(p, KAM_Point3d(1, 2, 0), 1e-15);

    // A list of the wrong size changes nothing.
    KAM_NurbsCurve3d_ptr copy = CopyNurbsCurve3d(*c);
    copy->SetCVs(List<KAM_Point3d>({{7, 7, 7}}));
    EXPECT_TRUE(copy->Engine().IsEqual(c->Engine(), 0.0));
    KAM_Array<KAM_Point3d> all;
    ASSERT_TRUE(c->GetCVs(all));
    for (KAM_Point3d& q : all) q += KAM_Point3d(1, 0, 0);
    copy->SetCVs(all);
    EXPECT_NEAR3D(copy->PointAt(1.7, 0), c->PointAt(1.7, 0) + KAM_Point3d(1, 0, 0), 1e-13);

    // A zero weight written around the setters fails every Euclidean query.
    copy->Engine().Values()[2 * 4 + 3] = 0.0;
    copy->Engine().InvalidateCache();
    KAM_BoundingBox box;
    EXPECT_FALSE(copy->GetCV(2, p));
    EXPECT_FALSE(copy->GetCVs(all));
    EXPECT_FALSE(copy->GetBoundingBox(box));
    EXPECT_FALSE(copy->IsLinear(0.1, 0.1));
}

TEST(NurbsCurves, BoundingBoxHoldsTheControlPolygon) {
    KAM_NurbsCurve3d_ptr c = RationalCubic();
    KAM_BoundingBox box;
    ASSERT_TRUE(c->GetBoundingBox(box));
    EXPECT_NEAR3D(box.m_min, KAM_Point3d(0, -1, -1), 1e-15);
    EXPECT_NEAR3D(box.m_max, KAM_Point3d(5, 2, 2), 1e-15);
    for (int k = 0; k <= 50; ++k) {
        const KAM_Point3d p = c->PointAt(2.5 * k / 50, 0);
        for (int x = 0; x < 3; ++x) {
            EXPECT_GE(p[x], box.m_min[x] - 1e-14);
            EXPECT_LE(p[x], box.m_max[x] + 1e-14);
        }
    }
}

TEST(NurbsCurves, StraightnessIsJudgedOnTheControlPolygon) {
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<KAM_Point2d> points;
        bool linear;
    };
    const Case cases[] = {
        {"one degree-1 span", 1, {0, 1}, {{0, 0}, {3, 7}}, true},
        {"collinear, in order", 1, {0, 1, 2}, {{0, 0}, {1, 1}, {3, 3}}, true},
        {"a bend", 1, {0, 1, 2}, {{0, 0}, {1, 1}, {2, 1.2}}, false},
        {"collinear cubic", 3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true},
        {"cubic turning back", 3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {2, 0}, {1, 0}, {3, 0}}, false},
        {"repeated point dropped", 2, {0, 0, 1, 1}, {{0, 0}, {0, 0}, {1, 0}}, true},
        {"tiny turns adding up", 1, {0, 1, 2, 3}, {{0, 0}, {1, 0}, {2, 0.00008}, {3, 0.00024}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = List<KAM_Point2d>(c.points);
        KAM_NurbsCurve2d curve(Knots(c.degree, c.knots), &points, nullptr);
        ASSERT_TRUE(curve.IsValid());
        EXPECT_EQ(curve.IsLinear(-1, -1), c.linear);
        std::vector<KAM_Point3d> p3;
        for (const KAM_Point2d& p : c.points) p3.push_back({p.y, 2.0, p.x});
        const auto points3 = List<KAM_Point3d>(p3);
        KAM_NurbsCurve3d space(Knots(c.degree, c.knots), &points3, nullptr);
        EXPECT_EQ(space.IsLinear(-1, -1), c.linear);
    }
}

TEST(NurbsCurves, LineSegments) {
    struct Case {
        const char* name;
        KAM_Point2d p0, p1;
        KAM_Interval domain;
        double tolerance;
        bool ok;
    };
    const Case cases[] = {
        {"plain", {0, 0}, {3, 4}, {1, 3}, 0.0, true},
        {"reversed domain", {0, 0}, {3, 4}, {3, 1}, -1.0, true},
        {"ends 0.01 apart, squared against 0.001", {0, 0}, {0.01, 0}, {0, 1}, 0.001, false},
        {"coincident ends", {1, 1}, {1, 1}, {0, 1}, 0.0, true},
        {"coincident ends, zero tolerance by default", {1, 1}, {1, 1}, {0, 1}, -1.0, false},
        {"tolerance capped at 0.1", {0, 0}, {0.4, 0}, {0, 1}, 5.0, true},
        {"unset domain", {0, 0}, {1, 0}, {U, 1}, 0.0, false},
        {"empty domain", {0, 0}, {1, 0}, {2, 2}, 0.0, false},
        {"NaN point", {kNaN, 0}, {1, 0}, {0, 1}, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = List<KAM_Point2d>({{5, 5}, {6, 7}, {8, 5}});
        KAM_NurbsCurve2d curve(Knots(2, {0, 0, 1, 1}), &start, nullptr);
        const KAM_NurbsCurve2d before(curve);
        ASSERT_EQ(curve.MakeLineSegment(c.p0, c.p1, c.domain, c.tolerance), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(curve.Engine().IsEqual(before.Engine(), 0.0));
            continue;
        }
        EXPECT_EQ(curve.Degree(), 1);
        EXPECT_EQ(curve.Count(), 2);
        const double a = c.domain.Min(), b = c.domain.Max();
        EXPECT_NEAR2D(curve.PointAt(a, 1), c.p0, 1e-15);
        EXPECT_NEAR2D(curve.PointAt(0.25 * a + 0.75 * b, 0), 0.25 * c.p0 + 0.75 * c.p1, 1e-15);
        EXPECT_TRUE(curve.IsLinear(0, 0) || c.p0 == c.p1);
    }
}

TEST(NurbsCurves, CopiesAreDeepAndTransformsMoveTheCurve) {
    KAM_NurbsCurve3d_ptr c = RationalCubic();
    KAM_Geometry_ptr g = c->Duplicate();
    KAM_NurbsCurve3d_ptr d(g);
    ASSERT_FALSE(d.IsEmpty());
    const KAM_Point3d before = c->PointAt(1.3, 0);
    KAM_Xform shift;
    shift.SetIdentity();
    shift.m[0][3] = 1, shift.m[1][3] = -2;
    ASSERT_TRUE(d->Transform(shift));
    EXPECT_EQ(c->PointAt(1.3, 0), before) << "the original keeps its engine";
    EXPECT_NEAR3D(d->PointAt(1.3, 0), before + KAM_Point3d(1, -2, 0), 1e-13);

    const auto unitCircle = List<KAM_Point2d>(CirclePoints(0, 0, 1));
    const auto circleWeights = List<double>(kCircleWeights);
    KAM_NurbsCurve2d c2(Knots(2, kCircleKnots), &unitCircle, &circleWeights);
    KAM_NurbsCurve2d_ptr n = c2.ToNurbsCurve();
    ASSERT_FALSE(n.IsEmpty());
    KAM_Matrix3x3 map;  // (u, v) -> (2u + 1, 2v)
    map.a[0][0] = 2, map.a[0][2] = 1, map.a[1][1] = 2;
    ASSERT_TRUE(n->Transform(map));
    EXPECT_NEAR(Distance2d(n->PointAt(0.5, 0), {1, 0}), 2.0, 1e-14);
    EXPECT_NEAR(Distance2d(c2.PointAt(0.5, 0), {0, 0}), 1.0, 1e-14);

    KAM_NurbsCurve1d law(Knots(1, {0, 1}), List<double>({2, 4}));
    KAM_NurbsCurve1d_ptr lawCopy(law.Duplicate());
    ASSERT_FALSE(lawCopy.IsEmpty());
    lawCopy->SetValue(0, 5);
    EXPECT_EQ(law.PointAtStart(), 2.0);
    EXPECT_EQ(lawCopy->PointAtStart(), 5.0);
}

TEST(NurbsCurves, ReversalMirrorsTheParameter) {
    KAM_NurbsCurve3d_ptr c3 = RationalCubic();
    KAM_NurbsCurve3d_ptr r3 = CopyNurbsCurve3d(*c3);
    // The reversed curve runs over the negated domain: R(-t) = C(t), as strips and surfaces expect.
    // An off-centre domain tells this apart from a mirror about the domain's middle.
    ASSERT_TRUE(c3->SetDomain(KAM_Interval(1, 4)));
    ASSERT_TRUE(r3->SetDomain(KAM_Interval(1, 4)));
    ASSERT_TRUE(r3->Reverse());
    KAM_NurbsCurve2d c2(Knots(2, kCircleKnots), nullptr, nullptr);
    const auto pts = CirclePoints(0, 0, 1);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(c2.SetCV(i, pts[i]));
    KAM_NurbsCurve2d r2(c2);
    ASSERT_TRUE(r2.Reverse());
    KAM_NurbsCurve1d c1(Knots(2, {-1, -1, 0, 2, 2}), List<double>({1, -2, 4, 0.5}));
    KAM_NurbsCurve1d r1(c1);
    ASSERT_TRUE(r1.Reverse());

    const KAM_Interval d3 = r3->Domain(), d2 = r2.Domain(), d1 = r1.Domain();
    EXPECT_EQ(d3.t0, -4.0);
    EXPECT_EQ(d3.t1, -1.0);
    EXPECT_EQ(d2.t0, -4.0);
    EXPECT_EQ(d1.t1, 1.0);
    for (int k = 0; k <= 30; ++k) {
        const double t3 = 1 + 3.0 * k / 30, t2 = 4.0 * k / 30, t1 = -1 + 3.0 * k / 30;
        // The one-sided limits swap with the direction.
        EXPECT_NEAR3D(r3->PointAt(-t3, 0), c3->PointAt(t3, 1), 1e-13);
        EXPECT_NEAR3D(r3->DerivativeAt(-t3, 0), -1.0 * c3->DerivativeAt(t3, 1), 1e-11);
        EXPECT_NEAR3D(r3->SecondDerivativeAt(-t3, 0), c3->SecondDerivativeAt(t3, 1), 1e-10);
        EXPECT_NEAR2D(r2.PointAt(-t2, 1), c2.PointAt(t2, 0), 1e-14);
        EXPECT_NEAR2D(r2.DerivativeAt(-t2, 1), -1.0 * c2.DerivativeAt(t2, 0), 1e-13);
        EXPECT_NEAR(r1.PointAt(-t1, 1), c1.PointAt(t1, 0), 1e-14);
        EXPECT_NEAR(r1.DerivativeAt(-t1, 1), -c1.DerivativeAt(t1, 0), 1e-13);
    }
    // Twice is the identity.
    ASSERT_TRUE(r3->Reverse());
    EXPECT_TRUE(r3->Engine().IsEqual(c3->Engine(), 1e-15));
    KAM_NurbsCurve2d empty;
    EXPECT_FALSE(empty.Reverse());
}
