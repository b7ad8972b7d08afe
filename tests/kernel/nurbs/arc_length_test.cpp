// Tests of curve lengths and arc-length parameters against closed forms, polylines and kinked NURBS curves.
#include "kernel/nurbs/arc_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/polyline_builders.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRelative = 1e-10;

// y = x^2 for x in [-1, 1] over the parameters [0, 1].
KAM_NurbsCurve3d_ptr Parabola() { return Nurbs(2, {0, 0, 1, 1}, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}}); }
const double kParabolaLength = std::sqrt(5.0) + 0.5 * std::asinh(2.0);

// A helix of radius r rising by c per radian: a kind the measure knows nothing about.
class Helix : public KAM_Curve3d {
public:
    Helix(double r, double c, const KAM_Interval& domain) : m_r(r), m_c(c), m_domain(domain) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Helix(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return m_domain; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        const double c = std::cos(t), s = std::sin(t);
        const double x[4] = {c, -s, -c, s}, y[4] = {s, c, -s, -c};
        for (int k = 0; k <= n; ++k) {
            v[3 * k] = m_r * x[k % 4];
            v[3 * k + 1] = m_r * y[k % 4];
            v[3 * k + 2] = k == 0 ? m_c * t : k == 1 ? m_c : 0.0;
        }
        return true;
    }

private:
    double m_r, m_c;
    KAM_Interval m_domain;
};

KAM_Array<double> Values(const std::vector<double>& v) {
    KAM_Array<double> a;
    for (double x : v) a.Append(x);
    return a;
}

struct ClosedForm {
    const char* name;
    KAM_Curve3d_ptr curve;
    double length;
};

std::vector<ClosedForm> ClosedForms() {
    KAM_Ellipse3d circle({1, 2, 3}, {2, 0, 0}, {0, 0, 2}, {0, 2 * kPi}, {0, 2 * kPi});
    return {
        {"circle", KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(circle)), 4 * kPi},
        {"rational circle", circle.ToNurbsCurve(), 4 * kPi},
        {"helix", KAM_Curve3d_ptr::Adopt(new Helix(1.5, 0.4, {0, 4 * kPi})), 4 * kPi * std::hypot(1.5, 0.4)},
        {"parabola", Parabola(), kParabolaLength},
    };
}

TEST(ArcLength, LengthsMatchClosedForms) {
    for (const ClosedForm& c : ClosedForms()) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CurveLength3d(c.curve), c.length, kRelative * c.length);
    }
    // The half of the parabola over x in [0, 1].
    const KAM_Interval half(0.5, 1.0);
    EXPECT_NEAR(CurveLength3d(Parabola(), &half), 0.5 * kParabolaLength, kRelative * kParabolaLength);
    // The plane form of the same parabola.
    KAM_NurbsCurve2d_ptr plane = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(2, 3, false));
    const double knots[] = {0, 0, 1, 1};
    ASSERT_TRUE(plane->Engine().Knots().SetKnots(knots, 4));
    const KAM_Point2d cvs[] = {{-1, 1}, {0, -1}, {1, 1}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plane->SetCV(i, cvs[i]));
    EXPECT_NEAR(CurveLength2d(plane), kParabolaLength, kRelative * kParabolaLength);
}

TEST(ArcLength, ParametersAtFractionsInvertCumulativeLengths) {
    const KAM_Array<double> fractions = Values({0.1, 0.25, 0.5, 0.7, 0.95});
    for (const ClosedForm& c : ClosedForms()) {
        SCOPED_TRACE(c.name);
        const double tolerance = 1e-12 * c.length;
        KAM_Array<double> t;
        ASSERT_TRUE(ArcLengthParameters3d(KAM_ARC_LENGTH, c.curve, fractions, t, nullptr, tolerance));
        ASSERT_EQ(t.GetCount(), fractions.GetCount());
        KAM_Array<double> withStart;
        withStart.Append(c.curve->Domain().t0);
        for (double v : t) withStart.Append(v);
        KAM_Array<double> lengths;
        ASSERT_TRUE(CurveLengthsAtParameters(c.curve, withStart, lengths));
        for (int i = 0; i < fractions.GetCount(); ++i) {
            EXPECT_NEAR(lengths[i + 1], fractions[i] * c.length, kRelative * c.length);
            EXPECT_EQ(CurveParameterAtLengthFraction(c.curve, fractions[i], nullptr, tolerance), t[i]);
        }
    }
    // On the parabola the length to x is known in closed form, so the parameter is too.
    const double x = 0.3;
    const double toX = 0.5 * kParabolaLength + 0.5 * x * std::sqrt(1 + 4 * x * x) + 0.25 * std::asinh(2 * x);
    EXPECT_NEAR(CurveParameterAtLengthFraction(Parabola(), toX / kParabolaLength, nullptr, 1e-14), (x + 1) / 2, 1e-10);
}

