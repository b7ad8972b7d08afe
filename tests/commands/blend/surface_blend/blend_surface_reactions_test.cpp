// The Surface Blend control's reactions without the host windows, over the twisted patches: tool
// labels and states, the re-derived tool frames, the key-by-key reactions (step, mode and changed
// flag), the enable rules, and the gestures of the vector tools and the scaling tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "kernel/base/kernel_constants.h"
#include "document/wrappers/feature_geometry.h"
#include "platform/windows/win_keyboard.h"
#include "tests/commands/blend/surface_blend/blend_fixtures.h"

namespace {

using namespace blend_fixture;

constexpr int kTip = 0x30000000;
constexpr int kBase = 0x10000000;
constexpr int kRotation = 0x20000000;
const int kClick = static_cast<int>(0xB0000000u);
constexpr double kG = 0.6180339887498949;

// The control with its pending step in view.
class ProbedControl : public KAM_BlendSurfaceControl {
public:
    using KAM_BlendSurfaceControl::KAM_BlendSurfaceControl;
    // "step MODE" for the apply asked for since the last call, "" for none.
    std::string TakePending() {
        const std::string out =
            m_pendingApply ? std::string(m_pendingStepName.c_str()) + " " + std::to_string(GetForcedTransactionMode())
                           : "";
        m_pendingApply = false;
        return out;
    }
};
KAM_DECLARE_PTR(ProbedControl);

class ChangeCounter : public KAM_EventSubscriber {
public:
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<ChangeCounter*>(self)->count;
    }
    int count = 0;
};

