#include "kernel/base/curve_on_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// An analytic surface given by its partials; remembers the sides it was last evaluated from.
class AnalyticSurface : public KAM_Surface {
public:
    using PartialFn = std::function<KAM_Point3d(double, double, int, int)>;
    AnalyticSurface(PartialFn f, KAM_Interval du, KAM_Interval dv) : partial(std::move(f)), domain{du, dv} {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new AnalyticSurface(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int d) const override { return domain[d == 0 ? 0 : 1]; }
    bool SetDomain(int d, const KAM_Interval& i) override {
        domain[d == 0 ? 0 : 1] = i;
        return true;
    }
    bool Evaluate(double u, double v, double* out, int n, int sideU, int sideV) const override {
        lastSideU = sideU;
        lastSideV = sideV;
        lastU = u;
        if (u < domain[0].Min() || u > domain[0].Max() || v < domain[1].Min() || v > domain[1].Max()) return false;
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= k; ++j) {
                const KAM_Point3d p = partial(u, v, k - j, j);
                double* o = out + 3 * (j + k * (k + 1) / 2);
                o[0] = p.x;
                o[1] = p.y;
                o[2] = p.z;
            }
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }

    PartialFn partial;
    KAM_Interval domain[2];
    mutable int lastSideU = -1, lastSideV = -1;
    mutable double lastU = 0.0;
};

// (u, v, u v): the saddle of the closed-form checks.
KAM_Point3d Saddle(double u, double v, int a, int b) {
    if (a == 0 && b == 0) return {u, v, u * v};
    if (a == 1 && b == 0) return {1, 0, v};
    if (a == 0 && b == 1) return {0, 1, u};
    if (a == 1 && b == 1) return {0, 0, 1};
    return {0, 0, 0};
}

// (cos u cosh v, sin u cosh v, sin u exp(v) + v^3): every mixed partial is non-zero.
KAM_Point3d Wavy(double u, double v, int a, int b) {
    const double dc[4] = {std::cos(u), -std::sin(u), -std::cos(u), std::sin(u)};
    const double ds[4] = {std::sin(u), std::cos(u), -std::sin(u), -std::cos(u)};
    const double ch = (b % 2 == 0) ? std::cosh(v) : std::sinh(v);
    double cube = 0.0;
    if (a == 0) cube = b == 0 ? v * v * v : b == 1 ? 3 * v * v : b == 2 ? 6 * v : b == 3 ? 6 : 0;
    return {dc[a % 4] * ch, ds[a % 4] * ch, ds[a % 4] * std::exp(v) + cube};
}

KAM_Surface_ptr MakeAnalytic(AnalyticSurface::PartialFn f, KAM_Interval du, KAM_Interval dv) {
    return KAM_Surface_ptr::Adopt(new AnalyticSurface(std::move(f), du, dv));
}

KAM_Curve2d_ptr MakeCurve(int degree, const std::vector<KAM_Point2d>& points, KAM_Interval domain,
                          const std::vector<double>* weights = nullptr) {
    KAM_Array<KAM_Point2d> p;
    for (const KAM_Point2d& q : points) p.Append(q);
    KAM_Array<double> w;
    if (weights)
        for (double x : *weights) w.Append(x);
    KAM_KnotVector knots(degree, domain);
    return KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &p, weights ? &w : nullptr));
}

KAM_Surface_ptr MakeNurbsSurface() {
    const std::vector<double> ku = {0, 0, 0, 1, 2, 2, 2}, kv = {0, 0, 1, 1};
    const int cu = 5, cv = 3;
    auto* s = new KAM_NurbsSurface(3, 2, cu, cv, true);
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i + 0.2 * j * j, j - 0.1 * i, std::sin(0.7 * i + 0.4 * j))));
            EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j)));
        }
    EXPECT_TRUE(s->IsValid());
    return KAM_Surface_ptr::Adopt(s);
}

