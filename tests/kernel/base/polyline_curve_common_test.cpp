// The plane and space polyline curves and curve tessellation run one body: seeded random cases check
// that the plane and the space paths agree, and that polyline curves evaluate as their NURBS form.
#include "kernel/base/polyline_curve_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/polyline_curve2d.h"

namespace {

KAM_Point3d Lift(const KAM_Point2d& p) { return KAM_Point3d(p.x, p.y, 0.0); }

// A random chain of 2 to 8 vertices; some parameter steps just above twice the snap tolerance.
struct RandomChain {
    KAM_ObjectArray<KAM_Point2d> points;
    KAM_Array<double> parameters;
};

RandomChain MakeChain(std::mt19937& rng) {
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0), step(0.01, 2.0), unit(0.0, 1.0);
    std::uniform_int_distribution<int> count(2, 8);
    RandomChain chain;
    const int n = count(rng);
    double t = coordinate(rng) * 5.0;
    for (int i = 0; i < n; ++i) {
        chain.points.Append(KAM_Point2d(coordinate(rng), coordinate(rng)));
        chain.parameters.Append(t);
        t += unit(rng) < 0.15 ? 3.0 * KAM_PolylineCurve2d::kDefaultSnapTolerance : step(rng);
    }
    return chain;
}

// Vertex parameters, points within and just beyond the snap tolerance of them, interior points,
// the ends and points beyond them.
std::vector<double> SampleParameters(const KAM_Array<double>& p, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double snap = KAM_PolylineCurve2d::kDefaultSnapTolerance;
    std::vector<double> ts;
    const int n = p.GetCount();
    for (int i = 0; i < n; ++i) {
        for (double offset : {0.0, 0.5 * snap, -0.5 * snap, 1.5 * snap, -1.5 * snap}) ts.push_back(p[i] + offset);
        if (i + 1 < n) ts.push_back(p[i] + unit(rng) * (p[i + 1] - p[i]));
    }
    ts.push_back(p[0] - 1.0);
    ts.push_back(p[n - 1] + 1.0);
    return ts;
}

void ExpectSameCurve(const KAM_PolylineCurve2d& plane, const KAM_PolylineCurve3d& space) {
    ASSERT_EQ(plane.PointCount(), space.PointCount());
    for (int i = 0; i < plane.PointCount(); ++i) {
        EXPECT_EQ(Lift(plane.Polyline().Points()[i]), space.Polyline().Points()[i]) << "vertex " << i;
        EXPECT_EQ(plane.Parameters()[i], space.Parameters()[i]) << "parameter " << i;
    }
}

TEST(PolylineCurveCommon, PlaneAndSpaceCurvesAgree) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int c = 0; c < 2000; ++c) {
        SCOPED_TRACE(c);
        const RandomChain chain = MakeChain(rng);
        KAM_ObjectArray<KAM_Point3d> lifted;
        for (const KAM_Point2d& p : chain.points) lifted.Append(Lift(p));
        KAM_PolylineCurve2d plane(chain.points, chain.parameters);
        KAM_PolylineCurve3d space(lifted, chain.parameters);
        ASSERT_EQ(plane.IsValid(), space.IsValid());

        for (double t : SampleParameters(chain.parameters, rng)) {
            for (int side = 0; side < 2; ++side) {
                const int n = 2;
                double v2[2 * (n + 1)], v3[3 * (n + 1)];
                const bool ok2 = plane.Evaluate(t, v2, n, side), ok3 = space.Evaluate(t, v3, n, side);
                ASSERT_EQ(ok2, ok3) << "t " << t << " side " << side;
                if (!ok2) continue;
                for (int k = 0; k <= n; ++k) {
                    EXPECT_EQ(v2[2 * k], v3[3 * k]) << "order " << k << " t " << t;
                    EXPECT_EQ(v2[2 * k + 1], v3[3 * k + 1]) << "order " << k << " t " << t;
                    EXPECT_EQ(v3[3 * k + 2], 0.0);
                }
            }
        }

        // Edits that run through the shared body keep the two in step.
        const KAM_Interval domain = plane.Domain();
        const double a = domain.ParameterAt(0.4 * unit(rng)), b = domain.ParameterAt(1.0 - 0.4 * unit(rng));
        const double tolerance = unit(rng) < 0.5 ? 0.0 : 1e-3;
        EXPECT_EQ(plane.Trim(KAM_Interval(a, b), tolerance), space.Trim(KAM_Interval(a, b), tolerance));
        ExpectSameCurve(plane, space);
        EXPECT_EQ(plane.Reverse(), space.Reverse());
        ExpectSameCurve(plane, space);
        const KAM_Interval target(-unit(rng), 1.0 + unit(rng));
        EXPECT_EQ(plane.SetDomain(target), space.SetDomain(target));
        ExpectSameCurve(plane, space);
        const double t = target.ParameterAt(unit(rng));
        const KAM_Point2d point(unit(rng), unit(rng));
        const int slot = static_cast<int>(unit(rng) * (plane.PointCount() + 1));
        EXPECT_EQ(plane.Insert(slot, t, point), space.Insert(slot, t, Lift(point)));
        ExpectSameCurve(plane, space);
    }
}

