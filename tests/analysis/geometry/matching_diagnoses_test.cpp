// Surface-edge matching diagnoses against one or several neighbouring edges or curves, checked
// against closed forms and brute-force searches of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "analysis/geometry/surf2curve_matching_diag.h"
#include "analysis/geometry/surf2mult_surf_matching_diag.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point3d.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "matching_fixtures.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/support/on_mesh_fixtures.h"
#include "tests/support/forwarding_surface.h"
#include "platform/opennurbs/on_line_curve.h"

using namespace matching_fixtures;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kSamples = 50;

using Series = std::function<bool(const KAM_ON_Surf2SurfMatchingDiag&, int, double&)>;

// The brute-force extremes of a series, ties to the earlier sample; unset values skipped.
void ExpectExtremesOfSeries(const KAM_ON_Surf2SurfMatchingDiag& d, const Series& read, const KAM_MatchingExtrema& e,
                            const char* name) {
    double lo = KAM_UNSET_VALUE, hi = -KAM_UNSET_VALUE;
    int ilo = -1, ihi = -1;
    for (int i = 0; i < d.GetSampleCount(); ++i) {
        double v = 0;
        ASSERT_TRUE(read(d, i, v)) << name << " " << i;
        if (v == KAM_UNSET_VALUE) continue;
        if (ilo < 0 || v < lo) {
            lo = v;
            ilo = i;
        }
        if (ihi < 0 || v > hi) {
            hi = v;
            ihi = i;
        }
    }
    EXPECT_EQ(e.minimumIndex, ilo) << name;
    EXPECT_EQ(e.maximumIndex, ihi) << name;
    if (ilo >= 0) {
        EXPECT_EQ(e.minimum, lo) << name;
        EXPECT_EQ(e.maximum, hi) << name;
    }
}

// The cross curve of an extruded profile leaves the edge at arc length: t + dK/ds from the
// profile's own derivatives (K' by the quotient rule).
KAM_Point3d FlowVector(const KAM_Point3d& d1, const KAM_Point3d& d2, const KAM_Point3d& d3) {
    const double s2 = DotProduct3d(d1, d1), ds2 = 2 * DotProduct3d(d1, d2);
    const double a = DotProduct3d(d1, d2) / s2;
    const double da = (DotProduct3d(d2, d2) + DotProduct3d(d1, d3)) / s2 - DotProduct3d(d1, d2) * ds2 / (s2 * s2);
    const KAM_Point3d k = (d2 - a * d1) * (1 / s2);
    const KAM_Point3d dk = (d3 - a * d2 - da * d1) * (1 / s2) - k * (ds2 / s2);
    const double speed = std::sqrt(s2);
    return d1 * (1 / speed) + dk * (1 / speed);
}

KAM_Point3d P3(const ON_2dPoint& p) { return {0, p.x, p.y}; }

struct EdgeCase {
    const char* name;
    Profile edge;
    double vEdge;
    Profile reference;
    double vReference;
    double position, tangency, gaussian, curvature, flow;  // expected everywhere
    double tolerance;
};

std::vector<EdgeCase> EdgeCases() {
    const double r = 2.0, k = 1 / r;
    const ON_2dPoint l[4] = {{-3, 0}, {-2, 0.1}, {-1, 0.05}, {0, 0}};
    const ON_2dPoint rr[4] = {l[3],
                              {2 * l[3].x - l[2].x, 2 * l[3].y - l[2].y},
                              {l[1].x - 4 * l[2].x + 4 * l[3].x, l[1].y - 4 * l[2].y + 4 * l[3].y},
                              {3, 0.4}};
    // The third derivatives differ at the common end; the lower ones agree.
    const auto pl = [&](int i) { return P3(l[i]); };
    const auto pr = [&](int i) { return P3(rr[i]); };
    const KAM_Point3d fl =
        FlowVector(3 * (pl(3) - pl(2)), 6 * (pl(3) - 2 * pl(2) + pl(1)), 6 * (pl(3) - 3 * pl(2) + 3 * pl(1) - pl(0)));
    const KAM_Point3d fr =
        FlowVector(3 * (pr(1) - pr(0)), 6 * (pr(2) - 2 * pr(1) + pr(0)), 6 * (pr(3) - 3 * pr(2) + 3 * pr(1) - pr(0)));
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    return {
        {"crease of 30 degrees", Line2(-1, 0, 0, 0), 1, Line2(0, 0, c30, s30), 0, 0, kPi / 6, 0, 0, kPi / 6, 1e-9},
        {"plane and tangent cylinder", Line2(-1, 0, 0, 0), 1, QuarterCircle(r), 0, 0, 0, 0, (k - 1e-4) / (k + 1e-4), 0,
         1e-9},
        {"cubic spans at a simple knot", Bezier(l), 1, Bezier(rr), 0, 0, 0, KAM_UNSET_VALUE, 0, AngleBetween3d(fl, fr),
         1e-9},
        {"gap of 0.01", Line2(-1, 0, 0, 0), 1, Line2(0, 0.01, 1, 0.01), 0, 0.01, 0, 0, 0, 0, 1e-12},
    };
}

}  // namespace