KAM_Point3d At(const std::vector<double>& d, int k) { return {d[3 * k], d[3 * k + 1], d[3 * k + 2]}; }

}  // namespace

// Each derivative of order k against a central difference of the order k - 1 one.
TEST(CurveOnSurface, ChainRuleMatchesFiniteDifferences) {
    struct Case {
        const char* name;
        KAM_Surface_ptr surface;
        KAM_Curve2d_ptr curve;
    };
    const std::vector<double> weights = {1.0, 0.6, 1.4, 1.0};
    const Case cases[] = {
        {"wavy, cubic", MakeAnalytic(Wavy, {-1, 2}, {-1, 1}),
         MakeCurve(3, {{-0.5, -0.6}, {0.4, 0.9}, {1.2, -0.8}, {1.7, 0.5}}, {0, 1})},
        {"wavy, rational", MakeAnalytic(Wavy, {-1, 2}, {-1, 1}),
         MakeCurve(3, {{-0.5, -0.6}, {0.4, 0.9}, {1.2, -0.8}, {1.7, 0.5}}, {2, 5}, &weights)},
        {"nurbs surface", MakeNurbsSurface(), MakeCurve(3, {{0.1, 0.1}, {0.8, 0.9}, {1.3, 0.0}, {1.9, 0.8}}, {0, 1})},
    };
    constexpr int kOrder = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnSurface cos(c.curve, c.surface, false, false);
        ASSERT_TRUE(cos.IsValid());
        const KAM_Interval dom = cos.Domain();
        for (double s : {0.13, 0.41, 0.77}) {
            const double t = dom.ParameterAt(s);
            const double h = 1e-5 * dom.Length();
            std::vector<double> d(3 * (kOrder + 1)), lo(3 * (kOrder + 1)), hi(3 * (kOrder + 1));
            ASSERT_TRUE(cos.Evaluate(t, d.data(), kOrder, 0));
            ASSERT_TRUE(cos.Evaluate(t - h, lo.data(), kOrder, 0));
            ASSERT_TRUE(cos.Evaluate(t + h, hi.data(), kOrder, 0));
            // The point is the surface at the parameter curve's point.
            const KAM_Point2d uv = c.curve->PointAt(t, 0);
            const KAM_Point3d p = c.surface->PointAt(uv.x, uv.y, 0, 0);
            EXPECT_NEAR(d[0], p.x, 1e-12);
            EXPECT_NEAR(d[1], p.y, 1e-12);
            EXPECT_NEAR(d[2], p.z, 1e-12);
            for (int k = 1; k <= kOrder; ++k) {
                const KAM_Point3d dk = At(d, k), a = At(lo, k - 1), b = At(hi, k - 1);
                const double scale = 1.0 + std::fabs(dk.x) + std::fabs(dk.y) + std::fabs(dk.z);
                EXPECT_NEAR(dk.x, (b.x - a.x) / (2 * h), 1e-5 * scale) << "order " << k;
                EXPECT_NEAR(dk.y, (b.y - a.y) / (2 * h), 1e-5 * scale) << "order " << k;
                EXPECT_NEAR(dk.z, (b.z - a.z) / (2 * h), 1e-5 * scale) << "order " << k;
            }
        }
    }
}

// On (u, v, u v) along (t, t): (t, t, t^2), (1, 1, 2t), (0, 0, 2), then nothing.
TEST(CurveOnSurface, SaddleDiagonalClosedForm) {
    KAM_CurveOnSurface cos(MakeCurve(1, {{0, 0}, {1, 1}}, {0, 1}), MakeAnalytic(Saddle, {0, 1}, {0, 1}), false,
                           false);
    ASSERT_TRUE(cos.IsValid());
    for (double t : {0.0, 0.3, 1.0}) {
        std::vector<double> d(12);
        ASSERT_TRUE(cos.Evaluate(t, d.data(), 3, 0));
        const double expected[12] = {t, t, t * t, 1, 1, 2 * t, 0, 0, 2, 0, 0, 0};
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(d[i], expected[i], 1e-14) << "t " << t << " i " << i;
    }
    std::vector<double> d(3);
    EXPECT_TRUE(cos.Evaluate(0.5, d.data(), 0, 0));
    EXPECT_FALSE(cos.Evaluate(0.5, d.data(), -1, 0));
}

