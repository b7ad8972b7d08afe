// Tests of curve and surface sampling: knot samples, polylines, curves on surfaces, grids.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"

#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;

std::vector<double> Vec(const KAM_Array<double>& a) { return std::vector<double>(a.begin(), a.end()); }

void ExpectAscendingOver(const KAM_Array<double>& list, double lo, double hi) {
    ASSERT_GE(list.GetCount(), 2);
    EXPECT_EQ(list[0], lo);
    EXPECT_EQ(list[list.GetCount() - 1], hi);
    for (int i = 1; i < list.GetCount(); ++i) EXPECT_LT(list[i - 1], list[i]) << i;
}

// A clamped curve of the degree with uniform knots over [0, 1] and a wavy control polygon.
KAM_NurbsCurve3d_ptr Curve3d(int degree, int count, bool rational = false) {
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(degree, count, rational);
    EXPECT_TRUE(c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(c->SetCV(i, KAM_Point3d(i, std::sin(i), 0.1 * i * i)));
        if (rational) {
            EXPECT_TRUE(c->Engine().SetWeight(i, 1 + 0.5 * std::cos(i)));
        }
    }
    EXPECT_TRUE(c->IsValid());
    return c;
}

TEST(KnotSampleParameters, GrevilleAbscissaeSubdividedWithinTheLimits) {
    const KAM_KnotVector cubic = Knots(3, {0, 0, 0, 1, 1, 1});
    struct Case {
        const char* name;
        int minimum, perSpan, maximum, count;
    };
    const Case cases[] = {
        {"three per span", 0, 3, 400, 13},
        {"minimum 30", 30, 0, 0, 31},
        {"maximum caps the division", 0, 3, 7, 7},
        {"no limits", 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> list;
        cubic.GetSampleParameters(list, nullptr, c.minimum, c.perSpan, c.maximum);
        ASSERT_EQ(list.GetCount(), c.count);
        ExpectAscendingOver(list, 0, 1);
        // Evenly spaced: the abscissae of one clamped span are.
        for (int i = 1; i < c.count; ++i) EXPECT_NEAR(list[i] - list[i - 1], 1.0 / (c.count - 1), 1e-15);
    }
    // An interval inside the domain: clipped, then closed at its ends.
    KAM_Array<double> list;
    const KAM_Interval part(0.2, 0.5);
    cubic.GetSampleParameters(list, &part, 0, 1, 0);
    const std::vector<double> expected = {0.2, (0.2 + 1.0 / 3) / 2, 1.0 / 3, (1.0 / 3 + 0.5) / 2, 0.5};
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(list[i], expected[i], 1e-16);
    // Unclamped knots: the outer abscissae lie outside the domain, which then bounds the list.
    const KAM_KnotVector open = Knots(3, {-2, -1, 0, 1, 2, 3, 4, 5});
    open.GetSampleParameters(list, nullptr, 0, 0, 0);
    ExpectAscendingOver(list, 0, 3);
    // An invalid knot vector changes nothing.
    list.SetCount(1);
    KAM_KnotVector().GetSampleParameters(list, nullptr, 30, 0, 0);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(CurveSampleParameters, DegreeOneCurvesAreSampledAtTheirKnotsOnlyWhenTheyHaveEnough) {
    for (int count : {29, 30}) {
        SCOPED_TRACE(count);
        const KAM_Curve3d_ptr c = Curve3d(1, count);
        KAM_Array<double> list;
        GetCurve3dSampleParameters(c, list, nullptr, 30, 0, 0);
        if (count == 30) {
            KAM_Array<double> knots;
            static_cast<KAM_NurbsCurve3d&>(*c).Engine().Knots().GetKnots(knots);
            EXPECT_TRUE(list == knots);
        } else {
            EXPECT_GE(list.GetCount(), 30);
        }
        ExpectAscendingOver(list, 0, 1);
        // An interval that differs from the domain clips the knots and closes the list at its ends.
        const KAM_Interval part(0.25, 0.75);
        GetCurve3dSampleParameters(c, list, &part, 0, 0, 0);
        ExpectAscendingOver(list, 0.25, 0.75);
    }
}

TEST(CurveSampleParameters, PolylinesAreSampledAtTheirVerticesWhateverTheLimits) {
    KAM_ObjectArray<KAM_Point3d> vertices;
    KAM_Array<double> params;
    for (int i = 0; i < 5; ++i) {
        vertices.Append(KAM_Point3d(i, i * i, 0));
        params.Append(i * 0.5 + (i == 3 ? 0.1 : 0.0));
    }
    const KAM_Curve3d_ptr polyline = KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(vertices, params));
    KAM_Array<double> list;
    GetCurve3dSampleParameters(polyline, list, nullptr, 30, 3, 400);
    EXPECT_TRUE(list == params);
    const KAM_Interval part(0.7, 1.7);
    GetCurve3dSampleParameters(polyline, list, &part, 30, 3, 400);
    EXPECT_EQ(Vec(list), (std::vector<double>{0.7, 1.0, 1.6, 1.7}));

    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(polyline, list, points);
    EXPECT_TRUE(list == params);
    ASSERT_TRUE(points.Equals(vertices));

    KAM_ObjectArray<KAM_Point2d> vertices2d, points2d;
    for (const KAM_Point3d& p : vertices) vertices2d.Append(KAM_Point2d(p.x, p.y));
    const KAM_Curve2d_ptr polyline2d = KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(vertices2d, params));
    GetCurve2dSampleParameters(polyline2d, list, &part, 30, 3, 400);
    EXPECT_EQ(Vec(list), (std::vector<double>{0.7, 1.0, 1.6, 1.7}));
    SampleCurve2d(polyline2d, list, points2d, 30, 3, 400);
    EXPECT_TRUE(list == params);
    ASSERT_TRUE(points2d.Equals(vertices2d));
}

