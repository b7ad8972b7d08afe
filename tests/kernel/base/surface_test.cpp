// Tests of KAM_Surface's shared evaluators, normal and its derivatives, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/bspline_rules.h"
#include "kernel/base/surface.h"

#include "tests/support/test_util.h"

namespace {

// Derivative k of cos and sin.
double CosD(double t, int k) {
    switch (k % 4) {
        case 0: return std::cos(t);
        case 1: return -std::sin(t);
        case 2: return -std::cos(t);
        default: return std::sin(t);
    }
}
double SinD(double t, int k) { return CosD(t, k + 3); }

using kam_bspline::PartialIndex;

KAM_Point3d At(const double* values, int a, int b) {
    const double* p = values + 3 * PartialIndex(a, b);
    return {p[0], p[1], p[2]};
}

// An iso curve that only remembers where it was taken.
class IsoRecord : public KAM_Curve3d {
    KAM_DECLARE_KIND(IsoRecord, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    IsoRecord(int d, double w) : direction(d), parameter(w) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new IsoRecord(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {0, 1}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Evaluate(double, double*, int, int) const override { return false; }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
    int direction;
    double parameter;
};

// Test kinds supply only their own operations, so every check runs through the shared behaviour.
// Each refuses parameters outside its domains and remembers what it was last asked.
class TestSurface : public KAM_Surface {
public:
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
        lastOrder = n;
        lastSideU = sideU;
        lastSideV = sideV;
        if (!(u >= domain[0].Min() && u <= domain[0].Max() && v >= domain[1].Min() && v <= domain[1].Max()))
            return false;
        for (int t = 0; t <= n; ++t)
            for (int b = 0; b <= t; ++b) {
                const KAM_Point3d p = Partial(u, v, t - b, b);
                double* o = out + 3 * PartialIndex(t - b, b);
                o[0] = p.x;
                o[1] = p.y;
                o[2] = p.z;
            }
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int d, double w, KAM_Curve3d_ptr& out) const override {
        out = new IsoRecord(d, w);
        return true;
    }
    virtual KAM_Point3d Partial(double u, double v, int a, int b) const = 0;

    KAM_Interval domain[2] = {{-10, 10}, {-10, 10}};
    mutable int lastOrder = -100, lastSideU = -100, lastSideV = -100;
};

// ((R + r cos v) cos u, (R + r cos v) sin u, r sin v): outward unit normal
// (cos u cos v, sin u cos v, sin v), every partial of S and N in closed form.
class TestTorus : public TestSurface {
    KAM_DECLARE_KIND(TestTorus, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    TestTorus(double big, double small) : R(big), r(small) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new TestTorus(*this)); }
    KAM_Point3d Partial(double u, double v, int a, int b) const override {
        const double radial = (b == 0 ? R : 0.0) + r * CosD(v, b);
        return {radial * CosD(u, a), radial * SinD(u, a), a == 0 ? r * SinD(v, b) : 0.0};
    }
    KAM_Point3d NormalPartial(double u, double v, int a, int b) const {
        return {CosD(u, a) * CosD(v, b), SinD(u, a) * CosD(v, b), a == 0 ? SinD(v, b) : 0.0};
    }
    double R, r;
};

// Each coordinate a sum of terms c u^p v^q.
struct Monomial {
    int coordinate;
    double c;
    int p, q;
};
class PolynomialSurface : public TestSurface {
    KAM_DECLARE_KIND(PolynomialSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    explicit PolynomialSurface(std::vector<Monomial> terms) : m_terms(std::move(terms)) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new PolynomialSurface(*this)); }
    KAM_Point3d Partial(double u, double v, int a, int b) const override {
        double xyz[3] = {0, 0, 0};
        for (const Monomial& m : m_terms) {
            if (a > m.p || b > m.q) continue;
            double c = m.c;
            for (int i = 0; i < a; ++i) c *= m.p - i;
            for (int i = 0; i < b; ++i) c *= m.q - i;
            xyz[m.coordinate] += c * std::pow(u, m.p - a) * std::pow(v, m.q - b);
        }
        return {xyz[0], xyz[1], xyz[2]};
    }

private:
    std::vector<Monomial> m_terms;
};

