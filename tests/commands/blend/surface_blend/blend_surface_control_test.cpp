// The Surface Blend control without the host: its interface-only parameters, ranges, curve
// selections and vector tools after set-up, its instant analyses, and the coupling and scaling tool
// arrays over the twisted patches.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "kernel/base/kernel_constants.h"
#include "tests/commands/blend/surface_blend/blend_fixtures.h"

namespace {

using namespace blend_fixture;

constexpr double kDeg = kPi / 180.0;

// Counts the change events a parameter publishes.
class ChangeProbe : public KAM_EventSubscriber {
public:
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<ChangeProbe*>(self)->count;
    }
    int count = 0;
};

class BlendControl : public BlendTest {
protected:
    void SetUp() override {
        BlendTest::SetUp();
        // The run's analyses go to the manager the framework closes runs with.
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_BlendSurfaceControl_ptr::Adopt(new KAM_BlendSurfaceControl(7, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
    }
    void TearDown() override {
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
        KAM_AnalysisManager::ReleaseInstance();
        BlendTest::TearDown();
    }
    // Both the control's and the operator's side lists.
    void Sides() {
        a = doc->AddSurfaceObject(*PatchA());
        b = doc->AddSurfaceObject(*PatchB());
        srfA = PatchA();
        for (int s = 0; s < 2; ++s) {
            const KAM_FeatureObj_ptr e = s == 0 ? Edge(a, 2) : Edge(b, 0);
            SetSide(s, e);
            for (const char* stem : {"BlendEdgeCurve", "SelectedCurvesEdge"}) {
                const KAM_ObjListParameter_ptr l(control->FindParameter(KAM_String(stem) + (s == 0 ? "0" : "1")));
                ASSERT_TRUE(l);
                l->Clear(false);
                (void)l->AddObject(e, false);
            }
        }
        ASSERT_TRUE(Frames());
    }
    KAM_Point3d Position(int side, int n) const {
        const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccessById(control->GetCouplingArray(side), n);
        KAM_Point3d p(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        if (t) t->GetToolPosition()->GetPointValue(p);
        return p;
    }
    KAM_ParameterListUI_ptr ui;
    KAM_BlendSurfaceControl_ptr control;
    CRhinoObject *a = nullptr, *b = nullptr;
    std::unique_ptr<ON_NurbsSurface> srfA;
};

TEST_F(BlendControl, InterfaceParametersAndRanges) {
    const struct {
        const char* key;
        double value;  // bools and ints as numbers
    } bools[] = {{"CurvatureShowButton", 0},
                 {"ResetDebugOptionsButton", 0},
                 {"SB_MatchingAnalysisActivityFlag", 0},
                 {"MatchingShowButtonEdge0", 0},
                 {"MatchingShowButtonEdge1", 0},
                 {"StartCurvesEdgeSelection0", 0},
                 {"StartCurvesEdgeSelection1", 0},
                 {"ToolMidContinuity", 0},
                 {"ToolRemoveAllScalings", 0},
                 {"ToolEndContinuity", 0},
                 {"ToolLimit", 0},
                 {"SB_AutoApplyFlag", 0}};
    for (const auto& c : bools) {
        const KAM_ValueParameterUI_ptr p = control->UI(c.key);
        ASSERT_TRUE(p) << c.key;
        EXPECT_EQ(p->GetTypeCode() == ParTypeIntValue ? p->GetIntValue() : int(p->GetBoolValue()), int(c.value))
            << c.key;
    }
    const struct {
        const char* key;
        const wchar_t* text;
    } texts[] = {{"ToolMidHeaderText", L"Edge #"},
                 {"ToolShapeText", L"Factor ..."},
                 {"ToolEndHeaderText", L"Start/End"},
                 {"ToolEdgeCouplingHeaderText", L"Coupling #"},
                 {"ToolEdgeScalingHeaderText", L"Shape #"}};
    for (const auto& t : texts) EXPECT_EQ(std::wstring(control->UI(t.key)->GetWStringValue().c_str()), t.text) << t.key;
    // The averages are the means of the initial scale factors.
    EXPECT_DOUBLE_EQ(control->UI("SB_AverageScaleFactorEdge0")->GetDoubleValue(), 1.0);
    // The angle tolerance starts at 180 degrees, in the model too.
    EXPECT_DOUBLE_EQ(control->UI("SB_AngleTolerance")->GetDoubleValue(), kPi);
    EXPECT_DOUBLE_EQ(op->m_angleTolerance->GetDoubleValue(), kPi);
    // Ranges limit the widgets and leave the values.
    const struct {
        const char* key;
        double minimum, maximum, step;
    } ranges[] = {{"SB_SmoothFactor1", 0, 1, 0.01},
                  {"SB_AngleMaxEdge0", 5 * kDeg, 175 * kDeg, 5 * kDeg},
                  {"SB_GapTolerance", 0.001, 1.7976931348623157e308, 0.01},
                  {"SB_AngleTolerance", 0.1 * kDeg, 2 * kPi, 5 * kDeg},
                  {"SB_DeviationTolerance", 0.001, 10, 0.01},
                  {"SB_ContinuityMaxEdge1", 0, 3, 1},
                  {"SB_LengthRatioEdge0", 0.05, 2.5, 0.05},
                  {"SB_Degree", 1, 7, 1},
                  {"SB_Segments", 1, 36, 1},
                  {"SB_MergeKnotsTolerance", 0.01, 0.49, 0.05},
                  {"SB_ShortEdgeTolerance", 2.2250738585072014e-308, 1.7976931348623157e308, 0.1}};
    for (const auto& r : ranges) {
        const KAM_UIAttributes& at = control->UI(r.key)->GetAttributes();
        EXPECT_NEAR(at.m_minimum, r.minimum, 1e-15 * std::fabs(r.minimum)) << r.key;
        EXPECT_NEAR(at.m_maximum, r.maximum, 1e-15 * std::fabs(r.maximum)) << r.key;
        EXPECT_NEAR(at.m_step, r.step, 1e-15) << r.key;
    }
    EXPECT_EQ(control->UI("SB_Degree")->GetIntValue(), 5) << "a range does not move a value";
    control->UI("SB_ContinuityEdge0")->SetIntValue(7, false);
    EXPECT_EQ(control->UI("SB_ContinuityEdge0")->GetIntValue(), 7) << "nor keep a stored one out";
}

TEST_F(BlendControl, SelectionsAndTools) {
    for (int s = 0; s < 2; ++s) {
        const KAM_SelectionParameter_ptr p = control->GetCurveSelection(s);
        ASSERT_TRUE(p);
        EXPECT_EQ(std::wstring(p->GetSelectionInfo()->m_prompt.c_str()),
                  s == 0 ? L"Select curves for edge 1" : L"Select curves for edge 2");
        EXPECT_EQ(p->IsReferenceSelection(), s == 0);
        EXPECT_TRUE(p->GetSelectionInfo()->m_acceptExtrusions);
        EXPECT_TRUE(p->GetSelectionInfo()->m_distinctFromOthers);
        EXPECT_EQ(p->GetExclusionList().Get(), control->GetCurveSelection(1 - s).Get()) << "the other side's curves";
        EXPECT_EQ(p->GetSelectionInfo()->m_geometryFilter.GetCount(), 1);
        EXPECT_DOUBLE_EQ(p->GetChainAngleTolerance(), 5 * kDeg) << "capped at 5 degrees";
    }
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "side " << s << " tool " << k);
            const KAM_UiVectorToolParameterAccess_ptr t = k < 2 ? control->GetEndTool(s, k) : control->GetEdgeTool(s);
            ASSERT_TRUE(t && t->IsValid());
            KAM_Point3d o(1, 1, 1), d;
            t->GetOrigin()->GetPointValue(o);
            t->GetDirection()->GetPointValue(d);
            EXPECT_EQ(o, KAM_Point3d(0, 0, 0));
            EXPECT_LE((d - KAM_Point3d(0, 0, 50)).Length(), 1e-12);
            const int ui = t->GetUiTool()->GetAttributes()->GetIntValue();
            EXPECT_EQ(ui & 0x1, 0) << "hidden";
            EXPECT_EQ(ui & 0x2, 0) << "disabled";
            EXPECT_NE(ui & 0x100, 0);
            const int bits = t->GetAttributes()->GetIntValue();
            EXPECT_NE(bits & 0x8, 0) << "the base cannot slide";
            EXPECT_EQ(bits & 0x4, 0);
            EXPECT_NE(bits & 0x20, 0);
            EXPECT_EQ(bits & 0x100, 0);
            EXPECT_EQ(bits & 0x1000, 0);
            if (k < 2) {
                EXPECT_DOUBLE_EQ(t->GetAngleMinValue()->GetDoubleValue(), 5 * kDeg);
                EXPECT_DOUBLE_EQ(t->GetAngleMaxValue()->GetDoubleValue(), 175 * kDeg);
            } else {
                EXPECT_DOUBLE_EQ(t->GetAngleMinValue()->GetDoubleValue(), -kPi) << "the edge tools keep theirs";
            }
        }
    // The multi-blend's snap bit: set once, nothing when already set.
    const KAM_UiToolParameterAccess_ptr& tool = control->GetEdgeTool(0)->GetUiTool();
    SetToolFlagsBit18(tool);
    const int once = tool->GetAttributes()->GetIntValue();
    EXPECT_NE(once & 0x40000, 0);
    SetToolFlagsBit18(tool);
    EXPECT_EQ(tool->GetAttributes()->GetIntValue(), once);
}

TEST_F(BlendControl, InstantAnalyses) {
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(control->GetMatchingAnalysis(s));
        EXPECT_EQ(control->GetMatchingAnalysis(s)->GetRunId(), 7);
        const KAM_String e(KAM_BlendSurfaceControl::kInstance[s]);
        EXPECT_EQ(control->UI((KAM_String("SMD_NumberOfPoints") + e).c_str())->GetIntValue(), 100);
        EXPECT_FALSE(control->UI((KAM_String("SMD_ShowMinDeviation") + e).c_str())->GetBoolValue());
        EXPECT_TRUE(control->UI((KAM_String("SMD_ShowMaxDeviation") + e).c_str())->GetBoolValue());
        EXPECT_EQ(control->GetMatchingAnalysis(s)->GetInputGroup(0).m_mode, 5);
        EXPECT_EQ(control->GetMatchingAnalysis(s)->GetInputGroup(1).m_mode, 1);
    }
    ASSERT_TRUE(control->GetCurvatureAnalysis());
    EXPECT_EQ(KAM_AnalysisManager::Instance()->GetAnalysisCount(), 0) << "command analyses are not the document's";
    EXPECT_EQ(KAM_AnalysisManager::Instance()->GetDefinitions().GetCount(), 3) << "but listed for the run";
    // The diagram mode follows the effective continuity.
    const KAM_ValueParameterUI_ptr mode = control->UI("SMD_DiagModeEdge0");
    const KAM_ValueParameterUI_ptr invert = control->UI("SMD_InvertGraphEdge0");
    ASSERT_TRUE(mode && invert);
    auto probe = KAM_Ptr<ChangeProbe>::Adopt(new ChangeProbe);
    mode->Subscribe(probe.Get(), KAM_ParameterChangeEvent(), &ChangeProbe::OnChange);
    const struct {
        int continuity;
        bool curve;
        int mode;
    } cases[] = {{1, false, 2}, {0, false, 1}, {2, false, 8}, {3, false, 16}, {4, false, 32}, {3, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "continuity " << c.continuity << (c.curve ? " free curve" : ""));
        control->UI("SB_ContinuityEdge0")->SetIntValue(c.continuity, false);
        control->UI("Edge0IsCurveFlag")->SetBoolValue(c.curve, false);
        const bool changed = mode->GetIntValue() != c.mode;
        const int before = probe->count;
        EXPECT_EQ(control->SyncMatchingDiagMode(0), changed);
        EXPECT_EQ(mode->GetIntValue(), c.mode);
        EXPECT_EQ(invert->GetAttributes().m_enabled, c.mode != 1);
        EXPECT_EQ(probe->count > before, changed) << "a change is published";
        const int published = probe->count;
        EXPECT_FALSE(control->SyncMatchingDiagMode(0)) << "the same value again";
        EXPECT_EQ(probe->count, published) << "and publishes nothing";
    }
    control->UI("Edge0IsCurveFlag")->SetBoolValue(false, false);
    control->UI("SB_ContinuityEdge0")->SetIntValue(7, false);
    EXPECT_FALSE(control->SyncMatchingDiagMode(0)) << "a stored code outside the table";
    mode->Unsubscribe(probe.Get());
    // Closing the run releases them and takes them off the list.
    control->Close();
    EXPECT_FALSE(control->GetMatchingAnalysis(0));
    EXPECT_FALSE(control->GetCurvatureAnalysis());
    EXPECT_EQ(KAM_AnalysisManager::Instance()->GetDefinitions().GetCount(), 0);
}

