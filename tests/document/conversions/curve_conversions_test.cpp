// Curve conversions: round trips through the kernel evaluated on both sides, refusals that leave the
// target as it was, and the mappings of weights, arcs, radii and polyline parameters.
#include "document/conversions/curve_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_strip.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/document/conversions/conversion_test_util.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

using conversion_test::BoxSize;
using conversion_test::MaxDistance;

std::unique_ptr<ON_PolyCurve> LineArcNurbs(std::mt19937& rng) {
    auto chain = std::make_unique<ON_PolyCurve>();
    const ON_3dPoint a(0.5, -1, 2), b(2, 0.5, 2.5);
    EXPECT_TRUE(chain->Append(new ON_LineCurve(ON_Line(a, b), 1.0, 3.0)));
    // An arc starting at b, in a tilted plane.
    const ON_3dVector x(0.6, 0.8, 0), y(0, 0, 1);
    const double r = 1.3;
    auto* arc = new ON_ArcCurve(ON_Arc(ON_Circle(ON_Plane(b - r * x, x, y), r), ON_Interval(0, 2.0)), 0.0, 4.0);
    EXPECT_TRUE(chain->Append(arc));
    ON_NurbsCurve nurbs = on_test::RandomCurve(rng, 3, true, 4, {1, 2});
    ON_4dPoint first;
    EXPECT_TRUE(nurbs.GetCV(0, first));
    const ON_3dPoint end = arc->PointAtEnd();
    EXPECT_TRUE(nurbs.SetCV(0, ON_4dPoint(end.x * first.w, end.y * first.w, end.z * first.w, first.w)));
    EXPECT_TRUE(chain->Append(new ON_NurbsCurve(nurbs)));
    EXPECT_TRUE(chain->IsValid());
    return chain;
}

// A cubic whose first three CVs repeat at the end over uniform knots: closed and smooth, not clamped.
ON_NurbsCurve PeriodicCubic(std::mt19937& rng) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    ON_NurbsCurve c(3, false, 4, 8);
    EXPECT_TRUE(c.MakePeriodicUniformKnotVector(0.5));
    for (int i = 0; i < 5; ++i) {
        const double x = coord(rng);
        const double y = coord(rng);
        const double z = coord(rng);
        EXPECT_TRUE(c.SetCV(i, ON_3dPoint(x, y, z)));
    }
    for (int i = 5; i < 8; ++i) {
        ON_3dPoint p;
        EXPECT_TRUE(c.GetCV(i - 5, p));
        EXPECT_TRUE(c.SetCV(i, p));
    }
    return c;
}

// Host -> kernel -> host through the dispatchers: the kernel curve agrees with the host curve and the
// host curve made from it agrees with the kernel curve, each evaluated by its own evaluator.
TEST(CurveConversions, RoundTripsAgreeOnBothSides) {
    std::mt19937 rng(2201);
    const ON_NurbsCurve proxied = on_test::RandomCurve(rng, 3, true, 4, {1, 1, 2});  // outlives its proxy
    struct Case {
        const char* name;
        std::unique_ptr<ON_Curve> curve;
    };
    std::vector<Case> cases;
    const char* const degree_names[] = {"rational degree 1", "rational degree 2", "rational degree 3",
                                        "rational degree 4", "rational degree 5"};
    for (int degree = 1; degree <= 5; ++degree) {
        const std::vector<int> mult = degree == 1 ? std::vector<int>{1, 1} : std::vector<int>{1, degree - 1, 1};
        cases.push_back({degree_names[degree - 1],
                         std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 3, true, degree + 1, mult))});
    }
    cases.push_back({"periodic cubic", std::make_unique<ON_NurbsCurve>(PeriodicCubic(rng))});
    const ON_Plane tilted(ON_3dPoint(1, 2, -1), ON_3dVector(1, 1, 0), ON_3dVector(0, 0.3, 1));
    cases.push_back({"arc on [10, 20]",
                     std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(tilted, 2.5), ON_Interval(0.4, 4.0)), 10.0, 20.0)});
    cases.push_back({"line, arc and NURBS", LineArcNurbs(rng)});
    ON_3dPointArray points;
    for (int i = 0; i < 5; ++i) points.Append(ON_3dPoint(i, (i * i) % 3, 0.5 * i));
    auto polyline = std::make_unique<ON_PolylineCurve>(points);
    for (int i = 0; i < 5; ++i) polyline->m_t[i] = -1.0 + 0.7 * i * i + i;
    cases.push_back({"polyline with its own parameters", std::move(polyline)});
    cases.push_back(
        {"line", std::make_unique<ON_LineCurve>(ON_Line(ON_3dPoint(1, 0, 0), ON_3dPoint(0, 2, 1)), -3.0, 5.0)});
    // A class without a kernel counterpart goes through its NURBS form: a reversed proxy of part of a
    // rational curve, on a domain of its own.
    const ON_Interval whole = proxied.Domain();
    auto proxy = std::make_unique<ON_CurveProxy>(&proxied, ON_Interval(whole.ParameterAt(0.1), whole.ParameterAt(0.8)));
    EXPECT_TRUE(proxy->Reverse());
    EXPECT_TRUE(proxy->SetDomain(7.0, 9.0));
    cases.push_back({"reversed proxy", std::move(proxy)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.curve->IsValid());
        const double tol = 1e-12 * BoxSize(*c.curve);
        KAM_Curve3d_ptr kernel;
        ASSERT_TRUE(ConvertONCurveToCurve3d(c.curve.get(), kernel));
        ASSERT_TRUE(kernel->IsValid());
        EXPECT_LE(MaxDistance(*c.curve, *kernel), tol);
        ON_Curve* back = nullptr;
        ASSERT_TRUE(ConvertCurve3dToONCurve(kernel, back));
        std::unique_ptr<ON_Curve> owned(back);
        ASSERT_TRUE(back->IsValid());
        EXPECT_LE(MaxDistance(*back, *kernel), tol);
        EXPECT_LE(on_test::MaxDistance(*c.curve, *back, 200), tol);
        // A second trip gives a host curve of the same class: nothing drifts to another kind.
        KAM_Curve3d_ptr again;
        ASSERT_TRUE(ConvertONCurveToCurve3d(back, again));
        EXPECT_STREQ(again->KindName(), kernel->KindName());
    }
}

