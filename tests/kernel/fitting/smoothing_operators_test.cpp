// Tests of the curve and surface smoothing operators: the blend, kept ends and edges, fairing energy,
// edge version, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/fitting/smoothing_operators.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/control_point_relaxation.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

std::vector<KAM_Point3d> ControlPoints(const KAM_Curve3d_ptr& curve) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve.Get());
    std::vector<KAM_Point3d> out;
    if (!nurbs) return out;
    for (int i = 0; i < nurbs->Count(); ++i) {
        KAM_Point3d p;
        EXPECT_TRUE(nurbs->GetCV(i, p));
        out.push_back(p);
    }
    return out;
}

// The fairing energy of a control polygon: the sum of its squared second differences.
double Energy(const std::vector<KAM_Point3d>& p) {
    double e = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) e += (p[i - 1] - p[i] * 2.0 + p[i + 1]).SquaredLength();
    return e;
}

// A noisy cubic over 8 spans.
KAM_NurbsCurve3d_ptr NoisyCurve(std::mt19937& rng) { return RandomCurve3d(rng, 3, 8, false); }

KAM_Curve3dSmoothOperator_ptr Operator(const KAM_Curve3d_ptr& curve, double weight) {
    KAM_Curve3dSmoothOperator_ptr op = KAM_Curve3dSmoothOperator_ptr::Adopt(new KAM_Curve3dSmoothOperator());
    op->SetCurve(curve);
    op->FairingWeights[0] = weight;
    op->FairingWeights[2] = weight;
    return op;
}

}  // namespace

TEST(Curve3dSmoothOperator, FactorBlendsControlPointsLinearly) {
    std::mt19937 rng(103);
    const KAM_Curve3d_ptr curve(NoisyCurve(rng).Get());
    KAM_Curve3dSmoothOperator_ptr op = Operator(curve, 0.1);
    ASSERT_TRUE(op->Smooth());
    const std::vector<KAM_Point3d> input = ControlPoints(curve), smoothed = ControlPoints(op->SmoothedCurveRef());
    ASSERT_EQ(input.size(), smoothed.size());
    for (double f : {0.0, 0.37, 1.0}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(op->ApplyFactor(f));
        const std::vector<KAM_Point3d> r = ControlPoints(op->ResultCurve());
        ASSERT_EQ(r.size(), input.size());
        for (size_t i = 0; i < r.size(); ++i) {
            if (f == 0.0) {
                EXPECT_EQ(Dist(r[i], input[i]), 0.0);
            }
            if (f == 1.0) {
                EXPECT_EQ(Dist(r[i], smoothed[i]), 0.0);
            }
            EXPECT_NEAR(Dist(r[i], input[i] * (1 - f) + smoothed[i] * f), 0.0, 1e-12);
        }
    }
}

TEST(Curve3dSmoothOperator, KeptEndsAreBitIdentical) {
    struct Case {
        const char* name;
        bool startPoint, endTangent, copyRows;
        int keptStart, keptEnd;
    };
    const Case cases[] = {{"start point and end tangent", true, true, false, 1, 1},
                          {"with the tangent rows", true, true, true, 1, 2},
                          {"end tangent only", false, true, true, 0, 2}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr curve(NoisyCurve(rng).Get());
        KAM_Curve3dSmoothOperator_ptr op = Operator(curve, 0.5);
        op->KeepStartPoint = c.startPoint;
        op->KeepEndTangent = c.endTangent;
        op->CopyTangentRows = c.copyRows;
        ASSERT_TRUE(op->Smooth());
        const std::vector<KAM_Point3d> a = ControlPoints(curve), b = ControlPoints(op->SmoothedCurveRef());
        ASSERT_EQ(a.size(), b.size());
        const int n = int(a.size());
        for (int i = 0; i < c.keptStart; ++i)
            EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z) << i;
        for (int i = n - c.keptEnd; i < n; ++i)
            EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z) << i;
        // The smoothing changed the rest.
        EXPECT_GT(Dist(a[n / 2], b[n / 2]), 1e-6);
    }
}

TEST(Curve3dSmoothOperator, FairingEnergyNeverGrows) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> weight(0.001, 2.0);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const KAM_Curve3d_ptr curve(NoisyCurve(rng).Get());
        const double w = weight(rng);
        KAM_Curve3dSmoothOperator_ptr op = Operator(curve, w);
        op->KeepStartPoint = trial % 2 == 0;
        op->KeepEndTangent = trial % 3 == 0;
        ASSERT_TRUE(op->Smooth());
        EXPECT_LE(Energy(ControlPoints(op->SmoothedCurveRef())), Energy(ControlPoints(curve)) * (1 + 1e-12));
    }
}

