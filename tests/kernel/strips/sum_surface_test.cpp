// Tests of KAM_SumSurface: partials from the curves, iso curves, box, edits, comparison and binary form.
#include "kernel/strips/sum_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/revolution_surface.h"
#include "tests/support/archive_streams.h"
#include "tests/support/derivative_checks.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kPi = 3.141592653589793;

KAM_Point3d At(const double* v, int index) { return {v[3 * index], v[3 * index + 1], v[3 * index + 2]}; }

KAM_SumSurface Make(const KAM_Curve3d_ptr& c1, const KAM_Curve3d_ptr& c2, const KAM_Point3d& base) {
    KAM_SumSurface s;
    s.SetCurve1(c1);
    s.SetCurve2(c2);
    s.m_basePoint = base;
    return s;
}

// A cubic swept along a circular arc.
KAM_SumSurface Swept() {
    KAM_Curve3d_ptr cubic = Nurbs(3, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}});
    KAM_Curve3d_ptr arc = KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({1, 1, 1}, {0, 2, 0}, {0, 0, 2}, {0, kPi}, {0, 1}));
    return Make(cubic, arc, {0.5, 0.5, 0.5});
}

TEST(SumSurface, StraightLinesMakeAPlane) {
    KAM_SumSurface plane =
        Make(Nurbs(1, {0, 10}, {{0, 0, 0}, {10, 0, 0}}), Nurbs(1, {0, 10}, {{0, 0, 0}, {0, 10, 0}}), {0, 0, 0});
    ASSERT_TRUE(plane.IsValid());
    double v[3 * 6];
    ASSERT_TRUE(plane.Evaluate(2, 3, v, 2, 0, 0));
    EXPECT_NEAR3D(At(v, 0), KAM_Point3d(2, 3, 0), 1e-14);
    EXPECT_NEAR3D(At(v, 1), KAM_Point3d(1, 0, 0), 1e-14);
    EXPECT_NEAR3D(At(v, 2), KAM_Point3d(0, 1, 0), 1e-14);
    EXPECT_EQ(At(v, 4), KAM_Point3d(0, 0, 0));
    ASSERT_TRUE(plane.Transpose());
    EXPECT_NEAR3D(plane.PointAt(2, 3, 0, 0), KAM_Point3d(3, 2, 0), 1e-14);
    EXPECT_FALSE(plane.Evaluate(2, 3, v, -1, 0, 0));
}

TEST(SumSurface, PartialsAreTheCurvesDerivatives) {
    for (bool transposed : {false, true}) {
        SCOPED_TRACE(transposed ? "transposed" : "plain");
        KAM_SumSurface s = Swept();
        if (transposed) {
            ASSERT_TRUE(s.Transpose());
        }
        const int d1 = transposed ? 1 : 0;  // the direction of curve 1
        const double h = 1e-5;
        for (double a : {0.3, 1.5})
            for (double b : {0.2, 0.8}) {
                const double u = transposed ? b : a, v = transposed ? a : b;
                double at[3 * 10], up[3 * 10], down[3 * 10], right[3 * 10], left[3 * 10];
                ASSERT_TRUE(s.Evaluate(u, v, at, 3, 0, 0));
                ASSERT_TRUE(s.Evaluate(u + h, v, up, 3, 0, 0));
                ASSERT_TRUE(s.Evaluate(u - h, v, down, 3, 0, 0));
                ASSERT_TRUE(s.Evaluate(u, v + h, right, 3, 0, 0));
                ASSERT_TRUE(s.Evaluate(u, v - h, left, 3, 0, 0));
                const auto du = [&](int i) { return (1.0 / (2 * h)) * (At(up, i) - At(down, i)); };
                const auto dv = [&](int i) { return (1.0 / (2 * h)) * (At(right, i) - At(left, i)); };
                // The swept cubic spans 4.
                const auto tol = [](int order) { return ScaledTolerance(2e-8, 4.0, order); };
                EXPECT_NEAR3D(At(at, 1), du(0), tol(1));
                EXPECT_NEAR3D(At(at, 2), dv(0), tol(1));
                EXPECT_NEAR3D(At(at, 3), du(1), tol(2));
                EXPECT_NEAR3D(At(at, 5), dv(2), tol(2));
                EXPECT_NEAR3D(At(at, 6), du(3), tol(3));
                EXPECT_NEAR3D(At(at, 9), dv(5), tol(3));
                for (int mixed : {4, 7, 8}) EXPECT_EQ(At(at, mixed), KAM_Point3d(0, 0, 0));
                // The point is the sum less the base point.
                const KAM_Point3d expected =
                    s.GetCurve1()->PointAt(a, 0) + s.GetCurve2()->PointAt(b, 0) - s.m_basePoint;
                EXPECT_NEAR3D(At(at, 0), expected, 1e-13);
                EXPECT_EQ(s.Domain(d1), KAM_Interval(0, 2));
            }
    }
}