// A 3D curve kind without NURBS or polyline structure: (t, t^2, 0) over [1, 3].
class Parabola : public KAM_Curve3d {
    KAM_DECLARE_KIND(Parabola, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Parabola(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {1, 3}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        if (!(t >= 1 && t <= 3)) return false;
        v[0] = t, v[1] = t * t, v[2] = 0;
        for (int i = 3; i < 3 * (n + 1); ++i) v[i] = 0;
        if (n >= 1) v[3] = 1, v[4] = 2 * t;
        if (n >= 2) v[7] = 2;
        return true;
    }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
};

class InvalidParabola : public Parabola {
public:
    bool IsValid() const override { return false; }
};

TEST(CurveSampling, PointsLieOnTheCurveAtAscendingParameters) {
    const struct {
        const char* name;
        KAM_Curve3d_ptr curve;
        double lo, hi;
    } cases[] = {
        {"cubic", Curve3d(3, 7), 0, 1},
        {"rational quadratic", Curve3d(2, 5, true), 0, 1},
        {"degree one with 40 points", Curve3d(1, 40), 0, 1},
        {"other kind", KAM_Curve3d_ptr::Adopt(new Parabola), 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> params;
        KAM_ObjectArray<KAM_Point3d> points;
        SampleCurve3d(c.curve, params, points);
        EXPECT_GE(params.GetCount(), 30);
        ExpectAscendingOver(params, c.lo, c.hi);
        ASSERT_EQ(points.GetCount(), params.GetCount());
        for (int i = 0; i < params.GetCount(); ++i) EXPECT_NEAR3D(points[i], c.curve->PointAt(params[i], 0), 1e-13);
    }
}

TEST(CurveSampling, InvalidKindsLeaveTheOutputsAlone) {
    for (KAM_Curve3d_ptr curve : {KAM_Curve3d_ptr::Adopt(new InvalidParabola), KAM_Curve3d_ptr()}) {
        KAM_Array<double> params;
        params.Append(U);
        KAM_ObjectArray<KAM_Point3d> points;
        SampleCurve3d(curve, params, points);
        GetCurve3dSampleParameters(curve, params, nullptr, 30, 0, 0);
        EXPECT_EQ(params.GetCount(), 1);
        EXPECT_EQ(points.GetCount(), 0);
    }
}

TEST(CurveSampling, PlaneAndScalarCurves) {
    {
        KAM_NurbsCurve2d_ptr c;
        c = new KAM_NurbsCurve2d(Knots(2, {0, 0, 1, 3, 3}));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(c->SetCV(i, KAM_Point2d(i, i % 2)));
        KAM_Array<double> params;
        KAM_ObjectArray<KAM_Point2d> points;
        SampleCurve2d(c, params, points, 0, 3, 0);
        // Greville abscissae 0, 0.5, 2, 3, each span divided into 4.
        ASSERT_EQ(params.GetCount(), 13);
        ExpectAscendingOver(params, 0, 3);
        for (int i = 0; i < params.GetCount(); ++i) EXPECT_NEAR2D(points[i], c->PointAt(params[i], 0), 1e-14);
        GetCurve2dSampleParameters(c, params, nullptr, 30, 0, 0);
        EXPECT_GE(params.GetCount(), 30);
    }
    {
        // Degree 1 with enough points: knots and control points, no evaluation.
        KAM_NurbsCurve2d_ptr c;
        c = new KAM_NurbsCurve2d(Knots(1, {0, 1, 2.5, 4}));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(c->SetCV(i, KAM_Point2d(i, -i)));
        KAM_Array<double> params;
        KAM_ObjectArray<KAM_Point2d> points;
        SampleCurve2d(c, params, points, 4, 0, 0);
        EXPECT_EQ(Vec(params), (std::vector<double>{0, 1, 2.5, 4}));
        ASSERT_EQ(points.GetCount(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i], KAM_Point2d(i, -i));
    }
    {
        KAM_NurbsCurve1d_ptr law;
        KAM_Array<double> values;
        for (int i = 0; i < 5; ++i) values.Append(i * i);
        law = new KAM_NurbsCurve1d(Knots(3, {0, 0, 0, 2, 5, 5, 5}), values);
        KAM_Array<double> params, sampled;
        SampleCurve1d(law, params, sampled);
        EXPECT_GE(params.GetCount(), 30);
        ExpectAscendingOver(params, 0, 5);
        ASSERT_EQ(sampled.GetCount(), params.GetCount());
        for (int i = 0; i < params.GetCount(); ++i) EXPECT_NEAR(sampled[i], law->PointAt(params[i], 0), 1e-13);
    }
}

// A bilinear net over [0, 3] x [0, 2] whose points are their parameters lifted onto z = u v.
KAM_NurbsSurface_ptr BilinearNet() {
    const std::vector<double> ku = {0, 1, 2, 3}, kv = {0, 0.5, 2};
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(1, 1, 4, 3, false);
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), 4));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), 3));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(ku[i], kv[j], ku[i] * kv[j])));
    return s;
}