TEST(ArcLength, FractionsOutsideTheUnitIntervalGiveTheEnds) {
    const KAM_Interval sub(0.2, 0.8);
    KAM_Array<double> t;
    ASSERT_TRUE(ArcLengthParameters3d(KAM_ARC_LENGTH, Parabola(), Values({-1, 0.25, 2}), t, &sub, 1e-12));
    EXPECT_EQ(t[0], 0.2);
    EXPECT_EQ(t[2], 0.8);
    EXPECT_GT(t[1], 0.2);
    EXPECT_LT(t[1], 0.5);  // the parabola is symmetric about 0.5, so a quarter lies below the middle
    KAM_Array<double> lengths;
    EXPECT_TRUE(CurveLengthsAtParameters(Parabola(), Values({0.2, t[1], 0.8}), lengths));
    EXPECT_NEAR(lengths[1], 0.25 * lengths[2], 1e-10);
    // A tolerance above the total length makes the answer linear in the parameter.
    EXPECT_DOUBLE_EQ(CurveParameterAtLengthFraction(Parabola(), 0.25, &sub, 100.0), 0.35);
    // Straight degree-2 curve with evenly spaced points: the middle sample holds half the length.
    KAM_Curve3d_ptr straight = Nurbs(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(CurveParameterAtLengthFraction(straight, 0.5, nullptr, 1e-9), 0.5);
}

TEST(ArcLength, PolylinesMeasureByVertices) {
    KAM_Curve3d_ptr corner = Polyline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {0, 1, 2});
    EXPECT_DOUBLE_EQ(CurveLength3d(corner), 7.0);
    const KAM_Interval middles(0.5, 1.5);
    EXPECT_DOUBLE_EQ(CurveLength3d(corner, &middles), 3.5);
    KAM_Array<KAM_Point3d> vertices;
    ASSERT_TRUE(PiecewiseLinearVertices3d(corner, vertices, &middles));
    ASSERT_EQ(vertices.GetCount(), 3);
    EXPECT_EQ(vertices[0], KAM_Point3d(1.5, 0, 0));
    EXPECT_EQ(vertices[1], KAM_Point3d(3, 0, 0));
    EXPECT_EQ(vertices[2], KAM_Point3d(3, 2, 0));

    KAM_Curve3d_ptr stairs = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {0, 1, 2, 3, 4});
    const KAM_Interval tail(2.5, 4);
    KAM_Array<double> samples;
    ASSERT_TRUE(ArcLengthSampleParameters(stairs, samples, &tail));
    ASSERT_EQ(samples.GetCount(), 3);
    EXPECT_EQ(samples[0], 2.5);
    EXPECT_EQ(samples[1], 3.0);
    EXPECT_EQ(samples[2], 4.0);
    EXPECT_DOUBLE_EQ(CurveLength3d(stairs, &tail), 1.5);
    // The inverse on a polyline is linear within the bracketing segment.
    EXPECT_DOUBLE_EQ(CurveParameterAtLengthFraction(corner, 5.0 / 7.0, nullptr, 1e-12), 1.5);
    // A degree-1 NURBS curve is a polyline too.
    KAM_Curve3d_ptr linear = Nurbs(1, {0, 1, 2}, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    EXPECT_TRUE(IsPiecewiseLinear3d(linear));
    EXPECT_DOUBLE_EQ(CurveLength3d(linear, &middles), 3.5);
    EXPECT_FALSE(IsPiecewiseLinear3d(Parabola()));
}

// In the plane, a polyline curve and a degree-1 NURBS curve give their vertices; a curved one is
// refused and the list emptied.
TEST(ArcLength, PlaneVerticesOfPiecewiseLinearCurves) {
    const KAM_Point2d corner[3] = {{0, 0}, {3, 0}, {3, 4}};
    KAM_ObjectArray<KAM_Point2d> points;
    KAM_Array<KAM_Point2d> cvs;
    for (const KAM_Point2d& p : corner) {
        points.Append(p);
        cvs.Append(p);
    }
    const KAM_Curve2d_ptr polyline = KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(points, Values({0, 1, 2})));
    const KAM_Curve2d_ptr linear = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(1, {0, 1, 2}), &cvs, nullptr));
    for (const KAM_Curve2d_ptr& curve : {polyline, linear}) {
        ASSERT_TRUE(IsPiecewiseLinear2d(curve));
        KAM_Array<KAM_Point2d> vertices;
        ASSERT_TRUE(PiecewiseLinearVertices2d(curve, vertices));
        ASSERT_EQ(vertices.GetCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(vertices[i], corner[i]);
        EXPECT_DOUBLE_EQ(CurveLength2d(curve), 7.0);
    }
    KAM_NurbsCurve2d_ptr bent =
        KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(2, {0, 0, 1, 1}), &cvs, nullptr));
    EXPECT_FALSE(IsPiecewiseLinear2d(KAM_Curve2d_ptr(bent)));
    KAM_Array<KAM_Point2d> emptied;
    emptied.Append(KAM_Point2d(9, 9));
    EXPECT_FALSE(PiecewiseLinearVertices2d(KAM_Curve2d_ptr(bent), emptied));
    EXPECT_EQ(emptied.GetCount(), 0);
    EXPECT_FALSE(PiecewiseLinearVertices2d(KAM_Curve2d_ptr(), emptied));
}