class BlendReactions : public BlendTest {
public:
    void SetUp() override {
        BlendTest::SetUp();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = ProbedControl_ptr::Adopt(new ProbedControl(7, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
    }
    void TearDown() override {
        WinSetKeyDown(VK_SHIFT, false);
        WinSetKeyDown(VK_CONTROL, false);
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
        KAM_AnalysisManager::ReleaseInstance();
        BlendTest::TearDown();
    }
    // Picks a side as the selection reaction does; both=false leaves side 1 empty.
    void Pick(bool both = true) {
        a = doc->AddSurfaceObject(*PatchA());
        b = doc->AddSurfaceObject(*PatchB());
        for (int s = 0; s < (both ? 2 : 1); ++s) {
            const KAM_SelectionParameter_ptr sel = control->GetCurveSelection(s);
            sel->Clear(false);
            (void)sel->AddObject(s == 0 ? Edge(a, 2) : Edge(b, 0), false);
            sel->SetModified(false);
            control->HandleParameterDependencies(s == 0 ? "SelectedCurvesEdge0" : "SelectedCurvesEdge1", true);
        }
        // As after a step: every tool placed from the frames of both sides.
        if (both) control->UpdateEdgeTools(-1, -1, false);
        (void)control->TakePending();
    }
    // The tool frames from the positions the list holds now.
    KAM_BlendToolFrames FramesNow() {
        KAM_BlendToolFrames frames;
        EXPECT_TRUE(Frames(frames));
        return frames;
    }
    KAM_ValueParameterUI_ptr P(const char* key) const {
        const KAM_ValueParameterUI_ptr p = control->UI(key);
        EXPECT_TRUE(p) << key;
        return p;
    }
    double D(const char* key) const { return P(key)->GetDoubleValue(); }
    bool B(const char* key) const { return P(key)->GetBoolValue(); }
    bool Enabled(const char* key) const { return P(key)->GetAttributes().m_enabled; }
    KAM_Point3d Pt(const KAM_ValueParameter_ptr& p) const {
        KAM_Point3d out(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        p->GetPointValue(out);
        return out;
    }
    std::wstring Label(const KAM_UiVectorToolParameterAccess_ptr& t) const {
        return t->GetTextParameter()->GetWStringValue().c_str();
    }
    // A gesture of the tool: the event code written as the 3D tool does, then the tool's key.
    void Gesture(const KAM_UiVectorToolParameterAccess_ptr& t, const char* key, int code) {
        t->GetUiTool()->GetEvent()->SetIntValue(code, false);
        control->HandleParameterDependencies(key, true);
    }

    KAM_ParameterListUI_ptr ui;
    ProbedControl_ptr control;
    CRhinoObject *a = nullptr, *b = nullptr;
};

TEST_F(BlendReactions, LabelsFollowTheEffectiveContinuity) {
    const struct {
        int continuity, atStart, atEnd;
        bool curve;
        const wchar_t *start, *end, *edge;
    } cases[] = {
        {2, 3, 1, false, L"Start 1 (C)", L"End 1 (T)", L"Edge 1 (C)"},
        {2, 3, 3, true, L"Start 1 (P)", L"End 1 (P)", L"Edge 1 (P)"},
        {3, 3, 0, false, L"Start 1 (F)", L"End 1 (P)", L"Edge 1 (F)"},
        // Stored codes outside the table are taken to its ends, never past it.
        {7, 7, 7, false, L"Start 1 (S)", L"End 1 (S)", L"Edge 1 (S)"},
        {-1, 3, 3, false, L"Start 1 (P)", L"End 1 (P)", L"Edge 1 (P)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "continuity " << c.continuity << (c.curve ? " free curve" : ""));
        P("SB_ContinuityEdge0")->SetIntValue(c.continuity, false);
        P("SB_ContinuityMinEdge0")->SetIntValue(c.atStart, false);
        P("SB_ContinuityMaxEdge0")->SetIntValue(c.atEnd, false);
        P("Edge0IsCurveFlag")->SetBoolValue(c.curve, false);
        control->UpdateToolLabelsAndStates();
        EXPECT_EQ(Label(control->GetEndTool(0, 0)), c.start);
        EXPECT_EQ(Label(control->GetEndTool(0, 1)), c.end);
        EXPECT_EQ(Label(control->GetEdgeTool(0)), c.edge);
        EXPECT_NE(control->GetEdgeTool(0)->GetAttributes()->GetIntValue() & 0x4000, 0) << "labelled";
    }
    // Side 2 counts from 2.
    KAM_WString label;
    control->MakeEndToolLabel(1, 1, label);
    EXPECT_EQ(std::wstring(label.c_str()).substr(0, 6), L"End 2 ");
}

TEST_F(BlendReactions, ToolsShowOnlyWithBothSidesAndLoseTheirSelection) {
    Pick(false);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            const KAM_UiVectorToolParameterAccess_ptr t = k < 2 ? control->GetEndTool(s, k) : control->GetEdgeTool(s);
            EXPECT_EQ(t->GetUiTool()->GetAttributes()->GetIntValue() & 0x3, 0) << "hidden and disabled";
        }
    // Both sides: all six shown and usable; then side 2 empties and a selected tool is deselected.
    const KAM_SelectionParameter_ptr sel = control->GetCurveSelection(1);
    b = doc->AddSurfaceObject(*PatchB());
    (void)sel->AddObject(Edge(b, 0), false);
    control->HandleParameterDependencies("SelectedCurvesEdge1", true);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            const KAM_UiVectorToolParameterAccess_ptr t = k < 2 ? control->GetEndTool(s, k) : control->GetEdgeTool(s);
            EXPECT_EQ(t->GetUiTool()->GetAttributes()->GetIntValue() & 0x3, 0x3) << s << " " << k;
        }
    const KAM_UiToolParameterAccess_ptr& start = control->GetEndTool(1, 0)->GetUiTool();
    start->GetItemUI()->GetAttributes().m_selected = true;
    start->GetSelectionFlag()->SetBoolValue(true, false);
    sel->Clear(false);
    control->HandleParameterDependencies("SelectedCurvesEdge1", true);
    EXPECT_EQ(start->GetAttributes()->GetIntValue() & 0x3, 0);
    EXPECT_FALSE(start->GetItemUI()->GetAttributes().m_selected);
    EXPECT_FALSE(start->GetSelectionFlag()->GetBoolValue());
}

TEST_F(BlendReactions, EdgeToolsFollowTheToolFramesAndPartialEnds) {
    Pick();
    // A both-sides update places every tool at the chain's ends, with its tangent times its factor,
    // and keeps the reference and snapping geometry of the single-side updates (side 2 was picked
    // last, when both sides were there).
    const KAM_FeatureList reference = control->GetEndTool(1, 0)->GetUiTool()->GetReferenceGeometry()->GetFeatures();
    const KAM_FeatureList snapping = control->GetEndTool(1, 0)->GetUiTool()->GetSnappingGeometry()->GetFeatures();
    ASSERT_EQ(reference.GetCount(), 1);
    EXPECT_GT(snapping.GetCount(), 1) << "the knot points of side 2";
    control->AddCoupling(0, -1);
    const int couplings = control->GetCouplingArray(0)->GetElementCount();
    ASSERT_EQ(couplings, 1);
    P("SB_ScaleFactorMinEdge0")->SetDoubleValue(1.5, false);
    KAM_BlendToolFrames frames = FramesNow();
    control->UpdateEdgeTools(-1, -1, false);
    for (int s = 0; s < 2; ++s)
        for (int e = 0; e < 2; ++e) {
            SCOPED_TRACE(testing::Message() << "side " << s << " end " << e);
            const KAM_UiVectorToolParameterAccess_ptr& t = control->GetEndTool(s, e);
            EXPECT_LE((Pt(t->GetOrigin()) - frames.fullEnds[s][e]).Length(), 1e-9);
            const double f = s == 0 && e == 0 ? 1.5 : 1.0;
            EXPECT_LE((Pt(t->GetDirection()) - frames.tangents[s][e] * f).Length(), 1e-9);
        }
    const KAM_Point3d mid = Pt(control->GetEdgeTool(0)->GetOrigin());
    EXPECT_LE((mid - frames.fullInner[0]).Length(), 1e-9);
    EXPECT_LE((Pt(control->GetEdgeTool(0)->GetDirection()) - frames.innerTangents[0] * (kG + (1 - kG) * 1.5)).Length(),
              1e-9);
    EXPECT_TRUE(IsEqual(control->GetEndTool(1, 0)->GetUiTool()->GetReferenceGeometry()->GetFeatures(), reference));
    EXPECT_EQ(control->GetEndTool(1, 0)->GetUiTool()->GetSnappingGeometry()->GetCount(), snapping.GetCount());
    EXPECT_EQ(control->GetCouplingArray(0)->GetElementCount(), couplings) << "the couplings stay";
    // A single-side update with both sides recomputes the couplings automatically (single edges give
    // none), and with a side missing removes them all.
    control->HandleParameterDependencies("SelectedCurvesEdge1", true);
    EXPECT_EQ(control->GetCouplingArray(0)->GetElementCount(), 0);
    control->AddCoupling(0, -1);
    EXPECT_EQ(control->GetCouplingArray(1)->GetElementCount(), 1);
    control->GetCurveSelection(0)->Clear(false);
    control->HandleParameterDependencies("SelectedCurvesEdge0", true);
    EXPECT_EQ(control->GetCouplingArray(1)->GetElementCount(), 0);
    const KAM_SelectionParameter_ptr first = control->GetCurveSelection(0);
    (void)first->AddObject(Edge(a, 2), false);
    control->HandleParameterDependencies("SelectedCurvesEdge0", true);
    control->UpdateEdgeTools(-1, -1, false);
    // Partial ends: with end -1 both move to the range ends, with end 0 only the start.
    ASSERT_GT((frames.rangeEnds[1][0] - frames.fullEnds[1][0]).Length(), 1e-3) << "side 2 overhangs side 1";
    for (int end : {-1, 0}) {
        SCOPED_TRACE(testing::Message() << "end " << end);
        control->UpdateEdgeTools(-1, -1, false);
        P("SB_PartialMinFlag1")->SetBoolValue(false, false);
        P("SB_PartialMaxFlag1")->SetBoolValue(false, false);
        control->UpdateEdgeTools(-1, -1, false);
        P("SB_PartialMinFlag1")->SetBoolValue(true, false);
        P("SB_PartialMaxFlag1")->SetBoolValue(true, false);
        const KAM_Point3d endBefore = Pt(control->GetEndTool(1, 1)->GetOrigin());
        frames = FramesNow();
        control->UpdateEdgeTools(1, end, true);
        EXPECT_LE((Pt(control->GetEndTool(1, 0)->GetOrigin()) - frames.rangeEnds[1][0]).Length(), 1e-9);
        const KAM_Point3d endNow = Pt(control->GetEndTool(1, 1)->GetOrigin());
        if (end == -1)
            EXPECT_LE((endNow - frames.rangeEnds[1][1]).Length(), 1e-9);
        else
            EXPECT_EQ(endNow, endBefore) << "the end tool keeps its place";
    }
}

TEST_F(BlendReactions, KeysRequestTheirStep) {
    Pick();
    struct Case {
        const char* name;
        void (*prepare)(ProbedControl&);
        const char* key;
        const char* step;  // "" for none
        bool changed;
    };
    const Case cases[] = {
        {"degree, no auto apply", [](ProbedControl&) {}, "SB_Degree", "", true},
        {"degree, auto apply", [](ProbedControl& c) { c.UI("SB_AutoApplyFlag")->SetBoolValue(true, false); },
         "SB_Degree", "Blend 0", true},
        {"invert always", [](ProbedControl&) {}, "SB_InvertFlag0", "Blend 0", true},
        {"gap tolerance", [](ProbedControl&) {}, "SB_GapTolerance", "", false},
        {"scale factor while dragged", [](ProbedControl& c) { c.setTransactionMode(3); }, "SB_ScaleFactorMinEdge0",
         "Blend 3", true},
        {"scale factor at the release", [](ProbedControl& c) { c.setTransactionMode(4); }, "SB_ScaleFactorMaxEdge1",
         "Blend 4", true},
        {"length ratio", [](ProbedControl& c) { c.setTransactionMode(0); }, "SB_LengthRatioEdge0", "Blend 3", true},
        {"smooth factor in a drag", [](ProbedControl& c) { c.setTransactionMode(2); }, "SB_SmoothFactor1", "Blend 2",
         true},
        {"smooth factor", [](ProbedControl& c) { c.setTransactionMode(7); }, "SB_SmoothFactor0", "Blend 0", true},
        {"continuity", [](ProbedControl&) {}, "SB_ContinuityEdge1", "Blend 0", true},
        {"an unknown key", [](ProbedControl&) {}, "SB_NoSuchKey", "", false},
        // A current tool past the limit list writes nothing and asks for nothing.
        {"limit past the list", [](ProbedControl& c) { c.m_currentTool = 5; }, "ToolLimit", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->m_needsApply = false;
        control->UI("SB_AutoApplyFlag")->SetBoolValue(false, false);
        control->setTransactionMode(0);
        c.prepare(*control);
        control->HandleParameterDependencies(c.key, true);
        EXPECT_EQ(control->TakePending(), c.step);
        EXPECT_EQ(control->m_needsApply, c.changed);
    }
    EXPECT_DOUBLE_EQ(control->GetCurveSelection(1)->GetChainGapTolerance(), D("SB_GapTolerance"));
    // With one side only, a smoothing factor does nothing at all.
    control->GetCurveSelection(1)->Clear(false);
    control->HandleParameterDependencies("SelectedCurvesEdge1", true);
    control->m_needsApply = false;
    control->HandleParameterDependencies("SB_SmoothFactor1", true);
    EXPECT_EQ(control->TakePending(), "");
    EXPECT_FALSE(control->m_needsApply);
}

TEST_F(BlendReactions, ScaleFactorsCoupleAndClamp) {
    Pick();
    // Switching the coupling on: side 2 takes side 1's average through the ratio 2 / 1.
    P("SB_AverageScaleFactorEdge0")->SetDoubleValue(2.0, false);
    P("SB_AverageScaleFactorEdge1")->SetDoubleValue(1.0, false);
    P("SB_ScaleFactorMinEdge1")->SetDoubleValue(1.5, false);
    P("SB_ScaleFactorMaxEdge1")->SetDoubleValue(0.5, false);
    P("SB_ScaleFactorCoupling")->SetBoolValue(true, false);
    control->HandleParameterDependencies("SB_ScaleFactorCoupling", true);
    EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMinEdge1"), 2.5) << "3 clamped";
    EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMaxEdge1"), 1.0);
    EXPECT_DOUBLE_EQ(D("SB_AverageScaleFactorEdge1"), 1.75);
    EXPECT_EQ(control->TakePending(), "Blend 0");
    // An average of 3 over factors of 1: the clamp wins, as a dynamic step.
    P("SB_ScaleFactorCoupling")->SetBoolValue(false, false);
    P("SB_ScaleFactorMinEdge0")->SetDoubleValue(1.0, false);
    P("SB_ScaleFactorMaxEdge0")->SetDoubleValue(1.0, false);
    P("SB_AverageScaleFactorEdge0")->SetDoubleValue(3.0, false);
    control->setTransactionMode(0);
    control->HandleParameterDependencies("SB_AverageScaleFactorEdge0", true);
    EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMinEdge0"), 2.5);
    EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMaxEdge0"), 2.5);
    EXPECT_DOUBLE_EQ(D("SB_AverageScaleFactorEdge0"), 2.5);
    EXPECT_EQ(control->TakePending(), "Blend 3");
}

TEST_F(BlendReactions, DeviationLabelsFollowTheMatchingAnalyses) {
    Pick();
    for (int s = 0; s < 2; ++s) {
        const std::string e = s == 0 ? "0" : "1";
        Value(("SB_DeviationValueEdge" + e).c_str())->SetDoubleValue(0.25, false);
        Value(("SB_DeviationExactPositionEdge" + e).c_str())->SetPointValue(KAM_Point3d(0, 0, 1), false);
        Value(("SB_DeviationResultPositionEdge" + e).c_str())->SetPointValue(KAM_Point3d(0, 0, 0), false);
    }
    // After a step: side 1's analysis active in mode 1 shows its label, side 2's goes.
    P("SurfaceMatchingAnalysisActivityFlagEdge0")->SetBoolValue(true, false);
    P("SMD_DiagModeEdge0")->SetIntValue(1, false);
    P("SMD_ScalingFactorEdge0")->SetDoubleValue(2.5, false);
    op->ShowMaxDeviationLabel(1, 1.0);
    control->HandleParameterDependencies("TransactionDone", false);
    EXPECT_TRUE(op->HasMaxDeviationLabel(0));
    EXPECT_FALSE(op->HasMaxDeviationLabel(1));
    // Side 2's activity flag on in mode 1: the label comes and the analysis's own maximum goes; off:
    // back again.
    // (The activity flag first takes the diagram mode from the continuity: position gives mode 1.)
    P("SB_ContinuityEdge1")->SetIntValue(0, false);
    P("SMD_DiagModeEdge1")->SetIntValue(1, false);
    P("SMD_ShowMaxDeviationEdge1")->SetBoolValue(true, false);
    P("SurfaceMatchingAnalysisActivityFlagEdge1")->SetBoolValue(true, false);
    control->HandleParameterDependencies("SurfaceMatchingAnalysisActivityFlagEdge1", true);
    EXPECT_TRUE(op->HasMaxDeviationLabel(1));
    EXPECT_FALSE(B("SMD_ShowMaxDeviationEdge1"));
    P("SurfaceMatchingAnalysisActivityFlagEdge1")->SetBoolValue(false, false);
    control->HandleParameterDependencies("SurfaceMatchingAnalysisActivityFlagEdge1", true);
    EXPECT_FALSE(op->HasMaxDeviationLabel(1));
    EXPECT_TRUE(B("SMD_ShowMaxDeviationEdge1"));
}

TEST_F(BlendReactions, ModelSideWritesMoveTheToolsSilently) {
    Pick();
    const KAM_UiVectorToolParameterAccess_ptr& t = control->GetEndTool(0, 0);
    auto probe = KAM_Ptr<ChangeCounter>::Adopt(new ChangeCounter);
    t->GetList()->Subscribe(probe.Get(), KAM_ParameterChangeEvent(), &ChangeCounter::OnChange);
    P("SB_PositionMinEdge0")->SetPointValue(KAM_Point3d(1, 2, 3), false);
    control->HandleParameterDependencies("SB_PositionMinEdge0", false);
    EXPECT_EQ(Pt(t->GetOrigin()), KAM_Point3d(1, 2, 3));
    EXPECT_EQ(probe->count, 0) << "no change event of the tool";
    t->GetList()->Unsubscribe(probe.Get());
    // A tangent from the model points the tool at the tangent times its factor.
    P("SB_ScaleFactorMaxEdge1")->SetDoubleValue(2.0, false);
    P("SB_TangentMaxEdge1")->SetVectorValue(KAM_Point3d(0, 3, 4), false);
    control->HandleParameterDependencies("SB_TangentMaxEdge1", false);
    EXPECT_EQ(Pt(control->GetEndTool(1, 1)->GetDirection()), KAM_Point3d(0, 6, 8));
}

TEST_F(BlendReactions, EnableStates) {
    Pick();
    struct Case {
        const char* name;
        void (*prepare)(BlendReactions&);
        const char* key;
        bool enabled;
    };
    const Case cases[] = {
        {"position: no invert", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(0, false); },
         "SB_InvertFlag0", false},
        {"position: no average", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(0, false); },
         "SB_AverageScaleFactorEdge0", false},
        {"position: no factor coupling", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(0, false); },
         "SB_ScaleFactorCoupling", false},
        {"tangency: average", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(1, false); },
         "SB_AverageScaleFactorEdge0", true},
        {"tangency: no length ratio", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(1, false); },
         "SB_LengthRatioEdge0", false},
        {"curvature: length ratio", [](BlendReactions& t) { t.P("SB_ContinuityEdge0")->SetIntValue(2, false); },
         "SB_LengthRatioEdge0", true},
        {"free curve: no continuity",
         [](BlendReactions& t) {
             t.P("SB_ContinuityEdge1")->SetIntValue(2, false);
             t.P("Edge1IsCurveFlag")->SetBoolValue(true, false);
         },
         "SB_ContinuityEdge1", false},
        {"free curve: as position",
         [](BlendReactions& t) {
             t.P("SB_ContinuityEdge1")->SetIntValue(2, false);
             t.P("Edge1IsCurveFlag")->SetBoolValue(true, false);
         },
         "SB_LengthRatioEdge1", false},
        {"start angle off at a position start",
         [](BlendReactions& t) {
             t.P("SB_ContinuityEdge0")->SetIntValue(2, false);
             t.P("SB_ContinuityMinEdge0")->SetIntValue(0, false);
             t.P("SB_ContinuityMaxEdge0")->SetIntValue(3, false);
         },
         "SB_AngleMinFlag0", false},
        {"end angle on", [](BlendReactions&) {}, "SB_AngleMaxFlag0", true},
        {"fix off: no degree", [](BlendReactions& t) { t.P("SB_FixParameterizationFlag")->SetBoolValue(false, false); },
         "SB_Degree", false},
        {"fix off: join", [](BlendReactions&) {}, "SB_JoinFlag", true},
        {"fix on, no max segments: no join",
         [](BlendReactions& t) {
             t.P("SB_FixParameterizationFlag")->SetBoolValue(true, false);
             t.P("SB_MaxNbSegmentsFlag")->SetBoolValue(false, false);
         },
         "SB_JoinFlag", false},
        {"... nor deviation tolerance", [](BlendReactions&) {}, "SB_DeviationTolerance", false},
        {"fix on: degree", [](BlendReactions&) {}, "SB_Degree", true},
        {"merge tolerance without discrete seam shift",
         [](BlendReactions& t) {
             t.P("SB_MergeKnotsFlag")->SetBoolValue(false, false);
             t.P("SB_DiscreteSeamShiftFlag")->SetBoolValue(false, false);
         },
         "SB_MergeKnotsTolerance", true},
        {"merge tolerance with it",
         [](BlendReactions& t) { t.P("SB_DiscreteSeamShiftFlag")->SetBoolValue(true, false); },
         "SB_MergeKnotsTolerance", false},
        {"no matching before a blend", [](BlendReactions&) {}, "SurfaceMatchingAnalysisActivityFlagEdge0", false},
        {"no matching switch before a blend", [](BlendReactions&) {}, "SB_MatchingAnalysisActivityFlag", false},
        {"auto coupling with both sides",
         [](BlendReactions& t) { t.P("EnableAutoCouplingFlag")->SetBoolValue(true, false); }, "ToolAutoCoupling", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        control->UpdateEnableStates();
        EXPECT_EQ(Enabled(c.key), c.enabled);
    }
    // Tool bits: position gives a disabled tip and a hidden click handle on all three tools of the
    // side; a start at position continuity loses its rotation options.
    P("Edge1IsCurveFlag")->SetBoolValue(false, false);
    P("SB_ContinuityEdge0")->SetIntValue(0, false);
    control->UpdateEnableStates();
    for (int k = 0; k < 3; ++k) {
        const KAM_UiVectorToolParameterAccess_ptr t = k < 2 ? control->GetEndTool(0, k) : control->GetEdgeTool(0);
        EXPECT_EQ(t->GetAttributes()->GetIntValue() & 0x41, 0x41) << k;
    }
    P("SB_ContinuityEdge0")->SetIntValue(2, false);
    P("SB_ContinuityMinEdge0")->SetIntValue(0, false);
    P("SB_AngleMinFlag0")->SetBoolValue(true, false);
    control->UpdateEnableStates();
    const int start = control->GetEndTool(0, 0)->GetAttributes()->GetIntValue();
    EXPECT_NE(start & 0x20, 0);
    EXPECT_EQ(start & 0x204, 0);
    P("SB_ContinuityMinEdge0")->SetIntValue(2, false);
    control->UpdateEnableStates();
    EXPECT_EQ(control->GetEndTool(0, 0)->GetAttributes()->GetIntValue() & 0x224, 0x204);
    // The second call publishes no attribute change.
    auto probe = KAM_Ptr<ChangeCounter>::Adopt(new ChangeCounter);
    P("SB_Degree")->Subscribe(probe.Get(), KAM_ParameterChangeAttributeEvent(), &ChangeCounter::OnChange);
    control->UpdateEnableStates();
    EXPECT_EQ(probe->count, 0);
    P("SB_Degree")->Unsubscribe(probe.Get());
    // One side empty: auto coupling off.
    control->GetCurveSelection(1)->Clear(false);
    control->HandleParameterDependencies("SelectedCurvesEdge1", true);
    EXPECT_FALSE(Enabled("ToolAutoCoupling"));
}

