// The partials of every strip kind's virtual surface against finite differences along the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/composite_strip.h"
#include "kernel/strips/curve_on_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/cylinder_strip.h"
#include "kernel/strips/strip_calculus.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_test_util.h"

namespace {

KAM_Point3d PartialOf(const KAM_SurfaceDerivatives& s, int i, int j) {
    if (i + j == 0) return s.point;
    KAM_SurfaceDerivatives copy = s;
    return *copy.Partial(i, j);
}

double Largest(const KAM_SurfaceDerivatives& s, int n) {
    double m = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j)
            if (i + j > 0) m = std::max(m, PartialOf(s, i, j).Length());
    return m;
}

// Single-span bicubic surfaces (no interior knots, so the strips have no breaks) over [0, 1]^2.
KAM_Surface_ptr Bicubic(bool rational) {
    const std::vector<double> k = ClampedKnots(3, 1);
    return KAM_Surface_ptr::Adopt(new KAM_NurbsSurface(SmoothSurface(3, 3, k, k, rational)));
}

KAM_Curve2d_ptr Cubic2d(const std::vector<KAM_Point2d>& points, const std::vector<double>& weights) {
    const KAM_Array<KAM_Point2d> p = List(points);
    const KAM_Array<double> w = List(weights);
    return KAM_Curve2d_ptr::Adopt(
        new KAM_NurbsCurve2d(Knots(3, ClampedKnots(3, 1)), &p, weights.empty() ? nullptr : &w));
}

KAM_CurveOnSurfaceStrip_ptr OnSurface(const KAM_Curve2d_ptr& curve, const KAM_Surface_ptr& surface) {
    return KAM_CurveOnSurfaceStrip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false))));
}

const std::vector<KAM_Point2d> kGeneral = {{0.15, 0.2}, {0.4, 0.75}, {0.7, 0.1}, {0.85, 0.8}};
const std::vector<KAM_Point2d> kGeneralBack = {{0.85, 0.8}, {0.6, 0.3}, {0.35, 0.7}, {0.2, 0.25}};

// Samples at both ends that leave the strip at an angle and bend, so that the cross functions vary.
void AddEndSamples(KAM_Strip& strip) {
    const KAM_Interval d = strip.Domain();
    const double ends[2] = {d.Min(), d.Max()};
    for (int e = 0; e < 2; ++e) {
        KAM_CurveDerivatives cross = strip.CrossDerivatives(ends[e], 4, e == 0 ? 1 : 0);
        const KAM_CurveDerivatives along = strip.DerivativesAt(ends[e], 4, e == 0 ? 1 : 0);
        cross.d1 = cross.d1 + (e == 0 ? 0.4 : -0.3) * along.d1;
        cross.d2 = cross.d2 + KAM_Point3d(0.2, -0.1, 0.3 + 0.2 * e);
        cross.d3 = cross.d3 + KAM_Point3d(-0.1, 0.4, 0.1);
        cross.d4 = cross.d4 + KAM_Point3d(0.3, 0.1, -0.2);
        strip.AddCrossDerivatives(cross, ends[e]);
    }
}

struct StripCase {
    std::string name;
    KAM_Strip_ptr strip;
    double avoid = KAM_UNSET_VALUE;  // a join, where the one-sided records differ
};