// Thousands of random host curves (degrees 1 to 9, knots up to full multiplicity, unclamped ends,
// weights from 0.5 to 2): the kernel curve evaluates like the host curve, and the way back gives the
// same knots and, up to the rounding of the weight division, the same control points.
TEST(CurveConversions, RandomNurbsCurvesAgreeWithTheHostEvaluator) {
    std::mt19937 rng(2205);
    std::uniform_int_distribution<int> degree_draw(1, 9), knot_draw(0, 6), mult_draw(1, 9), coin(0, 1);
    int unclamped_cases = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const int degree = degree_draw(rng);
        const int knots = knot_draw(rng);
        const bool rational = coin(rng) == 1;
        const bool unclamped = coin(rng) == 1;
        std::vector<int> mult;
        for (int k = 0; k < knots; ++k) {
            const int m = mult_draw(rng);
            mult.push_back(std::min(m, degree));
        }
        ON_NurbsCurve host = on_test::RandomCurve(rng, 3, rational, degree + 1, mult);
        if (unclamped && degree > 1) {
            const int kc = host.KnotCount();
            for (int i = 0; i + 1 < degree; ++i) {
                (void)host.SetKnot(i, host.Knot(degree - 1) - 0.25 * (degree - 1 - i));  // indices in range
                (void)host.SetKnot(kc - 1 - i, host.Knot(kc - degree) + 0.25 * (degree - 1 - i));
            }
            ++unclamped_cases;
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " degree " << degree << " rational " << rational);
        ASSERT_TRUE(host.IsValid());
        KAM_NurbsCurve3d kernel;
        ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve3d(host, kernel));
        ASSERT_TRUE(kernel.IsValid());
        const double size = BoxSize(host);
        ASSERT_LE(MaxDistance(host, kernel, 50), 1e-12 * size);
        ON_NurbsCurve back;
        ASSERT_TRUE(ConvertNurbsCurve3dToONNurbsCurve(kernel, back));
        ASSERT_EQ(back.m_knot, host.m_knot);
        ASSERT_EQ(back.m_cv.size(), host.m_cv.size());
        for (size_t k = 0; k < host.m_cv.size(); ++k) ASSERT_NEAR(back.m_cv[k], host.m_cv[k], 1e-15 * (1.0 + size));
    }
    EXPECT_GT(unclamped_cases, 0);
}