void ExpectGridOnSurface(const KAM_Surface& s, const KAM_Array<double>& us, const KAM_Array<double>& vs,
                         const KAM_Matrix<KAM_Point3d>& grid, double tol) {
    ASSERT_EQ(grid.Rows(), us.GetCount());
    ASSERT_EQ(grid.Columns(), vs.GetCount());
    for (int i = 0; i < us.GetCount(); ++i)
        for (int j = 0; j < vs.GetCount(); ++j) EXPECT_NEAR3D(grid(i, j), s.PointAt(us[i], vs[j], 0, 0), tol);
}

TEST(CurveSampling, CurvesOnSurfacesFollowTheirParameterCurve) {
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, 5, 5, false);
    ASSERT_TRUE(s->Knots(0).SetUniformKnots(KAM_Interval(0, 2)));
    ASSERT_TRUE(s->Knots(1).SetUniformKnots(KAM_Interval(-1, 1)));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) ASSERT_TRUE(s->SetCV(i, j, KAM_Point3d(i, j, std::sin(i + 2.0 * j))));
    KAM_NurbsCurve2d_ptr c;
    c = new KAM_NurbsCurve2d(3, 7, false);
    ASSERT_TRUE(c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(c->SetCV(i, KAM_Point2d(0.2 + 0.25 * i, -0.8 + 0.2 * i + 0.1 * std::sin(i))));
    const KAM_Curve2d_ptr plane = c;
    const KAM_Surface_ptr surface = s;
    KAM_Curve3d_ptr onSurface;
    onSurface = new KAM_CurveOnSurface(plane, surface, false, false);
    ASSERT_TRUE(onSurface->IsValid());

    const KAM_Interval part(0.25, 0.75);
    struct Limits {
        const KAM_Interval* interval;
        int minimum, perSpan, maximum;
    };
    for (const Limits& l : {Limits{nullptr, 30, 0, 0}, Limits{nullptr, 0, 3, 400}, Limits{&part, 10, 1, 0}}) {
        KAM_Array<double> expected, got;
        GetCurve2dSampleParameters(plane, expected, l.interval, l.minimum, l.perSpan, l.maximum);
        GetCurve3dSampleParameters(onSurface, got, l.interval, l.minimum, l.perSpan, l.maximum);
        ASSERT_FALSE(expected.IsEmpty());
        EXPECT_EQ(Vec(got), Vec(expected));
    }

    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(onSurface, parameters, points);
    ASSERT_GE(parameters.GetCount(), 30);
    ASSERT_EQ(points.GetCount(), parameters.GetCount());
    ExpectAscendingOver(parameters, 0, 1);
    for (int i = 0; i < parameters.GetCount(); ++i) {
        const KAM_Point2d q = plane->PointAt(parameters[i], 0);
        const KAM_Point3d expected = surface->PointAt(q.x, q.y, 0, 0);
        EXPECT_LT((points[i] - expected).Length(), 1e-12);
    }
}

