// Seams of the committed Surface Blend result, measured by the test checker on the host geometry
// between knots of the blend and of the inputs: every result answered 0 meets what was asked, and a
// case that cannot answers 2 with nothing shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/commands/blend/surface_blend/blend_fixtures.h"

namespace {

using namespace blend_fixture;

constexpr double kApproximation = 0.005;  // half the default document tolerance
constexpr double kAngle = 0.1 * kPi / 180.0;

// What continuity c asks of a measured seam; empty when met.
std::string Miss(const continuity::SurfaceSeamReport& r, int c, double deviation) {
    if (!r.valid) return "seam not measured: " + r.failure;
    char text[160];
    if (r.gap.value > kApproximation + 1e-12 || r.gap.value > deviation + 1e-9) {
        std::snprintf(text, sizeof text, "gap %.3g (deviation %.3g)", r.gap.value, deviation);
        return text;
    }
    if (c >= 1 && r.angle.value > kAngle) {
        std::snprintf(text, sizeof text, "normals %.4g deg apart", r.angle.value * 180 / kPi);
        return text;
    }
    if (c >= 2 && r.curvature.value > 0.01) {
        std::snprintf(text, sizeof text, "curvature %.3g relative", r.curvature.value);
        return text;
    }
    if (c >= 3 && r.g3.value > 0.05) {
        std::snprintf(text, sizeof text, "curvature derivative %.3g relative", r.g3.value);
        return text;
    }
    return "";
}

// Empty when the blend leaves side 0 into the gap (+y) and reaches side 1 from it all along.
std::string Folded(const ON_Surface& s) {
    for (int k = 0; k <= 10; ++k) {
        ON_3dPoint p;
        ON_3dVector su, sv;
        const double u = s.Domain(0).ParameterAt(k / 10.0);
        for (double v : {s.Domain(1).Min(), s.Domain(1).Max()})
            if (!s.Ev1Der(u, v, p, su, sv) || !(sv.y > 0.0)) return "folded at u " + std::to_string(u);
    }
    return "";
}

class BlendSeams : public BlendTest {
protected:
    void Twisted() {
        CRhinoObject* a = doc->AddSurfaceObject(*PatchA());
        CRhinoObject* b = doc->AddSurfaceObject(*PatchB());
        ASSERT_TRUE(a && b);
        SetSide(0, Edge(a, 2));
        SetSide(1, Edge(b, 0));
        srfA = PatchA();
        srfB = PatchB();
        ASSERT_TRUE(Frames());
    }
    std::unique_ptr<ON_NurbsSurface> srfA, srfB;
};

TEST_F(BlendSeams, TwistedPatchesMeetWhatIsAsked) {
    Twisted();
    const struct { int c0, c1; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 2}, {2, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "continuity " << c.c0 << "/" << c.c1);
        Value("SB_ContinuityEdge0")->SetIntValue(c.c0, false);
        Value("SB_ContinuityEdge1")->SetIntValue(c.c1, false);
        const int result = op->Execute(0);
        if (result != 0) {
            EXPECT_EQ(result, 2);
            EXPECT_TRUE(op->LastCreatorInputs().continuityMissed) << "a failure without a missed mark";
            EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
            std::printf("twisted G%d/G%d: answered 2 (continuity missed)\n", c.c0, c.c1);
            continue;
        }
        const ON_Surface* blend = Result();
        ASSERT_NE(blend, nullptr);
        const continuity::SurfaceSeamReport r0 = Seam(*blend, 0, *srfA, 2), r1 = Seam(*blend, 2, *srfB, 0);
        const double dev0 = Value("SB_DeviationValueEdge0")->GetDoubleValue();
        const double dev1 = Value("SB_DeviationValueEdge1")->GetDoubleValue();
        EXPECT_EQ(Miss(r0, c.c0, dev0), "") << "side 0";
        EXPECT_EQ(Folded(*blend), "");
        EXPECT_EQ(Miss(r1, c.c1, dev1), "") << "side 1";
        std::printf(
            "twisted G%d/G%d: side0 gap %.2e ang %.2e deg k %.2e k' %.2e | side1 gap %.2e ang %.2e deg k %.2e "
            "k' %.2e\n",
            c.c0, c.c1, r0.gap.value, r0.angle.value * 180 / kPi, r0.curvature.value, r0.g3.value, r1.gap.value,
            r1.angle.value * 180 / kPi, r1.curvature.value, r1.g3.value);
    }
}

