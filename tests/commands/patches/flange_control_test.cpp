// The Flange control without the host: the vector tool placed on the chain's start with the
// flange's direction and length, a typed length that moves the tip without computing, the rotation
// handle released past 90 degrees (the invert flag flips and the angle folds back), the click handle,
// and the selection's chain angle capped at 5 degrees.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/patches/flange_control.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "tests/commands/patches/converter_environment.h"
#include "tests/support/nurbs_builders.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

class FlangeControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        op = KAM_FlangeOperator_ptr::Adopt(new KAM_FlangeOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_FlangeControl_ptr::Adopt(new KAM_FlangeControl(3, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
    }
    void TearDown() override {
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
    }
    KAM_ValueParameterUI_ptr UI(const char* key) {
        KAM_ValueParameterUI_ptr p;
        (void)ui->GetValueParameterUI(key, p);
        return p;
    }
    // The line from (0, 0, 0) to (10, 0, 0) picked, in both the interface's and the model's list.
    void PickLine() {
        const KAM_FeatureObj_ptr f =
            CreateFeatureFromGeometry(KAM_Geometry_ptr(Nurbs(1, {0, 1}, {{0, 0, 0}, {10, 0, 0}})));
        KAM_ParameterBase_ptr model;
        ASSERT_TRUE(op->GetParameterList()->FindParameter("SelectEdges", model, true));
        for (const KAM_ObjListParameter_ptr& l :
             {KAM_ObjListParameter_ptr(control->FindParameter("SelectEdges")), KAM_ObjListParameter_ptr(model)}) {
            ASSERT_TRUE(l);
            (void)l->AddObject(f, false);
        }
    }
    KAM_Point3d Direction() const {
        KAM_Point3d d(0, 0, 0);
        control->GetVectorTool()->GetDirection()->GetPointValue(d);
        return d;
    }
    KAM_Point3d Origin() const {
        KAM_Point3d d(0, 0, 0);
        control->GetVectorTool()->GetOrigin()->GetPointValue(d);
        return d;
    }
    void Release(int event) {
        control->GetVectorTool()->GetUiTool()->GetEvent()->SetIntValue(event, false);
        control->HandleParameterDependencies("FL_VectorTool", true);
    }

    KAM_FlangeOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    KAM_FlangeControl_ptr control;
};

TEST_F(FlangeControlTest, ToolFollowsTheDirectionAndATypedLengthMovesOnlyTheTip) {
    ASSERT_TRUE(control->GetVectorTool() && control->GetVectorTool()->IsValid());
    // No edge: hidden.
    control->UpdateVectorTool(false);
    EXPECT_EQ(control->GetVectorTool()->GetUiTool()->GetAttributes()->GetIntValue() & tool_bits::kShown, 0);
    PickLine();
    UI("FL_DirectionMode")->SetIntValue(KAM_FlangeOperator::kModeZ, false);
    UI("FL_FlangeAngle")->SetDoubleValue(30 * kDeg, false);
    control->UpdateVectorTool(false);
    EXPECT_NE(control->GetVectorTool()->GetUiTool()->GetAttributes()->GetIntValue() & tool_bits::kShown, 0);
    const KAM_Point3d o = Origin();
    EXPECT_TRUE(o.Length() < 1e-12 || (o - KAM_Point3d(10, 0, 0)).Length() < 1e-12) << o.x;
    // Along z turned by 30 degrees across the line, at the default length 10.
    const KAM_Point3d d = Direction();
    EXPECT_NEAR(d.Length(), 10.0, 1e-9);
    EXPECT_NEAR(d.z, 10 * std::cos(30 * kDeg), 1e-9);
    EXPECT_NEAR(std::fabs(d.y), 10 * std::sin(30 * kDeg), 1e-9);
    EXPECT_NEAR(d.x, 0.0, 1e-9);
    // A typed length: the tip moves, nothing is computed.
    UI("FL_FlangeLength")->SetDoubleValue(4.0, false);
    control->HandleParameterDependencies("FL_FlangeLength", true);
    EXPECT_NEAR(Direction().Length(), 4.0, 1e-9);
    EXPECT_TRUE(op->GetOutputFeatures().IsEmpty());
}

// The rotation handle let go at a = atan2(Y d, X d) in the tool's plane: within +-90 degrees the
// angle is taken; past it the invert flag flips and the angle folds to pi - a (or -pi - a).
TEST_F(FlangeControlTest, RotationPastNinetyDegreesFlipsInvertAndFoldsTheAngle) {
    PickLine();
    UI("FL_DirectionMode")->SetIntValue(KAM_FlangeOperator::kModeZ, false);
    const struct {
        double degrees;
        bool flipped;
        double angle;  // degrees
    } cases[] = {{40, false, 40}, {-70, false, -70}, {120, true, 60}, {-150, true, -30}, {90, false, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        UI("FL_InvertDirection")->SetBoolValue(false, false);
        UI("FL_FlangeAngle")->SetDoubleValue(0.0, false);
        control->UpdateVectorTool(false);
        const KAM_Plane plane = control->GetVectorTool()->GetRotationPlane();
        const double a = c.degrees * kDeg;
        control->GetVectorTool()->GetDirection()->SetVectorValue(
            10.0 * (std::cos(a) * plane.xAxis + std::sin(a) * plane.yAxis), false);
        Release(0x20000000);
        EXPECT_EQ(UI("FL_InvertDirection")->GetBoolValue(), c.flipped);
        EXPECT_NEAR(UI("FL_FlangeAngle")->GetDoubleValue(), c.angle * kDeg, 1e-9);
        // The tool drawn again from the values points where it was let go.
        control->UpdateVectorTool(false);
        const KAM_Point3d d = Direction();
        EXPECT_NEAR((d - 10.0 * (std::cos(a) * plane.xAxis + std::sin(a) * plane.yAxis)).Length(), 0.0, 1e-9);
    }
}

// The click handle inverts in modes 0 to 3 and negates the free vector in mode 5; the tip handle
// takes the tool's length.
TEST_F(FlangeControlTest, ClickAndTipHandles) {
    PickLine();
    UI("FL_DirectionMode")->SetIntValue(KAM_FlangeOperator::kModeZ, false);
    control->UpdateVectorTool(false);
    const KAM_Point3d before = Direction();
    Release(static_cast<int>(0xb0000000u));
    EXPECT_TRUE(UI("FL_InvertDirection")->GetBoolValue());
    EXPECT_NEAR((Direction() + before).Length(), 0.0, 1e-9);
    UI("FL_DirectionMode")->SetIntValue(KAM_FlangeOperator::kModeVector, false);
    UI("FL_FlangeDirection")->SetPointValue(KAM_Point3d(1, 2, 2), false);
    control->UpdateVectorTool(false);
    Release(static_cast<int>(0xb0000000u));
    KAM_Point3d v(0, 0, 0);
    UI("FL_FlangeDirection")->GetPointValue(v);
    EXPECT_NEAR((v - KAM_Point3d(-1, -2, -2)).Length(), 0.0, 1e-12);
    control->GetVectorTool()->SetLength(6.5);
    Release(0x30000000);
    EXPECT_NEAR(UI("FL_FlangeLength")->GetDoubleValue(), 6.5, 1e-9);
}

TEST_F(FlangeControlTest, SelectionChainAngleStaysAtMostFiveDegrees) {
    const KAM_SelectionParameter_ptr selection(control->FindParameter("SelectEdges"));
    ASSERT_TRUE(selection);
    for (double degrees : {180.0, 5.0, 2.0}) {
        UI("FL_AngleTolerance")->SetDoubleValue(degrees * kDeg, false);
        UI("FL_GapTolerance")->SetDoubleValue(0.02, false);
        control->HandleParameterDependencies("FL_AngleTolerance", true);
        EXPECT_NEAR(selection->GetChainAngleTolerance(), std::min(degrees, 5.0) * kDeg, 1e-12) << degrees;
        EXPECT_NEAR(selection->GetChainGapTolerance(), 0.02, 1e-12);
    }
}

// A tool event after the edges were deselected: the tool hides and nothing is computed.
TEST_F(FlangeControlTest, ToolEventsAfterTheEdgesWentHideTheToolAndComputeNothing) {
    PickLine();
    control->UpdateVectorTool(false);
    KAM_ParameterBase_ptr model;
    ASSERT_TRUE(op->GetParameterList()->FindParameter("SelectEdges", model, true));
    for (const KAM_ObjListParameter_ptr& l :
         {KAM_ObjListParameter_ptr(control->FindParameter("SelectEdges")), KAM_ObjListParameter_ptr(model)})
        l->Clear(false);
    control->HandleParameterDependencies("SelectEdges", false);
    EXPECT_EQ(control->GetVectorTool()->GetUiTool()->GetAttributes()->GetIntValue() & tool_bits::kShown, 0);
    for (int event : {0x20000000, 0x30000000, static_cast<int>(0xb0000000u), 0x10000000}) Release(event);
    EXPECT_TRUE(op->GetOutputFeatures().IsEmpty());
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
}

}  // namespace
