// Tests of KAM_CurveOnSurface: chain rule, iso lines, boundary sides, append, extend and seams.
#include "kernel/queries/curve_on_surface.h"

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
#include "tests/support/test_util.h"

namespace {

// An analytic surface given by its partials; remembers the sides it was last evaluated from.
class AnalyticSurface : public KAM_Surface {
public:
    using PartialFn = std::function<KAM_Point3d(double, double, int, int)>;
    AnalyticSurface(PartialFn f, KAM_Interval du, KAM_Interval dv) : partial(std::move(f)), domain{du, dv} {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new AnalyticSurface(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int d, double) const override { return d == 0 && closedU; }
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
    bool closedU = false;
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
// A tube closed in u over [0, 4]: degree 2 in u and 1 in v. Clamped, its rows start and end on one
// point; periodic, they repeat their first two points over uniform knots.
KAM_NurbsSurface_ptr MakeTube(bool periodic) {
    const int cu = 6, cv = 2;
    auto* s = new KAM_NurbsSurface(2, 1, cu, cv, false);
    const std::vector<double> clamped = {0, 0, 1, 2, 3, 4, 4}, uniform = {-1, 0, 1, 2, 3, 4, 5}, kv = {0, 1};
    const std::vector<double>& ku = periodic ? uniform : clamped;
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    const int distinct = periodic ? 4 : 5;
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            const double a = 2 * KAM_PI * (i % distinct) / distinct + 0.2 * (i % distinct);
            const double radius = 1.0 + 0.3 * j + 0.1 * (i % distinct);
            EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(radius * std::cos(a), radius * std::sin(a), j)));
        }
    EXPECT_TRUE(s->IsValid());
    return KAM_NurbsSurface_ptr::Adopt(s);
}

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

// Orders 0 to 2 take the chain rule written out, orders above it the series: the low orders are
// the series' own values exactly, on analytic, rational and NURBS members, from both sides.
TEST(CurveOnSurface, LowOrdersAreTheSeriesValuesExactly) {
    const std::vector<double> weights = {1.0, 0.6, 1.4, 1.0};
    const KAM_Surface_ptr surfaces[] = {MakeAnalytic(Wavy, {-1, 2}, {-1, 1}), MakeNurbsSurface()};
    const KAM_Curve2d_ptr curves[] = {
        MakeCurve(3, {{-0.5, -0.6}, {0.4, 0.9}, {1.2, -0.8}, {1.7, 0.5}}, {2, 5}, &weights),
        MakeCurve(3, {{0.1, 0.1}, {0.8, 0.9}, {1.3, 0.0}, {1.9, 0.8}}, {0, 1})};
    for (int c = 0; c < 2; ++c) {
        KAM_CurveOnSurface cos(curves[c], surfaces[c], false, false);
        ASSERT_TRUE(cos.IsValid());
        const KAM_Interval dom = cos.Domain();
        for (int i = 0; i <= 40; ++i)
            for (int side = 0; side < 2; ++side) {
                const double t = dom.ParameterAt(i / 40.0);
                double series[15], low[9];
                ASSERT_TRUE(cos.Evaluate(t, series, 4, side));
                for (int n = 0; n <= 2; ++n) {
                    ASSERT_TRUE(cos.Evaluate(t, low, n, side));
                    for (int k = 0; k < 3 * (n + 1); ++k) EXPECT_EQ(low[k], series[k]) << c << " " << t << " " << n;
                }
            }
    }
}