TEST_F(BlendReactions, TipDragsSetClampedFactors) {
    Pick();
    const KAM_UiVectorToolParameterAccess_ptr& start = control->GetEndTool(0, 0);
    const KAM_Point3d tangent(0, 4, 3);
    P("SB_TangentMinEdge0")->SetVectorValue(tangent, false);
    P("SB_TangentMidEdge0")->SetVectorValue(KAM_Point3d(0, 2, 0), false);
    const struct { double stretch, factor; } cases[] = {{2.0, 2.0}, {4.0, 2.5}, {0.01, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stretch);
        P("SB_ScaleFactorMinEdge0")->SetDoubleValue(1.0, false);
        P("SB_ScaleFactorMaxEdge0")->SetDoubleValue(1.0, false);
        start->GetDirection()->SetVectorValue(tangent * c.stretch, false);
        control->setTransactionMode(4);
        Gesture(start, "SB_VectorToolMinEdge0", kTip);
        EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMinEdge0"), c.factor);
        EXPECT_DOUBLE_EQ(D("SB_AverageScaleFactorEdge0"), 0.5 * c.factor + 0.5);
        const double w = kG * 1.0 + (1 - kG) * c.factor;
        EXPECT_LE((Pt(control->GetEdgeTool(0)->GetDirection()) - KAM_Point3d(0, 2 * w, 0)).Length(), 1e-12);
        EXPECT_EQ(control->TakePending(), "Blend 4");
        EXPECT_EQ(start->GetUiTool()->GetEvent()->GetIntValue(), 0) << "the event is taken once";
    }
    // A zero tangent keeps the factor and asks for nothing.
    P("SB_TangentMinEdge0")->SetVectorValue(KAM_Point3d(0, 0, 0), false);
    P("SB_ScaleFactorMinEdge0")->SetDoubleValue(1.25, false);
    Gesture(start, "SB_VectorToolMinEdge0", kTip);
    EXPECT_DOUBLE_EQ(D("SB_ScaleFactorMinEdge0"), 1.25);
    EXPECT_TRUE(std::isfinite(D("SB_AverageScaleFactorEdge0")));
    EXPECT_EQ(control->TakePending(), "");
}