TEST(CurveOnSurface, IsoLinesOnStraightParameterLines) {
    const KAM_Surface_ptr s = MakeAnalytic(Wavy, {0, 1}, {2, 4});
    struct Case {
        int fixed;
        double value;
        int boundary;
        KAM_Point2d start, end;
    };
    const Case cases[] = {
        {0, 0.5, -1, {0.5, 2}, {0.5, 4}}, {0, 0.0, 3, {0, 2}, {0, 4}}, {0, 1.0, 1, {1, 2}, {1, 4}},
        {1, 3.0, -1, {0, 3}, {1, 3}},     {1, 2.0, 0, {0, 2}, {1, 2}}, {1, 4.0, 2, {0, 4}, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " value " << c.value);
        KAM_CurveOnSurface iso(c.fixed, c.value, s);
        ASSERT_TRUE(iso.IsValid());
        EXPECT_EQ(iso.IsoDirection(), 1 - c.fixed);
        EXPECT_EQ(iso.BoundarySide(), c.boundary);
        EXPECT_FALSE(iso.IsReversed());
        EXPECT_EQ(iso.Domain(), s->Domain(1 - c.fixed));
        EXPECT_EQ(iso.Curve2d()->PointAtStart(), c.start);
        EXPECT_EQ(iso.Curve2d()->PointAtEnd(), c.end);
        // The curve parameter is the running surface parameter.
        const double w = iso.Domain().ParameterAt(0.37);
        const KAM_Point3d p = iso.PointAt(w, 0);
        const KAM_Point3d q = c.fixed == 0 ? s->PointAt(c.value, w, 0, 0) : s->PointAt(w, c.value, 0, 0);
        EXPECT_NEAR(p.x, q.x, 1e-14);
        EXPECT_NEAR(p.z, q.z, 1e-14);

        // The same line handed in as a general parameter curve is classified alike.
        KAM_CurveOnSurface general(MakeCurve(1, {c.start, c.end}, {0, 1}), s, false, false);
        EXPECT_EQ(general.IsoDirection(), 1 - c.fixed);
        EXPECT_EQ(general.BoundarySide(), c.boundary);
        EXPECT_EQ(general.NearIsoConstantDirection(), -1);
    }

    KAM_CurveOnSurface outside(0, 1.5, s);
    EXPECT_FALSE(outside.IsValid());
    EXPECT_TRUE(outside.Curve2d().IsEmpty());
    EXPECT_EQ(outside.Surface().Get(), s.Get());
}

TEST(CurveOnSurface, BoundarySides) {
    const KAM_Surface_ptr s = MakeAnalytic(Wavy, {0, 1}, {2, 4});
    const KAM_Point2d ends[4][2] = {{{0, 2}, {1, 2}}, {{1, 2}, {1, 4}}, {{0, 4}, {1, 4}}, {{0, 2}, {0, 4}}};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        KAM_CurveOnSurface b(side, s);
        ASSERT_TRUE(b.IsValid());
        EXPECT_EQ(b.BoundarySide(), side);
        EXPECT_EQ(b.IsoDirection(), side % 2 == 0 ? 0 : 1);
        EXPECT_EQ(b.Curve2d()->PointAtStart(), ends[side][0]);
        EXPECT_EQ(b.Curve2d()->PointAtEnd(), ends[side][1]);
    }
    for (int side : {-1, 4}) {
        KAM_CurveOnSurface none(side, s);
        EXPECT_FALSE(none.IsValid());
        EXPECT_TRUE(none.Curve2d().IsEmpty());
    }
}