// The order the result check records beside the test checker's seams, on a side whose cross
// direction turns along the contact. Untwisted the blend meets G3 and says so; a quarter turn
// leaves the curvature derivative far off (0.49 relative) and the check must not record G3 there,
// nor anything the checker finds missed.
TEST_F(BlendSeams, RecordedOrderOnTwistedSidesIsNoMoreThanReached) {
    for (double degrees : {0.0, 90.0}) {
        SCOPED_TRACE(testing::Message() << "twist " << degrees);
        CRhinoObject* a = doc->AddSurfaceObject(*PatchA());
        CRhinoObject* b = doc->AddSurfaceObject(*TwistedPatch(degrees));
        ASSERT_TRUE(a && b);
        SetSide(0, Edge(a, 2));
        SetSide(1, Edge(b, 0));
        srfA = PatchA();
        srfB = TwistedPatch(degrees);
        ASSERT_TRUE(Frames());
        Value("SB_ContinuityEdge0")->SetIntValue(3, false);
        Value("SB_ContinuityEdge1")->SetIntValue(3, false);
        op->GetResultCheck().Reset();
        ASSERT_EQ(op->Execute(0), 0);
        const ON_Surface* blend = Result();
        ASSERT_NE(blend, nullptr);
        const continuity::SurfaceSeamReport seams[2] = {Seam(*blend, 0, *srfA, 2), Seam(*blend, 2, *srfB, 0)};
        const auto& items = op->GetResultCheck().GetItems();
        ASSERT_EQ(items.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "side " << i + 1);
            ASSERT_TRUE(seams[i].valid) << seams[i].failure;
            ASSERT_LT(seams[i].angle.value, kAngle);
            const bool g3 = seams[i].curvature.value <= 0.05 && seams[i].g3.value <= 0.05;
            if (g3)
                EXPECT_EQ(items[i].achieved, 3.0);
            else
                EXPECT_LT(items[i].achieved, 3.0)
                    << "curvature " << seams[i].curvature.value << ", derivative " << seams[i].g3.value;
        }
        if (degrees == 0.0) EXPECT_EQ(items[1].achieved, 3.0) << "the untwisted side";
        if (degrees == 90.0) EXPECT_GT(seams[1].g3.value, 0.2) << "the quarter turn";
    }
}

// A closed side: a cylinder's rim against the inner edge of a flat ring above it gives a closed
// blend that meets both at the asked continuity.
TEST_F(BlendSeams, ClosedSidesGiveAClosedBlend) {
    const std::unique_ptr<ON_NurbsSurface> cylinder = RevolvedLine(3, -4, 3, 0), ring = RevolvedLine(5, 6, 8, 6);
    CRhinoObject* c = doc->AddSurfaceObject(*cylinder);
    CRhinoObject* r = doc->AddSurfaceObject(*ring);
    ASSERT_TRUE(c && r);
    SetSide(0, Edge(c, 2));
    SetSide(1, Edge(r, 0));
    ASSERT_TRUE(Frames());
    for (int k = 0; k <= 2; ++k) {
        SCOPED_TRACE(testing::Message() << "continuity " << k);
        Value("SB_ContinuityEdge0")->SetIntValue(k, false);
        Value("SB_ContinuityEdge1")->SetIntValue(k, false);
        const int result = op->Execute(0);
        if (result != 0) {
            EXPECT_TRUE(op->LastCreatorInputs().continuityMissed);
            std::printf("rim/ring G%d: answered 2\n", k);
            continue;
        }
        const ON_Surface* blend = Result();
        ASSERT_NE(blend, nullptr);
        // Closed along the sides.
        const ON_Interval u = blend->Domain(0), v = blend->Domain(1);
        for (double f : {0.0, 0.5, 1.0})
            EXPECT_LE(blend->PointAt(u.Min(), v.ParameterAt(f)).DistanceTo(blend->PointAt(u.Max(), v.ParameterAt(f))),
                      1e-9);
        const continuity::SurfaceSeamReport r0 = Seam(*blend, 0, *cylinder, 2), r1 = Seam(*blend, 2, *ring, 0);
        EXPECT_EQ(Miss(r0, k, Value("SB_DeviationValueEdge0")->GetDoubleValue()), "");
        EXPECT_EQ(Miss(r1, k, Value("SB_DeviationValueEdge1")->GetDoubleValue()), "");
        std::printf("rim/ring G%d: side0 gap %.2e ang %.2e deg k %.2e | side1 gap %.2e ang %.2e deg k %.2e\n", k,
                    r0.gap.value, r0.angle.value * 180 / kPi, r0.curvature.value, r1.gap.value,
                    r1.angle.value * 180 / kPi, r1.curvature.value);
    }
}

