// The Surfaces From Curve Net control without the host: the projection base switch is enabled only
// while the base is active and holds objects; the reference list and "ProjectOnReference" follow the
// base exactly while the switch is on and the base is in use; the deviation switch and its options
// button are offered only then; a base emptied takes the references away again.
#include <gtest/gtest.h>

#include "commands/patches/surfaces_from_curve_net_control.h"
#include "framework/parameters/projection_base.h"
#include "tests/commands/patches/converter_environment.h"
#include "tests/support/nurbs_builders.h"

namespace {

class CurveNetControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        op = KAM_SurfacesFromCurveNetOperator_ptr::Adopt(new KAM_SurfacesFromCurveNetOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_SurfacesFromCurveNetControl_ptr::Adopt(
            new KAM_SurfacesFromCurveNetControl(5, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
    }
    void TearDown() override {
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        KAM_GlobalProjectionBase::Instance()->Reset();
    }
    KAM_ValueParameterUI_ptr UI(const char* key) {
        KAM_ValueParameterUI_ptr p;
        (void)ui->GetValueParameterUI(key, p);
        return p;
    }
    int References() {
        const KAM_ObjListParameter_ptr l(control->FindParameter("SelectedReference"));
        return l ? l->GetCount() : -1;
    }

    KAM_SurfacesFromCurveNetOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    KAM_SurfacesFromCurveNetControl_ptr control;
};

TEST_F(CurveNetControlTest, ReferencesFollowTheProjectionBaseOnlyWhileItIsInUse) {
    KAM_GlobalProjectionBase::Instance()->Reset();
    KAM_GlobalProjectionBase::Instance()->SetActive(true);
    control->Refresh();
    EXPECT_FALSE(UI("SCN_UseProjectionBase")->GetAttributes().m_enabled) << "no base objects";
    EXPECT_FALSE(control->ProjectionBaseInUse());
    EXPECT_FALSE(UI("ProjectOnReference")->GetBoolValue());

    // A base of one object: the switch is offered, but nothing follows it until it is on.
    KAM_FeatureList base;
    base.Append(CreateFeatureFromGeometry(KAM_Geometry_ptr(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}}))));
    KAM_GlobalProjectionBase::Instance()->SetBaseObjects(base, KAM_GlobalProjectionBaseEvent::kSetFromDialog);
    EXPECT_TRUE(UI("SCN_UseProjectionBase")->GetAttributes().m_enabled);
    EXPECT_EQ(References(), 0);
    EXPECT_FALSE(UI("ProjectOnReference")->GetBoolValue());
    EXPECT_FALSE(UI("SCN_DeviationActiveSwitch")->GetAttributes().m_enabled);

    UI("SCN_UseProjectionBase")->SetBoolValue(true, false);
    control->HandleParameterDependencies("SCN_UseProjectionBase", true);
    EXPECT_TRUE(control->ProjectionBaseInUse());
    EXPECT_EQ(References(), 1);
    EXPECT_TRUE(UI("ProjectOnReference")->GetBoolValue());
    EXPECT_TRUE(UI("SCN_DeviationActiveSwitch")->GetAttributes().m_enabled);
    EXPECT_TRUE(UI("DeviationShowButton")->GetAttributes().m_enabled);

    // An inactive base is not in use: the references leave it.
    KAM_GlobalProjectionBase::Instance()->SetActive(false);
    KAM_GlobalProjectionBase::Instance()->PublishKind(KAM_GlobalProjectionBaseEvent::kActiveChanged);
    EXPECT_FALSE(control->ProjectionBaseInUse());
    EXPECT_EQ(References(), 0);
    EXPECT_FALSE(UI("ProjectOnReference")->GetBoolValue());
    EXPECT_FALSE(UI("SCN_UseProjectionBase")->GetAttributes().m_enabled);
}

}  // namespace