// Validity is kept between edits of the curve; members edited through other holders (a knot
// broken, then mended) are checked again, as is a parameter curve whose engine was replaced.
TEST(CurveOnSurface, MembersEditedElsewhereAreCheckedAgain) {
    const KAM_Surface_ptr surface = MakeNurbsSurface();
    const KAM_Curve2d_ptr curve = MakeCurve(3, {{0.1, 0.1}, {0.8, 0.9}, {1.3, 0.0}, {1.9, 0.8}}, {0, 1});
    KAM_CurveOnSurface cos(curve, surface, false, false);
    ASSERT_TRUE(cos.IsValid());
    double values[6];
    ASSERT_TRUE(cos.Evaluate(0.4, values, 1, 0));
    KAM_NurbsSurface* ns = KAM_KindCast<KAM_NurbsSurface>(surface);
    KAM_NurbsCurve2d* nc = KAM_KindCast<KAM_NurbsCurve2d>(curve);
    ASSERT_TRUE(ns && nc);
    struct Edit {
        const char* name;
        std::function<double*()> knot;  // takes the knots for editing each time
    };
    const Edit edits[] = {{"surface knot", [&] { return ns->Knots(0).KnotPtr(1); }},
                          {"curve knot", [&] { return nc->Engine().Knots().KnotPtr(2); }}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const double kept = *e.knot();
        *e.knot() = std::nan("");
        EXPECT_FALSE(cos.IsValid());
        EXPECT_FALSE(cos.Evaluate(0.4, values, 1, 0));
        *e.knot() = kept;
        EXPECT_TRUE(cos.IsValid());
        EXPECT_TRUE(cos.Evaluate(0.4, values, 1, 0));
    }
    // The engine replaced (a new one may lie where an earlier one lay): the new line evaluates.
    for (int i = 0; i < 4; ++i) {
        const KAM_Point2d a(0.2 + 0.1 * i, 0.3), b(1.5, 0.6);
        ASSERT_TRUE(nc->MakeLineSegment(a, b, KAM_Interval(0, 1), -1.0));
        EXPECT_TRUE(cos.IsValid());
        ASSERT_TRUE(cos.Evaluate(0.0, values, 0, 0));
        const KAM_Point3d p = surface->PointAt(a.x, a.y, 0, 0);
        EXPECT_NEAR(values[0], p.x, 1e-12);
        EXPECT_NEAR(values[1], p.y, 1e-12);
        EXPECT_NEAR(values[2], p.z, 1e-12);
    }
}

// On (u, v, u v) along (t, t): (t, t, t^2), (1, 1, 2t), (0, 0, 2), then nothing.
TEST(CurveOnSurface, SaddleDiagonalClosedForm) {
    KAM_CurveOnSurface cos(MakeCurve(1, {{0, 0}, {1, 1}}, {0, 1}), MakeAnalytic(Saddle, {0, 1}, {0, 1}), false, false);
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
        EXPECT_EQ(down.BoundarySide(), KAM_CurveOnSurface::kNone);
    }
    {
        KAM_CurveOnSurface collinear(MakeCurve(3, {{0.2, 0.5}, {0.6, 0.5}, {1.0, 0.5}, {1.8, 0.5}}, {0, 1}), nurbs,
                                     false, true);
        EXPECT_EQ(collinear.IsoDirection(), 0);
        EXPECT_FALSE(collinear.IsReversed());
        // Without straightening the cubic stays a cubic and is at most near an iso line.
        KAM_CurveOnSurface kept(MakeCurve(3, {{0.2, 0.5}, {0.6, 0.5}, {1.0, 0.5}, {1.8, 0.5}}, {0, 1}), nurbs, false,
                                false);
        EXPECT_EQ(kept.IsoDirection(), KAM_CurveOnSurface::kNone);
    }
    {
        // A flat surface, so the angles are those of the parameter plane.
        const KAM_Surface_ptr flat = MakeAnalytic(Saddle, {0, 2}, {0, 1});
        KAM_CurveOnSurface bent(MakeCurve(2, {{1.8, 0.40}, {1.0, 0.41}, {0.2, 0.40}}, {0, 1}), flat, false, false);
        EXPECT_EQ(bent.IsoDirection(), KAM_CurveOnSurface::kNone);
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

    EXPECT_EQ(a.GetClassId(), KAM_UnsetSerialValue);
    EXPECT_EQ(a.GetVersion(), KAM_UnsetSerialValue);
    EXPECT_EQ(a.CreateBuilder(), nullptr);
    EXPECT_FALSE(a.Register(false));
    EXPECT_TRUE(a.IsKindOf("KAM_Curve3d"));
    EXPECT_FALSE(a.IsLinear(1.0, 1.0));
}

// A curve whose control box leaves the domain while the curve itself stays inside is in the domain.
TEST(CurveOnSurface, DomainTestUsesTheCurvesOwnExtremes) {
    const KAM_Surface_ptr s = MakeAnalytic(Saddle, {0, 2}, {0, 1});
    struct Case {
        double apex;  // middle control point's v; the curve's peak is (0.5 + apex) / 2
        bool inside;
    };
    for (const Case& c : {Case{1.3, true}, Case{1.48, true}, Case{1.6, false}}) {
        SCOPED_TRACE(c.apex);
        KAM_CurveOnSurface arch(MakeCurve(2, {{0.2, 0.5}, {1.0, c.apex}, {1.8, 0.5}}, {0, 1}), s, false, false);
        EXPECT_EQ(arch.IsValid(), c.inside);
    }
}

