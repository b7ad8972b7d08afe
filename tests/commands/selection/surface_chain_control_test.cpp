// The chain's criteria behind the command framework, without a host run: the enable rules, the states
// a pick, a criterion, a colour and the "Surface" button lead to, and the criteria the operator reads.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/selection/surface_chain_selection_control.h"
#include "display/displayables/displayable_shaded.h"
#include "framework/parameters/value_parameter.h"
#include "tests/commands/selection/chain_fixtures.h"

namespace {

using namespace chain_fixtures;

class SurfaceChainControl : public ChainDocument {
protected:
    void SetUp() override {
        ChainDocument::SetUp();
        op = KAM_Ptr<KAM_SurfaceChainSelectionOperator>::Adopt(new KAM_SurfaceChainSelectionOperator);
        op->DefineParameters();
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        owner = KAM_Ptr<KAM_SurfaceChainSelectionControl>::Adopt(
            new KAM_SurfaceChainSelectionControl(1, KAM_CmdOperatorBase_ptr(op), list));
        owner->CreateParameterUI();
        topo = owner->GetTopologicalControl();
    }
    void TearDown() override {
        topo.Reset();
        owner->Close();
        op->Close();
        list->Invalidate();
        owner.Reset();
        op.Reset();
        list.Reset();
        ChainDocument::TearDown();
    }
    KAM_ValueParameterUI_ptr Value(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        (void)list->GetValueParameterUI(key, p);
        return p;
    }
    bool Enabled(const char* key) const { return Value(key)->GetAttributes().m_enabled; }
    void Pick(const KAM_FeatureObj_ptr& seed) {
        topo->GetSelectedSurface()->SetObject(seed, false);
        owner->HandleParameterDependencies("TSS_SelectedSurface", true);
    }
    KAM_TopologicalSelectionOpImpl& Impl() const { return *topo->GetOperator()->GetImpl(); }

    KAM_Ptr<KAM_SurfaceChainSelectionOperator> op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<KAM_SurfaceChainSelectionControl> owner;
    KAM_TopologicalSelectionControl_ptr topo;
};

TEST_F(SurfaceChainControl, EnableRulesKeepPositionOnAndFollowTheChecks) {
    // A stored "off" comes back on at the first update: every run tests position.
    Value("TSS_CheckPosition")->SetBoolValue(false, false);
    topo->UpdateEnableStates();
    EXPECT_TRUE(list->GetBoolValue("TSS_CheckPosition"));
    EXPECT_FALSE(Enabled("TSS_CheckPosition"));
    struct Case {
        bool tangency, curvature;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.tangency << c.curvature);
        Value("TSS_CheckTangency")->SetBoolValue(c.tangency, false);
        Value("TSS_CheckCurvature")->SetBoolValue(c.curvature, false);
        owner->HandleParameterDependencies("TSS_CheckTangency", true);
        EXPECT_EQ(Enabled("TSS_InputTangency"), c.tangency);
        EXPECT_EQ(Enabled("TSS_CheckAverageSurfaceNormals"), c.tangency);
        EXPECT_EQ(Enabled("TSS_InputCurvature"), c.curvature);
        for (const char* key : {"TSS_SelectSurfButton", "TSS_InputPosition", "TSS_CheckTangency", "TSS_CheckCurvature",
                                "TSS_NumberOfPoints", "TSS_CheckTransitivity"})
            EXPECT_TRUE(Enabled(key)) << key;
    }
    topo->DisableInputs();
    for (const char* key : {"TSS_SelectSurfButton", "TSS_InputPosition", "TSS_CheckTangency", "TSS_InputTangency",
                            "TSS_NumberOfPoints", "TSS_CheckTransitivity"})
        EXPECT_FALSE(Enabled(key)) << key;
    // The ranges the widgets take.
    const KAM_UIAttributes& points = Value("TSS_NumberOfPoints")->GetAttributes();
    EXPECT_EQ(points.m_minimum, 10.0);
    EXPECT_EQ(points.m_maximum, 25.0);
}

TEST_F(SurfaceChainControl, StatesAndTheRecolouredChain) {
    const KAM_FeatureObj_ptr a = Add(Square(0, 0));
    (void)Add(Square(1, 0));
    (void)Add(Square(2, 0.5));
    (void)Impl().Prepare();
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kCreated);
    EXPECT_FALSE(topo->RunSelection()) << "no seed";
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kCreated);

    Pick(a);
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kReady);
    EXPECT_TRUE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Execute(0), 0) << "the operator computes nothing";

    Value("TSS_ColorDisplay")->SetLongValue(0x0000FF, false);
    ASSERT_TRUE(topo->RunSelection());
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kComputed);
    EXPECT_EQ(Impl().m_resultColor, 0x0000FF);
    EXPECT_EQ(Impl().m_numberOfPoints, 10);
    EXPECT_NEAR(Impl().m_tangencyLimit, 0.5, 1e-15);
    KAM_DisplayContainer* container = Impl().GetDisplayContainer();
    // The half-step square touches the second one along half its side: a chain of three.
    ASSERT_EQ(container->GetCount(false), 3);

    // A colour alone redraws the same chain; the state stays.
    Value("TSS_ColorDisplay")->SetLongValue(0x00FF00, false);
    EXPECT_TRUE(topo->HandleParameterChange("TSS_ColorDisplay", true));
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kComputed);
    ASSERT_EQ(container->GetCount(false), 3);
    for (const auto& [id, d] : container->GetDisplayables()) {
        const auto* s = KAM_KindCast<const KAM_DisplayableSurface>(d.Get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterSurface>(s->GetParameter().Get())->m_borderColor, 0x00FF00);
    }
    // A criterion makes the run ready to compute again; the highlight stays until then.
    Value("TSS_InputPosition")->SetDoubleValue(0.2, false);
    EXPECT_TRUE(topo->HandleParameterChange("TSS_InputPosition", true));
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kReady);
    EXPECT_EQ(container->GetCount(false), 3);

    // "Surface": the seed and the highlight go, a new pick starts.
    Value("TSS_SelectSurfButton")->SetBoolValue(true, false);
    EXPECT_TRUE(topo->HandleParameterChange("TSS_SelectSurfButton", true));
    EXPECT_EQ(topo->GetState(), KAM_TopologicalSelectionControl::kPicking);
    EXPECT_EQ(topo->GetSelectedSurface()->GetCount(), 0);
    EXPECT_EQ(container->GetCount(false), 0);
    EXPECT_FALSE(topo->HandleParameterChange("SomethingElse", true));
    EXPECT_FALSE(topo->HandleParameterChange("TSS_InputPosition", false)) << "only changes from the widgets";
}

}  // namespace