TEST(Curve3dSmoothOperator, BothEndsKeptWithFullEdgeInfluenceGiveTheEdgeVersion) {
    std::mt19937 rng(31);
    const KAM_NurbsCurve3d_ptr nurbs = NoisyCurve(rng);
    KAM_Curve3dSmoothOperator_ptr op = Operator(KAM_Curve3d_ptr(nurbs.Get()), 0.3);
    op->KeepStartTangent = op->KeepEndTangent = true;
    op->CopyTangentRows = true;
    op->EdgeInfluence = 1.0;
    ASSERT_TRUE(op->Smooth());
    KAM_NurbsCurve3d_ptr edge = CopyNurbsCurve3d(*nurbs);
    ASSERT_TRUE(RelaxInteriorControlPoints(edge, 2, 2));
    const std::vector<KAM_Point3d> a = ControlPoints(KAM_Curve3d_ptr(edge.Get())),
                                   b = ControlPoints(op->SmoothedCurveRef());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Dist(a[i], b[i]), 0.0) << i;
}

TEST(Curve3dSmoothOperator, MeasuredDeviationIsTheLargestGapAtTheSamples) {
    std::mt19937 rng(55);
    const KAM_Curve3d_ptr curve(NoisyCurve(rng).Get());
    KAM_Curve3dSmoothOperator_ptr op = Operator(curve, 0.2);
    op->MeasureDeviation = true;
    ASSERT_TRUE(op->Smooth());
    ASSERT_TRUE(op->ApplyFactor(0.6));
    // The gap is measured from each sample of either curve to the other, by projection from the
    // sample's own parameter: at least the true distance, at most the gap at equal parameters.
    const KAM_Curve3d_ptr r = op->ResultCurve();
    double nearest = 0, sameParameter = 0;
    for (int i = 0; i < op->SampleParameters.GetCount(); ++i) {
        const double t = op->SampleParameters[i];
        const KAM_Point3d p = curve->PointAt(t, 0), q = r->PointAt(t, 0);
        nearest = std::max({nearest, BruteForceCurveDistance(*r, p), BruteForceCurveDistance(*curve, q)});
        sameParameter = std::max(sameParameter, Dist(p, q));
    }
    EXPECT_GE(op->MaxDeviation, nearest - 1e-6);
    EXPECT_LE(op->MaxDeviation, sameParameter + 1e-12);
    EXPECT_GT(op->MaxDeviation, 0.01);
    EXPECT_NEAR(Dist(op->InputPointAtMax, op->ResultPointAtMax), op->MaxDeviation, 1e-12);
}

// After a good run, an input that cannot be smoothed leaves no result of the earlier one.
TEST(Curve3dSmoothOperator, UnusableInputFailsAndClears) {
    std::mt19937 rng(3);
    const KAM_Curve3d_ptr good(NoisyCurve(rng).Get());
    KAM_ObjectArray<KAM_Point3d> corners;
    corners.Append(KAM_Point3d(0, 0, 0));
    corners.Append(KAM_Point3d(1, 0, 0));
    corners.Append(KAM_Point3d(1, 1, 0));
    const KAM_Curve3d_ptr polyline = KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(corners));
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    struct Case {
        const char* name;
        KAM_Curve3d_ptr curve;
    };
    const Case cases[] = {{"empty", KAM_Curve3d_ptr()}, {"not NURBS", polyline}, {"invalid NURBS", invalid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve3dSmoothOperator_ptr op = Operator(good, 0.1);
        ASSERT_TRUE(op->Smooth());
        ASSERT_TRUE(op->ApplyFactor(0.5));
        op->SetCurve(c.curve);
        EXPECT_FALSE(op->Smooth());
        EXPECT_FALSE(op->SmoothedCurveRef());
        EXPECT_FALSE(op->ResultCurve());
        EXPECT_FALSE(op->ApplyFactor(0.5));
        EXPECT_FALSE(op->ResultCurve());
    }
    KAM_Curve3dSmoothOperator_ptr op = Operator(good, 0.1);
    ASSERT_TRUE(op->Smooth());
    EXPECT_FALSE(op->ApplyFactor(kNaN));
    EXPECT_FALSE(op->ResultCurve());
}