// A skewed, non-orthogonal parametrization with every derivative up to order 4 alive.
PolynomialSurface Skewed() {
    return PolynomialSurface({{0, 1, 1, 0},
                              {0, 0.3, 0, 1},
                              {0, 0.1, 1, 1},
                              {1, 1, 0, 1},
                              {1, 0.2, 2, 0},
                              {2, 0.5, 1, 2},
                              {2, 0.3, 3, 0},
                              {2, -0.2, 0, 3},
                              {2, 0.1, 2, 2},
                              {2, 0.05, 4, 0}});
}

TEST(SurfaceEvaluators, MatchTheKindsEvaluationAndPassSidesThrough) {
    const TestTorus torus(3, 1);
    const double u = 0.7, v = -1.2;
    KAM_Point3d s, su, sv, suu, suv, svv;
    ASSERT_TRUE(torus.Ev2Der(u, v, s, su, sv, suu, suv, svv, 1, 0));
    EXPECT_EQ(torus.lastOrder, 2);
    EXPECT_EQ(torus.lastSideU, 1);
    EXPECT_EQ(torus.lastSideV, 0);
    EXPECT_NEAR3D(s, torus.Partial(u, v, 0, 0), 1e-15);
    EXPECT_NEAR3D(su, torus.Partial(u, v, 1, 0), 1e-15);
    EXPECT_NEAR3D(sv, torus.Partial(u, v, 0, 1), 1e-15);
    EXPECT_NEAR3D(suu, torus.Partial(u, v, 2, 0), 1e-15);
    EXPECT_NEAR3D(suv, torus.Partial(u, v, 1, 1), 1e-15);
    EXPECT_NEAR3D(svv, torus.Partial(u, v, 0, 2), 1e-15);

    KAM_Point3d p1, d1u, d1v;
    ASSERT_TRUE(torus.Ev1Der(u, v, p1, d1u, d1v, 0, 1));
    EXPECT_EQ(torus.lastOrder, 1);
    EXPECT_EQ(torus.lastSideV, 1);
    EXPECT_NEAR3D(d1u, su, 1e-15);
    EXPECT_NEAR3D(d1v, sv, 1e-15);
    KAM_Point3d p0;
    ASSERT_TRUE(torus.EvPoint(u, v, p0, 0, 0));
    EXPECT_EQ(torus.lastOrder, 0);
    EXPECT_NEAR3D(p0, s, 1e-15);
    EXPECT_NEAR3D(torus.PointAt(u, v, 0, 0), s, 1e-15);

    // The first partials against central differences of the point.
    const double h = 1e-5;
    const KAM_Point3d fdU = (torus.PointAt(u + h, v, 0, 0) - torus.PointAt(u - h, v, 0, 0)) * (0.5 / h);
    const KAM_Point3d fdV = (torus.PointAt(u, v + h, 0, 0) - torus.PointAt(u, v - h, 0, 0)) * (0.5 / h);
    EXPECT_NEAR3D(fdU, su, 1e-8);
    EXPECT_NEAR3D(fdV, sv, 1e-8);
}

TEST(SurfaceEvaluators, FailedEvaluationGivesUnsetOutputs) {
    const TestTorus torus(3, 1);
    KAM_Point3d s(1, 2, 3), su(1, 2, 3), sv(1, 2, 3), suu(1, 2, 3), suv(1, 2, 3), svv(1, 2, 3);
    EXPECT_FALSE(torus.EvPoint(20, 0, s, 0, 0));
    EXPECT_EQ(s, KAM_UNSET_POINT);
    s = KAM_Point3d(1, 2, 3);
    EXPECT_FALSE(torus.Ev1Der(0, 20, s, su, sv, 0, 0));
    EXPECT_EQ(s, KAM_UNSET_POINT);
    EXPECT_EQ(su, KAM_UNSET_POINT);
    EXPECT_EQ(sv, KAM_UNSET_POINT);
    s = su = sv = KAM_Point3d(1, 2, 3);
    EXPECT_FALSE(torus.Ev2Der(20, 20, s, su, sv, suu, suv, svv, 0, 0));
    for (const KAM_Point3d& p : {s, su, sv, suu, suv, svv}) EXPECT_EQ(p, KAM_UNSET_POINT);
    EXPECT_EQ(torus.PointAt(20, 0, 0, 0), KAM_UNSET_POINT);
    EXPECT_EQ(torus.DerivativesAt(20, 0, 2, 0, 0).order, -1);
}