TEST_F(BlendReactions, TheDragDecision) {
    Pick();
    const KAM_UiVectorToolParameterAccess_ptr& t = control->GetEndTool(1, 0);
    const struct {
        int forced;
        bool shift;
        const char* step;
    } cases[] = {{4, false, "Blend 4"}, {4, true, "Blend 4"}, {3, true, "Blend 3"}, {3, false, ""}, {7, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "forced " << c.forced << (c.shift ? " with Shift" : ""));
        WinSetKeyDown(VK_SHIFT, c.shift);
        control->setTransactionMode(c.forced);
        control->m_needsApply = false;
        Gesture(t, "SB_VectorToolMinEdge1", static_cast<int>(0xA0000000u));  // a tip move
        EXPECT_EQ(control->TakePending(), c.step);
        EXPECT_EQ(control->m_needsApply, *c.step != 0) << "the changed flag only with a step";
    }
    WinSetKeyDown(VK_SHIFT, false);
    control->setTransactionMode(0);
    Gesture(t, "SB_VectorToolMinEdge1", 0);
    EXPECT_EQ(control->TakePending(), "") << "no pending event";
}

TEST_F(BlendReactions, CtrlScalesTheOtherSide) {
    Pick();
    const KAM_UiVectorToolParameterAccess_ptr& start = control->GetEndTool(0, 0);
    for (int s = 0; s < 2; ++s) {
        const std::string e = s == 0 ? "0" : "1";
        P(("SB_TangentMinEdge" + e).c_str())->SetVectorValue(KAM_Point3d(0, 1, 0), false);
        P(("SB_TangentMaxEdge" + e).c_str())->SetVectorValue(KAM_Point3d(0, 1, 0), false);
    }
    const struct {
        bool coupled;
        double expected;
    } cases[] = {{false, 1.6}, {true, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coupled ? "coupled" : "not coupled");
        P("SB_ScaleFactorCoupling")->SetBoolValue(c.coupled, false);
        P("SB_ScaleFactorMinEdge0")->SetDoubleValue(1.0, false);
        P("SB_ScaleFactorMaxEdge0")->SetDoubleValue(1.0, false);
        P("SB_ScaleFactorMinEdge1")->SetDoubleValue(0.8, false);
        P("SB_ScaleFactorMaxEdge1")->SetDoubleValue(0.4, false);
        start->GetDirection()->SetVectorValue(KAM_Point3d(0, 2, 0), false);
        WinSetKeyDown(VK_CONTROL, true);
        Gesture(start, "SB_VectorToolMinEdge0", kTip);
        WinSetKeyDown(VK_CONTROL, false);
        // Not coupled: 0.8 times the ratio 2 / 1; coupled: 2 × avg₀ − max₁ = 2 × 1.5 − 0.4, clamped.
        EXPECT_NEAR(D("SB_ScaleFactorMinEdge1"), c.expected, 1e-12);
        EXPECT_NEAR(D("SB_AverageScaleFactorEdge1"), 0.5 * c.expected + 0.2, 1e-12);
        EXPECT_NEAR(Pt(control->GetEndTool(1, 0)->GetDirection()).y, c.expected, 1e-12);
    }
}