TEST(SurfaceEdgeDiagnosis, FixturesMeetAsTheirClosedFormsSay) {
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        auto edge = IsoEdge(Extrude(c.edge), c.vEdge);
        auto reference = IsoEdge(Extrude(c.reference), c.vReference);
        KAM_ON_Surf2SurfMatchingDiag d(edge.get(), reference.get(), false, false);
        ASSERT_TRUE(d.Evaluate(kSamples, kMatchingAllOrders));
        ASSERT_EQ(d.GetSampleCount(), kSamples);
        EXPECT_TRUE(d.IsComputed(kMatchingAllOrders));
        for (int i = 0; i < kSamples; ++i) {
            double v = 0;
            ASSERT_TRUE(d.GetPositionDeviation(i, v));
            EXPECT_NEAR(v, c.position, c.tolerance) << i;
            ASSERT_TRUE(d.GetTangentDeviation(i, v));
            EXPECT_NEAR(v, c.tangency, c.tolerance) << i;
            ASSERT_TRUE(d.GetCurvatureDeviation(i, v));
            EXPECT_NEAR(v, c.curvature, 1e-9) << i;
            ASSERT_TRUE(d.GetG3Deviation(i, v));
            EXPECT_NEAR(v, c.flow, 1e-7) << i;
            if (c.gaussian != KAM_UNSET_VALUE) {
                ASSERT_TRUE(d.GetGaussianDeviation(i, v));
                EXPECT_NEAR(v, c.gaussian, 1e-9) << i;
            }
        }
        if (c.flow != 0) EXPECT_GT(c.flow, 1e-3);  // a jump of the third derivative shows
        ExpectExtremesOfSeries(d, &KAM_ON_Surf2SurfMatchingDiag::GetTangentDeviation, d.m_series.tangencyExtrema, "G1");
        ExpectExtremesOfSeries(d, &KAM_ON_Surf2SurfMatchingDiag::GetCurvatureDeviation, d.m_series.curvatureExtrema,
                               "G2");
        ExpectExtremesOfSeries(d, &KAM_ON_Surf2SurfMatchingDiag::GetG3Deviation, d.m_series.flowExtrema, "G3");
        ExpectExtremesOfSeries(d, &KAM_ON_Surf2SurfMatchingDiag::GetG4Deviation, d.m_series.g4Extrema, "G4");
        ExpectExtremesOfSeries(d, &KAM_ON_Surf2SurfMatchingDiag::GetGaussianDeviation, d.m_series.gaussianExtrema, "K");
        ExpectExtremesOfSeries(
            d, [](const KAM_ON_Surf2SurfMatchingDiag& x, int i, double& v) { return x.GetPositionDeviation(i, v); },
            d.PositionExtrema(), "G0");
        // Samples run evenly over the edge; the cross directions come with the curvature order.
        EXPECT_EQ(d.m_series.edgeCross.Count(), kSamples);
        EXPECT_NEAR(d.GetSamplePoint(kSamples - 1)->x, 1.0, 1e-9);
        EXPECT_FALSE(d.m_edgeFaceReversed);
    }
}