// Trims of random chains whose ends land near vertices, at random snap tolerances: a trim that
// succeeds keeps its ends and the spacing rule, and reads back from its element as it is; a refused
// one changes nothing and had an interval no longer than twice the snap tolerance (or the trim
// tolerance).
TEST(PolylineCurveCommon, TrimmedCurvesReadBack) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0), offset(-3.0, 3.0);
    KAM_PolylineCurve2d().EnsureRegistered();
    for (int c = 0; c < 2000; ++c) {
        SCOPED_TRACE(c);
        const RandomChain chain = MakeChain(rng);
        KAM_PolylineCurve2d before(chain.points, chain.parameters);
        const double snaps[] = {KAM_PolylineCurve2d::kDefaultSnapTolerance, 0.0, 1e-3};
        const double snap = snaps[static_cast<int>(unit(rng) * 3)];
        // A snap tolerance the chain's steps allow.
        double gap = 1.0;
        for (int i = 1; i < chain.parameters.GetCount(); ++i)
            gap = std::min(gap, chain.parameters[i] - chain.parameters[i - 1]);
        ASSERT_TRUE(before.SetSnapTolerance(std::min(snap, 0.4 * gap)));
        if (!before.IsValid()) continue;
        const double s = before.SnapTolerance();
        const KAM_Array<double>& p = before.Parameters();
        const int n = p.GetCount();
        // Each end beside a random vertex, a few snap tolerances away, or anywhere.
        auto end = [&]() {
            const double t = p[static_cast<int>(unit(rng) * n) % n];
            return unit(rng) < 0.7 ? t + offset(rng) * std::max(s, 1e-9) : before.Domain().ParameterAt(unit(rng));
        };
        double a = end(), b = end();
        if (a > b) std::swap(a, b);
        a = std::max(a, p[0]);
        b = std::min(b, p[n - 1]);
        if (!(a < b)) continue;
        KAM_PolylineCurve2d trimmed(before);
        if (!trimmed.Trim(KAM_Interval(a, b), -1.0)) {
            // Too short for the spacing, or both ends snapped onto one vertex.
            EXPECT_LE(b - a, std::max(2.0 * s, 2.0 * KAM_PARAMETER_TOLERANCE));
            ASSERT_EQ(trimmed.PointCount(), n);
            for (int i = 0; i < n; ++i) EXPECT_EQ(trimmed.Parameters()[i], p[i]);
            continue;
        }
        ASSERT_TRUE(trimmed.IsValid());
        EXPECT_EQ(trimmed.Domain(), KAM_Interval(a, b));
        const KAM_Array<double>& q = trimmed.Parameters();
        for (int i = 1; i < q.GetCount(); ++i) EXPECT_GT(q[i] - q[i - 1], 2.0 * s) << "step " << i;

        std::stringstream element;
        KAM_BinaryWriter writer(element);
        const int written = trimmed.WriteElement(writer);
        ASSERT_GT(written, 0);
        KAM_BinaryReader reader(element);
        KAM_Geometry2d_ptr back;
        ASSERT_EQ(reader.ReadElement(back), written);
        KAM_PolylineCurve2d_ptr read(back);
        ASSERT_FALSE(read.IsEmpty());
        ASSERT_EQ(read->PointCount(), trimmed.PointCount());
        for (int i = 0; i < q.GetCount(); ++i) {
            EXPECT_EQ(read->Parameters()[i], q[i]);
            EXPECT_EQ(read->Polyline().Points()[i], trimmed.Polyline().Points()[i]);
        }
    }
}

