// The Multi Blend control over host objects: tools and labels from the chain analysis, the enable
// rules by hole kind, what the tool menus and tool events change (and that without a current edge,
// or after the edges went, they change nothing), and which changes start a computation.
#include <gtest/gtest.h>

#include <string>

#include "commands/patches/multi_blend_control.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/commands/patches/multi_blend_fixtures.h"

namespace {

using namespace multi_blend_fixture;

constexpr int kMoved = 0x10000000;

KAM_Array<int> Zeros(int n) {
    KAM_Array<int> a;
    for (int i = 0; i < n; ++i) a.Append(0);
    return a;
}

// The control with its pending step in view.
class ProbeControl : public KAM_MultiBlendControl {
public:
    using KAM_MultiBlendControl::KAM_MultiBlendControl;
    bool Pending() const { return m_pendingApply; }
    void Forget() { m_pendingApply = false; }
};

class MultiBlendControl : public MultiBlendTest {
protected:
    void SetUp() override {
        MultiBlendTest::SetUp();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<ProbeControl>::Adopt(new ProbeControl(7, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
    }
    void TearDown() override {
        edges.Empty();
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
        KAM_AnalysisManager::ReleaseInstance();
        MultiBlendTest::TearDown();
    }
    // The edges picked, as the selection reports them.
    void Pick() {
        Select();
        const KAM_ObjListParameter_ptr list(control->FindParameter("SelectEdges"));
        ASSERT_TRUE(list);
        list->Clear(false);
        (void)list->AddObjects(edges);
        control->HandleParameterDependencies("SelectEdges", true);
    }
    KAM_ValueParameterUI_ptr UI(const char* key) const { return KAM_ValueParameterUI_ptr(control->FindParameter(key)); }
    KAM_ParameterArrayUI_ptr Tools(const char* key) const {
        return KAM_ParameterArrayUI_ptr(control->FindParameter(key));
    }
    std::wstring Label(int i) const {
        const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccess(Tools("MB_ToolEdgeArray"), i);
        return t ? std::wstring(t->GetText().c_str()) : L"(none)";
    }
    bool Enabled(const char* key) const { return UI(key) && UI(key)->GetAttributes().m_enabled; }
    KAM_Array<int> Ints(const char* key) const { return UI(key)->GetIntListValue(); }
    void Change(const char* key, int value) {
        UI(key)->SetIntValue(value, false);
        control->HandleParameterDependencies(key, true);
    }
    void SelectTool(int i) {
        const KAM_ParameterArrayUI_ptr tools = Tools("MB_ToolEdgeArray");
        for (int k = 0; k < tools->GetElementCount(); ++k)
            GetPointToolAccess(tools, k)->GetUiTool()->SetSelected(k == i);
        control->HandleParameterDependencies("MB_ToolEdgeArray", true);
    }

    KAM_ParameterListUI_ptr ui;
    KAM_Ptr<ProbeControl> control;
};

TEST_F(MultiBlendControl, ToolsAreLabelledBySideSplitPointAndContinuity) {
    const struct {
        int sides;
        bool flaps;
        std::vector<std::wstring> labels;
    } cases[] = {
        {5, true, {L"#1 (T)", L"#2 (T)", L"#3 (T)", L"#4 (T)", L"#5 (T)"}},
        {2, false, {L"#1/1 (P)", L"#1/2 (P)", L"#2/1 (P)", L"#2/2 (P)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sides);
        edges.Empty();
        if (c.flaps) {
            AddFlaps(Polygon(c.sides, 0, 0, 2));
        } else {
            AddCurve(*Spline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 3));
            AddCurve(*Spline({{4, 0, 0}, {3, -1, 0}, {1, -1.5, 0}, {0, 0, 0}}, 3));
        }
        Pick();
        ASSERT_EQ(Tools("MB_ToolEdgeArray")->GetElementCount(), static_cast<int>(c.labels.size()));
        for (int i = 0; i < static_cast<int>(c.labels.size()); ++i) EXPECT_EQ(Label(i), c.labels[i]) << i;
        // No star tools before the first computation.
        EXPECT_EQ(Tools("MB_ToolStarArray")->GetElementCount(), 0);
    }
    EXPECT_EQ(MakeEdgeToolLabel(2, 0, false, 0), L"#3 (P)");
    EXPECT_EQ(MakeEdgeToolLabel(1, 0, true, 1), L"#2/1 (T)");
    EXPECT_EQ(MakeEdgeToolLabel(0, 3, true, 3), L"#1/4 (F)");
}

TEST_F(MultiBlendControl, OptionsAreEnabledByTheKindsOfHoles) {
    // Five sides: a star; the seams and the shape are offered, one patch is not.
    AddFlaps(Polygon(5, 0, 0, 2));
    Pick();
    control->UpdateEnableStates();
    EXPECT_FALSE(Enabled("MB_SingleFlag"));
    EXPECT_TRUE(Enabled("MB_GlobalSeamContinuity"));
    EXPECT_TRUE(Enabled("MB_CurvatureFlag"));
    EXPECT_TRUE(Enabled("MB_ShapeFlag"));
    EXPECT_TRUE(Enabled("MB_CrossVariationFlag"));
    // Four sides with one patch and the degrees: both degrees; without one patch, the seams.
    edges.Empty();
    AddFlaps(Polygon(4, 0, 0, 2, 0.3));
    Pick();
    UI("MB_DegreeFlag")->SetBoolValue(true, false);
    control->HandleParameterDependencies("MB_DegreeFlag", true);
    EXPECT_TRUE(Enabled("MB_SingleFlag"));
    EXPECT_TRUE(Enabled("MB_DegreeU"));
    EXPECT_TRUE(Enabled("MB_DegreeV"));
    EXPECT_FALSE(Enabled("MB_GlobalSeamContinuity"));
    EXPECT_FALSE(Enabled("MB_ShapeFlag"));
    UI("MB_SingleFlag")->SetBoolValue(false, false);
    control->HandleParameterDependencies("MB_SingleFlag", true);
    EXPECT_FALSE(Enabled("MB_DegreeV"));
    EXPECT_TRUE(Enabled("MB_GlobalSeamContinuity"));
    EXPECT_TRUE(Enabled("MB_ShapeFlag"));
    // The curvature option only while the seams are offered at tangency.
    Change("MB_GlobalSeamContinuity", 2);
    EXPECT_FALSE(Enabled("MB_CurvatureFlag"));
}

TEST_F(MultiBlendControl, MenusAndEventsActOnTheCurrentEdgeOnlyWhileThereIsOne) {
    AddFlaps(Polygon(5, 0, 0, 2));
    Pick();
    const KAM_Array<int> before = Ints("MB_EdgeContinuity");
    ASSERT_EQ(before.GetCount(), 5);
    // No tool picked yet: the menus change nothing.
    EXPECT_EQ(control->GetCurrentEdge(), -1);
    Change("ToolEdgeContinuity", 0);
    Change("ToolSplitPositionDefinition", 1);
    UI("ToolEdgeInvert")->SetBoolValue(true, false);
    control->HandleParameterDependencies("ToolEdgeInvert", true);
    EXPECT_EQ(Ints("MB_EdgeContinuity"), before);
    EXPECT_EQ(Ints("MB_SplitPositionDefinition"), Zeros(5));
    EXPECT_FALSE(UI("MB_InvertFlags")->GetBoolListValue()[0]);

    // Tool 2 picked: its edge is the current one, and the menus act on it alone.
    SelectTool(2);
    EXPECT_EQ(control->GetCurrentEdge(), 2);
    EXPECT_EQ(control->GetCurrentHole(), 0);
    EXPECT_EQ(std::wstring(UI("ToolEdgeHeaderText")->GetWStringValue().c_str()), L"Edge 3");
    // The invert option belongs to holes of one smooth closed edge.
    EXPECT_FALSE(Enabled("ToolEdgeInvert"));
    Change("ToolEdgeContinuity", 0);
    KAM_Array<int> expected = before;
    expected[2] = 0;
    EXPECT_EQ(Ints("MB_EdgeContinuity"), expected);
    EXPECT_EQ(Label(2), L"#3 (P)");
    EXPECT_EQ(Label(1), L"#2 (T)");
    // Asking for more than the edge carries gives what it carries.
    Change("ToolEdgeContinuity", 3);
    EXPECT_EQ(Ints("MB_EdgeContinuity")[2], Ints("MB_EdgeMaxContinuity")[2]);

    // A move of the tool: the point follows, the edge turns free.
    const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(Tools("MB_ToolEdgeArray"), 2);
    const KAM_Point3d moved(0.1, -1.9, 0.2);
    tool->GetToolPosition()->SetPointValue(moved, false);
    tool->GetUiTool()->GetEvent()->SetIntValue(kMoved, false);
    control->HandleParameterDependencies("MB_ToolEdgeArray", true);
    KAM_Array<KAM_Point3d> points;
    ASSERT_TRUE(UI("MB_SplitPosition")->GetPointListValue(points));
    EXPECT_EQ(points[2], moved);
    EXPECT_EQ(Ints("MB_SplitPositionDefinition")[2], KAM_MultiBlendOperator::kSplitFree);
    EXPECT_NE(tool->GetUiTool()->GetAttributes()->GetIntValue() & 0x40000, 0);

    // The edges deselected: the indices go, and a late event or menu change does nothing.
    edges.Empty();
    Pick();
    EXPECT_EQ(control->GetCurrentEdge(), -1);
    EXPECT_EQ(Tools("MB_ToolEdgeArray")->GetElementCount(), 0);
    Change("ToolEdgeContinuity", 1);
    UI("ToolEdgeInvert")->SetBoolValue(false, false);
    control->HandleParameterDependencies("ToolEdgeInvert", true);
    control->HandleParameterDependencies("MB_ToolEdgeArray", true);
    control->HandleParameterDependencies("MB_ToolStarArray", true);
    EXPECT_EQ(Ints("MB_EdgeContinuity").GetCount(), 0);
}

TEST_F(MultiBlendControl, ChangesThatComputeAndChangesThatWait) {
    // Nothing selected: no change computes.
    Change("MB_GlobalEdgeContinuity", 2);
    UI("MB_CurvatureFlag")->SetBoolValue(true, false);
    control->HandleParameterDependencies("MB_CurvatureFlag", true);
    EXPECT_FALSE(control->Pending());

    AddFlaps(Polygon(5, 0, 0, 2), {0.8});
    Pick();
    // Picking analyses but does not compute.
    EXPECT_FALSE(control->Pending());
    // The global continuity: every edge takes the least of it and what fits at its corners.
    Change("MB_GlobalEdgeContinuity", 2);
    EXPECT_TRUE(control->Pending());
    const KAM_Array<int> suitable = Ints("MB_EdgeMaxSuitableContinuity"), continuity = Ints("MB_EdgeContinuity");
    for (int e = 0; e < 5; ++e) EXPECT_EQ(continuity[e], std::min(suitable[e], 2)) << e;
    control->Forget();
    // The curvature option recomputes (though no patch reads it).
    UI("MB_CurvatureFlag")->SetBoolValue(false, false);
    control->HandleParameterDependencies("MB_CurvatureFlag", true);
    EXPECT_TRUE(control->Pending());
    control->Forget();
    // Degrees, cross variation and tolerances wait for the next computation.
    for (const char* key :
         {"MB_DegreeU", "MB_DegreeV", "MB_CrossVariationFlag", "MB_GapTolerance", "MB_AngleTolerance"}) {
        control->HandleParameterDependencies(key, true);
        EXPECT_FALSE(control->Pending()) << key;
    }
    // The star definition: automatic recomputes at once, the others wait.
    Change("MB_GlobalStarPositionDefinition", 1);
    EXPECT_FALSE(control->Pending());
    Change("MB_GlobalStarPositionDefinition", 0);
    EXPECT_TRUE(control->Pending());
}

}  // namespace
