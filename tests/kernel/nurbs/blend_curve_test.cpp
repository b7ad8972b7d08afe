// Tests of the blend curves: arc-length derivatives at both ends against the end records for every
// pair of orders, the leg lengths of the tangent forms, and bad input.
#include "kernel/nurbs/blend_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

struct Derivs {
    KAM_Point3d v[5];  // value, then derivatives 1 to 4
};

// Derivatives at the start of the Bezier span through q[0..n] on [0, 1], from forward differences.
Derivs BezierStartDerivatives(const KAM_Point3d* q, int n) {
    Derivs out;
    KAM_Point3d diff[10];
    for (int i = 0; i <= n; ++i) diff[i] = q[i];
    double factor = 1.0;
    out.v[0] = q[0];
    for (int k = 1; k <= 4 && k <= n; ++k) {
        for (int i = 0; i + k <= n; ++i) diff[i] = diff[i + 1] - diff[i];
        factor *= n - k + 1;
        out.v[k] = factor * diff[0];
    }
    return out;
}

// Derivatives by arc length (unit tangent, curvature vector and its first two arc-length
// derivatives) of a curve with the given parametric derivatives, via the inverse of s(t).
Derivs ArcLengthDerivatives(const Derivs& r) {
    const KAM_Point3d &r1 = r.v[1], &r2 = r.v[2], &r3 = r.v[3], &r4 = r.v[4];
    const double g1 = 2 * DotProduct3d(r1, r2);
    const double g2 = 2 * (DotProduct3d(r2, r2) + DotProduct3d(r1, r3));
    const double g3 = 2 * (3 * DotProduct3d(r2, r3) + DotProduct3d(r1, r4));
    const double s1 = std::sqrt(r1.SquaredLength());
    const double s2 = g1 / (2 * s1);
    const double s3 = (g2 / 2 - s2 * s2) / s1;
    const double s4 = (g3 / 2 - 3 * s2 * s3) / s1;
    const double t1 = 1 / s1;
    const double t2 = -s2 / std::pow(s1, 3);
    const double t3 = (3 * s2 * s2 - s1 * s3) / std::pow(s1, 5);
    const double t4 = (-15 * s2 * s2 * s2 + 10 * s1 * s2 * s3 - s1 * s1 * s4) / std::pow(s1, 7);
    Derivs x;
    x.v[0] = r.v[0];
    x.v[1] = t1 * r1;
    x.v[2] = (t1 * t1) * r2 + t2 * r1;
    x.v[3] = (t1 * t1 * t1) * r3 + (3 * t1 * t2) * r2 + t3 * r1;
    x.v[4] = std::pow(t1, 4) * r4 + (6 * t1 * t1 * t2) * r3 + (4 * t1 * t3 + 3 * t2 * t2) * r2 + t4 * r1;
    return x;
}

Derivs FromRecord(const KAM_CurveDerivatives& r) { return Derivs{{r.point, r.d1, r.d2, r.d3, r.d4}}; }

KAM_Point3d RandomPoint(std::mt19937& rng, double a) {
    std::uniform_real_distribution<double> u(-a, a);
    const double x = u(rng);
    const double y = u(rng);
    const double z = u(rng);
    return {x, y, z};
}

// A record of the given order: a first derivative of length 0.5 to 2, higher derivatives in a box.
KAM_CurveDerivatives RandomRecord(std::mt19937& rng, int order, const KAM_Point3d& at) {
    std::uniform_real_distribution<double> len(0.5, 2.0);
    KAM_Point3d d1 = RandomPoint(rng, 1.0);
    while (d1.SquaredLength() < 0.01) d1 = RandomPoint(rng, 1.0);
    const double l = len(rng);
    d1.Normalize();
    d1 *= l;
    KAM_CurveDerivatives r(at, d1, RandomPoint(rng, 2.0), RandomPoint(rng, 2.0), RandomPoint(rng, 2.0));
    r.order = order;
    return r;
}