// An independent reference: the degree-1 NURBS curve with the parameters as knots runs through the
// same points at the same speed.
template <class Curve, class Point>
void ExpectNurbsFormAgrees(Curve curve, std::mt19937& rng) {
    constexpr int d = kam_point::kDimension<Point>;
    // Without snapping, so that the short segments evaluate inside too.
    ASSERT_TRUE(curve.SetSnapTolerance(0.0));
    const auto nurbs = curve.ToNurbsCurve();
    ASSERT_TRUE(nurbs);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const KAM_Array<double>& p = curve.Parameters();
    for (int i = 0; i + 1 < p.GetCount(); ++i) {
        const double t = p[i] + (0.25 + 0.5 * unit(rng)) * (p[i + 1] - p[i]);
        double a[2 * d], b[2 * d];
        ASSERT_TRUE(curve.Evaluate(t, a, 1, 0));
        ASSERT_TRUE(nurbs->Evaluate(t, b, 1, 0));
        const double speed = std::fabs(b[d]) + std::fabs(b[d + 1]) + 1.0;
        for (int k = 0; k < d; ++k) {
            EXPECT_NEAR(a[k], b[k], 1e-12) << "segment " << i;
            EXPECT_NEAR(a[d + k], b[d + k], 1e-9 * speed) << "segment " << i;
        }
    }
    // At a vertex the side picks the segment of the derivative; the ends have only one.
    for (int i = 0; i < p.GetCount(); ++i) {
        for (int side = 0; side < 2; ++side) {
            double a[2 * d], b[2 * d];
            ASSERT_TRUE(curve.Evaluate(p[i], a, 1, side));
            ASSERT_TRUE(nurbs->Evaluate(p[i], b, 1, side));
            const double speed = std::fabs(b[d]) + std::fabs(b[d + 1]) + 1.0;
            for (int k = 0; k < d; ++k) {
                EXPECT_NEAR(a[k], b[k], 1e-12) << "vertex " << i;
                EXPECT_NEAR(a[d + k], b[d + k], 1e-9 * speed) << "vertex " << i << " side " << side;
            }
        }
    }
}

TEST(PolylineCurveCommon, EvaluationMatchesTheNurbsForm) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int c = 0; c < 1000; ++c) {
        SCOPED_TRACE(c);
        const RandomChain chain = MakeChain(rng);
        KAM_ObjectArray<KAM_Point3d> space;
        for (const KAM_Point2d& p : chain.points) space.Append(KAM_Point3d(p.x, p.y, coordinate(rng)));
        ExpectNurbsFormAgrees<KAM_PolylineCurve2d, KAM_Point2d>(KAM_PolylineCurve2d(chain.points, chain.parameters),
                                                                rng);
        ExpectNurbsFormAgrees<KAM_PolylineCurve3d, KAM_Point3d>(KAM_PolylineCurve3d(space, chain.parameters), rng);
    }
}

// True when the curve writes its element and reads back from it with the same parameters and snap
// tolerance: the reader's spacing rule is the measure every way of making a curve is held to.
template <class Curve, class Geometry>
::testing::AssertionResult ReadsBack(const Curve& curve) {
    std::stringstream element;
    KAM_BinaryWriter writer(element);
    const int written = curve.WriteElement(writer);
    if (written <= 0) return ::testing::AssertionFailure() << "write answered " << written;
    KAM_BinaryReader reader(element);
    KAM_Ptr<Geometry> back;
    const int read = reader.ReadElement(back);
    if (read != written) return ::testing::AssertionFailure() << "read answered " << read;
    KAM_Ptr<Curve> again(back);
    if (again.IsEmpty() || again->PointCount() != curve.PointCount() || again->SnapTolerance() != curve.SnapTolerance())
        return ::testing::AssertionFailure() << "read back another curve";
    for (int i = 0; i < curve.PointCount(); ++i)
        if (again->Parameters()[i] != curve.Parameters()[i])
            return ::testing::AssertionFailure() << "parameter " << i << " differs";
    return ::testing::AssertionSuccess();
}

template <class Point>
Point PointAt(double x);
template <>
KAM_Point2d PointAt<KAM_Point2d>(double x) {
    return KAM_Point2d(x, x * x);
}
template <>
KAM_Point3d PointAt<KAM_Point3d>(double x) {
    return KAM_Point3d(x, x * x, 0.5 * x);
}

// Joins all of the other's vertices but its first.
int Join(KAM_PolylineCurve2d& curve, const KAM_PolylineCurve2d& other) { return curve.Append(other, 1); }
int Join(KAM_PolylineCurve3d& curve, const KAM_PolylineCurve3d& other) { return curve.Append(other); }