// Trims: 2D host curves to the 2D kernel class and back, z written as 0.
TEST(CurveConversions, TrimCurvesRoundTripInThePlane) {
    std::mt19937 rng(2202);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        const ON_NurbsCurve host = on_test::RandomCurve(rng, 2, rational, 4, {1, 2, 1});
        KAM_NurbsCurve2d kernel;
        ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve2d(host, kernel));
        ASSERT_TRUE(kernel.IsValid());
        const double tol = 1e-12 * BoxSize(host);
        EXPECT_LE(MaxDistance(host, kernel), tol);
        ON_NurbsCurve back;
        ASSERT_TRUE(ConvertNurbsCurve2dToONNurbsCurve(kernel, back));
        EXPECT_EQ(back.Dimension(), 3);
        EXPECT_LE(MaxDistance(back, kernel), tol);
        // A space curve is not a trim.
        const ON_NurbsCurve space = on_test::RandomCurve(rng, 3, rational, 3, {1});
        KAM_NurbsCurve2d untouched(kernel);
        EXPECT_FALSE(ConvertONNurbsCurveToNurbsCurve2d(space, untouched));
        EXPECT_TRUE(untouched.Engine().IsEqual(kernel.Engine(), 0.0));
    }
}

// Each refusal leaves the target exactly as it was.
TEST(CurveConversions, RefusalsLeaveTheTargetAlone) {
    std::mt19937 rng(2203);
    const ON_NurbsCurve good = on_test::RandomCurve(rng, 3, true, 4, {1, 1});
    KAM_NurbsCurve3d before;
    ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve3d(on_test::RandomCurve(rng, 3, false, 3, {1}), before));

    struct HostCase {
        const char* name;
        ON_NurbsCurve curve;
    };
    std::vector<HostCase> host_cases;
    {
        ON_NurbsCurve c = good;
        c.m_knot[3] = c.m_knot[1] - 0.5;  // decreasing
        host_cases.push_back({"decreasing knots", c});
    }
    {
        ON_NurbsCurve c = good;
        c.CV(2)[3] = 0.0;
        host_cases.push_back({"zero weight", c});
    }
    {
        ON_NurbsCurve c = good;
        c.CV(1)[3] = -0.5;
        host_cases.push_back({"negative weight", c});
    }
    {
        ON_NurbsCurve c = good;
        c.m_cv_count = c.m_order - 1;  // the degree is not below the count
        host_cases.push_back({"too few control points", c});
    }
    for (const HostCase& c : host_cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d out(before);
        EXPECT_FALSE(ConvertONNurbsCurveToNurbsCurve3d(c.curve, out));
        EXPECT_TRUE(out.Engine().IsEqual(before.Engine(), 0.0));
        KAM_Curve3d_ptr kept = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(before));
        const KAM_Curve3d* old = kept.Get();
        EXPECT_FALSE(ConvertONCurveToCurve3d(&c.curve, kept));
        EXPECT_EQ(kept.Get(), old);
    }

    // Kernel curves that do not go to the host: the host target keeps its knots and points.
    KAM_NurbsCurve3d unset_knot;
    ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve3d(good, unset_knot));
    *unset_knot.Engine().Knots().KnotPtr(2) = KAM_UNSET_VALUE;
    KAM_NurbsCurve3d zero_weight;
    ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve3d(good, zero_weight));
    zero_weight.Engine().Values()[1 * zero_weight.Engine().Stride() + 3] = 0.0;
    for (const KAM_NurbsCurve3d* k : {&unset_knot, &zero_weight}) {
        ON_NurbsCurve out = good;
        EXPECT_FALSE(ConvertNurbsCurve3dToONNurbsCurve(*k, out));
        EXPECT_EQ(out.m_knot, good.m_knot);
        EXPECT_EQ(out.m_cv, good.m_cv);
    }

    // A non-circular ellipse has no host arc.
    const ON_ArcCurve arc_before(ON_Arc(ON_Circle(ON_Plane(), 1.0), ON_Interval(0, 1)), 0.0, 1.0);
    const KAM_Ellipse3d ellipse(KAM_Point3d(0, 0, 0), KAM_Point3d(2, 0, 0), KAM_Point3d(0, 1, 0), KAM_Interval(0, 1),
                                KAM_Interval(0, 1));
    ON_ArcCurve arc = arc_before;
    EXPECT_FALSE(ConvertEllipse3dToONArcCurve(ellipse, arc));
    EXPECT_EQ(arc.m_arc.radius, arc_before.m_arc.radius);
    EXPECT_EQ(arc.Domain(), arc_before.Domain());
    ON_Curve* slot = &arc;
    EXPECT_FALSE(ConvertCurve3dToONCurve(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(ellipse)), slot));
    EXPECT_EQ(slot, &arc);

    // A composite with a strip segment: the host poly curve keeps its segments.
    KAM_CompositeCurve3d composite;
    KAM_Curve3d_ptr first;
    ASSERT_TRUE(ConvertONCurveToCurve3d(&good, first));
    ASSERT_TRUE(composite.Append(first, 0));
    ASSERT_TRUE(composite.Append(KAM_Curve3d_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(first->Duplicate()))), 1));
    ASSERT_TRUE(composite.IsValid());
    std::unique_ptr<ON_PolyCurve> chain = LineArcNurbs(rng);
    const ON_PolyCurve chain_before = *chain;
    EXPECT_FALSE(ConvertCompositeCurve3dToONPolyCurve(composite, *chain));
    ASSERT_EQ(chain->Count(), chain_before.Count());
    EXPECT_EQ(on_test::MaxDistance(*chain, chain_before, 50), 0.0);
    // A strip alone is refused by the dispatcher, without a NURBS fallback.
    ON_Curve* none = nullptr;
    EXPECT_FALSE(ConvertCurve3dToONCurve(composite.Segment(1), none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(ConvertCurve3dToONCurve(KAM_Curve3d_ptr(), none));

    // The dispatcher refuses plane curves and invalid ones.
    const ON_NurbsCurve planar = on_test::RandomCurve(rng, 2, false, 3, {1});
    KAM_Curve3d_ptr empty;
    EXPECT_FALSE(ConvertONCurveToCurve3d(&planar, empty));
    EXPECT_FALSE(ConvertONCurveToCurve3d(&host_cases[0].curve, empty));
    EXPECT_FALSE(ConvertONCurveToCurve3d(nullptr, empty));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CurveConversions, WeightsArcsRadiiAndParametersMapAsStated) {
    // Weights 2 and 0.5: homogeneous kernel points with those weights over the same Euclidean points.
    ON_NurbsCurve weighted(3, true, 3, 4);
    ASSERT_TRUE(weighted.MakeClampedUniformKnotVector());
    const ON_3dPoint pts[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    const double w[4] = {1.0, 2.0, 0.5, 1.0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(weighted.SetCV(i, pts[i]));
        ASSERT_TRUE(weighted.SetWeight(i, w[i]));
    }
    KAM_NurbsCurve3d kernel;
    ASSERT_TRUE(ConvertONNurbsCurveToNurbsCurve3d(weighted, kernel));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kernel.Engine().Weight(i), w[i]);
        KAM_Point3d p;
        ASSERT_TRUE(kernel.GetCV(i, p));
        EXPECT_NEAR(conversion_test::Distance(pts[i], p), 0.0, 1e-15);
    }

    // An arc over [0, pi/2] with the domain [10, 20].
    const ON_ArcCurve quarter(ON_Arc(ON_Circle(ON_Plane(), 3.0), ON_Interval(0, 0.5 * ON_PI)), 10.0, 20.0);
    KAM_Ellipse3d e;
    ASSERT_TRUE(ConvertONArcCurveToEllipse3d(quarter, e));
    EXPECT_EQ(e.m_angles, KAM_Interval(0, 0.5 * ON_PI));
    EXPECT_EQ(e.Domain(), KAM_Interval(10, 20));
    EXPECT_LE(MaxDistance(quarter, e), 1e-14);

    // Radii that differ by 5e-5 convert to the geometric mean; by 1e-3 they do not.
    struct Radius {
        double b;
        bool ok;
    };
    for (const Radius r : {Radius{2.00005, true}, Radius{2.001, false}}) {
        SCOPED_TRACE(r.b);
        const KAM_Ellipse3d near_circle(KAM_Point3d(1, 1, 1), KAM_Point3d(2, 0, 0), KAM_Point3d(0, r.b, 0),
                                        KAM_Interval(0, 1), KAM_Interval(0, 1));
        ON_ArcCurve arc;
        ASSERT_EQ(ConvertEllipse3dToONArcCurve(near_circle, arc), r.ok);
        if (r.ok) {
            EXPECT_NEAR(arc.m_arc.radius, std::sqrt(2.0 * r.b), 1e-15);
        }
    }

    // Angles [pi, 0]: a reversed host arc over the same points at the same parameters.
    const KAM_Ellipse3d backwards(KAM_Point3d(0, 1, 0), KAM_Point3d(0, 0, 1.5), KAM_Point3d(1.5, 0, 0),
                                  KAM_Interval(ON_PI, 0), KAM_Interval(2, 5));
    ON_ArcCurve reversed;
    ASSERT_TRUE(ConvertEllipse3dToONArcCurve(backwards, reversed));
    EXPECT_TRUE(reversed.IsValid());
    EXPECT_LE(MaxDistance(reversed, backwards), 1e-14);

    // Host parameters 0, 1, 1.00001, 3: the third is within twice the snap tolerance and gets the
    // automatic one.
    ON_3dPointArray points;
    for (int i = 0; i < 4; ++i) points.Append(ON_3dPoint(i, i * i, 0));
    ON_PolylineCurve host(points);
    const double given[4] = {0, 1, 1.00001, 3};
    for (int i = 0; i < 4; ++i) host.m_t[i] = given[i];
    KAM_PolylineCurve3d polyline;
    ASSERT_TRUE(ConvertONPolylineCurveToPolylineCurve3d(host, polyline));
    ASSERT_EQ(polyline.Parameters().GetCount(), 4);
    const double expected[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(polyline.Parameters()[i], expected[i]);
    // The point list form appends.
    KAM_Polyline3d list;
    (void)list.AppendPoint(KAM_Point3d(-1, -1, -1));  // always true
    ASSERT_TRUE(ConvertONPolylineCurveToPolyline3d(host, list));
    EXPECT_EQ(list.PointCount(), 5);
    ON_PolylineCurve numbered;
    ASSERT_TRUE(ConvertPolyline3dToONPolylineCurve(list, numbered));
    EXPECT_EQ(numbered.Domain(), ON_Interval(0, 4));

    // A line becomes a two-point polyline curve over the line's domain.
    const ON_LineCurve line(ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6)), 2.0, 7.0);
    KAM_Curve3d_ptr made;
    ASSERT_TRUE(ConvertONCurveToCurve3d(&line, made));
    const KAM_PolylineCurve3d* two = KAM_KindCast<KAM_PolylineCurve3d>(made);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->PointCount(), 2);
    EXPECT_EQ(two->Domain(), KAM_Interval(2, 7));
    // The poly curve's segments carry its segment domains.
    std::mt19937 rng(2204);
    const std::unique_ptr<ON_PolyCurve> chain = LineArcNurbs(rng);
    KAM_CompositeCurve3d composite;
    ASSERT_TRUE(ConvertONPolyCurveToCompositeCurve3d(*chain, composite));
    ASSERT_EQ(composite.SegmentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const KAM_Interval d = composite.Segment(i)->Domain();
        EXPECT_EQ(d, KAM_Interval(chain->SegmentDomain(i)[0], chain->SegmentDomain(i)[1]));
    }
}