TEST(SumSurface, IsoCurvesAreMovedCopies) {
    const KAM_SumSurface s = Swept();
    KAM_Curve3d_ptr alongV, alongU;
    ASSERT_TRUE(s.IsoCurve(0, 1.2, alongV));
    ASSERT_TRUE(s.IsoCurve(1, 0.6, alongU));
    for (double t : {0.0, 0.35, 1.0}) EXPECT_NEAR3D(alongV->PointAt(t, 0), s.PointAt(1.2, t, 0, 0), 1e-13);
    for (double t : {0.0, 0.9, 2.0}) EXPECT_NEAR3D(alongU->PointAt(t, 0), s.PointAt(t, 0.6, 0, 0), 1e-13);
    EXPECT_FALSE(s.IsoCurve(2, 0.5, alongU));
}

TEST(SumSurface, IsoCurvesConvertToNurbsByTheirKind) {
    // Curve 1 a chain of a polyline and a cubic, curve 2 a circular arc.
    KAM_ObjectArray<KAM_Point3d> vertices;
    for (const KAM_Point3d& p : {KAM_Point3d(-2, 0, 0), KAM_Point3d(-1, 0.5, 0), KAM_Point3d(0, 0, 0)})
        vertices.Append(p);
    KAM_ObjectArray<KAM_Curve3d_ptr> pieces;
    pieces.Append(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(vertices)));
    pieces.Append(Swept().GetCurve1());
    const KAM_Curve3d_ptr chain = KAM_Curve3d_ptr::Adopt(new KAM_CompositeCurve3d(pieces));
    const KAM_SumSurface s = Make(chain, Swept().GetCurve2(), {0.5, 0.5, 0.5});
    ASSERT_TRUE(s.IsValid());

    // Along u the moved chain, with the chain's parameters.
    KAM_NurbsCurve3d_ptr alongU;
    ASSERT_TRUE(s.IsoCurveAsNurbs(1, 0.6, alongU));
    ASSERT_TRUE(alongU);
    const KAM_Interval u = s.Domain(0);
    EXPECT_EQ(alongU->Domain(), u);
    for (int i = 0; i <= 40; ++i) {
        const double t = u.ParameterAt(i / 40.0);
        EXPECT_NEAR3D(alongU->PointAt(t, 1), s.PointAt(t, 0.6, 1, 0), 1e-13) << t;
    }
    // Along v the moved arc in its rational form: radius 2 about the moved centre, in the plane x = const.
    KAM_NurbsCurve3d_ptr alongV;
    ASSERT_TRUE(s.IsoCurveAsNurbs(0, 2.5, alongV));
    ASSERT_TRUE(alongV);
    const KAM_Point3d centre = KAM_Point3d(1, 1, 1) + (chain->PointAt(2.5, 0) - KAM_Point3d(0.5, 0.5, 0.5));
    const KAM_Interval v = alongV->Domain();
    EXPECT_NEAR3D(alongV->PointAt(v.t0, 1), s.PointAt(2.5, s.Domain(1).t0, 0, 0), 1e-13);
    EXPECT_NEAR3D(alongV->PointAt(v.t1, 0), s.PointAt(2.5, s.Domain(1).t1, 0, 0), 1e-13);
    for (int i = 0; i <= 20; ++i) {
        const KAM_Point3d p = alongV->PointAt(v.ParameterAt(i / 20.0), 0);
        EXPECT_NEAR(Distance3d(p, centre), 2.0, 1e-13);
        EXPECT_NEAR(p.x, centre.x, 1e-13);
    }
}