TEST(ArcLength, SamplesOfNurbsCurvesAreGrevilleAbscissae) {
    KAM_Array<double> samples;
    ASSERT_TRUE(ArcLengthSampleParameters(Parabola(), samples, nullptr));
    ASSERT_EQ(samples.GetCount(), 3);
    EXPECT_EQ(samples[1], 0.5);
    const KAM_Interval sub(0.25, 0.5 + 1e-9);
    ASSERT_TRUE(ArcLengthSampleParameters(Parabola(), samples, &sub));
    ASSERT_EQ(samples.GetCount(), 2);  // the abscissa within 2^-23 of the end is the end
    EXPECT_EQ(samples[0], 0.25);
    EXPECT_EQ(samples[1], 0.5 + 1e-9);
    KAM_Curve3d_ptr helix = KAM_Curve3d_ptr::Adopt(new Helix(1, 1, {0, 1}));
    ASSERT_TRUE(ArcLengthSampleParameters(helix, samples, nullptr));
    EXPECT_EQ(samples.GetCount(), KAM_ARC_LENGTH_UNIFORM_SAMPLES);
    EXPECT_EQ(samples[KAM_ARC_LENGTH_UNIFORM_SAMPLES - 1], 1.0);
}

TEST(ArcLength, KinkedNurbsCurveIsMeasuredPieceByPiece) {
    // Two quarter parabolas meeting at a corner through a double knot: the speed jumps at 1.
    KAM_Curve3d_ptr kinked = Nurbs(2, {0, 0, 1, 1, 2, 2}, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}, {1, 3, 2}, {1, 5, 4}});
    const KAM_Interval first(0, 1), second(1, 2);
    const double a = CurveLength3d(kinked, &first), b = CurveLength3d(kinked, &second);
    EXPECT_NEAR(a, kParabolaLength, kRelative * kParabolaLength);
    EXPECT_NEAR(b, 4 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(CurveLength3d(kinked), a + b, kRelative * (a + b));
}

TEST(ArcLength, CurvatureWeightedLength) {
    const KAM_Array<double> ends = Values({0, 1});
    KAM_Array<double> weighted, plain;
    KAM_Curve3d_ptr straight = Nurbs(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 6, 0}});
    ASSERT_TRUE(CurvatureWeightedLengthsAtParameters(straight, ends, weighted));
    ASSERT_TRUE(CurveLengthsAtParameters(straight, ends, plain));
    EXPECT_NEAR(weighted[1], 0.01 * plain[1], 1e-12);
    // A circle of radius 4 weighs sqrt(1/4) per unit length.
    KAM_Curve3d_ptr circle =
        KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, kPi}, {0, kPi}));
    ASSERT_TRUE(CurvatureWeightedLengthsAtParameters(circle, Values({0, kPi / 2, kPi}), weighted));
    EXPECT_NEAR(weighted[2], 0.5 * 4 * kPi, 1e-10);
    EXPECT_NEAR(CurveParameterAtLength(KAM_CURVATURE_WEIGHTED_LENGTH, circle, 0.3, nullptr, 1e-12), 0.3 * kPi, 1e-10);
    // Straight polyline: no turning, no weight; a right angle weighs sqrt(pi / 2 * chord).
    KAM_Curve3d_ptr line = Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    ASSERT_TRUE(CurvatureWeightedLengthsAtParameters(line, Values({0, 1, 2}), weighted));
    EXPECT_EQ(weighted[2], 0.0);
    KAM_Curve3d_ptr corner = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2});
    ASSERT_TRUE(CurvatureWeightedLengthsAtParameters(corner, Values({0, 1, 2}), weighted));
    EXPECT_GT(weighted[2], weighted[1]);
    EXPECT_GT(weighted[1], 0.0);
}