TEST(SurfaceEvaluators, DerivativeRecordKeepsAtMostOrderFour) {
    const TestTorus torus(3, 1);
    const double u = 0.4, v = 2.1;
    const KAM_SurfaceDerivatives record = torus.DerivativesAt(u, v, 5, 1, 1);
    EXPECT_EQ(torus.lastOrder, 5);  // 21 vectors asked of the kind
    ASSERT_EQ(record.order, 4);
    EXPECT_NEAR3D(record.point, torus.Partial(u, v, 0, 0), 1e-15);
    EXPECT_NEAR3D(record.suv, torus.Partial(u, v, 1, 1), 1e-15);
    EXPECT_NEAR3D(record.suuv, torus.Partial(u, v, 2, 1), 1e-15);
    EXPECT_NEAR3D(record.suvvv, torus.Partial(u, v, 1, 3), 1e-15);
    EXPECT_NEAR3D(record.svvvv, torus.Partial(u, v, 0, 4), 1e-15);

    // Orders beyond the stack buffer take the heap path and still fill the record.
    const KAM_SurfaceDerivatives high = torus.DerivativesAt(u, v, 11, 0, 0);
    EXPECT_EQ(torus.lastOrder, 11);
    EXPECT_EQ(high.order, 4);
    EXPECT_NEAR3D(high.suuuu, torus.Partial(u, v, 4, 0), 1e-15);

    torus.lastOrder = -100;
    EXPECT_EQ(torus.DerivativesAt(u, v, -1, 0, 0).order, -1);
    EXPECT_EQ(torus.lastOrder, -100);  // nothing evaluated

    // The record's curvature is the torus's: K = cos v / (r (R + r cos v)).
    KAM_SurfaceDerivatives two = torus.DerivativesAt(u, v, 2, 0, 0);
    two.ComputeFirstFundamentalForm();
    two.ComputeSecondFundamentalForm();
    // The Gaussian curvature does not depend on the choice of normal.
    EXPECT_NEAR(two.GaussianCurvature(), std::cos(v) / (1 * (3 + std::cos(v))), 1e-12);
}

TEST(SurfaceNormal, ClosedForms) {
    const PolynomialSurface plane({{0, 1, 1, 0}, {1, 1, 0, 1}});
    const PolynomialSurface swapped({{0, 1, 0, 1}, {1, 1, 1, 0}});
    for (double u : {-1.0, 0.0, 2.5})
        for (double v : {-3.0, 0.5}) {
            EXPECT_NEAR3D(plane.NormalAt(u, v, 0, 0), KAM_Point3d(0, 0, 1), 0);
            EXPECT_NEAR3D(swapped.NormalAt(u, v, 0, 0), KAM_Point3d(0, 0, -1), 0);
        }
    const TestTorus torus(3, 1);
    EXPECT_NEAR3D(torus.NormalAt(0.3, 0.9, 0, 0), torus.NormalPartial(0.3, 0.9, 0, 0), 1e-15);
    // Su vanishes on a line of the polynomial (u^2, v, 0) at u = 0: the zero vector, not a NaN.
    const PolynomialSurface pinched({{0, 1, 2, 0}, {1, 1, 0, 1}});
    EXPECT_EQ(pinched.NormalAt(0, 0.5, 0, 0), KAM_Point3d(0, 0, 0));
}

TEST(SurfaceParameters, ParameterBoxAndBoundarySides) {
    TestTorus torus(3, 1);
    torus.domain[0] = {0, 2};
    torus.domain[1] = {5, 3};  // stored reversed
    KAM_Point2d lower, upper;
    torus.ParameterBox(lower, upper);
    EXPECT_NEAR2D(lower, KAM_Point2d(0, 3), 0);
    EXPECT_NEAR2D(upper, KAM_Point2d(2, 5), 0);

    // side, direction held fixed, parameter (t0 / t1 as stored).
    struct Case {
        int side, direction;
        double parameter;
    };
    for (const Case& c : {Case{0, 1, 5}, Case{1, 0, 2}, Case{2, 1, 3}, Case{3, 0, 0}, Case{7, 1, 3}, Case{-5, 1, 3}}) {
        KAM_Curve3d_ptr curve;
        ASSERT_TRUE(torus.BoundaryCurve(c.side, curve)) << c.side;
        const IsoRecord* iso = KAM_KindCast<IsoRecord>(curve);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(iso->direction, c.direction) << c.side;
        EXPECT_EQ(iso->parameter, c.parameter) << c.side;
    }
    KAM_Curve3d_ptr none;
    EXPECT_FALSE(torus.BoundaryCurve(-1, none));
    EXPECT_FALSE(none);
}