// A line whose ends differ in u by less than the surface's tolerance is an exact iso line; a
// collinear cubic is straightened first; a slightly bent curve is only near an iso line.
TEST(CurveOnSurface, ClassificationOfGeneralCurves) {
    const KAM_Surface_ptr nurbs = MakeNurbsSurface();  // domain [0, 2] x [0, 1]
    const double tiny = 0.25 * KAM_PARAMETER_TOLERANCE;
    {
        KAM_CurveOnSurface down(MakeCurve(1, {{0.7, 0.9}, {0.7 + tiny, 0.1}}, {0, 1}), nurbs, false, false);
        EXPECT_EQ(down.IsoDirection(), 1);
        EXPECT_TRUE(down.IsReversed());
        EXPECT_EQ(down.BoundarySide(), -1);
    }
    {
        KAM_CurveOnSurface collinear(MakeCurve(3, {{0.2, 0.5}, {0.6, 0.5}, {1.0, 0.5}, {1.8, 0.5}}, {0, 1}), nurbs,
                                     false, true);
        EXPECT_EQ(collinear.IsoDirection(), 0);
        EXPECT_FALSE(collinear.IsReversed());
        // Without straightening the cubic stays a cubic and is at most near an iso line.
        KAM_CurveOnSurface kept(MakeCurve(3, {{0.2, 0.5}, {0.6, 0.5}, {1.0, 0.5}, {1.8, 0.5}}, {0, 1}), nurbs,
                                false, false);
        EXPECT_EQ(kept.IsoDirection(), -1);
    }
    {
        // A flat surface, so the angles are those of the parameter plane.
        const KAM_Surface_ptr flat = MakeAnalytic(Saddle, {0, 2}, {0, 1});
        KAM_CurveOnSurface bent(MakeCurve(2, {{1.8, 0.40}, {1.0, 0.41}, {0.2, 0.40}}, {0, 1}), flat, false, false);
        EXPECT_EQ(bent.IsoDirection(), -1);
        EXPECT_EQ(bent.NearIsoConstantDirection(), 1);
        EXPECT_TRUE(bent.IsReversed());
        KAM_CurveOnSurface diagonal(MakeCurve(2, {{0.1, 0.1}, {1.0, 0.5}, {1.9, 0.9}}, {0, 1}), flat, false, false);
        EXPECT_EQ(diagonal.NearIsoConstantDirection(), -1);
    }
    KAM_CurveOnSurface b(2, nurbs);
    EXPECT_TRUE(b.Reverse());
    EXPECT_TRUE(b.IsReversed());
    EXPECT_TRUE(b.Reverse());
    EXPECT_FALSE(b.IsReversed());
    EXPECT_EQ(b.BoundarySide(), 2);
}