// A two-edge chain with a 3 degree kink: each half of the side is measured against its own patch.
TEST_F(BlendSeams, KinkedChain) {
    const std::unique_ptr<ON_NurbsSurface> h0 = KinkHalf(0, 3), h1 = KinkHalf(1, 3);
    CRhinoObject* a0 = doc->AddSurfaceObject(*h0);
    CRhinoObject* a1 = doc->AddSurfaceObject(*h1);
    CRhinoObject* b = doc->AddSurfaceObject(*PatchB());
    ASSERT_TRUE(a0 && a1 && b);
    KAM_FeatureList chain;
    chain.Append(Edge(a0, 2));
    chain.Append(Edge(a1, 2));
    SetSide(0, chain);
    SetSide(1, Edge(b, 0));
    ASSERT_TRUE(Frames());
    const std::unique_ptr<ON_NurbsSurface> srfB = PatchB();
    for (int k = 0; k <= 2; ++k) {
        SCOPED_TRACE(testing::Message() << "continuity " << k);
        Value("SB_ContinuityEdge0")->SetIntValue(k, false);
        Value("SB_ContinuityEdge1")->SetIntValue(k, false);
        const int result = op->Execute(0);
        if (result != 0) {
            EXPECT_EQ(result, 2);
            EXPECT_TRUE(op->LastCreatorInputs().continuityMissed);
            EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
            std::printf("kinked chain G%d: answered 2 (continuity missed)\n", k);
            continue;
        }
        const ON_Surface* blend = Result();
        ASSERT_NE(blend, nullptr);
        // The blend's parameter at the kink splits its side-0 edge between the two patches.
        const ON_Interval u = blend->Domain(0), v = blend->Domain(1);
        double best = 1e9, uk = u.Mid();
        for (int j = 0; j <= 2000; ++j) {
            const double t = u.ParameterAt(j / 2000.0);
            const double d = blend->PointAt(t, v.Min()).DistanceTo(h0->PointAt(1, 1));
            if (d < best) best = d, uk = t;
        }
        {
            const ON_3dPoint kink = h0->PointAt(1, 1);
            double lo = std::max(u.Min(), uk - u.Length() / 2000), hi = std::min(u.Max(), uk + u.Length() / 2000);
            for (int it = 0; it < 200; ++it) {
                const double x0 = hi - 0.6180339887498949 * (hi - lo), x1 = lo + 0.6180339887498949 * (hi - lo);
                if (blend->PointAt(x0, v.Min()).DistanceTo(kink) < blend->PointAt(x1, v.Min()).DistanceTo(kink))
                    hi = x1;
                else
                    lo = x0;
            }
            uk = 0.5 * (lo + hi);
        }
        const bool increasing = blend->PointAt(u.Min(), v.Min()).x < 5;
        auto part = [&](double from, double to) {
            auto c = std::make_unique<ON_LineCurve>(ON_3dPoint(from, v.Min(), 0), ON_3dPoint(to, v.Min(), 0));
            EXPECT_TRUE(c->ChangeDimension(2));
            return c;
        };
        const auto l0 = increasing ? part(u.Min(), uk) : part(uk, u.Max());
        const auto l1 = increasing ? part(uk, u.Max()) : part(u.Min(), uk);
        const auto e0 = EdgeLine(*h0, 2), e1 = EdgeLine(*h1, 2);
        const continuity::SurfaceSeamReport r0 = continuity::CheckSurfaceSeam({blend, l0.get()}, {h0.get(), e0.get()});
        const continuity::SurfaceSeamReport r1 = continuity::CheckSurfaceSeam({blend, l1.get()}, {h1.get(), e1.get()});
        const continuity::SurfaceSeamReport rb = Seam(*blend, 2, *srfB, 0);
        const double dev0 = Value("SB_DeviationValueEdge0")->GetDoubleValue();
        EXPECT_EQ(Miss(r0, k, dev0), "") << "first half";
        EXPECT_EQ(Miss(r1, k, dev0), "") << "second half, worst at " << r1.angle.point.x << "," << r1.angle.point.y
                                         << "," << r1.angle.point.z << " side " << r1.angle.side;
        EXPECT_EQ(Miss(rb, k, Value("SB_DeviationValueEdge1")->GetDoubleValue()), "");
        std::printf(
            "kinked chain G%d: halves gap %.2e/%.2e ang %.2e/%.2e deg k %.2e/%.2e | side1 gap %.2e ang %.2e "
            "k %.2e\n",
            k, r0.gap.value, r1.gap.value, r0.angle.value * 180 / kPi, r1.angle.value * 180 / kPi, r0.curvature.value,
            r1.curvature.value, rb.gap.value, rb.angle.value * 180 / kPi, rb.curvature.value);
    }
}

