// The sketch controls without the host: which steps a change asks for, the projection switch without
// points, the deviation analysis against a usable projection base only, the tool drags (the first
// move, further moves only with Shift, the release), and the colours the results are drawn in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/sketch/sketch_controls.h"
#include "display/displayables/display_object.h"
#include "display/displayables/display_parameter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_keyboard.h"

namespace {

struct Step {
    std::string name;
    int mode;
};

// Records the steps the control applies instead of running them.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    void OnApply() override { steps.push_back({this->m_currentStepName.c_str(), this->m_CurrentTransactionMode}); }
    std::vector<Step> steps;
};

KAM_FeatureObj_ptr LineCurve(const ON_3dPoint& a, const ON_3dPoint& b) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_LineCurve(a, b));
    return f;
}

template <class Op, class Control>
class SketchControlRun {
public:
    SketchControlRun() {
        op = KAM_Ptr<Op>::Adopt(new Op);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        KAM_CmdOperatorBase_ptr base;
        base = op;
        control = KAM_Ptr<Recording<Control>>::Adopt(new Recording<Control>(1, base, ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
    }
    ~SketchControlRun() {
        control->Close();
        op->Close();
    }
    KAM_ValueParameterUI_ptr Value(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(ui->GetValueParameterUI(key, p)) << key;
        return p;
    }
    KAM_ValueParameter_ptr Model(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    }
    bool Enabled(const char* key) const { return Value(key)->GetAttributes().m_enabled; }
    void Change(const char* key) {
        control->HandleParameterDependencies(key, true);
        control->ApplyPending();
    }
    KAM_Ptr<Op> op;
    KAM_ParameterListUI_ptr ui;
    KAM_Ptr<Recording<Control>> control;
};

class SketchControls : public ::testing::Test {
protected:
    void SetUp() override { RhinoAddStandardViews(RhinoApp()); }
    void TearDown() override {
        KAM_GlobalProjectionBase::Instance()->Reset();
        KAM_GlobalProjectionBase::Instance()->SetActive(false);
        RhinoApp().RemoveAllViews();
    }
    // The base holds a curve under the sketch, as the options dialog leaves it.
    static void SetBase(bool active) {
        KAM_FeatureList base;
        base.Append(LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0)));
        KAM_GlobalProjectionBase::Instance()->SetActive(active);
        KAM_GlobalProjectionBase::Instance()->SetBaseObjects(base, KAM_GlobalProjectionBaseEvent::kSetOtherwise);
    }
};

TEST_F(SketchControls, TheDeviationAnalysisNeedsAUsableBaseWithReferences) {
    struct Case {
        const char* what;
        bool baseSet, baseActive, useBase, wantActive;
    };
    const Case cases[] = {
        {"no base", false, false, true, false},
        {"an inactive base", true, false, true, false},
        {"the base not used", true, true, false, false},
        {"a usable base", true, true, true, true},
    };
    for (const Case& c : cases) {
        if (c.baseSet) SetBase(c.baseActive);
        SketchControlRun<KAM_DynSketchOperator, KAM_DynSketchControl> run;
        run.Value("PointSketchUseProjectionBase")->SetBoolValue(c.useBase, false);
        run.Value("PointSketchDeviationActiveSwitch")->SetBoolValue(true, false);
        run.control->HandleParameterDependencies("PointSketchUseProjectionBase", true);
        EXPECT_EQ(run.control->GetDeviationAnalysis()->IsActive(), c.wantActive) << c.what;
        EXPECT_EQ(run.Enabled("PointSketchDeviationActiveSwitch"), c.wantActive) << c.what;
        EXPECT_EQ(run.Enabled("PointSketchDeviationOptionsButton"), c.wantActive) << c.what;
        EXPECT_EQ(run.Enabled("PointSketchUseProjectionBase"), c.baseSet && c.baseActive) << c.what;
        EXPECT_EQ(run.Value("PointSketchCheckProjection")->GetBoolValue(), c.wantActive) << c.what;
        // Without points the switch applies nothing and empties the point selection.
        EXPECT_TRUE(run.control->steps.empty()) << c.what;
        KAM_ParameterBase_ptr points;
        ASSERT_TRUE(run.ui->FindParameter("PointSketchSelectedPoints", points, true));
        EXPECT_EQ(KAM_ObjListParameter_ptr(points)->GetCount(), 0) << c.what;
        KAM_GlobalProjectionBase::Instance()->Reset();
        KAM_GlobalProjectionBase::Instance()->SetActive(false);
    }
}

TEST_F(SketchControls, AUsableBaseWhoseReferenceListIsEmptyLeavesTheAnalysisOff) {
    SetBase(true);
    SketchControlRun<KAM_DynSketchOperator, KAM_DynSketchControl> run;
    run.Value("PointSketchUseProjectionBase")->SetBoolValue(true, false);
    run.Value("PointSketchDeviationActiveSwitch")->SetBoolValue(true, false);
    run.control->HandleParameterDependencies("PointSketchUseProjectionBase", true);
    ASSERT_TRUE(run.control->GetDeviationAnalysis()->IsActive());
    // The base is still usable, but the reference list lost its objects.
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(run.ui->FindParameter("PointSketchSelectedReference", found, true));
    KAM_ObjListParameter_ptr(found)->Clear(false);
    run.Value("PointSketchDeviationActiveSwitch")->SetBoolValue(false, false);
    run.control->HandleParameterDependencies("PointSketchDeviationActiveSwitch", true);
    run.Value("PointSketchDeviationActiveSwitch")->SetBoolValue(true, false);
    run.control->HandleParameterDependencies("PointSketchDeviationActiveSwitch", true);
    EXPECT_FALSE(run.control->GetDeviationAnalysis()->IsActive());
    EXPECT_TRUE(run.Enabled("PointSketchDeviationActiveSwitch"));
}