KAM_Array<double> Factors(double scale, double ratio) {
    KAM_Array<double> f;
    f.Append(scale);
    for (int k = 0; k < 3; ++k) f.Append(ratio);
    return f;
}

void ControlPoints(const KAM_Curve3d_ptr& curve, KAM_Array<KAM_Point3d>& points) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve);
    ASSERT_NE(nurbs, nullptr);
    ASSERT_TRUE(nurbs->GetCVs(points));
}

// Each end of the curve matches its record by arc length to the record's order; with a negative
// scale factor the curve leaves against the record's sense, so odd orders flip.
void ExpectEndsMatch(const KAM_Curve3d_ptr& curve, const KAM_CurveDerivatives& start, const KAM_CurveDerivatives& end,
                     double startSign, double endSign) {
    KAM_Array<KAM_Point3d> p;
    ControlPoints(curve, p);
    const int n = p.GetCount() - 1;
    KAM_Point3d reversed[10];
    for (int i = 0; i <= n; ++i) reversed[i] = p[n - i];
    const Derivs curveStart = ArcLengthDerivatives(BezierStartDerivatives(&p[0], n));
    const Derivs curveEnd = ArcLengthDerivatives(BezierStartDerivatives(reversed, n));
    const Derivs recStart = ArcLengthDerivatives(FromRecord(start));
    const Derivs recEnd = ArcLengthDerivatives(FromRecord(end));
    for (int side = 0; side < 2; ++side) {
        const Derivs& c = side == 0 ? curveStart : curveEnd;
        const Derivs& r = side == 0 ? recStart : recEnd;
        const int order = side == 0 ? start.order : end.order;
        const double sign = side == 0 ? startSign : endSign;
        for (int k = 0; k <= order; ++k) {
            const KAM_Point3d expected = (k % 2 == 1 ? sign : 1.0) * r.v[k];
            const double scale = std::max(1.0, std::sqrt(expected.SquaredLength()));
            EXPECT_LE(std::sqrt((c.v[k] - expected).SquaredLength()), 1e-9 * scale)
                << "side " << side << " arc-length derivative " << k;
        }
    }
}

TEST(BlendCurve, ArcLengthDerivativesMatchEndRecordsForEveryOrderPair) {
    std::mt19937 rng(2301);
    std::uniform_real_distribution<double> scale(0.3, 2.0);
    std::uniform_real_distribution<double> ratio(0.2, 3.0);
    std::uniform_int_distribution<int> flag(0, 1);
    for (int d = 0; d <= 4; ++d)
        for (int e = 0; e <= 4; ++e)
            for (int trial = 0; trial < 120; ++trial) {
                SCOPED_TRACE(testing::Message() << "d " << d << " e " << e << " trial " << trial);
                const KAM_Point3d a = RandomPoint(rng, 5.0);
                const KAM_Point3d b = RandomPoint(rng, 5.0);
                const KAM_CurveDerivatives start = RandomRecord(rng, d, a);
                const KAM_CurveDerivatives end = RandomRecord(rng, e, b);
                // Every seventh case turns the start back against the chord; every fifth takes the
                // other root through a negative scale factor.
                const double s0 = (trial % 5 == 4 ? -1.0 : 1.0) * scale(rng);
                const double s1 = scale(rng);
                const double r0 = ratio(rng);
                const double r1 = ratio(rng);
                const bool project = flag(rng) == 1;
                KAM_CurveDerivatives first = start;
                if (trial % 7 == 6) first.d1 = -std::sqrt(first.d1.SquaredLength()) * (b - a).Normalize();
                KAM_Curve3d_ptr curve;
                ASSERT_TRUE(CreateBlendCurve(first, end, Factors(s0, r0), Factors(s1, r1), curve, project));
                const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve);
                ASSERT_NE(nurbs, nullptr);
                EXPECT_EQ(nurbs->Degree(), d + e + 1);
                EXPECT_EQ(nurbs->Count(), d + e + 2);
                EXPECT_EQ(curve->Domain().t0, 0.0);
                EXPECT_EQ(curve->Domain().t1, 1.0);
                ExpectEndsMatch(curve, first, end, s0 > 0 ? 1.0 : -1.0, 1.0);
            }
}