// Random parameter steps around twice the snap tolerance, random snap tolerances: the constructors,
// SetSnapTolerance and joins either keep the spacing rule or refuse, so that whatever they answer
// reads back.
template <class Curve, class Point, class Geometry>
void ExpectEveryMadeCurveReadsBack(std::mt19937& rng) {
    const double s = Curve::kDefaultSnapTolerance;
    const double steps[] = {0.5 * s, 2.0 * s, 2.0000001 * s, 3.0 * s, 0.3};
    const double snaps[] = {0.0, 0.1 * s, s, 1.5 * s, 10.0 * s, -s, std::nan("")};
    std::uniform_int_distribution<int> step(0, 4), snap(0, 6), count(2, 6);
    auto chain = [&](double t0, double x0, KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters) {
        const int n = count(rng);
        double t = t0;
        for (int i = 0; i < n; ++i) {
            points.Append(PointAt<Point>(x0 + i));
            parameters.Append(t);
            t += steps[step(rng)];
        }
    };
    for (int c = 0; c < 400; ++c) {
        SCOPED_TRACE(c);
        KAM_ObjectArray<Point> points;
        KAM_Array<double> parameters;
        chain(0.0, 0.0, points, parameters);
        const Curve plain(points, parameters);
        EXPECT_TRUE(plain.IsValid());
        EXPECT_TRUE((ReadsBack<Curve, Geometry>(plain)));
        const double tolerance = snaps[snap(rng)];
        const Curve given(points, parameters, tolerance);
        EXPECT_TRUE(given.IsValid());
        EXPECT_TRUE((ReadsBack<Curve, Geometry>(given)));
        const Curve fitted(points, parameters, Curve::SnapToleranceFor(parameters));
        for (int i = 0; i < parameters.GetCount(); ++i) EXPECT_EQ(fitted.Parameters()[i], parameters[i]);
        EXPECT_TRUE((ReadsBack<Curve, Geometry>(fitted)));

        Curve reset(plain);
        const bool accepted = reset.SetSnapTolerance(tolerance);
        EXPECT_EQ(reset.SnapTolerance(), accepted ? tolerance : plain.SnapTolerance());
        EXPECT_TRUE((ReadsBack<Curve, Geometry>(reset)));

        // The other curve far away in parameter, so that its steps may round away in the join.
        KAM_ObjectArray<Point> more;
        KAM_Array<double> moreParameters;
        chain(step(rng) == 0 ? 1e12 : 0.0, 10.0, more, moreParameters);
        Curve other(more, moreParameters, tolerance);
        Curve joined(fitted);
        const int added = Join(joined, other);
        if (added == 0) {
            EXPECT_EQ(joined.PointCount(), fitted.PointCount());
        } else {
            EXPECT_EQ(joined.PointCount(), fitted.PointCount() + added);
        }
        EXPECT_TRUE(joined.IsValid());
        EXPECT_TRUE((ReadsBack<Curve, Geometry>(joined)));
    }
}

TEST(PolylineCurveCommon, EveryMadeCurveKeepsTheSpacingItsReaderAsks) {
    KAM_PolylineCurve2d().EnsureRegistered();
    KAM_PolylineCurve3d().EnsureRegistered();
    std::mt19937 rng(20261218);
    ExpectEveryMadeCurveReadsBack<KAM_PolylineCurve2d, KAM_Point2d, KAM_Geometry2d>(rng);
    ExpectEveryMadeCurveReadsBack<KAM_PolylineCurve3d, KAM_Point3d, KAM_Geometry3d>(rng);
}

