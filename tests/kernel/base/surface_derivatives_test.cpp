// Tests of KAM_SurfaceDerivatives: fundamental forms, curvatures, normal derivatives, reparametrization.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include "kernel/base/surface_derivatives.h"
#include "tests/kernel/base/surface_jet.h"
#include "tests/support/test_util.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_SurfaceDerivatives>);
constexpr double U = KAM_UNSET_VALUE;
const double kPi = 3.141592653589793;

using Surface = std::function<Jet3(const Jet&, const Jet&)>;

Surface Sphere(double r) {
    return [r](const Jet& u, const Jet& v) { return Jet3{r * (Cos(u) * Cos(v)), r * (Sin(u) * Cos(v)), r * Sin(v)}; };
}
Surface Cylinder(double r) {
    return [r](const Jet& u, const Jet& v) { return Jet3{r * Cos(u), r * Sin(u), v}; };
}
Surface Torus(double R, double r) {
    return [R, r](const Jet& u, const Jet& v) {
        const Jet rho = R + r * Cos(v);
        return Jet3{rho * Cos(u), rho * Sin(u), r * Sin(v)};
    };
}
Surface Saddle() {
    return [](const Jet& u, const Jet& v) { return Jet3{u, v, 0.5 * (u * u - v * v)}; };
}
// A surface with no symmetry to hide a wrong index or sign.
Surface Bumpy() {
    return [](const Jet& u, const Jet& v) {
        return Jet3{u + 0.3 * v, v - 0.2 * (u * u), 0.5 * (Sin(u) * Cos(v)) + 0.2 * (u * v) + 0.1 * (v * v * v)};
    };
}
// The surface under the linear change of parameters u = a p + b q, v = c p + d q.
Surface Linear(const Surface& s, double a, double b, double c, double d) {
    return [=](const Jet& p, const Jet& q) { return s(a * p + b * q, c * p + d * q); };
}

KAM_SurfaceDerivatives At(const Surface& s, double u, double v) { return SurfaceRecord(s, u, v); }

TEST(SurfaceDerivatives, PlaneAndDualBasis) {
    KAM_SurfaceDerivatives plane = At([](const Jet& u, const Jet& v) { return Jet3{u, v, Jet()}; }, 0.2, 0.7);
    plane.ComputeNormal();
    EXPECT_EQ(plane.normal, KAM_Point3d(0, 0, 1));
    plane.ComputeDualBasis();
    EXPECT_EQ(plane.dualU, plane.su);
    EXPECT_EQ(plane.dualV, plane.sv);
    EXPECT_EQ(plane.GaussianCurvature(), 0);
    EXPECT_EQ(plane.MeanCurvature(), 0);
    EXPECT_EQ(plane.formL, 0);
    EXPECT_EQ(plane.metricF, 0);

    // Skew parameters: the dual basis is dual and lies in the tangent plane.
    KAM_SurfaceDerivatives b = At(Bumpy(), 0.4, -0.3);
    b.ComputeDualBasis();
    b.ComputeNormal();
    EXPECT_NEAR(DotProduct3d(b.dualU, b.su), 1, 1e-15);
    EXPECT_NEAR(DotProduct3d(b.dualU, b.sv), 0, 1e-15);
    EXPECT_NEAR(DotProduct3d(b.dualV, b.su), 0, 1e-15);
    EXPECT_NEAR(DotProduct3d(b.dualV, b.sv), 1, 1e-15);
    EXPECT_NEAR(DotProduct3d(b.dualU, b.normal), 0, 1e-15);
    // A tangent vector goes back to its parameter direction.
    EXPECT_NEAR2D(b.ParameterDirection(b.TangentVector({0.7, -1.2})), KAM_Point2d(0.7, -1.2), 1e-14);

    // Parallel or vanishing partials: each dual vector on its own.
    KAM_SurfaceDerivatives par({0, 0, 0}, {2, 0, 0}, {4, 0, 0});
    par.ComputeDualBasis();
    EXPECT_EQ(par.dualU, KAM_Point3d(0.5, 0, 0));
    EXPECT_EQ(par.dualV, KAM_Point3d(0.25, 0, 0));
    KAM_SurfaceDerivatives zero({0, 0, 0}, {0, 0, 0}, {0, 3, 0});
    zero.ComputeDualBasis();
    EXPECT_EQ(zero.dualU, KAM_Point3d());
    EXPECT_FALSE(zero.IsRegular());
    EXPECT_TRUE(b.IsRegular());
}