TEST(BlendCurve, EvaluationAgreesWithTheControlPolygon) {
    // The result is one Bezier span on [0, 1]: the curve's own derivatives at both ends equal the
    // control polygon's differences.
    std::mt19937 rng(77);
    const KAM_CurveDerivatives start = RandomRecord(rng, 3, {0, 0, 0});
    const KAM_CurveDerivatives end = RandomRecord(rng, 2, {4, 1, 0});
    KAM_Curve3d_ptr curve;
    ASSERT_TRUE(CreateBlendCurve(start, end, Factors(1, 1), Factors(1, 1), curve, false));
    KAM_Array<KAM_Point3d> p;
    ControlPoints(curve, p);
    const int n = p.GetCount() - 1;
    const Derivs d0 = BezierStartDerivatives(&p[0], n);
    double values[15];
    ASSERT_TRUE(curve->Evaluate(0.0, values, 4, 1));
    for (int k = 0; k <= 4; ++k) {
        const KAM_Point3d v{values[3 * k], values[3 * k + 1], values[3 * k + 2]};
        EXPECT_LE(std::sqrt((v - d0.v[k]).SquaredLength()), 1e-9 * std::max(1.0, std::sqrt(v.SquaredLength())));
    }
    EXPECT_LE(Distance3d(curve->PointAt(1.0, 0), end.point), 1e-12);
}

