// The light-lines operator's step against the settings record: the direction normalised, the two
// axes completing it to a right-handed frame, the counts and kinds copied (the cycles clamped into
// the dialog's range), Ok turning the stripes off and removing the conduit, and a step without a
// document still done.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/sections/light_lines_operator.h"
#include "display/displayables/light_line_state.h"
#include "framework/parameters/parameter_list.h"
#include "platform/rhino/rhino_app.h"

namespace {

KAM_ValueParameter_ptr Value(KAM_LightLinesOperator& op, const char* key) {
    KAM_ParameterBase_ptr p;
    if (!op.GetParameterList() || !op.GetParameterList()->FindParameter(key, p, true)) return {};
    return KAM_ValueParameter_ptr(p);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

TEST(LightLinesOperator, AStepWritesAUnitDirectionWithARightHandedFrameAndTheCopiedSettings) {
    // No host document here: every step is still done.
    ASSERT_EQ(RhinoApp().ActiveDoc(), nullptr);
    auto op = KAM_LightLinesOperator_ptr::Adopt(new KAM_LightLinesOperator);
    op->DefineParameters();
    KAM_Point3d d(0, 0, 0);
    Value(*op, KAM_LightLinesOperator::kDirection)->GetPointValue(d);
    EXPECT_EQ(d.x, 1.0);
    EXPECT_EQ(d.y, 0.0);
    EXPECT_EQ(d.z, 0.0);
    Value(*op, KAM_LightLinesOperator::kEnable)->SetBoolValue(true, false);
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    const struct {
        int cycles, mode, projection;
        double expectedCycles;
    } settings[] = {{11, 0, 0, 11}, {1000, 1, 1, 1000}, {1000000, 2, 7, 1000}, {0, 5, 0, 1}, {-5, 0, 1, 1}};
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const KAM_Point3d raw(u(rng), u(rng), u(rng));
        Value(*op, KAM_LightLinesOperator::kDirection)->SetVectorValue(raw, false);
        const auto& s = settings[trial % 5];
        Value(*op, KAM_LightLinesOperator::kCycles)->SetIntValue(s.cycles, false);
        Value(*op, KAM_LightLinesOperator::kMode)->SetIntValue(s.mode, false);
        Value(*op, KAM_LightLinesOperator::kProjection)->SetIntValue(s.projection, false);
        Value(*op, KAM_LightLinesOperator::kTransparent)->SetBoolValue(trial % 2 == 1, false);
        ASSERT_EQ(op->Execute(0), kStepDone);
        const KAM_LightLineState& st = KAM_LightLineState::Get();
        const double length = std::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z);
        EXPECT_NEAR(st.m_lightDirection[0], raw.x / length, 1e-15);
        EXPECT_NEAR(st.m_lightDirection[1], raw.y / length, 1e-15);
        EXPECT_NEAR(st.m_lightDirection[2], raw.z / length, 1e-15);
        // The first axis is perpendicular to the direction, the second is direction x first axis.
        EXPECT_NEAR(Dot(st.m_firstAxis, st.m_lightDirection), 0.0, 1e-14);
        EXPECT_GT(Dot(st.m_firstAxis, st.m_firstAxis), 1e-6);
        const double* a = st.m_firstAxis;
        const double* n = st.m_lightDirection;
        const double cross[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(st.m_secondAxis[k], cross[k]);
        EXPECT_NEAR(Dot(st.m_secondAxis, st.m_lightDirection), 0.0, 1e-14);
        EXPECT_NEAR(Dot(st.m_secondAxis, st.m_firstAxis), 0.0, 1e-14);
        EXPECT_EQ(st.m_scale, s.expectedCycles);
        EXPECT_EQ(st.m_stripeKind, s.mode);
        EXPECT_EQ(st.m_reflection, s.projection);
        EXPECT_EQ(st.m_additive, trial % 2 == 1);
        EXPECT_TRUE(st.m_active);
        ASSERT_TRUE(GetLightLinesConduit());
        EXPECT_TRUE(GetLightLinesConduit()->IsEnabled());
    }
    // A zero direction stays zero; the disabled flag keeps the conduit but disables it.
    Value(*op, KAM_LightLinesOperator::kDirection)->SetVectorValue(KAM_Point3d(0, 0, 0), false);
    Value(*op, KAM_LightLinesOperator::kEnable)->SetBoolValue(false, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(KAM_LightLineState::Get().m_lightDirection[k], 0.0);
    EXPECT_FALSE(KAM_LightLineState::Get().m_active);
    ASSERT_TRUE(GetLightLinesConduit());
    EXPECT_FALSE(GetLightLinesConduit()->IsEnabled());
    // Ok: off, and the conduit removed.
    Value(*op, KAM_LightLinesOperator::kEnable)->SetBoolValue(true, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_EQ(op->Execute(1), kStepDone);
    EXPECT_FALSE(KAM_LightLineState::Get().m_active);
    EXPECT_EQ(GetLightLinesConduit(), nullptr);
    // Released with a conduit: it goes with the operator.
    ASSERT_EQ(op->Execute(0), kStepDone);
    op.Reset();
    EXPECT_EQ(GetLightLinesConduit(), nullptr);
    KAM_LightLineState::Get().m_active = false;
}
