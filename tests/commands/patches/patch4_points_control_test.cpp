// The Surface from Points control without the host: the fourth pick places the four tools and
// computes "Patch4Points"; a tool move computes "ChangePoint" in every mode but a drag's steps, which
// compute only while Shift is held; a degree change computes "ChangeOrder" except during a drag; the
// projection base in use gives the tools their reference and fits the patch; switching it off with
// fewer than four points clears the picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/patches/patch4_points_control.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/windows/win_keyboard.h"
#include "tests/commands/patches/converter_environment.h"

namespace {

struct Step {
    std::string name;
    int mode;
};

class Patch4PointsControlTest : public ::testing::Test, public KAM_EventSubscriber {
protected:
    void SetUp() override {
        KAM_GlobalProjectionBase::Instance()->Reset();
        op = KAM_Patch4PointsOperator_ptr::Adopt(new KAM_Patch4PointsOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Patch4PointsControl_ptr::Adopt(new KAM_Patch4PointsControl(5, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
        control->Refresh();  // as the run's start does: "ProjectOnReference" follows the base's use
        control->Subscribe(this, KAM_ApplyEvent(), &OnApply);
    }
    void TearDown() override {
        WinSetKeyDown(VK_SHIFT, false);
        control->Unsubscribe(this);
        control->Close();
        control.Reset();
        op->Close();
        ui->Invalidate();
        ui.Reset();
        op.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_GlobalProjectionBase::Instance()->Reset();
    }
    // The run's answer to a step: the operator computes it.
    static void OnApply(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* test = static_cast<Patch4PointsControlTest*>(self);
        const auto* apply = static_cast<KAM_ApplyEvent*>(event);
        test->steps.push_back({apply->m_stepName.c_str(), apply->m_mode});
        test->results.push_back(test->op->Execute(apply->m_mode));
    }
    KAM_ValueParameterUI_ptr UI(const char* key) {
        KAM_ValueParameterUI_ptr p;
        (void)ui->GetValueParameterUI(key, p);
        return p;
    }
    void Change(const char* key) {
        control->HandleParameterDependencies(key, true);
        control->ApplyPending();
    }
    void Pick(int count) {
        const ON_3dPoint square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        for (int i = 0; i < count; ++i)
            (void)control->GetPointSelection()->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(square[i])), false);
        control->GetPointSelection()->SetModified(false);
        Change("SelectedPoints");
    }
    KAM_UiPointToolParameterAccess_ptr Tool(int i) { return GetPointToolAccess(control->GetToolArray(), i); }
    KAM_Point3d ToolPosition(int i) {
        KAM_Point3d p;
        Tool(i)->GetToolPosition()->GetPointValue(p);
        return p;
    }
    // The tool's move as the point tool writes it: the position, the event, then the list's change.
    void MoveTool(int i, const KAM_Point3d& to, int mode, bool shift) {
        WinSetKeyDown(VK_SHIFT, shift);
        control->setTransactionMode(mode);
        Tool(i)->GetToolPosition()->SetPointValue(to, false);
        Tool(i)->GetUiTool()->GetEvent()->SetIntValue(0x10000000, false);
        Tool(i)->DispatchModified();
        Change("Patch4PtsToolArray");
        WinSetKeyDown(VK_SHIFT, false);
    }
    // The operator's result value (the UI list follows it only inside a run).
    double ModelDeviation() const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter("ProjectionDeviation", p, true);
        return KAM_ValueParameter_ptr(p)->GetDoubleValue();
    }
    const ON_NurbsSurface* Result() const {
        if (op->GetOutputFeatures().GetCount() != 1) return nullptr;
        const auto* s = dynamic_cast<const KAM_Rhino_Surface_Object*>(op->GetOutputFeatures()[0].Get());
        return s ? dynamic_cast<const ON_NurbsSurface*>(s->GetONSurface()) : nullptr;
    }
    ON_3dPoint ResultCorner(int i) const {
        const ON_NurbsSurface* s = Result();
        if (!s) return ON_3dPoint::UnsetPoint;
        const int lu = s->CVCount(0) - 1, lv = s->CVCount(1) - 1;
        const int corner[4][2] = {{0, 0}, {lu, 0}, {lu, lv}, {0, lv}};
        ON_3dPoint c;
        (void)s->GetCV(corner[i][0], corner[i][1], c);
        return c;
    }