TEST(SurfaceSampling, BilinearNetIsItsOwnGridAndIsCutToAnInterval) {
    const KAM_Surface_ptr s = BilinearNet();
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
    SampleSurface(s, us, vs, grid, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Vec(us), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(Vec(vs), (std::vector<double>{0, 0.5, 2}));
    ExpectGridOnSurface(*s, us, vs, grid, 0);

    const KAM_Interval uPart(0.5, 2.25), vPart(0.5, 1.0);
    SampleSurface(s, us, vs, grid, &uPart, &vPart, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Vec(us), (std::vector<double>{0.5, 1, 2, 2.25}));
    EXPECT_EQ(Vec(vs), (std::vector<double>{0.5, 1.0}));
    ExpectGridOnSurface(*s, us, vs, grid, 1e-15);

    // Asking for more samples than the net has: evaluated on the knot sample parameters.
    SampleSurface(s, us, vs, grid, nullptr, nullptr, 30, 30, 0, 0, 0, 0);
    EXPECT_GE(us.GetCount(), 30);
    EXPECT_GE(vs.GetCount(), 30);
    ExpectAscendingOver(us, 0, 3);
    ExpectAscendingOver(vs, 0, 2);
    ExpectGridOnSurface(*s, us, vs, grid, 1e-14);
}

TEST(SurfaceSampling, CurvedSurfacesAreEvaluatedOnTheirSampleParameters) {
    const std::vector<double> ku = {0, 0, 0, 1, 2, 2, 2}, kv = {-1, -1, 0, 1, 1};
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        KAM_NurbsSurface_ptr s;
        s = new KAM_NurbsSurface(3, 2, 5, 4, rational);
        ASSERT_TRUE(s->Knots(0).SetKnots(ku.data(), 7));
        ASSERT_TRUE(s->Knots(1).SetKnots(kv.data(), 5));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                ASSERT_TRUE(s->SetCV(i, j, KAM_Point3d(i, j, std::sin(i + 2.0 * j))));
                if (rational) {
                    ASSERT_TRUE(s->SetWeight(i, j, 1 + 0.25 * ((i + j) % 3)));
                }
            }
        const KAM_Surface_ptr surface = s;
        KAM_Array<double> us, vs;
        KAM_Matrix<KAM_Point3d> grid;
        SampleSurface(surface, us, vs, grid, nullptr, nullptr, 30, 30, 0, 0, 0, 0);
        EXPECT_GE(us.GetCount(), 30);
        EXPECT_GE(vs.GetCount(), 30);
        ExpectAscendingOver(us, 0, 2);
        ExpectAscendingOver(vs, -1, 1);
        ExpectGridOnSurface(*surface, us, vs, grid, 1e-13);

        const KAM_Interval vPart(-0.5, 0.25);
        SampleSurface(surface, us, vs, grid, nullptr, &vPart, 0, 0, 1, 1, 0, 0);
        ExpectAscendingOver(vs, -0.5, 0.25);
        ExpectGridOnSurface(*surface, us, vs, grid, 1e-13);
    }
}