TEST(SumSurface, BoundingBoxHoldsTheSurfaceAndFollowsTransforms) {
    // Both curves bulge upwards, so the highest point lies inside, away from every boundary.
    KAM_Curve3d_ptr bulge =
        KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, kPi}, {0, 1}));
    KAM_Curve3d_ptr across =
        KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, kPi}, {0, 1}));
    KAM_SumSurface dome = Make(bulge, across, {0, 0, 0});
    KAM_BoundingBox box;
    ASSERT_TRUE(dome.GetBoundingBox(box));
    EXPECT_GE(box.m_max.z, dome.PointAt(0.5, 0.5, 0, 0).z);
    EXPECT_DOUBLE_EQ(dome.PointAt(0.5, 0.5, 0, 0).z, 2.0);

    KAM_SumSurface s = Swept();
    KAM_BoundingBox first, second;
    ASSERT_TRUE(s.GetBoundingBox(first));
    ASSERT_TRUE(s.GetBoundingBox(second));
    EXPECT_EQ(first.m_min, second.m_min);
    EXPECT_EQ(first.m_max, second.m_max);
    KAM_Xform shift;
    shift.m[0][3] = 100;
    ASSERT_TRUE(s.Transform(shift));
    ASSERT_TRUE(s.GetBoundingBox(second));
    const KAM_Point3d p = s.PointAt(2, 1, 0, 0);  // a corner of the surface
    EXPECT_TRUE(p.x >= second.m_min.x - 1e-12 && p.x <= second.m_max.x + 1e-12);
    EXPECT_GT(second.m_min.x, first.m_max.x);
}

// Threads that share one surface may all ask for its box first; the box is filled once and
// every thread reads the same one (a data race here shows under ThreadSanitizer).
TEST(SumSurface, BoundingBoxOfASharedSurfaceFromSeveralThreads) {
    const KAM_SumSurface s = Swept();
    KAM_SumSurface reference = Swept();
    KAM_BoundingBox expected;
    ASSERT_TRUE(reference.GetBoundingBox(expected));
    std::vector<KAM_BoundingBox> boxes(4);
    std::vector<int> answered(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { answered[i] = s.GetBoundingBox(boxes[i]) ? 1 : 0; });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(answered[i], 1);
        EXPECT_EQ(boxes[i].m_min, expected.m_min);
        EXPECT_EQ(boxes[i].m_max, expected.m_max);
    }
}

TEST(SumSurface, CurveSettersCopyAndFilter) {
    KAM_SumSurface s = Swept();
    KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    s.SetCurve2(invalid);
    EXPECT_FALSE(s.GetCurve2());
    EXPECT_FALSE(s.IsValid());
    s.SetCurve1(invalid);
    EXPECT_TRUE(s.GetCurve1());
    // The stored curve is a copy: changing the caller's curve or the returned copy changes nothing.
    KAM_SumSurface t = Swept();
    KAM_Curve3d_ptr c = t.GetCurve1();
    ASSERT_TRUE(c->Reverse());
    EXPECT_NEAR3D(t.PointAt(0, 0, 0, 0), KAM_Point3d(0.5, 2.5, 0.5), 1e-14);
    EXPECT_FALSE(KAM_SumSurface().IsValid());
    KAM_BoundingBox box;
    EXPECT_FALSE(KAM_SumSurface().GetBoundingBox(box));
}