TEST(BlendCurve, ClosedFormsOfTheFirstLeg) {
    struct Case {
        const char* name;
        int d, e;
        KAM_Point3d t0, t1;  // end tangents (t1 into the blend)
        double scale;
        double leg0;  // expected first leg length at the start, chord length 3
    };
    const Case cases[] = {
        {"points only: a line", 0, 0, {1, 0, 0}, {1, 0, 0}, 1.0, 3.0},
        {"tangents along the chord", 1, 1, {2, 0, 0}, {-0.5, 0, 0}, 1.0, 1.0},
        {"tangent away from the chord", 1, 1, {-1, 0, 0}, {-1, 0, 0}, 1.0, 3.0},
        {"perpendicular tangent, scale 2", 1, 1, {0, 1, 0}, {-1, 0, 0}, 2.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveDerivatives start({0, 0, 0}, c.t0), end({3, 0, 0}, c.t1);
        start.order = c.d;
        end.order = c.e;
        KAM_Curve3d_ptr curve;
        ASSERT_TRUE(CreateBlendCurve(start, end, Factors(c.scale, 1), Factors(1, 1), curve, false));
        KAM_Array<KAM_Point3d> p;
        ControlPoints(curve, p);
        EXPECT_NEAR(Distance3d(p[0], p[1]), c.leg0, 1e-12);
        EXPECT_NEAR(Distance3d(p[p.GetCount() - 1], {3, 0, 0}), 0.0, 1e-15);
    }
}

TEST(BlendCurve, ProjectedChordIgnoresParallelTangents) {
    // Parallel tangents span no plane: the chord stays as it is, so projecting changes nothing.
    KAM_CurveDerivatives start({0, 0, 0}, {1, 0, 0}), end({3, 2, 1}, {-1, 0, 0});
    KAM_Curve3d_ptr plain, projected;
    ASSERT_TRUE(CreateBlendCurve(start, end, Factors(1, 1), Factors(1, 1), plain, false));
    ASSERT_TRUE(CreateBlendCurve(start, end, Factors(1, 1), Factors(1, 1), projected, true));
    KAM_Array<KAM_Point3d> a, b;
    ControlPoints(plain, a);
    ControlPoints(projected, b);
    for (int i = 0; i < a.GetCount(); ++i) EXPECT_EQ(a[i], b[i]);
}

TEST(BlendCurve, BadInputLeavesTheResultUntouched) {
    KAM_CurveDerivatives start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), end({3, 0, 0}, {-1, 0, 0});
    KAM_Array<double> shortList;
    shortList.Append(1.0);
    struct Case {
        const char* name;
        int d, e;
        bool shortStart;
    };
    const Case cases[] = {{"negative start order", -1, 1, false},
                          {"negative end order", 1, -1, false},
                          {"order above 4", 5, 1, false},
                          {"factor list shorter than the order", 2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveDerivatives s = start, e = end;
        s.order = c.d;
        e.order = c.e;
        KAM_Curve3d_ptr curve;
        ASSERT_TRUE(CreateBlendCurve(start, end, Factors(1, 1), Factors(1, 1), curve, false));
        const KAM_Curve3d* before = curve.Get();
        EXPECT_FALSE(CreateBlendCurve(s, e, c.shortStart ? shortList : Factors(1, 1), Factors(1, 1), curve, false));
        EXPECT_EQ(curve.Get(), before);
    }
}

// Symmetric planar ends: chord of length 1 along x, both tangents at phi to it on the same side.
void SymmetricEnds(double phi, KAM_CurveDerivatives& start, KAM_CurveDerivatives& end) {
    start = KAM_CurveDerivatives({0, 0, 0}, {std::cos(phi), std::sin(phi), 0});
    end = KAM_CurveDerivatives({1, 0, 0}, {-std::cos(phi), std::sin(phi), 0});
}

TEST(BlendCurveModes, SymmetricPlanarLegs) {
    struct Case {
        double degrees;
        bool ok;
    };
    const Case cases[] = {{10, true}, {30, true}, {45, true}, {60, true}, {70, false}, {85, false}};
    for (const Case& c : cases)
        for (int mode = 1; mode <= 2; ++mode) {
            SCOPED_TRACE(testing::Message() << c.degrees << " degrees, mode " << mode);
            const double phi = c.degrees * KAM_PI / 180;
            KAM_CurveDerivatives start, end;
            SymmetricEnds(phi, start, end);
            KAM_Curve3d_ptr curve;
            const bool ok =
                mode == 1 ? CreateBlendCurveMode1(start, end, curve) : CreateBlendCurveMode2(start, end, curve);
            ASSERT_EQ(ok, c.ok);
            if (!ok) {
                EXPECT_TRUE(curve.IsEmpty());
                continue;
            }
            KAM_Array<KAM_Point3d> p;
            ControlPoints(curve, p);
            ASSERT_EQ(p.GetCount(), 4);
            const double leg = 1.0 / (1.0 + 2.0 * std::cos(phi));
            EXPECT_NEAR(Distance3d(p[0], p[1]), leg, 1e-12);
            EXPECT_NEAR(Distance3d(p[3], p[2]), leg, 1e-12);
            // The legs run along the tangents.
            EXPECT_NEAR(DotProduct3d((p[1] - p[0]).Normalize(), start.d1), 1.0, 1e-12);
            EXPECT_NEAR(DotProduct3d((p[2] - p[3]).Normalize(), end.d1), 1.0, 1e-12);
        }
    KAM_CurveDerivatives start, end;
    SymmetricEnds(KAM_PI / 6, start, end);
    KAM_Curve3d_ptr curve;
    ASSERT_TRUE(CreateBlendCurveMode1(start, end, curve));
    KAM_Array<KAM_Point3d> p;
    ControlPoints(curve, p);
    EXPECT_NEAR(Distance3d(p[0], p[1]), (std::sqrt(3.0) - 1) / 2, 1e-12);
}

TEST(BlendCurveModes, EqualAnglesAndGeometricLegs) {
    // Random tangent ends, planar and not: the middle leg makes equal angles with both end legs in
    // both modes; mode 2 makes the legs a geometric progression; on planar data the modes agree.
    std::mt19937 rng(909);
    int nonPlanarMode1Differs = 0, solved = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const bool planar = trial % 2 == 0;
        // Tangents leaving towards the other end, so that most configurations have a solution.
        KAM_Point3d t0 = RandomPoint(rng, 0.7);
        KAM_Point3d t1 = RandomPoint(rng, 0.7);
        t0.x = 1.0;
        t1.x = -1.0;
        if (planar) t0.z = t1.z = 0;
        KAM_Point3d c = RandomPoint(rng, 1.0);
        c.z = planar ? 0.0 : c.z;
        c.x = std::fabs(c.x) + 1.0;
        KAM_CurveDerivatives s1({0, 0, 0}, t0), e1(c, t1);
        KAM_CurveDerivatives s2 = s1, e2 = e1;
        KAM_Curve3d_ptr a, b;
        const bool okA = CreateBlendCurveMode1(s1, e1, a);
        const bool okB = CreateBlendCurveMode2(s2, e2, b);
        if (!okA || !okB) continue;
        ++solved;
        KAM_Array<KAM_Point3d> pa, pb;
        ControlPoints(a, pa);
        ControlPoints(b, pb);
        const KAM_Point3d u0 = t0 * (1 / std::sqrt(t0.SquaredLength()));
        const KAM_Point3d u1 = -t1 * (1 / std::sqrt(t1.SquaredLength()));
        for (const KAM_Array<KAM_Point3d>* p : {&pa, &pb}) {
            const KAM_Point3d mid = (*p)[2] - (*p)[1];
            EXPECT_NEAR(DotProduct3d(u0, mid), DotProduct3d(u1, mid), 1e-9 * (1 + mid.SquaredLength()));
        }
        const double l0 = Distance3d(pb[0], pb[1]), l1 = Distance3d(pb[1], pb[2]), l2 = Distance3d(pb[2], pb[3]);
        EXPECT_NEAR(l1 * l1, l0 * l2, 1e-9 * (1 + l1 * l1));
        double gap = 0;
        for (int i = 0; i < 4; ++i) gap = std::max(gap, Distance3d(pa[i], pb[i]));
        if (planar)
            EXPECT_LE(gap, 1e-9);
        else if (gap > 1e-6)
            ++nonPlanarMode1Differs;
    }
    EXPECT_GT(solved, 80);
    EXPECT_GT(nonPlanarMode1Differs, 0);
}