// Plane polylines reach the host in its xy plane: the point form numbered 0, 1, ..., the curve form
// with its own parameters, so that both curves agree at every parameter; a polyline of one point is
// refused and leaves the target alone.
TEST(CurveConversions, PlanePolylinesReachTheHostInItsXyPlane) {
    const KAM_Point2d vertices[3] = {{0.5, -1.0}, {2.0, 0.25}, {-1.0, 3.0}};
    KAM_Polyline2d list;
    for (const KAM_Point2d& v : vertices) list.Points().Append(v);
    ON_PolylineCurve numbered;
    ASSERT_TRUE(ConvertPolyline2dToONPolylineCurve(list, numbered));
    ASSERT_EQ(numbered.PointCount(), 3);
    EXPECT_EQ(numbered.Domain(), ON_Interval(0, 2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(numbered.m_t[i], i);
        EXPECT_EQ(numbered.m_pline[i], ON_3dPoint(vertices[i].x, vertices[i].y, 0.0));
    }

    KAM_ObjectArray<KAM_Point2d> points;
    for (const KAM_Point2d& v : vertices) points.Append(v);
    KAM_Array<double> parameters;
    for (const double t : {1.0, 1.5, 4.0}) parameters.Append(t);
    const KAM_PolylineCurve2d curve(points, parameters);
    ASSERT_TRUE(curve.IsValid());
    ON_PolylineCurve host;
    ASSERT_TRUE(ConvertPolylineCurve2dToONPolylineCurve(curve, host));
    ASSERT_EQ(host.PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.m_t[i], parameters[i]);
    for (int i = 0; i <= 30; ++i) {
        const double t = 1.0 + 3.0 * i / 30.0;
        const KAM_Point2d k = curve.PointAt(t, 0);
        const ON_3dPoint h = host.PointAt(t);
        EXPECT_NEAR(h.x, k.x, 1e-14);
        EXPECT_NEAR(h.y, k.y, 1e-14);
        EXPECT_EQ(h.z, 0.0);
    }

    KAM_Polyline2d single;
    single.Points().Append(vertices[0]);
    ON_PolylineCurve untouched(numbered);
    EXPECT_FALSE(ConvertPolyline2dToONPolylineCurve(single, untouched));
    EXPECT_EQ(untouched.PointCount(), 3);
    EXPECT_EQ(untouched.Domain(), ON_Interval(0, 2));
}

}  // namespace