TEST(SurfaceEdgeDiagnosis, RerunsAndRequestsKeepOneValuePerSample) {
    auto edge = IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1);
    auto reference = IsoEdge(Extrude(QuarterCircle(2)), 0);
    KAM_ON_Surf2SurfMatchingDiag d(edge.get(), reference.get(), false, false);
    EXPECT_FALSE(d.Evaluate(1, kMatchingPosition));
    EXPECT_EQ(d.GetSampleCount(), 0);
    EXPECT_FALSE(d.Evaluate(10, 64));  // not an order
    EXPECT_FALSE(d.Evaluate(2147483647, kMatchingPosition));
    EXPECT_FALSE(d.Evaluate(0, kMatchingPosition));
    ASSERT_TRUE(d.Evaluate(10, kMatchingTangency));
    EXPECT_FALSE(d.IsComputed(kMatchingPosition));
    // Asking for more orders later recomputes those not computed without doubling the others.
    ASSERT_TRUE(d.Evaluate(10, kMatchingTangency | kMatchingCurvature | kMatchingPosition));
    EXPECT_EQ(d.m_series.tangency.Count(), 10);
    EXPECT_EQ(d.m_series.curvature.Count(), 10);
    double v = 0;
    EXPECT_FALSE(d.GetTangentDeviation(10, v));
    EXPECT_FALSE(d.GetTangentDeviation(-1, v));
    EXPECT_EQ(d.GetReferenceParameter(10), KAM_UNSET_VALUE);
    EXPECT_EQ(d.GetReferencePoint(-1), nullptr);
    EXPECT_EQ(d.GetSamplePoint(10), nullptr);
    EXPECT_EQ(d.GetSampleParameter(10), KAM_UNSET_VALUE);
    EXPECT_EQ(d.FindNearestSample(-5), 0);
    EXPECT_EQ(d.FindNearestSample(5), 9);
    ON_3dVector n;
    ASSERT_TRUE(d.GetSampleNormal(3, n));
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    // Two samples are the two ends.
    ASSERT_TRUE(d.Evaluate(2, kMatchingPosition));
    EXPECT_NEAR(d.GetSampleParameter(0), 0.0, 1e-9);
    EXPECT_NEAR(d.GetSampleParameter(1), 1.0, 1e-9);
}

TEST(SurfaceEdgeDiagnosis, PartialOverlapSamplesOnlyTheOverlap) {
    // The reference edge covers x in [0.25, 0.75] only.
    auto edge = IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1);
    auto reference = IsoEdge(Extrude(Line2(0, 0, 1, 0)), 0, 0.25, 0.75);
    KAM_ON_Surf2SurfMatchingDiag d(edge.get(), reference.get(), false, false);
    ASSERT_TRUE(d.Evaluate(20, kMatchingPosition));
    EXPECT_NEAR(d.GetSamplePoint(0)->x, 0.25, 1e-3);
    EXPECT_NEAR(d.GetSamplePoint(19)->x, 0.75, 1e-3);
    EXPECT_LT(d.PositionExtrema().maximum, 1e-3);
}

TEST(SurfaceEdgeDiagnosis, BadInputFailsWithoutValues) {
    auto edge = IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1);
    KAM_ON_Surf2SurfMatchingDiag none(edge.get(), nullptr, false, false);
    EXPECT_FALSE(none.HasValidInput());
    EXPECT_FALSE(none.Evaluate(10, kMatchingPosition));
    EXPECT_EQ(none.GetSampleCount(), 0);
    KAM_ON_Surf2SurfMatchingDiag empty;
    EXPECT_FALSE(empty.Evaluate(10, kMatchingAllOrders));
    EXPECT_TRUE(empty.ComputeDeviations(kMatchingAllOrders));  // no samples
    EXPECT_FALSE(empty.IsComputed(kMatchingPosition));
    EXPECT_EQ(empty.FindNearestSample(0.5), 2147483646);
    // A brep-face flag is never read through the proxy; kinds answer their chain.
    EXPECT_TRUE(empty.IsKindOf("KAM_ON_SurfaceMatchingDiagBase"));
    KAM_ON_SurfaceMatchingDiagBase_ptr p(&empty);
    EXPECT_TRUE(p);
    p = KAM_ON_SurfaceMatchingDiagBase_ptr();
}

TEST(SurfaceEdgeDiagnosis, DegenerateMetricGivesUnsetGaussianNotARatioOfTheUnsetValue) {
    // The profile's last two control points coincide: Sv vanishes along the edge, as at a pole.
    const Profile stalled{3, {{-1, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 0, 1, 1}, false};
    auto edge = IsoEdge(Extrude(stalled), 1);
    auto reference = IsoEdge(Extrude(QuarterCircle(1)), 0);
    KAM_ON_Surf2SurfMatchingDiag d(edge.get(), reference.get(), false, false);
    EXPECT_TRUE(d.Evaluate(5, kMatchingGaussian));  // computed, but no sample has a value
    ASSERT_EQ(d.m_series.gaussian.Count(), 5);
    EXPECT_FALSE(d.IsComputed(kMatchingGaussian));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.m_series.gaussian[i], KAM_UNSET_VALUE) << i;
    ASSERT_TRUE(d.Evaluate(5, kMatchingPosition));
    EXPECT_LT(d.PositionExtrema().maximum, 1e-9);
}

// Fails third and higher derivatives beyond x = 0.5, as a surface with a bad span would.
class FailingSurface : public ForwardingSurface {
public:
    using ForwardingSurface::ForwardingSurface;
    bool Evaluate(double s, double t, int d, int stride, double* v, int q = 0, int* h = nullptr) const override {
        if (d >= 3 && s > 0.5) return false;
        return ForwardingSurface::Evaluate(s, t, d, stride, v, q, h);
    }
};