// Without matching the boundary is only approximated, and at tangency the creator marks the result
// as missing the asked continuity: the step answers 2 and shows nothing, as any failure does.
TEST_F(BlendSeams, AMissedContinuityIsNoResult) {
    Twisted();
    ASSERT_EQ(op->Execute(0), 0);
    ASSERT_EQ(op->m_side[0].blendSurfaceEdge->GetCount(), 1);
    Value("SB_MatchingFlag")->SetBoolValue(false, false);
    Value("SB_ContinuityEdge0")->SetIntValue(1, false);
    Value("SB_ContinuityEdge1")->SetIntValue(1, false);
    EXPECT_EQ(op->Execute(0), 2);
    EXPECT_TRUE(op->LastCreatorInputs().continuityMissed);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    EXPECT_EQ(op->m_side[0].blendSurfaceEdge->GetCount(), 0);
    EXPECT_EQ(op->m_side[1].blendSurfaceEdge->GetCount(), 0);
}

// With matching off the blend's edge only approximates the boundary; the reported deviation is the
// largest distance from the exact boundary to the blend's edge, found here by brute force.
TEST_F(BlendSeams, DeviationWithoutMatchingIsTheBruteForceDistance) {
    Twisted();
    Value("SB_MatchingFlag")->SetBoolValue(false, false);
    Value("SB_ContinuityEdge0")->SetIntValue(0, false);
    Value("SB_ContinuityEdge1")->SetIntValue(0, false);
    ASSERT_EQ(op->Execute(0), 0) << op->LastCreatorInputs().continuityMissed;
    const ON_Surface* blend = Result();
    ASSERT_NE(blend, nullptr);
    const ON_Interval bu = blend->Domain(0), bv = blend->Domain(1);
    // The distance from a point to the blend's side-0 edge: a dense scan of the edge, sampled once,
    // then golden sections.
    const int n = 400;
    std::vector<ON_3dPoint> edge;
    for (int j = 0; j <= n; ++j) edge.push_back(blend->PointAt(bu.ParameterAt(double(j) / n), bv.Min()));
    auto distance = [&](const ON_3dPoint& p) {
        int best = 0;
        double bestD = 1e300;
        for (int j = 0; j <= n; ++j) {
            const double d = edge[size_t(j)].DistanceTo(p);
            if (d < bestD) bestD = d, best = j;
        }
        double lo = bu.ParameterAt(std::max(0, best - 1) / double(n)),
               hi = bu.ParameterAt(std::min(n, best + 1) / double(n));
        const double g = 0.6180339887498949;
        for (int it = 0; it < 100; ++it) {
            const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
            if (blend->PointAt(a, bv.Min()).DistanceTo(p) < blend->PointAt(b, bv.Min()).DistanceTo(p))
                hi = b;
            else
                lo = a;
        }
        return blend->PointAt(0.5 * (lo + hi), bv.Min()).DistanceTo(p);
    };
    double worst = 0.0;
    for (int j = 0; j <= 2000; ++j) worst = std::max(worst, distance(srfA->PointAt(j / 2000.0, 1.0)));
    const double reported = Value("SB_DeviationValueEdge0")->GetDoubleValue();
    std::printf("matching off: reported %.9g brute force %.9g\n", reported, worst);
    EXPECT_LE(worst, kApproximation);
    EXPECT_NEAR(reported, worst, 1e-6 * std::max(worst, 1e-9) + 1e-12);
}

}  // namespace