TEST(BlendCurveModes, StraightAndFailingConfigurations) {
    struct Case {
        const char* name;
        KAM_Point3d t0, t1, end;
        int order;
        bool ok;
    };
    const Case cases[] = {
        {"collinear along the chord", {1, 0, 0}, {-2, 0, 0}, {3, 0, 0}, 1, true},
        {"collinear against the chord", {-1, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1, false},
        {"parallel tangents beside the chord", {1, 0, 0}, {-1, 0, 0}, {3, 1, 0}, 1, false},
        {"point records", {1, 0, 0}, {-1, 0, 0}, {3, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode = 1; mode <= 2; ++mode) {
            KAM_CurveDerivatives start({0, 0, 0}, c.t0), end(c.end, c.t1);
            start.order = end.order = c.order;
            KAM_Curve3d_ptr curve;
            const bool ok =
                mode == 1 ? CreateBlendCurveMode1(start, end, curve) : CreateBlendCurveMode2(start, end, curve);
            ASSERT_EQ(ok, c.ok);
            if (!ok) continue;
            KAM_Array<KAM_Point3d> p;
            ControlPoints(curve, p);
            for (int i = 0; i < 4; ++i) EXPECT_LE(Distance3d(p[i], {double(i), 0, 0}), 1e-12);
        }
    }
}

}  // namespace