TEST_F(BlendReactions, BaseRotationAndClickHandles) {
    Pick();
    // A base drag of side 2's end tool makes that end partial at the tool's origin; with Ctrl side
    // 1's end follows opposite, on its boundary.
    const KAM_UiVectorToolParameterAccess_ptr& end1 = control->GetEndTool(1, 1);
    const KAM_Point3d p = Pt(end1->GetOrigin()) + KAM_Point3d(-1, 0, 0);
    end1->GetOrigin()->SetPointValue(p, false);
    WinSetKeyDown(VK_CONTROL, true);
    Gesture(end1, "SB_VectorToolMaxEdge1", kBase);
    WinSetKeyDown(VK_CONTROL, false);
    EXPECT_TRUE(B("SB_PartialMaxFlag1"));
    EXPECT_EQ(Pt(P("SB_PositionMaxEdge1")), p);
    EXPECT_TRUE(B("SB_PartialMaxFlag0"));
    const KAM_Point3d q = Pt(P("SB_PositionMaxEdge0"));
    EXPECT_EQ(Pt(control->GetEndTool(0, 1)->GetOrigin()), q);
    EXPECT_NEAR(q.y, 0.0, 1e-6) << "on side 1's boundary, y = 0";
    EXPECT_NEAR(q.x, p.x, 0.5) << "opposite the dragged end";
    // The rotation handle writes the angle in the tool's plane only with the angle flag on.
    const KAM_UiVectorToolParameterAccess_ptr& start = control->GetEndTool(0, 0);
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromFrame(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 1, 0), KAM_Point3d(0, 0, 1)));
    start->GetRotationPlaneParameter()->SetPlaneValue(plane, false);
    start->GetDirection()->SetVectorValue(KAM_Point3d(5, 1, std::sqrt(3.0)), false);
    P("SB_ContinuityEdge0")->SetIntValue(2, false);
    P("SB_ContinuityMinEdge0")->SetIntValue(2, false);
    control->UpdateEnableStates();
    P("SB_AngleMinEdge0")->SetDoubleValue(0.5, false);
    P("SB_AngleMinFlag0")->SetBoolValue(false, false);
    control->setTransactionMode(4);
    Gesture(start, "SB_VectorToolMinEdge0", kRotation);
    EXPECT_DOUBLE_EQ(D("SB_AngleMinEdge0"), 0.5) << "flag off";
    EXPECT_EQ(control->TakePending(), "Blend 4") << "the step follows the drag decision";
    P("SB_AngleMinFlag0")->SetBoolValue(true, false);
    Gesture(start, "SB_VectorToolMinEdge0", kRotation);
    EXPECT_NEAR(D("SB_AngleMinEdge0"), std::atan2(std::sqrt(3.0), 1.0), 1e-12);
    // A click inverts and asks for a plain step even without auto apply or Shift.
    control->setTransactionMode(0);
    const bool inverted = B("SB_InvertFlag0");
    Gesture(control->GetEdgeTool(0), "SB_VectorToolMidEdge0", kClick);
    EXPECT_NE(B("SB_InvertFlag0"), inverted);
    EXPECT_EQ(control->TakePending(), "Blend 0");
    Gesture(start, "SB_VectorToolMinEdge0", kClick);
    EXPECT_EQ(B("SB_InvertFlag0"), inverted);
    EXPECT_EQ(control->TakePending(), "Blend 0");
}