TEST(SurfaceDerivatives, CurvaturesOfClosedForms) {
    struct Case {
        const char* name;
        Surface s;
        double u, v, gauss, mean, kMin, kMax;
    };
    const double R = 3, r = 1;
    // The saddle z = (u^2 - v^2) / 2 at (0.5, -0.3), from the height-field formulas.
    const double w2 = 1 + 0.25 + 0.09, w = std::sqrt(w2);
    const double sk = -1 / (w2 * w2), sh = (0.09 - 0.25) / (2 * w2 * w);
    const double sroot = std::sqrt(sh * sh - sk);
    const Case cases[] = {
        {"sphere, outward", Sphere(2), 0.3, 0.4, 0.25, -0.5, -0.5, -0.5},
        {"sphere, inward", Linear(Sphere(2), 0, 1, 1, 0), 0.4, 0.3, 0.25, 0.5, 0.5, 0.5},
        {"sphere, skew parameters", Linear(Sphere(2), 1, 0.5, 0, 1), 0.1, 0.4, 0.25, -0.5, -0.5, -0.5},
        {"cylinder", Cylinder(2), 1.0, 5.0, 0, -0.25, -0.5, 0},
        {"torus, outer equator", Torus(R, r), 0.5, 0, 1 / (r * (R + r)), -0.5 * (1 / r + 1 / (R + r)), -1 / r,
         -1 / (R + r)},
        {"torus, inner equator", Torus(R, r), 0.5, kPi, -1 / (r * (R - r)), -0.5 * (1 / r - 1 / (R - r)), -1 / r,
         1 / (R - r)},
        {"torus, top", Torus(R, r), 0.5, kPi / 2, 0, -0.5 / r, -1 / r, 0},
        {"saddle, origin", Saddle(), 0, 0, -1, 0, -1, 1},
        {"saddle, off centre", Saddle(), 0.5, -0.3, sk, sh, sh - sroot, sh + sroot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceDerivatives d = At(c.s, c.u, c.v);
        EXPECT_NEAR(d.GaussianCurvature(), c.gauss, 1e-14);
        EXPECT_NEAR(d.MeanCurvature(), c.mean, 1e-14);
        double kMin, kMax;
        ASSERT_TRUE(d.PrincipalCurvatures(kMin, kMax));
        // At an umbilic the root of a rounded discriminant near 0 spreads the values by ~1e-8.
        const double tol = c.kMin == c.kMax ? 1e-7 : 1e-13;
        EXPECT_NEAR(kMin, c.kMin, tol);
        EXPECT_NEAR(kMax, c.kMax, tol);
        if (c.kMin == c.kMax) continue;
        // Principal directions: unit, counter-clockwise, orthogonal in space, with the normal
        // curvatures k1 and k2.
        KAM_Point2d d1, d2;
        d.PrincipalDirections(kMin, d1, kMax, d2);
        ASSERT_TRUE(d1.IsSet());
        ASSERT_TRUE(d2.IsSet());
        EXPECT_NEAR(d1.Length(), 1, 1e-15);
        EXPECT_NEAR(d2.Length(), 1, 1e-15);
        EXPECT_GE(d1.x, 0);
        EXPECT_GT(CrossProduct2d(d1, d2), 0);
        EXPECT_NEAR(d.NormalCurvature(d1), kMin, 1e-12);
        EXPECT_NEAR(d.NormalCurvature(d2), kMax, 1e-12);
        EXPECT_NEAR(DotProduct3d(d.TangentVector(d1), d.TangentVector(d2)), 0, 1e-12);
    }
}

TEST(SurfaceDerivatives, PrincipalDirectionsSpecialCases) {
    KAM_SurfaceDerivatives sphere = At(Linear(Sphere(2), 1, 0.5, 0, 1), 0.1, 0.4);
    KAM_Point2d d1, d2;
    sphere.PrincipalDirections(-0.5, d1, -0.5, d2);
    EXPECT_EQ(d1, KAM_Point2d(1, 0));
    // The direction of Sv*: perpendicular to Su in space.
    EXPECT_NEAR(DotProduct3d(sphere.TangentVector(d2), sphere.su), 0, 1e-14);
    EXPECT_NEAR(d2.Length(), 1, 1e-15);

    sphere.PrincipalDirections(-0.5, d1, U, d2);
    EXPECT_EQ(d1, KAM_UNSET_POINT2D);
    EXPECT_EQ(d2, KAM_UNSET_POINT2D);

    // A value that is no eigenvalue: unset, and the other direction is not turned. The direction of
    // the zero curvature comes from the first row, (-a12, a11 - k) = (0, -1/2), and its u is not negative.
    KAM_SurfaceDerivatives cyl = At(Cylinder(2), 0, 0);
    cyl.PrincipalDirections(7, d1, 0, d2);
    EXPECT_EQ(d1, KAM_UNSET_POINT2D);
    EXPECT_NEAR2D(d2, KAM_Point2d(0, -1), 1e-15);
    cyl.PrincipalDirections(0, d1, 7, d2);
    EXPECT_NEAR2D(d1, KAM_Point2d(0, -1), 1e-15);
    EXPECT_EQ(d2, KAM_UNSET_POINT2D);
    // With both found, the second is turned to make the pair counter-clockwise.
    cyl.PrincipalDirections(0, d1, -0.5, d2);
    EXPECT_NEAR2D(d2, KAM_Point2d(1, 0), 1e-15);
    // Nearly an umbilic but not exactly: the rows vanish and no direction is invented.
    sphere.PrincipalDirections(-0.5, d1, -0.5 + 1e-18, d2);
    EXPECT_FALSE(d1.IsSet() && d1.Length() < 0.5);
}

TEST(SurfaceDerivatives, NormalCurvatureInDirectionsAndAxes) {
    KAM_SurfaceDerivatives cyl = At(Cylinder(2), 0, 0);
    EXPECT_NEAR(cyl.NormalCurvature({1, 0}), -0.5, 1e-15);
    EXPECT_NEAR(cyl.NormalCurvature({0, 1}), 0, 1e-15);
    // Euler: k(theta) = k1 cos^2 + k2 sin^2 in the orthonormal principal frame (|Su| = 2, |Sv| = 1).
    const double t = 0.6;
    EXPECT_NEAR(cyl.NormalCurvature({std::cos(t) / 2, std::sin(t)}), -0.5 * std::cos(t) * std::cos(t), 1e-15);
    EXPECT_EQ(cyl.NormalCurvature({0, 0}), U);
    EXPECT_NEAR(cyl.NormalCurvatureAlongAxis(2), -0.5, 1e-15);
    EXPECT_NEAR(cyl.NormalCurvatureAlongAxis(3), 0, 1e-15);
    EXPECT_EQ(cyl.NormalCurvatureAlongAxis(1), U);  // the normal direction has no tangent part
    EXPECT_EQ(cyl.NormalCurvatureAlongAxis(4), U);
    EXPECT_EQ(cyl.NormalCurvatureAlongAxis(0), U);
    KAM_SurfaceDerivatives low({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(low.NormalCurvatureAlongAxis(1), U);
    EXPECT_EQ(low.MeanCurvature(), U);
    EXPECT_EQ(low.GaussianCurvature(), 0);
}

TEST(SurfaceDerivatives, NormalFallbacksAtSingularPoints) {
    struct Case {
        const char* name;
        Surface s;
        double u, v;
        KAM_Point3d axis;  // the normal up to its sign
    };
    const Case cases[] = {
        {"sphere pole: Su = 0", Sphere(2), 0.3, kPi / 2, {0, 0, 1}},
        {"(u^2, v^2): second derivatives",
         [](const Jet& u, const Jet& v) {
             return Jet3{u * u, v * v, Jet()};
         },
         0,
         0,
         {0, 0, 1}},
        {"(u^4, v): third derivatives",
         [](const Jet& u, const Jet& v) {
             return Jet3{u * u * u * u, v, Jet()};
         },
         0,
         0,
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceDerivatives d = At(c.s, c.u, c.v);
        EXPECT_FALSE(d.IsRegular());
        d.ComputeNormal();
        ASSERT_TRUE(d.normal.IsSet());
        EXPECT_NEAR(std::fabs(DotProduct3d(d.normal, c.axis)), 1, 1e-15);
        // No metric: the curvatures are unset, not numbers from a zero denominator.
        EXPECT_EQ(d.GaussianCurvature(), U);
        EXPECT_EQ(d.MeanCurvature(), U);
    }
    // Nothing left to take a normal from.
    KAM_SurfaceDerivatives flat = At(
        [](const Jet& u, const Jet& v) {
            return Jet3{u * u * u * u * u, v * v * v * v * v, Jet()};
        },
        0, 0);
    flat.ComputeNormal();
    EXPECT_EQ(flat.normal, KAM_UNSET_POINT);
    EXPECT_EQ(flat.NormalCurvature({1, 1}), U);
    KAM_Point2d d1, d2;
    flat.PrincipalDirections(0, d1, 1, d2);
    EXPECT_EQ(d1, KAM_UNSET_POINT2D);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    KAM_SurfaceDerivatives bad = At(Sphere(1), 0.2, 0.2);
    bad.su.x = nan;
    EXPECT_EQ(bad.GaussianCurvature(), U);
    EXPECT_EQ(bad.MeanCurvature(), U);
    EXPECT_EQ(bad.CubicFormNorm(), U);
    EXPECT_EQ(At(Sphere(1), 0.2, 0.2).NormalCurvature({nan, 0}), U);
}

TEST(SurfaceDerivatives, NormalDerivativesMatchFiniteDifferences) {
    const Surface s = Bumpy();
    const double u = 0.3, v = -0.2, h = 1e-5;
    auto rec = [&](double du, double dv) {
        KAM_SurfaceDerivatives d = At(s, u + du, v + dv);
        d.ComputeNormalDerivatives();
        d.ComputeSecondNormalDerivatives();
        d.ComputeThirdNormalDerivatives();
        return d;
    };
    const KAM_SurfaceDerivatives d = rec(0, 0);
    const KAM_SurfaceDerivatives pu = rec(h, 0), mu = rec(-h, 0), pv = rec(0, h), mv = rec(0, -h);
    const double s2 = 1 / (2 * h);
    struct Check {
        const char* name;
        KAM_Point3d analytic, fd;
    };
    const Check checks[] = {
        {"Nu", d.normalU, s2 * (pu.normal - mu.normal)},
        {"Nv", d.normalV, s2 * (pv.normal - mv.normal)},
        {"Nuu", d.normalUU, s2 * (pu.normalU - mu.normalU)},
        {"Nuv", d.normalUV, s2 * (pv.normalU - mv.normalU)},
        {"Nvu", d.normalUV, s2 * (pu.normalV - mu.normalV)},
        {"Nvv", d.normalVV, s2 * (pv.normalV - mv.normalV)},
        {"Nuuu", d.normalUUU, s2 * (pu.normalUU - mu.normalUU)},
        {"Nuuv", d.normalUUV, s2 * (pv.normalUU - mv.normalUU)},
        {"Nuvv", d.normalUVV, s2 * (pv.normalUV - mv.normalUV)},
        {"Nvvv", d.normalVVV, s2 * (pv.normalVV - mv.normalVV)},
        {"Nuvv via u", d.normalUVV, s2 * (pu.normalVV - mu.normalVV)},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR3D(c.analytic, c.fd, 1e-8);
    }
    // The normal stays unit and perpendicular to the surface.
    EXPECT_NEAR(DotProduct3d(d.normal, d.normalU), 0, 1e-15);
    EXPECT_NEAR(DotProduct3d(d.normal, d.su), 0, 1e-15);
    EXPECT_NEAR3D(d.NormalSecondDerivativeInDirections({1, 2}, {1, 2}),
                  d.normalUU + 4.0 * d.normalUV + 4.0 * d.normalVV, 1e-14);
}

TEST(SurfaceDerivatives, CubicFormIsTheGradientOfTheMeanCurvature) {
    const Surface s = Bumpy();
    const double u = 0.3, v = -0.2, h = 1e-5;
    auto mean = [&](double du, double dv) { return At(s, u + du, v + dv).MeanCurvature(); };
    const double hu = (mean(h, 0) - mean(-h, 0)) / (2 * h), hv = (mean(0, h) - mean(0, -h)) / (2 * h);
    KAM_SurfaceDerivatives d = At(s, u, v);
    d.ComputeFirstFundamentalForm();
    const double det = d.metricDet;
    const double grad2 = (d.metricG * hu * hu - 2 * d.metricF * hu * hv + d.metricE * hv * hv) / det;
    EXPECT_NEAR(d.CubicFormNorm(), std::sqrt(grad2), 1e-8);

    // A sphere has a parallel second form: no cubic form.
    KAM_SurfaceDerivatives sphere = At(Sphere(3), 0.4, 0.5);
    EXPECT_NEAR(sphere.CubicFormNorm(), 0, 1e-14);
    EXPECT_NEAR(sphere.CubicFormMean(), 0, 1e-14);
    KAM_SurfaceDerivatives two({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, -1});
    EXPECT_EQ(two.CubicFormMean(), U);
    EXPECT_EQ(two.CubicFormNorm(), U);
}

TEST(SurfaceDerivatives, InvariantUnderOrientedLinearReparametrization) {
    // u = 0.8 p + 0.3 q, v = -0.4 p + 1.1 q (determinant > 0); the point (0.3, -0.2) in (u, v).
    const double a = 0.8, b = 0.3, c = -0.4, e = 1.1;
    const double det = a * e - b * c;
    const double u = 0.3, v = -0.2;
    const double p = (e * u - b * v) / det, q = (-c * u + a * v) / det;
    KAM_SurfaceDerivatives d0 = At(Bumpy(), u, v);
    KAM_SurfaceDerivatives d1 = At(Linear(Bumpy(), a, b, c, e), p, q);
    EXPECT_NEAR3D(d0.point, d1.point, 1e-15);
    EXPECT_NEAR(d0.GaussianCurvature(), d1.GaussianCurvature(), 1e-13);
    EXPECT_NEAR(d0.MeanCurvature(), d1.MeanCurvature(), 1e-13);
    EXPECT_NEAR(d0.CubicFormNorm(), d1.CubicFormNorm(), 1e-12);
    EXPECT_NEAR(d0.CubicFormMean(), d1.CubicFormMean(), 1e-12);
    d0.ComputeCubicFormInvariants();
    d1.ComputeCubicFormInvariants();
    EXPECT_NEAR(d0.cubicHessianDet / d0.metricDet, d1.cubicHessianDet / d1.metricDet, 1e-12);
    EXPECT_NEAR(d0.NormalCurvatureAlongAxis(1), d1.NormalCurvatureAlongAxis(1), 1e-13);
    EXPECT_NEAR(d0.NormalCurvatureAlongAxis(3), d1.NormalCurvatureAlongAxis(3), 1e-13);
}

TEST(SurfaceDerivatives, DirectionalFormsAreTheDerivativesAlongALine) {
    const Surface s = Bumpy();
    const double u0 = 0.3, v0 = -0.2;
    const KAM_SurfaceDerivatives d = At(s, u0, v0);
    const KAM_Point2d dirs[] = {{1, 0}, {0, 1}, {0.6, -1.3}, {-2, 0.5}};
    for (const KAM_Point2d& a : dirs) {
        // The curve t -> S(u0 + a.u t, v0 + a.v t) as a jet in one variable.
        Jet tu = Jet::Constant(u0), tv = Jet::Constant(v0);
        tu.c[1][0] = a.x;
        tv.c[1][0] = a.y;
        const Jet3 line = s(tu, tv);
        auto deriv = [&](int k) {
            return KAM_Point3d(line.x.Partial(k, 0), line.y.Partial(k, 0), line.z.Partial(k, 0));
        };
        EXPECT_NEAR3D(d.SecondDerivativeInDirections(a, a), deriv(2), 1e-13);
        EXPECT_NEAR3D(d.ThirdDerivativeInDirections(a, a, a), deriv(3), 1e-13);
        EXPECT_NEAR3D(d.FourthDerivativeInDirections(a, a, a, a), deriv(4), 1e-12);
    }
    // Symmetric and linear in each argument.
    const KAM_Point2d a = dirs[2], b = dirs[3], c = {0.2, 0.9};
    EXPECT_NEAR3D(d.ThirdDerivativeInDirections(a, b, c), d.ThirdDerivativeInDirections(c, a, b), 1e-14);
    EXPECT_NEAR3D(d.FourthDerivativeInDirections(a, b, c, a), d.FourthDerivativeInDirections(c, a, a, b), 1e-13);
    EXPECT_NEAR3D(d.SecondDerivativeInDirections(a + b, c),
                  d.SecondDerivativeInDirections(a, c) + d.SecondDerivativeInDirections(b, c), 1e-14);
}

TEST(SurfaceDerivatives, RecordAccessAndComparison) {
    KAM_SurfaceDerivatives d = At(Bumpy(), 0.1, 0.2);
    EXPECT_EQ(d.Partial(1, 0), &d.su);
    EXPECT_EQ(d.Partial(1, 2), &d.suvv);
    EXPECT_EQ(d.Partial(2, 2), &d.suuvv);
    EXPECT_EQ(d.Partial(0, 4), &d.svvvv);
    d.normal = {0, 0, 1};
    EXPECT_EQ(d.Partial(0, 0), &d.normal);
    EXPECT_EQ(d.normal, KAM_UNSET_POINT);
    for (auto ij : {std::pair{3, 2}, std::pair{-1, 2}, std::pair{5, 0}}) {
        d.normal = {0, 0, 1};
        EXPECT_EQ(d.Partial(ij.first, ij.second), &d.normal);
        EXPECT_EQ(d.normal, KAM_UNSET_POINT);
    }

    // Set reads the flat array in the record's order; the point takes no part in comparison.
    double flat[45];
    for (int i = 0; i < 45; ++i) flat[i] = 0.5 * i - 3;
    KAM_SurfaceDerivatives a(4), b(4);
    a.Set(flat);
    EXPECT_EQ(a.suv, KAM_Point3d(flat[12], flat[13], flat[14]));
    EXPECT_EQ(a.svvvv, KAM_Point3d(flat[42], flat[43], flat[44]));
    b.Set(flat);
    b.point = {9, 9, 9};
    EXPECT_TRUE(a == b);
    b.suuvv.z += 1e-12;
    EXPECT_FALSE(a == b);
    // Partials above the order are not compared.
    KAM_SurfaceDerivatives l1(2), l2(2);
    l1.Set(flat);
    l2.Set(flat);
    l2.suuu = {1, 2, 3};
    EXPECT_TRUE(l1 == l2);
    EXPECT_EQ(l1.suuu, KAM_Point3d());  // not read beyond order 2
    EXPECT_FALSE(l1 == KAM_SurfaceDerivatives(3));
    EXPECT_EQ(KAM_SurfaceDerivatives(9).order, 4);
    EXPECT_EQ(KAM_SurfaceDerivatives(-2).order, -2);
    EXPECT_EQ(KAM_SurfaceDerivatives(KAM_Point3d(1, 2, 3)).TangentVector({1, 1}), KAM_Point3d());
}

}  // namespace