// Joined pieces evaluate as the pieces did, with the appended one's parameter shifted to abut.
TEST(CurveOnSurface, AppendAgreesWithThePieces) {
    const KAM_Surface_ptr nurbs = MakeNurbsSurface();  // domain [0, 2] x [0, 1]
    const KAM_Surface_ptr copy(nurbs->Duplicate());
    KAM_CurveOnSurfaceArray pieces;
    pieces.Append(KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(
        MakeCurve(3, {{0.2, 0.1}, {0.4, 0.7}, {0.8, 0.2}, {1.0, 0.5}}, {0, 1}), nurbs, false, false)));
    pieces.Append(KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(MakeCurve(2, {{1.0, 0.5}, {1.5, 0.9}, {1.8, 0.3}}, {0, 2}), copy, false, false)));
    for (int i = 0; i < pieces.GetCount(); ++i) ASSERT_TRUE(pieces[i]->IsValid());
    const KAM_CurveOnSurface& first = *pieces[0];
    const KAM_CurveOnSurface& second = *pieces[1];

    for (bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "before the start" : "after the end");
        // Appending first before the start of second gives the same point set over [-1, 2].
        KAM_CurveOnSurface joined(atStart ? second : first);
        ASSERT_TRUE(joined.Append(atStart ? pieces[0] : pieces[1], atStart, 1e-9));
        const double offset = atStart ? -1.0 : 0.0;
        EXPECT_EQ(joined.Domain(), KAM_Interval(offset, offset + 3.0));
        for (double s : {0.0, 0.25, 0.6, 1.0}) {
            EXPECT_NEAR3D(joined.PointAt(offset + s, 0), first.PointAt(s, 0), 1e-12);
            EXPECT_NEAR3D(joined.PointAt(offset + 1.0 + 2.0 * s, 1), second.PointAt(2.0 * s, 1), 1e-12);
        }
    }

    // Refusals leave the curve as it was: a gap, another surface, an invalid piece.
    KAM_CurveOnSurface kept(first);
    const KAM_Interval before = kept.Domain();
    KAM_CurveOnSurface_ptr gap = KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(MakeCurve(1, {{1.0, 0.52}, {1.5, 0.9}}, {0, 1}), nurbs, false, false));
    EXPECT_FALSE(kept.Append(gap, false, 1e-6));
    EXPECT_TRUE(kept.Append(gap, false, 1.0));
    KAM_CurveOnSurface again(first);
    KAM_NurbsSurface* other = new KAM_NurbsSurface(*KAM_KindCast<KAM_NurbsSurface>(nurbs));
    KAM_Point3d cv;
    ASSERT_TRUE(other->GetCV(4, 2, cv));
    ASSERT_TRUE(other->SetCV(4, 2, cv + KAM_Point3d(0, 0, 0.5)));  // away from the meeting point
    KAM_CurveOnSurface_ptr elsewhere = KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(
        MakeCurve(2, {{1.0, 0.5}, {1.5, 0.9}, {1.8, 0.3}}, {0, 2}), KAM_Surface_ptr::Adopt(other), false, false));
    ASSERT_TRUE(elsewhere->IsValid());
    EXPECT_FALSE(again.Append(elsewhere, false, 1.0));
    EXPECT_FALSE(again.Append(KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface()), false, 1.0));
    EXPECT_EQ(again.Domain(), before);
}

// Two straight pieces of one iso line become a two-span line; removing the knot that is smooth makes
// it an exact iso line again.
TEST(CurveOnSurface, AppendedIsoPiecesBecomeAnIsoLineWithoutTheirSmoothKnot) {
    const KAM_Surface_ptr s = MakeAnalytic(Saddle, {0, 2}, {0, 1});
    KAM_CurveOnSurface line(MakeCurve(1, {{0.0, 0.5}, {0.8, 0.5}}, {0, 0.8}), s, false, false);
    ASSERT_EQ(line.IsoDirection(), 0);
    KAM_CurveOnSurface_ptr rest = KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(MakeCurve(1, {{0.8, 0.5}, {2.0, 0.5}}, {0, 1.2}), s, false, false));
    ASSERT_TRUE(line.Append(rest, false, 1e-9));
    EXPECT_EQ(line.IsoDirection(), KAM_CurveOnSurface::kNone);  // two spans are no straight segment
    EXPECT_EQ(line.NearIsoConstantDirection(), 1);
    ASSERT_TRUE(line.RemoveSmoothKnots());
    EXPECT_EQ(line.IsoDirection(), 0);
    EXPECT_EQ(line.NearIsoConstantDirection(), -1);
    EXPECT_EQ(line.Domain(), KAM_Interval(0, 2));
    EXPECT_NEAR3D(line.PointAt(1.4, 0), s->PointAt(1.4, 0.5, 0, 0), 1e-14);
}

