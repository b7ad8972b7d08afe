// Seams of the committed Surface Blend result, measured by the test checker on the host geometry
// between knots of the blend and of the inputs: every result answered 0 meets what was asked, and a
// case that cannot answers 2 with nothing shown.
#include <gtest/gtest.h>

#include <cstdio>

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

}  // namespace