TEST(CurveOnSurface, CurvesLeavingTheDomain) {
    AnalyticSurface* raw = new AnalyticSurface(Wavy, {0, 1}, {0, 1});
    const KAM_Surface_ptr s = KAM_Surface_ptr::Adopt(raw);
    {
        KAM_CurveOnSurface out(MakeCurve(1, {{-0.1, 0.5}, {0.5, 0.5}}, {0, 1}), s, true, false);
        EXPECT_FALSE(out.IsValid());  // not a NURBS surface: nothing to extend
        std::vector<double> d(6);
        EXPECT_FALSE(out.Evaluate(0.5, d.data(), 1, 0));
        EXPECT_EQ(out.DerivativesAt(0.5, 1, 0).order, -1);
        EXPECT_EQ(out.SurfaceDerivativesAt(0.5, 1, 0).order, -1);
    }
    {
        // A line from u = 0 to 1 on a surface whose u domain moves up afterwards: small excursions snap
        // onto the domain, larger ones fail.
        KAM_CurveOnSurface line(MakeCurve(1, {{0, 0.5}, {1, 0.5}}, {0, 1}), s, false, false);
        ASSERT_TRUE(line.IsValid());
        std::vector<double> d(3);
        raw->domain[0] = KAM_Interval(0.0005, 1);
        ASSERT_TRUE(line.Evaluate(0.0, d.data(), 0, 1));
        EXPECT_EQ(raw->lastU, 0.0005);
        raw->domain[0] = KAM_Interval(0.002, 1);
        EXPECT_FALSE(line.Evaluate(0.0, d.data(), 0, 1));
        EXPECT_TRUE(line.Evaluate(0.5, d.data(), 0, 1));
        raw->domain[0] = KAM_Interval(0, 1);
    }
    {
        // A NURBS surface is extended over the curve when asked.
        const KAM_Surface_ptr nurbs = MakeNurbsSurface();
        KAM_CurveOnSurface kept(MakeCurve(1, {{-0.3, 0.5}, {1.0, 0.5}}, {0, 1}), nurbs, false, false);
        EXPECT_FALSE(kept.IsValid());
        EXPECT_EQ(nurbs->Domain(0).Min(), 0.0);
        KAM_CurveOnSurface grown(MakeCurve(1, {{-0.3, 0.5}, {1.0, 0.5}}, {0, 1}), nurbs, true, false);
        EXPECT_TRUE(grown.IsValid());
        EXPECT_LE(nurbs->Domain(0).Min(), -0.3);
        EXPECT_EQ(grown.IsoDirection(), 0);
    }
}

// The surface is evaluated from the side the curve comes from.
TEST(CurveOnSurface, SurfaceSidesFollowTheCurve) {
    AnalyticSurface* raw = new AnalyticSurface(Wavy, {0, 1}, {0, 1});
    const KAM_Surface_ptr s = KAM_Surface_ptr::Adopt(raw);
    KAM_CurveOnSurface cos(MakeCurve(1, {{0.9, 0.1}, {0.1, 0.8}}, {0, 1}), s, false, false);  // u falls, v rises
    ASSERT_TRUE(cos.IsValid());
    std::vector<double> d(6);
    for (int side : {0, 1}) {
        ASSERT_TRUE(cos.Evaluate(0.5, d.data(), 1, side));
        EXPECT_EQ(raw->lastSideU, 1 - side);
        EXPECT_EQ(raw->lastSideV, side);
        cos.SurfaceDerivativesAt(0.5, 1, side);
        EXPECT_EQ(raw->lastSideU, 1 - side);
        EXPECT_EQ(raw->lastSideV, side);
    }
}

TEST(CurveOnSurface, CopiesAreDeepAndThereIsNoBinaryForm) {
    const KAM_Surface_ptr nurbs = MakeNurbsSurface();
    KAM_CurveOnSurface a(1, 0.5, nurbs);
    ASSERT_TRUE(a.IsValid());
    KAM_CurveOnSurface_ptr b(a.Duplicate());
    ASSERT_TRUE(b);
    EXPECT_NE(b->Surface().Get(), nurbs.Get());
    EXPECT_NE(b->Curve2d().Get(), a.Curve2d().Get());
    EXPECT_EQ(b->IsoDirection(), 0);
    const KAM_Point3d before = b->PointAt(0.7, 0);
    KAM_Xform shift;
    shift.m[0][3] = 5.0;
    ASSERT_TRUE(a.Transform(shift));
    EXPECT_NEAR(a.PointAt(0.7, 0).x, before.x + 5.0, 1e-12);
    EXPECT_EQ(b->PointAt(0.7, 0), before);

    EXPECT_EQ(a.GetClassId(), 2147483646);
    EXPECT_EQ(a.GetVersion(), 2147483646);
    EXPECT_EQ(a.CreateBuilder(), nullptr);
    EXPECT_FALSE(a.Register(false));
    EXPECT_TRUE(a.IsKindOf("KAM_Curve3d"));
    EXPECT_FALSE(a.IsLinear(1.0, 1.0));
}