TEST(SurfaceEdgeDiagnosis, FailedComputationLeavesNothingThatCountsAsComputed) {
    std::unique_ptr<ON_NurbsSurface> plane(Extrude(Line2(-1, 0, 0, 0)));
    auto* failing = new FailingSurface(plane.get());
    auto* c2 = new ON_NurbsCurve(2, false, 2, 2);
    (void)c2->SetKnot(0, 0.0);
    (void)c2->SetKnot(1, 1.0);
    (void)c2->SetCV(0, ON_3dPoint(0, 1, 0));
    (void)c2->SetCV(1, ON_3dPoint(1, 1, 0));
    auto* c3 = new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    (void)c3->SetDomain(0.0, 1.0);
    ON_CurveOnSurface edge(c2, c3, failing);
    auto reference = IsoEdge(Extrude(QuarterCircle(2)), 0);
    KAM_ON_Surf2SurfMatchingDiag d(&edge, reference.get(), false, false);
    EXPECT_FALSE(d.Evaluate(10, kMatchingPosition | kMatchingFlow));
    EXPECT_FALSE(d.IsComputed(kMatchingPosition));
    EXPECT_FALSE(d.IsComputed(kMatchingFlow));
    EXPECT_EQ(d.m_series.flow.Count(), 0);
    EXPECT_EQ(d.PositionExtrema().minimumIndex, -1);
    // The same count again computes afresh and fails the same way rather than answering true.
    EXPECT_FALSE(d.Evaluate(10, kMatchingPosition | kMatchingFlow));
    ASSERT_TRUE(d.Evaluate(10, kMatchingPosition | kMatchingCurvature));
    EXPECT_EQ(d.m_series.curvature.Count(), 10);
}

TEST(SurfaceToCurveDiagnosis, PositionOnlyAndTheFirstOfEqualCurves) {
    auto edge = IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1);
    ON_LineCurve above(ON_3dPoint(0, 0, 0.02), ON_3dPoint(1, 0, 0.02));
    ON_LineCurve below(ON_3dPoint(0, 0, -0.02), ON_3dPoint(1, 0, -0.02));
    ON_LineCurve near(ON_3dPoint(0, 0, 0.01), ON_3dPoint(1, 0, 0.01));
    KAM_ON_Surf2CurveMatchingDiag one(edge.get(), &near);
    ASSERT_TRUE(one.Evaluate(8, kMatchingPosition));
    EXPECT_TRUE(one.IsComputed(kMatchingPosition));
    EXPECT_FALSE(one.IsComputed(kMatchingPosition | kMatchingTangency));
    EXPECT_NEAR(one.PositionExtrema().maximum, 0.01, 1e-12);

    const ON_Curve* curves[] = {&above, &below, &near};
    KAM_ON_Surf2MultCurveMatchingDiag many(edge.get(), 3, curves);
    ASSERT_TRUE(many.Evaluate(8, kMatchingPosition));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(many.GetNearestCurve(i), 2);
    const ON_Curve* tied[] = {&above, &below};
    KAM_ON_Surf2MultCurveMatchingDiag tie(edge.get(), 2, tied);
    ASSERT_TRUE(tie.Evaluate(8, kMatchingPosition));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tie.GetNearestCurve(i), 0);
    const ON_Curve* withNull[] = {&above, nullptr};
    KAM_ON_Surf2MultCurveMatchingDiag bad(edge.get(), 2, withNull);
    EXPECT_FALSE(bad.Evaluate(8, kMatchingPosition));
}