// Extending the parameter curve past one end of the surface's domain extends a NURBS surface there.
TEST(CurveOnSurface, ExtendGrowsTheSurfaceWhereTheCurveLeavesIt) {
    const KAM_Surface_ptr nurbs = MakeNurbsSurface();  // [0, 2] x [0, 1]
    KAM_CurveOnSurface edge(1, 0.4, nurbs);            // along u over [0, 2]
    ASSERT_TRUE(edge.IsValid());
    const KAM_Point3d inside = edge.PointAt(1.3, 0);
    ASSERT_TRUE(edge.Extend(KAM_Interval(0, 2.5)));
    EXPECT_EQ(nurbs->Domain(0).Max(), 2.5);
    EXPECT_EQ(nurbs->Domain(0).Min(), 0.0);
    EXPECT_EQ(nurbs->Domain(1), KAM_Interval(0, 1));
    std::vector<double> d(6);
    EXPECT_TRUE(edge.Evaluate(2.5, d.data(), 1, 0));
    EXPECT_NEAR3D(edge.PointAt(1.3, 0), inside, 1e-12);

    // A kind that cannot grow refuses, and so does a parameter curve that is no NURBS curve.
    KAM_CurveOnSurface onAnalytic(1, 0.4, MakeAnalytic(Wavy, {0, 1}, {0, 1}));
    EXPECT_FALSE(onAnalytic.Extend(KAM_Interval(-0.5, 1)));
}

TEST(CurveOnSurface, PeriodicContinuityOfIsoLines) {
    constexpr int kNotPeriodic = KAM_KnotVector::kNotPeriodic;
    AnalyticSurface* raw = new AnalyticSurface(Wavy, {0, 2 * KAM_PI}, {0, 1});
    raw->closedU = true;
    const KAM_Surface_ptr cylinder = KAM_Surface_ptr::Adopt(raw);
    EXPECT_EQ(KAM_CurveOnSurface(1, 0.3, cylinder).PeriodicContinuity(), 0);
    KAM_CurveOnSurface short_(MakeCurve(1, {{1e-12, 0.3}, {2 * KAM_PI, 0.3}}, {0, 1}), cylinder, false, false);
    ASSERT_EQ(short_.IsoDirection(), 0);
    EXPECT_EQ(short_.PeriodicContinuity(), kNotPeriodic);
    EXPECT_EQ(KAM_CurveOnSurface(0, 0.3, cylinder).PeriodicContinuity(), kNotPeriodic);  // along v: not closed
    raw->closedU = false;
    EXPECT_EQ(KAM_CurveOnSurface(1, 0.3, cylinder).PeriodicContinuity(), kNotPeriodic);

    const KAM_Surface_ptr periodic(MakeTube(true));
    KAM_CurveOnSurface ring(1, 0.5, periodic);
    EXPECT_EQ(ring.PeriodicContinuity(), KAM_KindCast<KAM_NurbsSurface>(periodic)->PeriodicContinuity(0));
    EXPECT_GE(ring.PeriodicContinuity(), 0);
    EXPECT_TRUE(ring.IsPeriodic());
    EXPECT_EQ(KAM_CurveOnSurface(0, 0.5, periodic).PeriodicContinuity(), kNotPeriodic);
    EXPECT_EQ(KAM_CurveOnSurface().PeriodicContinuity(), kNotPeriodic);
}