TEST_F(BlendReactions, ScalingToolMenusAndLengths) {
    Pick();
    for (int i = 0; i < 3; ++i) control->AddScaling(1, -1);
    ASSERT_EQ(control->GetScalingArray(1)->GetElementCount(), 3);
    KAM_Array<double> factors = P("SB_ScaleFactorsEdge1")->GetDoubleListValue();
    factors[2] = 1.25;
    P("SB_ScaleFactorsEdge1")->SetDoubleListValue(factors, false);
    KAM_Array<KAM_Point3d> tangents;
    for (int i = 0; i < 3; ++i) tangents.Append(KAM_Point3d(0, 2, 0));
    P("SB_ScaleTangentsEdge1")->SetVectorListValue(tangents, false);
    const KAM_UiVectorToolParameterAccess_ptr t = GetVectorToolAccess(control->GetScalingArray(1), 2);
    ASSERT_TRUE(t);
    t->GetUiTool()->SetSelected(true);
    control->HandleParameterDependencies("SB_ToolArrayScalingEdge1", true);
    EXPECT_EQ(std::wstring(P("ToolEdgeScalingHeaderText")->GetWStringValue().c_str()), L"Shape Edge 2 (#3)");
    EXPECT_EQ(std::wstring(P("ToolShapeText")->GetWStringValue().c_str()), L"Factor  1.250");
    EXPECT_EQ(control->m_currentTool, 2);
    // A tip drag: the factor is the length ratio, not clamped; a click asks for nothing.
    t->GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 7), false);
    control->setTransactionMode(4);
    Gesture(t, "SB_ToolArrayScalingEdge1", kTip);
    EXPECT_DOUBLE_EQ(P("SB_ScaleFactorsEdge1")->GetDoubleListValue()[2], 3.5);
    EXPECT_EQ(control->TakePending(), "Blend 4");
    Gesture(t, "SB_ToolArrayScalingEdge1", kClick);
    EXPECT_EQ(control->TakePending(), "");
    // A zero tangent (a test line, an undo) keeps the old factor and asks for nothing.
    tangents[2] = KAM_Point3d(0, 0, 0);
    P("SB_ScaleTangentsEdge1")->SetVectorListValue(tangents, false);
    Gesture(t, "SB_ToolArrayScalingEdge1", kTip);
    EXPECT_DOUBLE_EQ(P("SB_ScaleFactorsEdge1")->GetDoubleListValue()[2], 3.5);
    EXPECT_EQ(control->TakePending(), "");
    // Lists shorter than the current tool: nothing read past them, nothing asked for.
    P("SB_ScaleLimitsEdge1")->SetBoolListValue(KAM_Array<bool>(), false);
    P("SB_ScaleFactorsEdge1")->SetDoubleListValue(KAM_Array<double>(), false);
    control->HandleParameterDependencies("SB_ToolArrayScalingEdge1", true);
    control->HandleParameterDependencies("ToolLimit", true);
    Gesture(t, "SB_ToolArrayScalingEdge1", kTip);
    EXPECT_EQ(control->TakePending(), "");
}

}  // namespace