TEST(SurfaceToSurfacesDiagnosis, EachSampleTakesTheNearestReference) {
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> height(-0.05, 0.05);
    auto edge = IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1);
    for (int count : {1, 2, 5}) {
        SCOPED_TRACE(count);
        // Slanted references: each z = a + b x, crossing one another along the edge.
        std::vector<std::unique_ptr<ON_CurveOnSurface>> refs;
        std::vector<const ON_CurveOnSurface*> raw;
        for (int i = 0; i < count; ++i) {
            const double a = height(rng), b = height(rng);
            ON_NurbsSurface* s = Extrude(Line2(0, 0, 1, 0));
            (void)s->SetCV(0, 0, ON_3dPoint(0, 0, a));
            (void)s->SetCV(1, 0, ON_3dPoint(1, 0, a + b));
            (void)s->SetCV(0, 1, ON_3dPoint(0, 1, a));
            (void)s->SetCV(1, 1, ON_3dPoint(1, 1, a + b));
            refs.push_back(IsoEdge(s, 0));
            raw.push_back(refs.back().get());
        }
        KAM_ON_Surf2MultSurfMatchingDiag d(edge.get(), count, raw.data());
        ASSERT_TRUE(d.Evaluate(kSamples, kMatchingPosition | kMatchingTangency));
        for (int k = 0; k < kSamples; ++k) {
            const ON_3dPoint& p = *d.GetSamplePoint(k);
            // Every reference is a segment: its exact foot point, then the nearest over all.
            const auto foot = [&](int i) {
                ON_3dPoint a, b;
                EXPECT_TRUE(raw[i]->m_c3->EvPoint(0, a));
                EXPECT_TRUE(raw[i]->m_c3->EvPoint(1, b));
                const ON_3dVector ab = b - a;
                double s = ON_DotProduct(p - a, ab) / ON_DotProduct(ab, ab);
                s = std::fmin(1.0, std::fmax(0.0, s));
                return a + s * ab;
            };
            double best = 1e300;
            int bestRef = -1;
            ON_3dPoint bestPoint;
            for (int i = 0; i < count; ++i)
                if (p.DistanceTo(foot(i)) < best - 1e-12) {
                    best = p.DistanceTo(foot(i));
                    bestRef = i;
                    bestPoint = foot(i);
                }
            const int chosen = d.GetReferenceIndex(k);
            const double chosenBest = p.DistanceTo(foot(chosen));
            EXPECT_NEAR(chosenBest, best, 1e-9) << k << " chose " << chosen << " not " << bestRef;
            double v = 0;
            ASSERT_TRUE(d.GetPositionDeviation(k, v));
            EXPECT_NEAR(v, best, 1e-9) << k;
            EXPECT_LE(d.GetReferencePoint(k)->DistanceTo(bestPoint), 1e-7) << k;
        }
        EXPECT_TRUE(d.IsComputed(kMatchingTangency));
    }
}

TEST(SurfaceEdgeDiagnosis, SeamOfACylinderAgainstItselfAcrossItsTwoTrims) {
    std::unique_ptr<ON_Brep> brep(on_mesh_fixtures::Cylinder(2.0, 3.0)->BrepForm());
    ASSERT_TRUE(brep);
    const ON_BrepEdge* seam = nullptr;
    for (int i = 0; i < brep->m_E.Count(); ++i)
        if (brep->m_E[i].TrimCount() == 2) seam = &brep->m_E[i];
    ASSERT_NE(seam, nullptr);
    brep->m_F[0].m_bRev = true;  // never read: the face is unwrapped to its surface first
    ON_CurveOnSurface a, b;
    ASSERT_TRUE(GetEdgeCurveOnSurfaceViews(*seam, a, b));
    {
        KAM_ON_Surf2SurfMatchingDiag d(&a, &b, false, false);
        ASSERT_TRUE(d.Evaluate(20, kMatchingPosition | kMatchingTangency | kMatchingCurvature));
        double zmin = 1e300, zmax = -1e300;
        for (int i = 0; i < 20; ++i) {
            double v = 0;
            ASSERT_TRUE(d.GetPositionDeviation(i, v));
            EXPECT_NEAR(v, 0, 1e-7) << i;
            ASSERT_TRUE(d.GetTangentDeviation(i, v));
            EXPECT_NEAR(v, 0, 1e-6) << i;
            ASSERT_TRUE(d.GetCurvatureDeviation(i, v));
            EXPECT_NEAR(v, 0, 1e-6) << i;
            // Samples march along the seam, never around the cylinder.
            EXPECT_NEAR(std::hypot(d.GetSamplePoint(i)->x, d.GetSamplePoint(i)->y), 2.0, 1e-9);
            if (i) EXPECT_GT(d.GetSampleParameter(i), d.GetSampleParameter(i - 1));
            zmin = std::fmin(zmin, d.GetSamplePoint(i)->z);
            zmax = std::fmax(zmax, d.GetSamplePoint(i)->z);
            // The reference lies on the other trim's side of the parameter plane.
            EXPECT_NEAR(d.GetReferenceUV(i)->x, b.m_c2->PointAt(b.m_c2->Domain().Mid()).x, 1e-6) << i;
        }
        EXPECT_NEAR(zmax - zmin, 3.0, 1e-6);
        EXPECT_FALSE(d.m_edgeFaceReversed);
        EXPECT_FALSE(d.m_neighbourFaceReversed);
    }
    for (ON_CurveOnSurface* v : {&a, &b}) {  // borrowed from the brep
        v->m_c2 = nullptr;
        v->m_s = nullptr;
    }
}