TEST(ArcLength, FailuresGiveUnsetOrLeaveOutputs) {
    const KAM_Curve3d_ptr none;
    EXPECT_EQ(CurveLength3d(none), KAM_UNSET_VALUE);
    EXPECT_EQ(CurveLength2d(KAM_Curve2d_ptr()), KAM_UNSET_VALUE);
    const KAM_Interval point(1, 1);
    EXPECT_EQ(CurveLength3d(Parabola(), &point), 0.0);
    EXPECT_EQ(CurveParameterAtLengthFraction(none, 0.5, nullptr, 0.0), KAM_UNSET_VALUE);
    EXPECT_EQ(CurveParameterAtLength(2, Parabola(), 0.5, nullptr, 0.0), KAM_UNSET_VALUE);
    KAM_Array<double> out = Values({42});
    EXPECT_FALSE(ArcLengthParameters3d(-1, Parabola(), Values({0.5}), out, nullptr, 0.0));
    EXPECT_FALSE(CurveLengthsAtParameters(none, Values({0, 1}), out));
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], 42.0);
    EXPECT_EQ(CurveParameterAtLengthFraction(Parabola(), 0.0, nullptr, 0.0), 0.0);
    EXPECT_EQ(CurveParameterAtLengthFraction(Parabola(), 1.0, nullptr, 0.0), 1.0);
}

// A NaN passes every "at or below 0" and "at or above 1" test, so each entry checks for numbers
// first: a fraction, parameter or sub-domain end that is not finite gives unset or false with the
// outputs untouched, wherever it sits in a list.
TEST(ArcLength, NonFiniteInputIsRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_Curve3d_ptr curves[] = {Parabola(), Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2})};
    KAM_NurbsCurve2d_ptr plane = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(2, 3, false));
    const double knots[] = {0, 0, 1, 1};
    ASSERT_TRUE(plane->Engine().Knots().SetKnots(knots, 4));
    const KAM_Point2d cvs[] = {{-1, 1}, {0, -1}, {1, 1}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plane->SetCV(i, cvs[i]));
    for (const double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        for (const KAM_Curve3d_ptr& curve : curves) {
            EXPECT_EQ(CurveParameterAtLengthFraction(curve, bad, nullptr, 0.0), KAM_UNSET_VALUE);
            EXPECT_EQ(CurveParameterAtLength(KAM_CURVATURE_WEIGHTED_LENGTH, curve, bad, nullptr, 0.0), KAM_UNSET_VALUE);
            for (int at = 0; at < 3; ++at) {
                std::vector<double> fractions = {0.0, 0.5, 1.0};
                fractions[at] = bad;
                for (const int measure : {KAM_ARC_LENGTH, KAM_CURVATURE_WEIGHTED_LENGTH}) {
                    KAM_Array<double> out = Values({42});
                    EXPECT_FALSE(ArcLengthParameters3d(measure, curve, Values(fractions), out, nullptr, 0.0));
                    EXPECT_FALSE(ArcLengthParameters2d(measure, plane, Values(fractions), out, nullptr, 0.0));
                    EXPECT_FALSE(CurveLengthsAtParameters(curve, Values(fractions), out));
                    EXPECT_FALSE(CurvatureWeightedLengthsAtParameters(curve, Values(fractions), out));
                    EXPECT_FALSE(CurveLengthsAtParameters2d(plane, Values(fractions), out));
                    EXPECT_FALSE(CurvatureWeightedLengthsAtParameters2d(plane, Values(fractions), out));
                    ASSERT_EQ(out.GetCount(), 1);
                    EXPECT_EQ(out[0], 42.0);
                }
            }
            for (const KAM_Interval& sub : {KAM_Interval(bad, 0.5), KAM_Interval(0.2, bad)}) {
                KAM_Array<double> out = Values({42});
                EXPECT_EQ(CurveLength3d(curve, &sub), KAM_UNSET_VALUE);
                EXPECT_EQ(CurveParameterAtLengthFraction(curve, 0.5, &sub, 0.0), KAM_UNSET_VALUE);
                EXPECT_FALSE(ArcLengthParameters3d(KAM_ARC_LENGTH, curve, Values({0.5}), out, &sub, 0.0));
                EXPECT_EQ(out[0], 42.0);
            }
        }
    }
    // The ends themselves stay answers.
    EXPECT_EQ(CurveParameterAtLengthFraction(Parabola(), -0.0, nullptr, 0.0), 0.0);
    EXPECT_EQ(CurveParameterAtLengthFraction(Parabola(), 1e300, nullptr, 0.0), 1.0);
}

}  // namespace