TEST(SurfaceParameters, IsoCurveWithoutNurbsFormAnswersFalse) {
    const TestTorus torus(3, 1);
    KAM_Ptr<KAM_NurbsCurve3d> out;
    EXPECT_FALSE(torus.IsoCurveAsNurbs(0, 0.5, out));
    EXPECT_FALSE(torus.BoundaryCurveAsNurbs(2, out));
    EXPECT_FALSE(torus.BoundaryCurveAsNurbs(-1, out));
    EXPECT_FALSE(out);
}

// Fills S of order n + 1 at (u, v) and N of order n from it.
bool NormalJet(const TestSurface& s, double u, double v, int n, double* S, double* N) {
    return s.Evaluate(u, v, S, n + 1, 0, 0) && SurfaceNormalDerivatives(S, N, n);
}

TEST(SurfaceNormalDerivatives, TorusClosedFormToOrderThree) {
    const TestTorus torus(3, 1.25);
    double S[3 * 15], N[3 * 10];
    for (double u : {0.2, 1.9, -2.6})
        for (double v : {-0.8, 0.4, 2.9}) {
            ASSERT_TRUE(NormalJet(torus, u, v, 3, S, N));
            for (int t = 0; t <= 3; ++t)
                for (int b = 0; b <= t; ++b)
                    EXPECT_NEAR3D(At(N, t - b, b), torus.NormalPartial(u, v, t - b, b), 1e-12)
                        << "u derivatives " << t - b << ", v derivatives " << b;
        }
    // On a sphere of radius R (the torus with R = 0) Nu = Su / R and Nv = Sv / R.
    const TestTorus sphere(0, 2);
    ASSERT_TRUE(NormalJet(sphere, 0.7, 0.3, 1, S, N));
    EXPECT_NEAR3D(At(N, 1, 0), At(S, 1, 0) * 0.5, 1e-14);
    EXPECT_NEAR3D(At(N, 0, 1), At(S, 0, 1) * 0.5, 1e-14);
}

TEST(SurfaceNormalDerivatives, SkewedSurfaceAgainstFiniteDifferences) {
    const PolynomialSurface skewed = Skewed();
    const double u = 0.35, v = -0.6, h = 1e-5;
    double S[3 * 15], N[3 * 10], Sp[3 * 15], Np[3 * 10], Sm[3 * 15], Nm[3 * 10];
    ASSERT_TRUE(NormalJet(skewed, u, v, 3, S, N));
    // Unit length and orthogonality to the tangent plane.
    EXPECT_NEAR(At(N, 0, 0).SquaredLength(), 1.0, 1e-14);
    EXPECT_NEAR(DotProduct3d(At(N, 0, 0), At(S, 1, 0)), 0.0, 1e-14);
    // Each partial of order t + 1 is the central difference of partials of order t.
    for (int dir = 0; dir < 2; ++dir) {
        const double du = dir == 0 ? h : 0, dv = dir == 1 ? h : 0;
        ASSERT_TRUE(NormalJet(skewed, u + du, v + dv, 2, Sp, Np));
        ASSERT_TRUE(NormalJet(skewed, u - du, v - dv, 2, Sm, Nm));
        for (int t = 0; t <= 2; ++t)
            for (int b = 0; b <= t; ++b) {
                const int a = t - b;
                const KAM_Point3d fd = (At(Np, a, b) - At(Nm, a, b)) * (0.5 / h);
                const KAM_Point3d exact = dir == 0 ? At(N, a + 1, b) : At(N, a, b + 1);
                EXPECT_NEAR3D(fd, exact, 1e-6) << "direction " << dir << ", partial (" << a << ", " << b << ")";
            }
    }
}

TEST(SurfaceNormalDerivatives, DegenerateAndEmptyOrders) {
    // (u + v, u + v, 0): Su and Sv parallel.
    const PolynomialSurface flat({{0, 1, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}});
    double S[3 * 6], N[3 * 3] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    ASSERT_TRUE(flat.Evaluate(0.1, 0.2, S, 2, 0, 0));
    EXPECT_FALSE(SurfaceNormalDerivatives(S, N, 1));
    for (double x : N) EXPECT_EQ(x, 7);
    EXPECT_TRUE(SurfaceNormalDerivatives(S, N, -1));
    for (double x : N) EXPECT_EQ(x, 7);
}

}  // namespace
