// Tests of KAM_CurveDerivatives: helix closed forms, rates against finite differences, reparametrization.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include "kernel/base/curve_derivatives.h"
#include "tests/support/test_util.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_CurveDerivatives>);
static_assert(std::is_trivially_copyable_v<KAM_ReparametrizationDerivatives>);

constexpr double U = KAM_UNSET_VALUE;
const double kPi = 3.141592653589793;

// Analytic space curves with their derivatives up to the fourth.
KAM_CurveDerivatives Helix(double a, double b, double t) {
    const double c = std::cos(t), s = std::sin(t);
    return KAM_CurveDerivatives({a * c, a * s, b * t}, {-a * s, a * c, b}, {-a * c, -a * s, 0}, {a * s, -a * c, 0},
                                {a * c, a * s, 0});
}

KAM_CurveDerivatives Circle(double r, double t) { return Helix(r, 0.0, t); }

// A curve with changing curvature and torsion: (cos t + 0.3 t^2, sin 2t, 0.5 t^3 - t).
KAM_CurveDerivatives Twisted(double t) {
    const double c = std::cos(t), s = std::sin(t), c2 = std::cos(2 * t), s2 = std::sin(2 * t);
    return KAM_CurveDerivatives({c + 0.3 * t * t, s2, 0.5 * t * t * t - t}, {-s + 0.6 * t, 2 * c2, 1.5 * t * t - 1},
                                {-c + 0.6, -4 * s2, 3 * t}, {s, -8 * c2, 3}, {c, 16 * s2, 0});
}

// Central differences of a vector function.
KAM_Point3d Diff(const std::function<KAM_Point3d(double)>& f, double t, double h) {
    return (1.0 / (2 * h)) * (f(t + h) - f(t - h));
}
double Diff(const std::function<double(double)>& f, double t, double h) { return (f(t + h) - f(t - h)) / (2 * h); }