std::vector<StripCase> StripCases() {
    std::vector<StripCase> cases;
    for (int rational = 0; rational < 2; ++rational) {
        const KAM_Surface_ptr s = Bicubic(rational == 1);
        const std::string base = rational ? "rational " : "";
        for (int side = 0; side < 4; ++side)
            cases.push_back(
                {base + "side " + std::to_string(side), KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(side, s))});
        cases.push_back(
            {base + "iso u = 0.4", KAM_Strip_ptr(KAM_CurveOnSurfaceStrip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(
                                       KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(0, 0.4, s)))))});
        cases.push_back({base + "general", KAM_Strip_ptr(OnSurface(Cubic2d(kGeneral, {}), s))});
        cases.push_back(
            {base + "general, rational curve", KAM_Strip_ptr(OnSurface(Cubic2d(kGeneral, {1.0, 1.6, 0.7, 1.2}), s))});
        cases.push_back({base + "general, running back", KAM_Strip_ptr(OnSurface(Cubic2d(kGeneralBack, {}), s))});
        KAM_CurveOnSurfaceStrip_ptr sampled = OnSurface(Cubic2d(kGeneral, {}), s);
        AddEndSamples(*sampled);
        cases.push_back({base + "general with samples", KAM_Strip_ptr(sampled)});
    }
    const KAM_Surface_ptr s = Bicubic(false);
    KAM_CurveOnSurfaceStrip_ptr iso = KAM_CurveOnSurfaceStrip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(1, s));
    AddEndSamples(*iso);
    cases.push_back({"side 1 with samples", KAM_Strip_ptr(iso)});

    // A non-linear parameter map onto a general strip.
    const KAM_Strip_ptr general(OnSurface(Cubic2d(kGeneral, {}), s));
    cases.push_back(
        {"curve on a general strip", KAM_Strip_ptr::Adopt(new KAM_CurveOnStrip(
                                         query_test::MakeCurve1d(2, {0, 0, 1, 1}, {0.1, 0.3, 0.9}), general))});

    // Two general strips joined, the second one turned so that its frame is flipped.
    KAM_CompositeStrip_ptr chain = KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(
        KAM_Strip_ptr(OnSurface(Cubic2d({{0.1, 0.1}, {0.3, 0.4}, {0.5, 0.2}, {0.5, 0.5}}, {}), s))));
    const KAM_Strip_ptr next(OnSurface(Cubic2d({{0.5, 0.5}, {0.5, 0.8}, {0.8, 0.6}, {0.9, 0.9}}, {}), s));
    EXPECT_TRUE(chain->AddStrips(next, false, 1e-9));
    cases.push_back({"composite of general strips", KAM_Strip_ptr(chain), 1.0});

    const KAM_Curve3d_ptr space =
        query_test::MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, -1}, {3, -1, 2}, {4, 1, 0.5}});
    cases.push_back({"cylinder", KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(space, KAM_Point3d(0.2, 0.3, 1.0)))});
    KAM_CylinderStrip_ptr perpendicular =
        KAM_CylinderStrip_ptr::Adopt(new KAM_CylinderStrip(space, KAM_Point3d(0.2, 0.3, 1.0)));
    perpendicular->SetPerpendicularCross(true);
    cases.push_back({"cylinder, perpendicular cross", KAM_Strip_ptr(perpendicular)});
    return cases;
}

// Central differences of the (i, j) partial along the strip against the (i, j + 1) partial, for
// every order up to the strip's, at seeded random parameters and sides.
TEST(StripDerivatives, SurfacePartialsAreDerivativesAlongTheStrip) {
    std::mt19937 rng(20261216);
    for (const StripCase& c : StripCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.strip && c.strip->IsValid());
        const KAM_Strip& strip = *c.strip;
        const int n = std::min(strip.Order(), KAM_Strip::kMaxOrder);
        const KAM_Interval d = strip.Domain();
        const double h = 1e-4 * d.Length();
        std::uniform_real_distribution<double> at(d.Min() + 3 * h, d.Max() - 3 * h);
        std::uniform_int_distribution<int> sides(0, 1);
        double worst = 0.0;
        std::string where;
        for (int k = 0; k < 200; ++k) {
            const double t = at(rng);
            const int side = sides(rng);
            if (KAM_IsSet(c.avoid) && std::abs(t - c.avoid) < 3 * h) continue;
            const KAM_SurfaceDerivatives s = strip.SurfaceDerivatives(t, n, side);
            const KAM_SurfaceDerivatives up = strip.SurfaceDerivatives(t + h, n, side);
            const KAM_SurfaceDerivatives down = strip.SurfaceDerivatives(t - h, n, side);
            ASSERT_EQ(s.order, n);
            const double scale = 1.0 + Largest(s, n);
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j + 1 <= n; ++j) {
                    const KAM_Point3d difference = (PartialOf(up, i, j) - PartialOf(down, i, j)) * (0.5 / h);
                    const double error = Distance3d(difference, PartialOf(s, i, j + 1)) / scale;
                    if (error > worst) {
                        worst = error;
                        where = "partial (" + std::to_string(i) + ", " + std::to_string(j + 1) +
                                ") at t = " + std::to_string(t) + ", side " + std::to_string(side);
                    }
                }
        }
        EXPECT_LE(worst, 1e-5) << where;
    }
}