    KAM_Patch4PointsOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    KAM_Patch4PointsControl_ptr control;
    std::vector<Step> steps;
    std::vector<int> results;
};

TEST_F(Patch4PointsControlTest, TheFourthPickPlacesTheToolsAndComputes) {
    Pick(3);
    EXPECT_TRUE(steps.empty()) << "three points: nothing yet";
    EXPECT_EQ(control->GetToolArray()->GetElementCount(), 0);
    control->GetPointSelection()->Clear(false);
    Pick(4);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].name, "Patch4Points");
    EXPECT_EQ(steps[0].mode, 0);
    EXPECT_EQ(results[0], kStepDone);
    EXPECT_TRUE(UI("PointsInitialized")->GetBoolValue());
    ASSERT_EQ(control->GetToolArray()->GetElementCount(), 4);
    const KAM_Point3d square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ToolPosition(i), square[i]);
        EXPECT_EQ(ResultCorner(i), ON_3dPoint(square[i].x, square[i].y, square[i].z)) << "corner " << i;
        const int bits = Tool(i)->GetUiTool()->GetAttributes()->GetIntValue();
        EXPECT_EQ(bits & 0x3, 0x3) << "shown and enabled";
        EXPECT_TRUE(bits & 0x10000);
        EXPECT_EQ(Tool(i)->GetUiTool()->GetReferenceGeometry()->GetCount(), 0) << "no base in use";
    }
}

TEST_F(Patch4PointsControlTest, ToolMovesComputeOutsideADragStepOrWithShift) {
    Pick(4);
    struct Case {
        const char* what;
        int mode;
        bool shift;
        bool computes;
    } const cases[] = {
        {"a drag step without Shift", KAM_TransactionDynamicStep, false, false},
        {"a drag step with Shift", KAM_TransactionDynamicStep, true, true},
        {"the drag's end", KAM_TransactionDynamicEnd, false, true},
        {"a typed move", KAM_TransactionApply, false, true},
    };
    double x = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = steps.size();
        const KAM_Point3d to(x, 11, 0.5);
        MoveTool(2, to, c.mode, c.shift);
        EXPECT_EQ(Tool(2)->GetUiTool()->PeekEvent(), 0) << "the event is taken";
        if (!c.computes) {
            EXPECT_EQ(steps.size(), before);
            EXPECT_NE(ResultCorner(2), ON_3dPoint(to.x, to.y, to.z));
        } else {
            ASSERT_EQ(steps.size(), before + 1);
            EXPECT_EQ(steps.back().name, "ChangePoint");
            EXPECT_EQ(steps.back().mode, c.mode);
            EXPECT_EQ(ResultCorner(2), ON_3dPoint(to.x, to.y, to.z));
        }
        x += 1;
    }
}

TEST_F(Patch4PointsControlTest, ACornerDragIsOneChangePointStep) {
    Pick(4);
    const size_t before = steps.size();
    control->StartDynamic("");
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.back().name, "ChangePoint");
    EXPECT_EQ(steps.back().mode, KAM_TransactionDynamicStart);
    // A spin edit's drag keeps the framework's unnamed start.
    control->StartDynamic("P4P_DegreeU");
    EXPECT_EQ(steps.back().name, "");
}