TEST(SumSurface, DomainEditsAndClosure) {
    KAM_SumSurface s = Swept();
    const KAM_SumSurface before(s);
    ASSERT_TRUE(s.Reverse(0));
    EXPECT_NEAR3D(s.PointAt(s.Domain(0).ParameterAt(0.25), 0.3, 0, 0), before.PointAt(1.5, 0.3, 0, 0), 1e-13);
    ASSERT_TRUE(s.Trim(1, {0.25, 0.75}, -1));
    EXPECT_EQ(s.Domain(1), KAM_Interval(0.25, 0.75));
    EXPECT_FALSE(s.Trim(1, {0.0, 0.5}, -1));
    EXPECT_FALSE(s.SetDomain(0, {1, 1}));
    ASSERT_TRUE(s.SetDomain(0, {10, 20}));
    EXPECT_EQ(s.Domain(0), KAM_Interval(10, 20));
    EXPECT_FALSE(s.Domain(3).IsSet());
    EXPECT_FALSE(s.IsClosed(1, 0.01));
    KAM_SumSurface ring =
        Make(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2 * kPi}, {0, 1})),
             Nurbs(1, {0, 1}, {{0, 0, 0}, {0, 0, 1}}), {0, 0, 0});
    EXPECT_TRUE(ring.IsClosed(0, -1));
    EXPECT_FALSE(ring.IsClosed(1, 1.0));  // clamped to 0.1
}

TEST(SumSurface, ComparisonIsExactOnTheBasePoint) {
    const KAM_SumSurface s = Swept();
    EXPECT_TRUE(s.IsSameSurface(s, 0));
    // Curve 2 is an arc, not a NURBS curve.
    EXPECT_FALSE(s.IsSameSurface(KAM_SumSurface(s), 1e-3));
    KAM_SumSurface a = Make(s.GetCurve1(), s.GetCurve1(), {1, 2, 3});
    KAM_SumSurface b(a);
    EXPECT_TRUE(a.IsSameSurface(b, 1e-9));
    b.m_basePoint.x += 1e-12;
    EXPECT_FALSE(a.IsSameSurface(b, 0.1));
}

TEST(SumSurface, SpeedRatiosOfPlainCurvesAreTheDomainEnds) {
    KAM_SumSurface s = Swept();
    KAM_Array<double> before, after;
    ASSERT_TRUE(s.SpeedRatiosAtKinks(1, &before, &after));
    ASSERT_EQ(before.GetCount(), 2);
    EXPECT_EQ(before[0], 0.0);
    EXPECT_EQ(before[1], 1.0);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(KAM_SumSurface().SpeedRatiosAtKinks(0, &before, &after));
}

TEST(SumSurface, BinaryFormRoundTrips) {
    KAM_SumSurface s = Swept();
    ASSERT_TRUE(s.Transpose());
    const std::string bytes = WrittenElement(s);
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_SumSurface_ptr read;
    ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->m_transposed);
    EXPECT_EQ(read->m_basePoint, s.m_basePoint);
    EXPECT_EQ(read->PointAt(0.4, 1.1, 0, 0), s.PointAt(0.4, 1.1, 0, 0));
    EXPECT_EQ(WrittenElement(*read), bytes);

    // A body whose second element is a surface.
    std::ostringstream body;
    KAM_BinaryWriter writer(body);
    ASSERT_GT(s.GetCurve1()->WriteElement(writer), 0);
    KAM_RevolutionSurface revolution(s.GetCurve1(), KAM_Line({0, 0, 0}, {0, 0, 1}), 0, 1);
    ASSERT_GT(revolution.WriteElement(writer), 0);
    std::istringstream bad(body.str());
    KAM_BinaryReader badReader(bad);
    KAM_SumSurface target;
    EXPECT_EQ(target.Read(badReader), KAM_SumSurface::kCurve2NotSpaceCurve);
    EXPECT_FALSE(target.GetCurve1());

    std::ostringstream out;
    KAM_BinaryWriter empty(out);
    EXPECT_EQ(KAM_SumSurface().Write(empty), KAM_SumSurface::kCurve1NotWritten);
}

}  // namespace