// A surface kind without knots: equal division of its domains.
class Saddle : public KAM_Surface {
    KAM_DECLARE_KIND(Saddle, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Saddle(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int d) const override { return d == 0 ? KAM_Interval(0, 1) : KAM_Interval(-2, 2); }
    bool SetDomain(int, const KAM_Interval&) override { return false; }
    bool Evaluate(double u, double v, double* out, int n, int, int) const override {
        if (n != 0) return false;
        out[0] = u, out[1] = v, out[2] = u * u - v * v;
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }
};

TEST(SurfaceSampling, OtherKindsDivideTheirDomains) {
    const KAM_Surface_ptr saddle = KAM_Surface_ptr::Adopt(new Saddle);
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
    SampleSurface(saddle, us, vs, grid, nullptr, nullptr, 5, 3, 0, 0, 0, 0);
    EXPECT_EQ(Vec(us), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(Vec(vs), (std::vector<double>{-2, 0, 2}));
    ExpectGridOnSurface(*saddle, us, vs, grid, 0);
}

TEST(SurfaceSampling, SweptSurfacesFollowTheirProfileAndDivideTheAngle) {
    // The profile's own rule along it: Greville abscissae of a clamped cubic with 6 points, each
    // interval cut into 3; the angle direction divided evenly into max(2 + 2, 7) values.
    const KAM_NurbsCurve3d_ptr profile = Curve3d(3, 6);
    KAM_Array<double> own;
    GetCurve3dSampleParameters(profile, own, nullptr, 7, 2, 0);
    ASSERT_GT(own.GetCount(), 7);
    const KAM_Line axis(KAM_Point3d(-1, 0, 0), KAM_Point3d(0, 1, 0.2));
    const KAM_Surface_ptr revolution = KAM_Surface_ptr::Adopt(new KAM_RevolutionSurface(profile, axis, 0.5, 3.0));
    const KAM_Surface_ptr helix = KAM_Surface_ptr::Adopt(new KAM_HelixSurface(profile, axis, 0.4, 0.5, 3.0));
    for (const KAM_Surface_ptr& surface : {revolution, helix}) {
        for (bool transposed : {false, true}) {
            SCOPED_TRACE(transposed ? "transposed" : "plain");
            if (transposed) {
                ASSERT_TRUE(surface->Transpose());
            }
            const int angle = transposed ? 1 : 0, along = 1 - angle;
            KAM_Array<double> us, vs;
            KAM_Matrix<KAM_Point3d> grid;
            SampleSurface(surface, us, vs, grid, nullptr, nullptr, 7, 7, 2, 2, 0, 0);
            const KAM_Array<double>& angles = angle == 0 ? us : vs;
            EXPECT_EQ(Vec(along == 0 ? us : vs), Vec(own));
            ExpectAscendingOver(angles, 0.5, 3.0);
            EXPECT_EQ(angles.GetCount(), 7);
            ExpectGridOnSurface(*surface, us, vs, grid, 0);

            // An interval of the profile direction is passed on to the profile's rule.
            const KAM_Interval part(0.2, 0.9);
            KAM_Array<double> restricted, expected;
            GetSurfaceSampleParameters(along, surface, restricted, &part, 0, 1, 0);
            GetCurve3dSampleParameters(profile, expected, &part, 0, 1, 0);
            EXPECT_EQ(Vec(restricted), Vec(expected));
            ExpectAscendingOver(restricted, 0.2, 0.9);
        }
    }

    // A sum surface samples each direction along the curve that runs in it.
    const KAM_NurbsCurve3d_ptr second = Curve3d(2, 4);
    KAM_Array<double> secondOwn;
    GetCurve3dSampleParameters(second, secondOwn, nullptr, 0, 3, 0);
    KAM_SumSurface_ptr sum;
    sum = new KAM_SumSurface();
    sum->SetCurve1(profile);
    sum->SetCurve2(second);
    sum->m_basePoint = KAM_Point3d(0, 0, 0);
    for (bool transposed : {false, true}) {
        sum->m_transposed = transposed;
        KAM_Array<double> first, other;
        GetSurfaceSampleParameters(transposed ? 1 : 0, sum, first, nullptr, 0, 3, 0);
        GetSurfaceSampleParameters(transposed ? 0 : 1, sum, other, nullptr, 0, 3, 0);
        KAM_Array<double> firstOwn;
        GetCurve3dSampleParameters(profile, firstOwn, nullptr, 0, 3, 0);
        EXPECT_EQ(Vec(first), Vec(firstOwn));
        EXPECT_EQ(Vec(other), Vec(secondOwn));
    }
}

}  // namespace