TEST_F(Patch4PointsControlTest, ADegreeChangeComputesExceptDuringADrag) {
    Pick(4);
    UI("P4P_DegreeU")->SetIntValue(5, false);
    control->setTransactionMode(KAM_TransactionDynamicStep);
    const size_t before = steps.size();
    Change("P4P_DegreeU");
    EXPECT_EQ(steps.size(), before) << "mid-drag";
    EXPECT_EQ(Result()->Degree(0), 3);
    control->setTransactionMode(KAM_TransactionApply);
    UI("P4P_DegreeV")->SetIntValue(7, false);
    Change("P4P_DegreeV");
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.back().name, "ChangeOrder");
    EXPECT_EQ(Result()->Degree(0), 5);
    EXPECT_EQ(Result()->Degree(1), 7);
    // The accepted range of the spin edits.
    for (const char* key : {"P4P_DegreeU", "P4P_DegreeV"}) {
        const KAM_UIAttributes& a = UI(key)->GetAttributes();
        EXPECT_EQ(a.m_minimum, 1);
        EXPECT_EQ(a.m_maximum, 9);
        EXPECT_EQ(a.m_step, 1);
    }
}

TEST_F(Patch4PointsControlTest, TheProjectionBaseFitsThePatchAndItsOffClearsTooFewPicks) {
    KAM_GlobalProjectionBase::Instance()->SetActive(true);
    control->Refresh();
    EXPECT_FALSE(UI("P4P_UseProjectionBase")->GetAttributes().m_enabled) << "an empty base";
    // A base of one gently curved surface over the square, set as the options dialog does.
    auto* dome = new ON_NurbsSurface(3, false, 3, 3, 3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) (void)dome->SetCV(i, j, ON_3dPoint(5.0 * i, 5.0 * j, i == 1 && j == 1 ? 1.0 : 0.0));
    (void)dome->MakeClampedUniformKnotVector(0, 1.0);
    (void)dome->MakeClampedUniformKnotVector(1, 1.0);
    KAM_FeatureList base;
    base.Append(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(dome)));
    KAM_GlobalProjectionBase::Instance()->SetBaseObjects(base, KAM_GlobalProjectionBaseEvent::kSetFromDialog);
    EXPECT_TRUE(UI("P4P_UseProjectionBase")->GetAttributes().m_enabled);
    UI("P4P_UseProjectionBase")->SetBoolValue(true, false);
    Change("P4P_UseProjectionBase");
    EXPECT_TRUE(control->ProjectionBaseInUse());
    EXPECT_TRUE(UI("ProjectOnReference")->GetBoolValue());
    EXPECT_TRUE(UI("P4P_DeviationActiveSwitch")->GetAttributes().m_enabled);

    Pick(4);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().name, "Patch4Points");
    EXPECT_EQ(results.back(), kStepDone);
    const double deviation = ModelDeviation();
    EXPECT_LT(deviation, 0.1) << "fitted";
    EXPECT_EQ(deviation, op->GetImpl().m_bestDeviation);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tool(i)->GetUiTool()->GetReferenceGeometry()->GetCount(), 1) << "the tools keep to the base";
        const KAM_Point3d t = ToolPosition(i);
        EXPECT_EQ(ON_3dPoint(t.x, t.y, t.z), ResultCorner(i)) << "the tools on the fitted corners";
    }

    // Off with four points: a step of its own, unfitted.
    UI("P4P_UseProjectionBase")->SetBoolValue(false, false);
    Change("P4P_UseProjectionBase");
    EXPECT_EQ(steps.back().name, "Projection Base Off");
    EXPECT_EQ(ModelDeviation(), KAM_UNSET_VALUE);
    EXPECT_EQ(Tool(0)->GetUiTool()->GetReferenceGeometry()->GetCount(), 0);
    UI("P4P_UseProjectionBase")->SetBoolValue(true, false);
    Change("P4P_UseProjectionBase");
    EXPECT_EQ(steps.back().name, "Projectin Base On");

    // Off with three points: the picks go, nothing computes.
    control->GetPointSelection()->Clear(false);
    Pick(3);
    const size_t before = steps.size();
    UI("P4P_UseProjectionBase")->SetBoolValue(false, false);
    Change("P4P_UseProjectionBase");
    EXPECT_EQ(steps.size(), before);
    EXPECT_EQ(control->GetPointSelection()->GetCount(), 0);
    EXPECT_FALSE(UI("ProjectOnReference")->GetBoolValue());
}

}  // namespace