TEST_F(BlendControl, CouplingTools) {
    Sides();
    // Next to the edge tool at the middle: 0.05 of the range towards the middle, partner on the plane.
    const KAM_Point3d mid(srfA->PointAt(0.3, 1).x, 0, srfA->PointAt(0.3, 1).z);
    op->m_side[0].position[2]->SetPointValue(mid, true);
    control->UI("SB_PositionMidEdge0")->SetPointValue(mid, false);
    control->AddCoupling(0, -1);
    ASSERT_EQ(control->GetCouplingArray(0)->GetElementCount(), 1);
    ASSERT_EQ(control->GetCouplingArray(1)->GetElementCount(), 1);
    const KAM_Point3d p0 = Position(0, 0), p1 = Position(1, 0);
    // On the north edge of patch A, one twentieth of the domain from 0.3 towards the middle (the
    // chained side may run either way along u).
    const double expectedU = 0.35;
    const ON_3dPoint expected = srfA->PointAt(expectedU, 1);
    EXPECT_LE(std::fabs(p0.x - expected.x) + std::fabs(p0.y - expected.y) + std::fabs(p0.z - expected.z), 1e-3);
    EXPECT_NEAR(p1.y, 10.0, 1e-6) << "the partner lies on side 1";
    // Two more pairs, then removing pair 1 renumbers.
    control->AddCoupling(0, 0);
    control->AddCoupling(0, 1);
    ASSERT_EQ(control->GetCouplingArray(0)->GetElementCount(), 3);
    const KAM_Point3d third0 = Position(0, 2), third1 = Position(1, 2);
    control->RemoveCoupling(0, 1);
    ASSERT_EQ(control->GetCouplingArray(0)->GetElementCount(), 2);
    ASSERT_EQ(control->GetCouplingArray(1)->GetElementCount(), 2);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(control->GetCouplingArray(s)->GetElement(i)->GetElementId(), i);
    EXPECT_EQ(Position(0, 1), third0);
    EXPECT_EQ(Position(1, 1), third1);
    // Partner update: the partner moves onto the plane through the tool across its side.
    control->UpdateCouplingPartner(0, 0);
    const KAM_Point3d q = Position(1, 0);
    EXPECT_NEAR(q.y, 10.0, 1e-6);
    // Automatic couplings over single edges: no samples, no tools, the flag clear.
    control->AutoCoupling();
    EXPECT_EQ(control->GetCouplingArray(0)->GetElementCount(), 0);
    EXPECT_FALSE(control->UI("EnableAutoCouplingFlag")->GetBoolValue());
    control->RemoveAllCouplings();
    EXPECT_EQ(control->GetCouplingArray(1)->GetElementCount(), 0);
}