namespace {

// Dragging the edge tool of a side whose boundary is the south circle of a cylinder (closed along
// the boundary): the side moves onto the circle through the tool, the snap points are the interior
// knots and the domain end only, and the end positions follow onto the new circle.
TEST_F(BlendReactions, EdgeToolShiftsTheSideOntoAnIsoCurve) {
    CRhinoObject* cylinder = doc->AddSurfaceObject(*RevolvedLine(3, -4, 3, 0));
    const KAM_SelectionParameter_ptr sel = control->GetCurveSelection(0);
    (void)sel->AddObject(Edge(cylinder, 0), false);
    sel->SetModified(false);
    control->HandleParameterDependencies("SelectedCurvesEdge0", true);
    const KAM_ObjListParameter_ptr surface(control->FindParameter("SelectedSurface0"));
    ASSERT_EQ(surface->GetCount(), 1) << "one edge of one surface";
    ASSERT_EQ(P("SurfaceEdgeSide0")->GetIntValue(), 0);
    P("SB_PositionMinEdge0")->SetPointValue(KAM_Point3d(0, 3, -4), false);
    P("SB_PositionMaxEdge0")->SetPointValue(KAM_Point3d(-3, 0, -4), false);
    P("SB_PositionMidEdge0")->SetPointValue(KAM_Point3d(3.2, 0, -2), false);
    control->ShiftEdgeToIsoCurve(0);
    const KAM_ObjListParameter_ptr boundary(control->FindParameter("BlendEdgeCurve0"));
    ASSERT_EQ(boundary->GetCount(), 1);
    const ON_Curve* circle = GetFeatureONCurve(boundary->GetObject(0));
    ASSERT_NE(circle, nullptr);
    for (int i = 0; i <= 16; ++i) {
        const ON_3dPoint p = circle->PointAt(circle->Domain().ParameterAt(i / 16.0));
        EXPECT_NEAR(p.z, -2.0, 1e-9);
        EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);
    }
    const KAM_ObjListParameter_ptr snaps(control->FindParameter("SB_SnapObjEdge0"));
    const KAM_Point3d expected[4] = {{0, 3, -2}, {-3, 0, -2}, {0, -3, -2}, {3, 0, -2}};
    ASSERT_EQ(snaps->GetCount(), 4) << "u = 1, 2, 3 and the end 4; the start 0 is the end again";
    for (int i = 0; i < 4; ++i) {
        ON_3dPoint q;
        ASSERT_TRUE(GetFeaturePoint(snaps->GetObject(i), q));
        EXPECT_LE((KAM_Point3d(q.x, q.y, q.z) - expected[i]).Length(), 1e-9) << i;
    }
    EXPECT_LE((Pt(P("SB_PositionMinEdge0")) - KAM_Point3d(0, 3, -2)).Length(), 1e-6);
    EXPECT_LE((Pt(P("SB_PositionMaxEdge0")) - KAM_Point3d(-3, 0, -2)).Length(), 1e-6);
    EXPECT_LE((Pt(control->GetEndTool(0, 0)->GetOrigin()) - KAM_Point3d(0, 3, -2)).Length(), 1e-6);
    // A side whose one object is no NURBS surface: the drag changes nothing.
    const KAM_FeatureObj_ptr edge = boundary->GetObject(0);
    surface->Clear(false);
    (void)surface->AddObject(Edge(cylinder, 1), false);
    P("SB_PositionMidEdge0")->SetPointValue(KAM_Point3d(3, 0, -1), false);
    control->ShiftEdgeToIsoCurve(0);
    ASSERT_EQ(boundary->GetCount(), 1);
    EXPECT_EQ(boundary->GetObject(0).Get(), edge.Get());
}

}  // namespace