// The across partials of the virtual surface are the cross derivatives, for every kind.
TEST(StripDerivatives, AcrossPartialsAreTheCrossDerivatives) {
    std::mt19937 rng(7);
    for (const StripCase& c : StripCases()) {
        SCOPED_TRACE(c.name);
        const KAM_Strip& strip = *c.strip;
        const int n = std::min(strip.Order(), KAM_Strip::kMaxOrder);
        const KAM_Interval d = strip.Domain();
        std::uniform_real_distribution<double> at(d.Min(), d.Max());
        for (int k = 0; k < 50; ++k) {
            const double t = at(rng);
            const KAM_SurfaceDerivatives s = strip.SurfaceDerivatives(t, n, 1);
            const KAM_CurveDerivatives cross = strip.CrossDerivatives(t, n, 1);
            const KAM_Point3d* dk[5] = {&cross.point, &cross.d1, &cross.d2, &cross.d3, &cross.d4};
            const double scale = 1.0 + Largest(s, n);
            for (int i = 0; i <= n; ++i) EXPECT_LE(Distance3d(PartialOf(s, i, 0), *dk[i]) / scale, 1e-12) << i;
        }
    }
}

// Where the strip frame is one surface in the strip parameter (boundary strips, whose along
// parameter is the surface's own, and the cylinder's ruled surface), its partials are derivatives of
// each other along the strip as well.
TEST(StripDerivatives, IsoFramePartialsAreDerivativesAlongTheStrip) {
    std::mt19937 rng(42);
    std::vector<StripCase> cases;
    for (int rational = 0; rational < 2; ++rational)
        for (int side = 0; side < 4; ++side)
            cases.push_back({"side " + std::to_string(side) + (rational ? " rational" : ""),
                             KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(side, Bicubic(rational == 1)))});
    cases.push_back({"cylinder", KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(
                                     query_test::MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                                                             {{0, 0, 0}, {1, 2, -1}, {3, -1, 2}, {4, 1, 0.5}}),
                                     KAM_Point3d(0.2, 0.3, 1.0)))});
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Strip& strip = *c.strip;
        const double h = 1e-4;
        std::uniform_real_distribution<double> at(3 * h, 1 - 3 * h);
        for (int k = 0; k < 100; ++k) {
            const double t = at(rng);
            const KAM_SurfaceDerivatives s = strip.StripDerivativesAt(t, 4, 1);
            const KAM_SurfaceDerivatives up = strip.StripDerivativesAt(t + h, 4, 1);
            const KAM_SurfaceDerivatives down = strip.StripDerivativesAt(t - h, 4, 1);
            const double scale = 1.0 + Largest(s, 4);
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; i + j + 1 <= 4; ++j) {
                    const KAM_Point3d difference = (PartialOf(up, i, j) - PartialOf(down, i, j)) * (0.5 / h);
                    ASSERT_LE(Distance3d(difference, PartialOf(s, i, j + 1)) / scale, 1e-5) << i << ", " << j + 1;
                }
        }
    }
}

}  // namespace

// The frames' linear change of parameters, formed only up to the record's order, against the full
// rule: the same partials up to the order, and none above it.
TEST(StripLinearReparametrize, MatchesTheFullRuleUpToTheOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-2.0, 2.0);
    auto point = [&] { return KAM_Point3d(unit(rng), unit(rng), unit(rng)); };
    for (int order = 0; order <= 4; ++order)
        for (int trial = 0; trial < 20; ++trial) {
            KAM_SurfaceDerivatives r(order);
            r.point = point();
            KAM_Point3d* partials[] = {&r.su,   &r.sv,   &r.suu,   &r.suv,   &r.svv,   &r.suuu,  &r.suuv,
                                       &r.suvv, &r.svvv, &r.suuuu, &r.suuuv, &r.suuvv, &r.suvvv, &r.svvvv};
            const int held[] = {0, 2, 5, 9, 14};  // partials of order at most 0 .. 4
            for (int i = 0; i < held[order]; ++i) *partials[i] = point();
            const KAM_Point2d a(unit(rng), unit(rng)), b(unit(rng), unit(rng));
            KAM_SurfaceDerivatives full = r, limited = r;
            full.LinearReparametrize(a, b);
            StripLinearReparametrize(limited, a, b);
            EXPECT_TRUE(limited == full) << "order " << order;
            KAM_Point3d* formed[] = {&limited.su,    &limited.sv,    &limited.suu,   &limited.suv,  &limited.svv,
                                     &limited.suuu,  &limited.suuv,  &limited.suvv,  &limited.svvv, &limited.suuuu,
                                     &limited.suuuv, &limited.suuvv, &limited.suvvv, &limited.svvvv};
            for (int i = std::max(held[order], 2); i < 14; ++i)
                EXPECT_EQ(formed[i]->Length(), 0.0) << "order " << order;
        }
}