TEST_F(BlendControl, ScalingTools) {
    Sides();
    const KAM_Point3d mid(5, 0, 0.8);
    control->UI("SB_PositionMidEdge1")->SetPointValue(mid, false);
    for (int k = 0; k < 4; ++k) control->AddScaling(1, k == 0 ? -1 : k - 1);
    const KAM_ParameterArrayUI_ptr& array = control->GetScalingArray(1);
    ASSERT_EQ(array->GetElementCount(), 4);
    EXPECT_EQ(control->UI("SB_ScaleFactorsEdge1")->GetDoubleListValue().GetCount(), 4);
    EXPECT_DOUBLE_EQ(control->UI("SB_ScaleFactorsEdge1")->GetDoubleListValue()[3], 1.0);
    EXPECT_FALSE(control->UI("SB_ScaleLimitsEdge1")->GetBoolListValue()[3]);
    const KAM_UiVectorToolParameterAccess_ptr t = GetVectorToolAccessById(array, 3);
    ASSERT_TRUE(t);
    const int bits = t->GetAttributes()->GetIntValue();
    EXPECT_EQ(bits & (0x20 | 0x40), 0x20 | 0x40);
    EXPECT_EQ(bits & (0x1 | 0x4 | 0x8 | 0x1000), 0);
    EXPECT_EQ(t->GetUiTool()->GetAttributes()->GetIntValue() & (0x1 | 0x2 | 0x10000), 0x1 | 0x2 | 0x10000);
    // Selection: tools 1 and 3.
    GetVectorToolAccessById(array, 1)->GetUiTool()->SetSelected(true);
    GetVectorToolAccessById(array, 3)->GetUiTool()->SetSelected(true);
    const KAM_Array<int> selected = SelectedToolItemIds(array);
    ASSERT_EQ(selected.GetCount(), 2);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 3);
    EXPECT_TRUE(AnyToolSelected(array));
    // The scaling tools reach the computation: their tangents come back per tool.
    ASSERT_EQ(op->Execute(0), 0);
    KAM_Array<KAM_Point3d> tangents;
    ASSERT_TRUE(op->m_side[1].scaleTangents->GetPointListValue(tangents));
    EXPECT_EQ(tangents.GetCount(), 4);
    // Removing tool 1 moves tools 2 and 3 down; out of range removes and announces nothing.
    KAM_Point3d origin3;
    GetVectorToolAccessById(array, 3)->GetOrigin()->GetPointValue(origin3);
    control->RemoveScaling(1, 1);
    ASSERT_EQ(array->GetElementCount(), 3);
    EXPECT_EQ(control->UI("SB_ScaleFactorsEdge1")->GetDoubleListValue().GetCount(), 3);
    KAM_Point3d moved;
    GetVectorToolAccessById(array, 2)->GetOrigin()->GetPointValue(moved);
    EXPECT_EQ(moved, origin3);
    const KAM_ValueParameterUI_ptr factors = control->UI("SB_ScaleFactorsEdge1");
    factors->ResetModifiedFlags();
    array->ResetModifiedFlags();
    control->RemoveScaling(1, 9);
    control->RemoveScaling(0, 0);
    EXPECT_EQ(array->GetElementCount(), 3);
    EXPECT_FALSE(factors->IsModified()) << "nothing announced";
    EXPECT_FALSE(array->IsModified());
    control->RemoveAllScalings(1);
    EXPECT_EQ(array->GetElementCount(), 0);
    EXPECT_EQ(control->UI("SB_ScaleFactorsEdge1")->GetDoubleListValue().GetCount(), 0);
}

}  // namespace