// The seam moves with the curve's start; every new point lies where the old curve was at the same
// parameter, taken modulo one period.
TEST(CurveOnSurface, ChangeSeamKeepsTheGeometry) {
    struct Case {
        const char* name;
        bool periodic;
        std::function<KAM_CurveOnSurface(const KAM_Surface_ptr&)> make;
        double t;  // the new start
    };
    const Case cases[] = {
        {"iso line", false, [](const KAM_Surface_ptr& s) { return KAM_CurveOnSurface(1, 0.4, s); }, 1.5},
        {"iso line on a periodic tube", true, [](const KAM_Surface_ptr& s) { return KAM_CurveOnSurface(1, 0.4, s); },
         2.5},
        {"falling iso line", false,
         [](const KAM_Surface_ptr& s) {
             KAM_CurveOnSurface c(1, 0.4, s);
             EXPECT_TRUE(c.Reverse());
             return c;
         },
         -1.5},
        {"falling iso line, seam in the upper half", false,
         [](const KAM_Surface_ptr& s) {
             KAM_CurveOnSurface c(1, 0.4, s);
             EXPECT_TRUE(c.Reverse());
             return c;
         },
         -3.0},
        {"wavy cubic across the seam", false,
         [](const KAM_Surface_ptr& s) {
             return KAM_CurveOnSurface(MakeCurve(3, {{0, 0.3}, {1.3, 0.6}, {2.7, 0.1}, {4, 0.3}}, {0, 2}), s, false,
                                       false);
         },
         0.7},
        {"falling wavy cubic", false,
         [](const KAM_Surface_ptr& s) {
             return KAM_CurveOnSurface(MakeCurve(3, {{4, 0.3}, {2.7, 0.1}, {1.3, 0.6}, {0, 0.3}}, {0, 2}), s, false,
                                       false);
         },
         0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Surface_ptr tube(MakeTube(c.periodic));
        KAM_CurveOnSurface cos = c.make(tube);
        ASSERT_TRUE(cos.IsValid());
        const KAM_Interval T = cos.Domain();
        const double period = T.Length();
        const KAM_CurveOnSurface before(cos);  // deep: keeps the old surface too
        const KAM_Point3d newStart = cos.PointAt(c.t, 0);
        const int iso = cos.IsoDirection();
        const bool reversed = cos.IsReversed();

        ASSERT_TRUE(cos.ChangeSeam(c.t, false, 0.01));
        EXPECT_NE(tube->Domain(0), KAM_Interval(0, 4));
        EXPECT_EQ(cos.IsoDirection(), iso);
        EXPECT_EQ(cos.IsReversed(), reversed);
        const KAM_Interval N = cos.Domain();
        EXPECT_NEAR(N.Length(), period, 1e-12);
        EXPECT_NEAR3D(cos.PointAtStart(), newStart, 1e-9);
        EXPECT_NEAR3D(cos.PointAtEnd(), newStart, 1e-9);
        constexpr int kSamples = 40;
        for (int i = 0; i <= kSamples; ++i) {
            const double t = N.ParameterAt(double(i) / kSamples);
            double w = t;
            while (w < T.Min()) w += period;
            while (w > T.Max()) w -= period;
            EXPECT_NEAR3D(cos.PointAt(t, 0), before.PointAt(w, 0), 1e-9) << "t " << t;
        }
    }
}

TEST(CurveOnSurface, ChangeSeamRefusals) {
    // An open surface has no seam to move; it stays as it was.
    const KAM_Surface_ptr open = MakeNurbsSurface();
    KAM_CurveOnSurface edge(1, 0.4, open);
    EXPECT_FALSE(edge.ChangeSeam(1.1, false, 0.01));
    EXPECT_EQ(open->Domain(0), KAM_Interval(0, 2));
    EXPECT_EQ(edge.Domain(), KAM_Interval(0, 2));
    // A curve that does not span the closed direction cannot follow its seam.
    const KAM_Surface_ptr tube(MakeTube(false));
    KAM_CurveOnSurface part(MakeCurve(1, {{0.5, 0.4}, {3.0, 0.4}}, {0, 1}), tube, false, false);
    EXPECT_FALSE(part.ChangeSeam(0.5, false, 0.01));
    EXPECT_EQ(tube->Domain(0), KAM_Interval(0, 4));
    EXPECT_FALSE(KAM_CurveOnSurface().ChangeSeam(0.0, false, 0.01));
}

// A curve closed in the parameter plane moves its own seam; the surface stays.
TEST(CurveOnSurface, ChangeSeamOfAClosedParameterCurve) {
    const KAM_Surface_ptr nurbs = MakeNurbsSurface();
    KAM_Array<double> breaks;
    for (double b : {0.0, 1.0, 2.0, 3.0}) breaks.Append(b);
    KAM_Array<KAM_Point2d> points;
    for (KAM_Point2d p : {KAM_Point2d(0.5, 0.5), KAM_Point2d(1.0, 0.1), KAM_Point2d(1.5, 0.5), KAM_Point2d(1.0, 0.9),
                          KAM_Point2d(0.5, 0.5)})
        points.Append(p);
    KAM_CurveOnSurface loop(
        KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(KAM_KnotVector(2, breaks, false), &points, nullptr)), nurbs, false,
        false);
    ASSERT_TRUE(loop.IsValid());
    const KAM_Point3d start = loop.PointAt(1.5, 0);
    ASSERT_TRUE(loop.ChangeSeam(1.5, false, 0.01));
    EXPECT_EQ(nurbs->Domain(0), KAM_Interval(0, 2));
    EXPECT_NEAR3D(loop.PointAtStart(), start, 1e-12);
}