namespace {

// A bicubic over 5 x 5 spans with a noisy height.
KAM_NurbsSurface_ptr NoisySurface(std::mt19937& rng) {
    std::uniform_real_distribution<double> z(-0.3, 0.3);
    std::vector<double> heights;
    for (int k = 0; k < 64; ++k) heights.push_back(z(rng));
    const std::vector<double> knots = ClampedKnots(3, 5);
    return query_geometry::MakeSurface(3, 3, knots, knots,
                                       [&](int i, int j) { return KAM_Point3d(i, j, heights[size_t(i * 8 + j)]); });
}

KAM_Matrix<KAM_Point3d> Net(const KAM_Surface_ptr& surface) {
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(surface.Get());
    KAM_Matrix<KAM_Point3d> net;
    if (!s || !net.SetSize(s->Count(0), s->Count(1))) return net;
    for (int i = 0; i < s->Count(0); ++i)
        for (int j = 0; j < s->Count(1); ++j) EXPECT_TRUE(s->GetCV(i, j, net(i, j)));
    return net;
}

double NetEnergy(const KAM_Matrix<KAM_Point3d>& p) {
    double e = 0;
    for (int i = 0; i < p.Rows(); ++i)
        for (int j = 0; j < p.Columns(); ++j) {
            if (i > 0 && i + 1 < p.Rows()) e += (p(i - 1, j) - p(i, j) * 2.0 + p(i + 1, j)).SquaredLength();
            if (j > 0 && j + 1 < p.Columns()) e += (p(i, j - 1) - p(i, j) * 2.0 + p(i, j + 1)).SquaredLength();
        }
    return e;
}

KAM_SurfaceSmoothOperator_ptr SurfaceOperator(const KAM_Surface_ptr& surface, double weight) {
    KAM_SurfaceSmoothOperator_ptr op = KAM_SurfaceSmoothOperator_ptr::Adopt(new KAM_SurfaceSmoothOperator());
    op->SetSurface(surface);
    op->FairingWeights[0][0] = op->FairingWeights[0][1] = weight;
    return op;
}

}  // namespace

TEST(SurfaceSmoothOperator, FactorBlendsAndKeptEdgesStayExact) {
    std::mt19937 rng(61);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const KAM_Surface_ptr surface(NoisySurface(rng).Get());
        KAM_SurfaceSmoothOperator_ptr op = SurfaceOperator(surface, 0.05 + 0.1 * trial);
        for (int e = 0; e < 4; ++e) op->KeepEdgePoints[e] = true;
        op->KeepEdgeTangents[0] = trial % 2 == 0;
        op->CopyTangentRows = true;
        ASSERT_TRUE(op->Smooth());
        const KAM_Matrix<KAM_Point3d> a = Net(surface), b = Net(op->SmoothedSurfaceRef());
        ASSERT_EQ(a.Rows(), b.Rows());
        ASSERT_EQ(a.Columns(), b.Columns());
        const int tangentRows = trial % 2 == 0 ? 2 : 1;
        for (int i = 0; i < a.Rows(); ++i)
            for (int j = 0; j < a.Columns(); ++j) {
                const bool kept = i == 0 || j < tangentRows || i == a.Rows() - 1 || j == a.Columns() - 1;
                if (kept) {
                    EXPECT_TRUE(a(i, j).x == b(i, j).x && a(i, j).y == b(i, j).y && a(i, j).z == b(i, j).z)
                        << i << " " << j;
                }
            }
        // The surface fit keeps edge points only, so a restored tangent row may sit beside a smoother
        // interior than the fit made for it: the energy bound holds without one.
        if (tangentRows == 1) {
            EXPECT_LE(NetEnergy(b), NetEnergy(a) * (1 + 1e-12));
        }
        for (double f : {0.0, 0.4, 1.0}) {
            ASSERT_TRUE(op->ApplyFactor(f));
            const KAM_Matrix<KAM_Point3d> r = Net(op->ResultSurface());
            for (int i = 0; i < a.Rows(); ++i)
                for (int j = 0; j < a.Columns(); ++j) {
                    if (f == 0.0) {
                        EXPECT_EQ(Dist(r(i, j), a(i, j)), 0.0);
                    }
                    EXPECT_NEAR(Dist(r(i, j), a(i, j) * (1 - f) + b(i, j) * f), 0.0, 1e-12);
                }
        }
    }
}

TEST(SurfaceSmoothOperator, UnusableInputFailsAndClears) {
    std::mt19937 rng(4);
    const KAM_Surface_ptr good(NoisySurface(rng).Get());
    const KAM_Surface_ptr invalid = KAM_Surface_ptr::Adopt(new KAM_NurbsSurface());
    for (const KAM_Surface_ptr& bad : {KAM_Surface_ptr(), invalid}) {
        KAM_SurfaceSmoothOperator_ptr op = SurfaceOperator(good, 0.1);
        op->MeasureDeviation = true;
        ASSERT_TRUE(op->Smooth());
        ASSERT_TRUE(op->ApplyFactor(0.5));
        EXPECT_GT(op->MaxDeviation, 0.0);
        op->SetSurface(bad);
        EXPECT_FALSE(op->Smooth());
        EXPECT_FALSE(op->SmoothedSurfaceRef());
        EXPECT_FALSE(op->ResultSurface());
        EXPECT_FALSE(op->ApplyFactor(0.5));
    }
}