// Named cases of the spacing rule outside the seeded run.
TEST(PolylineCurveCommon, SpacingRuleCases) {
    const double s = KAM_PolylineCurve3d::kDefaultSnapTolerance;
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < 3; ++i) points.Append(KAM_Point3d(double(i), 0, 0));
    KAM_Array<double> close;
    for (double t : {0.0, s, 1.0}) close.Append(t);
    // Too close for the default snap tolerance: the index parameters.
    const KAM_PolylineCurve3d plain(points, close);
    EXPECT_EQ(plain.Parameters()[1], 1.0);
    // A snap tolerance that fits keeps them; SnapToleranceFor gives one.
    EXPECT_EQ(KAM_PolylineCurve3d::SnapToleranceFor(close), 0.25 * s);
    const KAM_PolylineCurve3d fitted(points, close, KAM_PolylineCurve3d::SnapToleranceFor(close));
    EXPECT_EQ(fitted.Parameters()[1], s);
    EXPECT_EQ(KAM_PolylineCurve3d::SnapToleranceFor(plain.Parameters()), s);
    // Steps of 1: a snap tolerance of 0.5 or more would swallow them.
    KAM_PolylineCurve3d c(points);
    EXPECT_FALSE(c.SetSnapTolerance(0.5));
    EXPECT_FALSE(c.SetSnapTolerance(-1.0));
    EXPECT_FALSE(c.SetSnapTolerance(std::nan("")));
    EXPECT_FALSE(c.SetSnapTolerance(INFINITY));
    EXPECT_EQ(c.SnapTolerance(), s);
    EXPECT_TRUE(c.SetSnapTolerance(0.4999));
    // Chords not longer than twice the snap tolerance are refused, parameters unchanged.
    KAM_ObjectArray<KAM_Point3d> near;
    for (double x : {0.0, 1.0, 1.0 + 1.5 * s}) near.Append(KAM_Point3d(x, 0, 0));
    KAM_PolylineCurve3d chords(near);
    EXPECT_FALSE(chords.SetChordLengthParameters(0.0));
    EXPECT_EQ(chords.Parameters()[2], 2.0);
    ASSERT_TRUE(chords.SetSnapTolerance(0.5 * s));
    EXPECT_TRUE(chords.SetChordLengthParameters(0.0));
    EXPECT_EQ(chords.Parameters()[2], 1.0 + 1.5 * s);
    // A join at parameters near 1e12, where one unit in the last place is 2^-13: steps of 3e-5
    // would round onto equal parameters.
    const double far = 1e12, ulp = std::ldexp(1.0, -13);
    KAM_Array<double> high;
    for (double t : {far, far + ulp}) high.Append(t);
    KAM_ObjectArray<KAM_Point3d> two;
    for (int i = 0; i < 2; ++i) two.Append(KAM_Point3d(double(i), 0, 0));
    KAM_PolylineCurve3d base(two, high);
    ASSERT_EQ(base.Parameters()[1], far + ulp);
    KAM_ObjectArray<KAM_Point3d> four;
    KAM_Array<double> fine;
    for (int i = 0; i < 4; ++i) {
        four.Append(KAM_Point3d(1.0 + i, 0, 0));
        fine.Append(3.0 * s * i);
    }
    const KAM_PolylineCurve3d other(four, fine);
    ASSERT_TRUE(other.IsValid());
    EXPECT_EQ(base.Append(other), 0);
    EXPECT_EQ(base.PointCount(), 2);
}

// The plane and the space tessellation of one plane curve give the same vertices, whichever
// criteria are in force.
TEST(PolylineCurveCommon, PlaneAndSpaceTessellationsAgree) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0), unit(0.0, 1.0);
    const int degree = 3, count = 6;
    const double knots[degree + count - 1] = {0, 0, 0, 0.3, 0.5, 1, 1, 1};
    for (int c = 0; c < 300; ++c) {
        SCOPED_TRACE(c);
        KAM_NurbsCurve2d plane(degree, count, false);
        KAM_NurbsCurve3d space(degree, count, false);
        ASSERT_TRUE(plane.Engine().Knots().SetKnots(knots, degree + count - 1));
        ASSERT_TRUE(space.Engine().Knots().SetKnots(knots, degree + count - 1));
        plane.Engine().InvalidateCache();
        space.Engine().InvalidateCache();
        for (int i = 0; i < count; ++i) {
            const KAM_Point2d p(coordinate(rng), coordinate(rng));
            ASSERT_TRUE(plane.SetCV(i, p));
            ASSERT_TRUE(space.SetCV(i, Lift(p)));
        }
        KAM_TessellationSettings s;
        s.initialSegmentCount = 1 + static_cast<int>(unit(rng) * 6);
        s.insertCount = static_cast<int>(unit(rng) * 3);
        s.minimumLength = unit(rng) < 0.3 ? 0.2 * unit(rng) : 0.0;
        s.maximumLength = unit(rng) < 0.5 ? 0.05 + 0.5 * unit(rng) : 0.0;
        s.chordTolerance = unit(rng) < 0.5 ? 1e-3 * (1.0 + 10.0 * unit(rng)) : 0.0;
        s.angleTolerance = unit(rng) < 0.5 ? 0.05 + 0.3 * unit(rng) : 0.0;
        KAM_PolylineCurve2d planeOut;
        KAM_PolylineCurve3d spaceOut;
        ASSERT_EQ(TessellateCurve2d(plane, s, planeOut), space.Tessellate(s, spaceOut, nullptr));
        ASSERT_GE(planeOut.PointCount(), 2);
        ExpectSameCurve(planeOut, spaceOut);
    }
}

}  // namespace