namespace {

// Every entry of the tools' menus with side 2 empty (current side 2): nothing breaks and no step is
// stored, since the operator cannot run.
TEST_F(BlendReactions, MenuEntriesOfAnEmptySide) {
    Pick(false);
    control->m_currentSide = 1;
    control->m_currentEnd = 1;
    control->m_currentTool = 3;
    for (const char* key : {"ToolSelectReferenceEdge",
                            "ToolMatching",
                            "ToolAdjustScale",
                            "ToolPartial",
                            "ToolInvert",
                            "ToolAutoCoupling",
                            "ToolRemoveAllCouplings",
                            "ToolAddAnyCoupling",
                            "ToolRemoveAllScalings",
                            "ToolAddAnyScaling",
                            "ToolMidContinuity",
                            "ToolEndContinuity",
                            "ToolAngleFlag",
                            "ToolEndAngleFlag",
                            "ToolEndPartial",
                            "ToolLimit",
                            "ToolEndLimit",
                            "ToolResetShape",
                            "ToolResetEndShape",
                            "ToolAddCoupling",
                            "ToolRemoveCoupling",
                            "ToolAddScaling",
                            "ToolRemoveScaling",
                            "SB_VectorToolMidEdge1",
                            "SB_VectorToolMaxEdge1",
                            "SB_ToolArrayCouplingEdge1",
                            "SB_ToolArrayScalingEdge1"}) {
        SCOPED_TRACE(key);
        control->HandleParameterDependencies(key, true);
        EXPECT_EQ(control->TakePending(), "");
    }
    EXPECT_EQ(control->GetCouplingArray(0)->GetElementCount(), control->GetCouplingArray(1)->GetElementCount());
}

// After an undo: the averages are the means of the restored factors and the tools are bound to the
// restored boundaries again.
TEST_F(BlendReactions, UndoRedoDoneFollowsTheRestoredValues) {
    Pick();
    P("SB_ScaleFactorMinEdge1")->SetDoubleValue(0.5, false);
    P("SB_ScaleFactorMaxEdge1")->SetDoubleValue(2.0, false);
    P("SB_AverageScaleFactorEdge1")->SetDoubleValue(1.0, false);
    const KAM_UiToolParameterAccess_ptr& start = control->GetEndTool(0, 0)->GetUiTool();
    start->GetReferenceGeometry()->Clear(false);
    start->GetAttributes()->SetIntValue(start->GetAttributes()->GetIntValue() & ~0x1000000, false);
    control->HandleParameterDependencies("UndoRedoDone", false);
    EXPECT_DOUBLE_EQ(D("SB_AverageScaleFactorEdge1"), 1.25);
    EXPECT_EQ(control->GetEndTool(0, 0)->GetUiTool()->GetReferenceGeometry()->GetCount(), 1);
    EXPECT_NE(control->GetEndTool(0, 0)->GetUiTool()->GetAttributes()->GetIntValue() & 0x1000000, 0)
        << "the tool is told to reload it";
}

}  // namespace