TEST_F(SketchControls, AStrokeStepsAndToolDragsFollowTheFirstMoveShiftAndTheRelease) {
    SketchControlRun<KAM_DynSketchOperator, KAM_DynSketchControl> run;
    run.Value("PointSketchCheckProjection")->SetBoolValue(false, false);
    run.Model("PointSketchCheckProjection")->SetBoolValue(false, false);
    // Two strokes sharing an end, as the operator takes them.
    for (const auto& ends : {std::pair{ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0)},
                             std::pair{ON_3dPoint(10, 0, 0), ON_3dPoint(10, 8, 0)}}) {
        ON_3dPointArray p;
        p.Append(ends.first);
        p.Append(ends.second);
        run.op->SetSketchPoints(p);
        run.op->SetNewCurve(true);
        run.Value("PointsInitialized")->SetBoolValue(true, false);
        run.Model("PointsInitialized")->SetBoolValue(true, false);
        ASSERT_EQ(run.op->Execute(0), 0);
    }
    // What the run does after a step: the dialog's mirror takes the model's values.
    run.ui->SyncFromModel();
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(run.ui->FindParameter("PointSketchToolArray", found, true));
    const KAM_ParameterArrayUI_ptr tools(found);
    ASSERT_GT(tools->GetElementCount(), 0);
    const auto move = [&](int currentMode, int forcedMode) {
        run.control->steps.clear();
        const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccess(tools, 0);
        t->GetUiTool()->GetEvent()->SetIntValue(0x10000000, false);
        run.control->m_CurrentTransactionMode = currentMode;
        run.control->setTransactionMode(forcedMode);
        run.Change("PointSketchToolArray");
        EXPECT_EQ(t->GetUiTool()->GetEvent()->GetIntValue(), 0) << "the event is taken";
        return run.control->steps;
    };
    // The press set mode 2: the first move applies a dynamic step.
    std::vector<Step> s = move(2, 3);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].name, "ChangePoint");
    EXPECT_EQ(s[0].mode, 3);
    // After a dynamic step, further moves only with Shift.
    EXPECT_TRUE(move(3, 3).empty());
    WinSetKeyDown(VK_SHIFT, true);
    s = move(3, 3);
    WinSetKeyDown(VK_SHIFT, false);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].mode, 3);
    // The release applies the move.
    s = move(3, 4);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().name, "ChangePoint");
    EXPECT_EQ(s.back().mode, 4);
    // Without initialised points a drag applies nothing.
    run.Value("PointsInitialized")->SetBoolValue(false, false);
    EXPECT_TRUE(move(2, 4).empty());
}

TEST_F(SketchControls, ResultsTakeTheirColoursOrAllTheCurrentOneWhenTheArrayIsShort) {
    SketchControlRun<KAM_DynSketchOperator, KAM_DynSketchControl> run;
    run.Model("PointSketchCheckProjection")->SetBoolValue(false, false);
    const int colours[2] = {0x00FF00, 0x0000FF};
    for (int i = 0; i < 2; ++i) {
        run.Model("PointSketchColor")->SetIntValue(colours[i], false);
        ON_3dPointArray p;
        p.Append(ON_3dPoint(0, 3.0 * i, 0));
        p.Append(ON_3dPoint(10, 3.0 * i, 0));
        run.op->SetSketchPoints(p);
        run.op->SetNewCurve(true);
        run.Model("PointsInitialized")->SetBoolValue(true, false);
        ASSERT_EQ(run.op->Execute(0), 0);
    }
    run.ui->SyncFromModel();
    run.Value("PointSketchColor")->SetIntValue(0x123456, false);
    run.control->SetDisplayObjectContainer(KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer));
    const auto drawn = [&] {
        std::vector<int> out;
        EXPECT_TRUE(run.control->UpdateDisplayObjects(false));
        std::vector<KAM_DisplayObject_ptr> objects;
        run.control->GetDisplayObjectContainer()->FindByName(run.control->GetResultDisplayName().c_str(), objects);
        for (const KAM_DisplayObject_ptr& o : objects) {
            const auto* p = dynamic_cast<const KAM_DisplayParameterCurve*>(o->m_parameter.Get());
            if (!p) continue;
            out.push_back(p->m_color);
            // Thick, without control polygon or end points, in the ordinary channel without a base.
            EXPECT_EQ(p->m_width, 6);
            EXPECT_FALSE(p->m_showControlPoints);
            EXPECT_FALSE(p->m_showEndPoints);
            EXPECT_NE(p->m_geometryMask, 2048);
        }
        return out;
    };
    EXPECT_EQ(drawn(), (std::vector<int>{colours[0], colours[1]}));
    // One colour for two curves (as right after an undo): both in the current colour.
    KAM_Array<int> one;
    one.Append(colours[0]);
    run.Value("PointSketchColorArray")->SetIntListValue(one, false);
    EXPECT_EQ(drawn(), (std::vector<int>{0x123456, 0x123456}));
}

}  // namespace