TEST(CurveDerivatives, ConstructionAndSet) {
    const KAM_CurveDerivatives def;
    EXPECT_EQ(def.order, -1);
    EXPECT_EQ(def.d1, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(def.Curvature(), U);
    EXPECT_EQ(KAM_CurveDerivatives(KAM_Point3d(1, 2, 3)).d1, KAM_Point3d(1, 0, 0));

    double values[15];
    for (int i = 0; i < 15; ++i) values[i] = i;
    KAM_CurveDerivatives r;
    r.tangent = {0, 0, 1};
    r.Set(7, values);
    EXPECT_EQ(r.order, 4);
    EXPECT_EQ(r.point, KAM_Point3d(0, 1, 2));
    EXPECT_EQ(r.d4, KAM_Point3d(12, 13, 14));
    EXPECT_EQ(r.tangent, KAM_Point3d(0, 0, 1));
    const double other[15] = {};
    r.Set(-1, other);
    EXPECT_EQ(r.order, -1);
    EXPECT_EQ(r.d4, KAM_Point3d(12, 13, 14));
    r.Set(1, other);
    EXPECT_EQ(r.order, 1);
    EXPECT_EQ(r.d1, KAM_Point3d());
    EXPECT_EQ(r.d2, KAM_Point3d(6, 7, 8));  // above the order: left as it was
}

TEST(CurveDerivatives, HelixClosedForms) {
    struct Case {
        double a, b;
    };
    const Case cases[] = {{1, 0}, {2.5, 0}, {1, 1}, {2, 0.5}, {0.5, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
        const double den = c.a * c.a + c.b * c.b;
        for (double t : {0.0, 0.7, 2.0}) {
            const KAM_CurveDerivatives d = Helix(c.a, c.b, t);
            EXPECT_NEAR(d.Curvature(), c.a / den, 1e-15);
            EXPECT_NEAR(d.Torsion(), c.b / den, 1e-15);
            EXPECT_NEAR(d.CurvatureRate(), 0.0, 1e-15);
            EXPECT_NEAR(d.TorsionRate(), 0.0, 1e-15);
            // The curvature vector points at the axis.
            EXPECT_NEAR3D(d.CurvatureVector(), (c.a / den) * KAM_Point3d(-std::cos(t), -std::sin(t), 0), 1e-15);
        }
    }
    // The tip of a circle's curvature vector runs on the concentric circle of radius r - 1/r.
    for (double r : {1.0, 3.0}) {
        const KAM_CurveDerivatives c = Circle(r, 0.4);
        const KAM_CurveDerivatives tip = c.CurvatureDerivatives();
        const double f = 1.0 - 1.0 / (r * r);
        EXPECT_EQ(tip.order, 2);
        EXPECT_NEAR3D(tip.point, f * c.point, 1e-15);
        EXPECT_NEAR3D(tip.d1, f * c.d1, 1e-15);
        EXPECT_NEAR3D(tip.d2, f * c.d2, 1e-15);
        EXPECT_NEAR3D(c.FirstDerivativePlusCurvatureVectorDerivative(), f * c.d1, 1e-15);
    }
}

TEST(CurveDerivatives, RatesMatchFiniteDifferences) {
    const double h = 1e-5;
    // Central differences with this step agree to about 1e-9 relative.
    auto tol = [](const KAM_Point3d& v) { return 1e-7 * (1.0 + v.Length()); };
    for (double t : {-0.8, 0.3, 1.1}) {
        SCOPED_TRACE(t);
        const KAM_CurveDerivatives d = Twisted(t);
        // The curve's own derivatives, as a check of the fixture.
        EXPECT_NEAR3D(Diff([](double s) { return Twisted(s).d3; }, t, h), d.d4, tol(d.d4));
        auto k = [](double s) { return Twisted(s).CurvatureVector(); };
        auto k1 = [](double s) { return Twisted(s).CurvatureVectorDerivative(1); };
        const KAM_Point3d dk = d.CurvatureVectorDerivative(1), ddk = d.CurvatureVectorDerivative(2);
        EXPECT_NEAR3D(Diff(k, t, h), dk, tol(dk));
        EXPECT_NEAR3D(Diff(k1, t, h), ddk, tol(ddk));
        const double rate = d.CurvatureRate(), trate = d.TorsionRate();
        EXPECT_NEAR(Diff([](double s) { return Twisted(s).Curvature(); }, t, h), rate, 1e-7 * (1 + std::fabs(rate)));
        EXPECT_NEAR(Diff([](double s) { return Twisted(s).Torsion(); }, t, h), trate, 1e-7 * (1 + std::fabs(trate)));
        // The record two orders lower is that of the traced curve C + K.
        const KAM_CurveDerivatives tip = d.CurvatureDerivatives();
        auto tipPoint = [](double s) { return Twisted(s).CurvatureDerivatives().point; };
        auto tipD1 = [](double s) { return Twisted(s).CurvatureDerivatives().d1; };
        EXPECT_NEAR3D(Diff(tipPoint, t, h), tip.d1, tol(tip.d1));
        EXPECT_NEAR3D(Diff(tipD1, t, h), tip.d2, tol(tip.d2));
    }
}

// The reparametrised curve D(u) = C(s(u)) with s(u) = s0 + u + 0.3 u^2 + 0.1 u^3 + 0.05 u^4, at u = 0.
struct Reparam {
    double s0;
    double s(double u) const { return s0 + u + 0.3 * u * u + 0.1 * u * u * u + 0.05 * u * u * u * u; }
};

TEST(CurveDerivatives, ChainRuleAgainstTheComposedCurve) {
    const Reparam rp{0.6};
    const double s1 = 1, s2 = 0.6, s3 = 0.6, s4 = 1.2;
    KAM_CurveDerivatives r = Twisted(rp.s0);
    const KAM_CurveDerivatives before = r;
    r.Reparametrize4(s1, s2, s3, s4);
    auto point = [&](double u) { return Twisted(rp.s(u)).point; };
    const double h = 1e-3;
    // Finite-difference derivatives of D at 0 of orders 1 to 4.
    const KAM_Point3d fd1 = Diff(point, 0, h);
    const KAM_Point3d fd2 = (1 / (h * h)) * (point(h) - 2.0 * point(0) + point(-h));
    const KAM_Point3d fd3 = (1 / (2 * h * h * h)) * (point(2 * h) - 2.0 * point(h) + 2.0 * point(-h) - point(-2 * h));
    const double h4 = 1e-2;
    const KAM_Point3d fd4 = (1 / (h4 * h4 * h4 * h4)) *
                            (point(2 * h4) - 4.0 * point(h4) + 6.0 * point(0) - 4.0 * point(-h4) + point(-2 * h4));
    EXPECT_NEAR3D(r.d1, fd1, 1e-5);
    EXPECT_NEAR3D(r.d2, fd2, 1e-5);
    EXPECT_NEAR3D(r.d3, fd3, 1e-4);
    EXPECT_NEAR3D(r.d4, fd4, 5e-3);
    EXPECT_EQ(r.point, before.point);
    EXPECT_EQ(r.order, before.order);

    // Geometry does not depend on the parameter; rates scale with the parameter speed.
    KAM_CurveDerivatives fast = before;
    fast.Reparametrize4(2.5, -0.7, 0.4, 3);
    EXPECT_NEAR(fast.Curvature(), before.Curvature(), 1e-14);
    EXPECT_NEAR(fast.Torsion(), before.Torsion(), 1e-13);
    EXPECT_NEAR(fast.CurvatureRate(), 2.5 * before.CurvatureRate(), 1e-13);
    EXPECT_NEAR(fast.TorsionRate(), 2.5 * before.TorsionRate(), 1e-12);

    // The shorter forms are the full one with missing derivatives 0.
    KAM_CurveDerivatives a = before, b = before;
    a.Reparametrize2(2, 3);
    b.Reparametrize4(2, 3, 0, 0);
    EXPECT_EQ(a.d4, b.d4);
    a = before;
    a.Scale(-1);
    b = before;
    b.Reverse();
    EXPECT_EQ(a.d1, b.d1);
    EXPECT_EQ(a.d3, b.d3);
    EXPECT_EQ(a.d2, b.d2);
    b.Reverse();
    EXPECT_EQ(b.d1, before.d1);
    EXPECT_EQ(b.d3, before.d3);
    // Reversal keeps curvature and torsion and turns the rates.
    a = before;
    a.Reverse();
    EXPECT_NEAR(a.Torsion(), before.Torsion(), 1e-15);
    EXPECT_NEAR(a.CurvatureRate(), -before.CurvatureRate(), 1e-14);
}

TEST(CurveDerivatives, ReparametrizationToRecoversAKnownChange) {
    // R is the circle at speed 1; T is the same point under t = s(u). The recovered change is s.
    const KAM_CurveDerivatives R = Circle(2, 0.9);
    KAM_CurveDerivatives T = R;
    T.Reparametrize4(1.5, -0.4, 0.8, 2.0);
    const KAM_ReparametrizationDerivatives rec = R.ReparametrizationTo(T);
    EXPECT_EQ(rec.order, 4);
    EXPECT_NEAR(rec.d1, 1.5, 1e-15);
    EXPECT_NEAR(rec.d2, -0.4, 1e-14);
    EXPECT_NEAR(rec.d3, 0.8, 1e-14);
    EXPECT_NEAR(rec.d4, 2.0, 1e-13);
    const KAM_CurveDerivatives like = R.ReparametrizedLike(T);
    EXPECT_NEAR3D(like.d1, T.d1, 1e-14);
    EXPECT_NEAR3D(like.d4, T.d4, 1e-13);

    // Along R.d1 the new derivatives agree with any target's.
    const KAM_CurveDerivatives other = Twisted(0.2);
    KAM_CurveDerivatives target = R;
    target.d1 = 0.7 * R.d1;
    target.d2 = other.d2;
    target.d3 = other.d3;
    target.d4 = other.d4;
    const KAM_CurveDerivatives m = R.ReparametrizedLike(target);
    const KAM_Point3d* md[4] = {&m.d1, &m.d2, &m.d3, &m.d4};
    const KAM_Point3d* td[4] = {&target.d1, &target.d2, &target.d3, &target.d4};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(DotProduct3d(*md[k], R.d1), DotProduct3d(*td[k], R.d1), 1e-13) << k;

    // Lower orders: the lower of the two.
    KAM_CurveDerivatives low(R.point, R.d1, R.d2);
    const KAM_ReparametrizationDerivatives rec2 = low.ReparametrizationTo(T);
    EXPECT_EQ(rec2.order, 2);
    EXPECT_EQ(rec2.d3, 0);
    const KAM_CurveDerivatives m2 = T.Reparametrized(rec2);
    EXPECT_EQ(m2.order, 2);
    EXPECT_EQ(m2.d3, KAM_Point3d());
}

TEST(CurveDerivatives, DegenerateInputs) {
    struct Case {
        const char* name;
        KAM_CurveDerivatives d;
        bool curvatureSet, torsionSet;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"straight line", {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, true, false},
        {"slow: |d1|^2 = 1e-8", {{0, 0, 0}, {1e-4, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, false, false},
        {"stopped", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, false, false},
        {"NaN speed", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, false, false},
        {"order 1", {{0, 0, 0}, {1, 0, 0}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KAM_IsSet(c.d.Curvature()), c.curvatureSet);
        EXPECT_EQ(KAM_IsSet(c.d.Torsion()), c.torsionSet);
        EXPECT_EQ(KAM_IsSet(c.d.TorsionRate()), c.torsionSet);
        if (!c.curvatureSet && c.d.order >= 2) {
            EXPECT_EQ(c.d.CurvatureVector(), KAM_UNSET_POINT);
            EXPECT_EQ(c.d.CurvatureRate(), U);
            EXPECT_EQ(c.d.CurvatureDerivatives().point, KAM_UNSET_POINT);
            KAM_CurveDerivatives copy = c.d;
            copy.ToArcLength();
            EXPECT_EQ(copy.d2, c.d.d2);
            EXPECT_EQ(copy.d3, c.d.d3);
        }
    }
    const KAM_CurveDerivatives line = cases[0].d;
    EXPECT_EQ(line.Curvature(), 0.0);
    EXPECT_EQ(line.CurvatureVector(), KAM_Point3d());
    // Zero curvature has no rate.
    EXPECT_EQ(line.CurvatureRate(), U);
    EXPECT_EQ(line.ParameterDerivativeFor({2, 4, 6}), 2.0);
    EXPECT_EQ(KAM_CurveDerivatives(KAM_Point3d()).ParameterDerivativeFor({1, 0, 0}), U);
    EXPECT_EQ(Helix(1, 1, 0).CurvatureVectorDerivative(3), KAM_UNSET_POINT);
    EXPECT_EQ(KAM_CurveDerivatives({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).FirstDerivativePlusCurvatureVectorDerivative(),
              KAM_UNSET_POINT);
    EXPECT_EQ(KAM_CurveDerivatives().CurvatureDerivatives().order, -1);

    // A parameter change that could not be formed leaves only the point.
    KAM_CurveDerivatives stopped = cases[2].d;
    const KAM_ReparametrizationDerivatives rec = stopped.ReparametrizationTo(Helix(1, 1, 0));
    EXPECT_EQ(rec.d1, U);
    const KAM_CurveDerivatives re = stopped.Reparametrized(rec);
    EXPECT_EQ(re.order, 0);
    EXPECT_EQ(re.point, stopped.point);
    const KAM_ReparametrizationDerivatives none =
        Helix(1, 1, 0).ReparametrizationTo(KAM_CurveDerivatives(KAM_Point3d()));
    EXPECT_EQ(none.order, 0);
    EXPECT_EQ(none.d1, 1);
    EXPECT_EQ(Helix(1, 1, 0).Reparametrized(none).order, 0);
    EXPECT_EQ(KAM_CurveDerivatives().Reparametrized(rec).order, -1);
}

TEST(CurveDerivatives, ToArcLengthAndTangent) {
    for (double r : {0.5, 2.0, 7.0}) {
        KAM_CurveDerivatives c = Circle(r, 0.8);
        c.Reparametrize2(1.3, 0.4);  // a non-uniform speed to undo
        c.ToArcLength();
        EXPECT_NEAR(c.d1.Length(), 1.0, 1e-15);
        EXPECT_NEAR3D(c.d2, (-1.0 / (r * r)) * c.point, 1e-15);
        EXPECT_NEAR(DotProduct3d(c.d1, c.d3), 0.0, 1e-14);
        EXPECT_NEAR(DotProduct3d(c.d1, c.d4), 0.0, 1e-14);
    }
    KAM_CurveDerivatives t = Twisted(0.4);
    const double kappa = t.Curvature();
    t.ToArcLength();
    EXPECT_NEAR(t.d2.Length(), kappa, 1e-14);
    EXPECT_NEAR(DotProduct3d(t.d1, t.d2), 0.0, 1e-15);
    EXPECT_NEAR(DotProduct3d(t.d1, t.d4), 0.0, 1e-13);

    KAM_CurveDerivatives d({0, 0, 0}, {0, 0, 0}, {0, 2, 0});
    d.ComputeTangentDirection();
    EXPECT_EQ(d.tangent, KAM_Point3d(0, 1, 0));
    KAM_CurveDerivatives z({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    z.ComputeTangentDirection();
    EXPECT_EQ(z.tangent, KAM_UNSET_POINT);
}

TEST(CurveDerivatives, AverageOfTwoRecords) {
    const double deg = kPi / 180;
    auto at = [](double angle, double speed) {
        return KAM_CurveDerivatives({1, 1, 0}, {speed * std::cos(angle), speed * std::sin(angle), 0}, {0, 0, 1},
                                    {0, 0, 0}, {0, 0, 0});
    };
    // 60 degrees apart: the bisector direction; unit speed for kinds other than 1 and 2.
    const KAM_CurveDerivatives a = at(0, 2), b = at(60 * deg, 3);
    const KAM_CurveDerivatives avg = AverageCurveDerivatives(a, b, 0);
    EXPECT_EQ(avg.order, 4);
    EXPECT_NEAR3D(avg.d1, KAM_Point3d(std::cos(30 * deg), std::sin(30 * deg), 0), 1e-15);
    EXPECT_NEAR3D(avg.point, KAM_Point3d(1, 1, 0), 1e-15);
    const KAM_CurveDerivatives follow = AverageCurveDerivatives(a, b, 1);
    EXPECT_NEAR(AngleBetween3d(follow.d1, {std::cos(30 * deg), std::sin(30 * deg), 0}), 0.0, 1e-15);
    EXPECT_NEAR(follow.d1.Length(), 2.0, 1e-14);
    EXPECT_NEAR(AverageCurveDerivatives(a, b, 2).d1.Length(), 3.0, 1e-14);

    // 150 degrees apart: each turned 15 degrees away, so the lines are parallel with opposite directions.
    const KAM_CurveDerivatives c = at(150 * deg, 1);
    const KAM_CurveDerivatives wide = AverageCurveDerivatives(a, c, 0);
    EXPECT_NEAR(AngleBetween3d(wide.d1, {std::cos(-15 * deg), std::sin(-15 * deg), 0}), 0.0, 1e-14);
    EXPECT_NEAR(wide.d1.Length(), 1.0, 1e-14);

    const KAM_CurveDerivatives p0(KAM_Point3d(3, 3, 3));
    const KAM_CurveDerivatives low = AverageCurveDerivatives(a, p0, 0);
    EXPECT_EQ(low.order, 0);
    EXPECT_EQ(low.point, KAM_Point3d(2, 2, 1.5));
    EXPECT_EQ(AverageCurveDerivatives(a, KAM_CurveDerivatives(), 0).order, -1);
    // The average of a record with itself is the record.
    const KAM_CurveDerivatives self = AverageCurveDerivatives(Twisted(0.5), Twisted(0.5), 1);
    EXPECT_NEAR3D(self.d3, Twisted(0.5).d3, 1e-14);
}

}  // namespace
