// The Curve Blend control without the host windows: its interface-only parameters and ranges, the
// first placement of the ends from the picks, the key-by-key reactions (step and mode), the end
// tools' gestures, the enable rules and the tool labels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "commands/blend/curve_blend/blend_curve_control.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kTip = 0x30000000;
constexpr int kBase = 0x10000000;
const int kClick = static_cast<int>(0xB0000000u);

// A cubic along x from (x0, 0, 0) over length 8 with a bend, on the domain [0, 2].
std::unique_ptr<ON_NurbsCurve> Curve(double x0, double bend) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, 5);
    const double knots[] = {0, 0, 0, 0.8, 2, 2, 2};
    for (int i = 0; i < 7; ++i) (void)c->SetKnot(i, knots[i]);
    for (int i = 0; i < 5; ++i) (void)c->SetCV(i, ON_3dPoint(x0 + 2 * i, bend * std::sin(i), 0.1 * i * i));
    return c;
}

class ProbedControl : public KAM_BlendCurveControl {
public:
    using KAM_BlendCurveControl::KAM_BlendCurveControl;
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

class CurveBlendControl : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
        op = KAM_BlendCurveOperator_ptr::Adopt(new KAM_BlendCurveOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = ProbedControl_ptr::Adopt(new ProbedControl(3, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
    }
    void TearDown() override {
        WinSetKeyDown(VK_CONTROL, false);
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
        KAM_AnalysisManager::ReleaseInstance();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    KAM_ValueParameterUI_ptr P(const char* key) {
        const KAM_ValueParameterUI_ptr p = control->UI(key);
        EXPECT_TRUE(p) << key;
        return p;
    }
    bool On(const char* key) { return P(key)->GetAttributes().m_enabled; }
    // Picks end i as the selector does: the feature, the pick point if any, then the change.
    void Pick(int i, const KAM_FeatureObj_ptr& f, const ON_3dPoint* at) {
        const KAM_SelectionParameter_ptr sel = control->GetReferenceSelection(i);
        ASSERT_TRUE(sel);
        sel->Clear(false);
        (void)sel->AddObject(f, false);
        if (at) sel->SetPickPoint(KAM_Point3d(at->x, at->y, at->z));
        sel->SetModified(false);
        control->HandleParameterDependencies(i == 0 ? "SelectedReference0" : "SelectedReference1", true);
    }
    // Two curves picked at relative places q0 and q1 of their domains.
    void PickCurves(double q0, double q1) {
        ca = Curve(-10, 1.0);
        cb = Curve(4, -0.7);
        CRhinoObject* a = doc->AddCurveObject(*ca);
        CRhinoObject* b = doc->AddCurveObject(*cb);
        const ON_3dPoint p0 = ca->PointAt(2 * q0), p1 = cb->PointAt(2 * q1);
        Pick(0, Whole(a), &p0);
        Pick(1, Whole(b), &p1);
    }
    void Gesture(int end, int code) {
        const KAM_UiVectorToolParameterAccess_ptr& t = control->GetEndTool(end);
        ASSERT_TRUE(t && t->IsValid());
        t->GetUiTool()->GetEvent()->SetIntValue(code, false);
        control->HandleParameterDependencies(end == 0 ? "CB_VectorTool0" : "CB_VectorTool1", true);
    }
    CRhinoDoc* doc = nullptr;
    KAM_BlendCurveOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    ProbedControl_ptr control;
    std::unique_ptr<ON_NurbsCurve> ca, cb;
};

TEST_F(CurveBlendControl, FreshControlAndItsSelections) {
    EXPECT_EQ(KAM_WString(P("ToolHeaderText")->GetWStringValue()), KAM_WString(L"End Continuity"));
    EXPECT_FALSE(P("CB_AutoApplyFlag")->GetBoolValue());
    for (int i = 0; i < 2; ++i) {
        const KAM_UIAttributes& c = P(i == 0 ? "CB_ContinuityEdge0" : "CB_ContinuityEdge1")->GetAttributes();
        EXPECT_EQ(c.m_minimum, 0);
        EXPECT_EQ(c.m_maximum, 3) << "the widgets offer 0 to 3";
        const KAM_UIAttributes& a = P(i == 0 ? "CB_AngleEdge0" : "CB_AngleEdge1")->GetAttributes();
        EXPECT_DOUBLE_EQ(a.m_minimum, -2 * kPi);
        EXPECT_DOUBLE_EQ(a.m_maximum, 2 * kPi);
        const KAM_SelectionParameter_ptr sel = control->GetReferenceSelection(i);
        ASSERT_TRUE(sel);
        const KAM_SelectionInfo_ptr info = sel->GetSelectionInfo();
        EXPECT_EQ(info->m_minimumCount, 1);
        EXPECT_EQ(info->m_maximumCount, 1);
        auto has = [&](int code) {
            for (int k = 0; k < info->m_geometryFilter.GetCount(); ++k)
                if (info->m_geometryFilter[k] == code) return true;
            return false;
        };
        EXPECT_TRUE(has(1)) << "points";
        EXPECT_TRUE(has(4)) << "curves";
        EXPECT_FALSE(has(8)) << "no surfaces";
    }
    EXPECT_FALSE(op->CanExecute("Blend", 0));
}

// The first fifth and the last fifth of a reference go to its ends; the middle keeps the pick.
TEST_F(CurveBlendControl, PicksPlaceTheEnds) {
    const struct {
        double q0, q1, rel0, rel1;
    } cases[] = {{0.1, 0.9, 0.0, 1.0}, {0.5, 0.05, -1, 0.0}, {0.95, 0.3, 1.0, -1}, {0.19, 0.81, 0.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.q0) + " " + std::to_string(c.q1));
        // As in a new run: no references, tools hidden, so the ends are placed from the picks.
        for (int i = 0; i < 2; ++i) {
            control->GetReferenceSelection(i)->Clear(false);
            control->GetReferenceSelection(i)->SetModified(false);
        }
        control->Refresh();
        PickCurves(c.q0, c.q1);
        const double expect[2] = {c.rel0, c.rel1}, q[2] = {c.q0, c.q1};
        const ON_NurbsCurve* curves[2] = {ca.get(), cb.get()};
        for (int i = 0; i < 2; ++i) {
            // The operator writes the model; the framework brings it into the mirrors later.
            const double rel = op->m_end[i].relParameter->GetDoubleValue();
            // -1: the pick itself, on the curve's own closest point to it.
            EXPECT_NEAR(rel, expect[i] < 0 ? q[i] : expect[i], expect[i] < 0 ? 1e-6 : 0.0) << i;
            KAM_Point3d e(0, 0, 0);
            P(i == 0 ? "CB_EndPosition0" : "CB_EndPosition1")->GetPointValue(e);
            const ON_3dPoint on = curves[i]->PointAt(2 * rel);
            EXPECT_LT(ON_3dPoint(e.x, e.y, e.z).DistanceTo(on), 1e-9) << i;
        }
        // Both curves run from a into b: neither end is reversed at first.
        EXPECT_FALSE(op->m_end[0].initialInvert->GetBoolValue());
        EXPECT_TRUE(op->m_end[1].initialInvert->GetBoolValue());
        EXPECT_EQ(control->TakePending(), "Blend 0");
    }
}

TEST_F(CurveBlendControl, ReactionsAskForTheStepOrWaitForApply) {
    PickCurves(0.9, 0.1);
    (void)control->TakePending();
    P("CB_ContinuityEdge0")->SetIntValue(2, false);
    P("Reference0GeoType")->SetIntValue(4, false);  // the angle flag needs an edge
    control->UpdateEnableStates();
    const struct {
        const char* key;
        bool flip;
        std::string off, on;  // pending step with auto-apply off and on
    } cases[] = {
        {"CB_MergeCurves0", true, "", "Blend 0"},
        {"CB_TrimRefCurve1", true, "", "Blend 0"},
        {"CB_AngleEdge0", false, "", "Blend 0"},
        {"CB_CurveType", false, "", "Blend 0"},
        {"CB_InvertFlag0", true, "Blend 0", "Blend 0"},
        {"CB_ContinuityEdge1", false, "Blend 0", "Blend 0"},
        {"CB_AngleFlag0", true, "Blend 0", "Blend 0"},
        {"CB_ScaleFactorEdge0", false, "Blend 3", "Blend 3"},
        {"CB_OrthogonalFlag", true, "", ""},
    };
    for (bool autoApply : {false, true}) {
        P("CB_AutoApplyFlag")->SetBoolValue(autoApply, false);
        for (const auto& c : cases) {
            if (c.flip) P(c.key)->SetBoolValue(!P(c.key)->GetBoolValue(), false);
            control->HandleParameterDependencies(c.key, true);
            EXPECT_EQ(control->TakePending(), autoApply ? c.on : c.off) << c.key << " auto " << autoApply;
        }
    }
    // Switching auto-apply on recomputes at once.
    P("CB_AutoApplyFlag")->SetBoolValue(true, false);
    control->HandleParameterDependencies("CB_AutoApplyFlag", true);
    EXPECT_EQ(control->TakePending(), "Blend 0");
}

TEST_F(CurveBlendControl, MergeAndTrimExcludeEachOther) {
    for (int i = 0; i < 2; ++i) {
        const std::string merge = "CB_MergeCurves" + std::to_string(i), trim = "CB_TrimRefCurve" + std::to_string(i);
        P(merge.c_str())->SetBoolValue(true, false);
        control->HandleParameterDependencies(merge.c_str(), true);
        EXPECT_FALSE(P(trim.c_str())->GetBoolValue());
        P(trim.c_str())->SetBoolValue(true, false);
        control->HandleParameterDependencies(trim.c_str(), true);
        EXPECT_FALSE(P(merge.c_str())->GetBoolValue());
        EXPECT_TRUE(P(trim.c_str())->GetBoolValue());
    }
}

// The tip drag: factor = |d| / |T| clamped; with Ctrl the other end scales by the same ratio,
// clamped on its own; a zero end tangent keeps the old factor.
TEST_F(CurveBlendControl, TipDragScalesTheFactors) {
    PickCurves(0.9, 0.1);
    const KAM_UiVectorToolParameterAccess_ptr& t0 = control->GetEndTool(0);
    const struct {
        double tangent, length, other;
        bool ctrl;
        double f0, f1;
    } cases[] = {
        {2.0, 3.0, 1.0, false, 1.5, 1.0},   // one end only
        {2.0, 3.0, 1.0, true, 1.5, 1.5},    // both by 1.5
        {2.0, 4.0, 2.0, true, 2.0, 2.5},    // the other clamped to 2.5 on its own
        {2.0, 20.0, 1.0, false, 2.5, 1.0},  // this end clamped
        {0.0, 3.0, 1.0, true, 1.0, 1.0},    // both ends on one point: nothing divides by 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.ctrl ? " ctrl" : ""));
        P("CB_ScaleFactorEdge0")->SetDoubleValue(1.0, false);
        P("CB_ScaleFactorEdge1")->SetDoubleValue(c.other, false);
        P("CB_EndTangent0")->SetVectorValue(KAM_Point3d(c.tangent, 0, 0), false);
        P("CB_EndTangent1")->SetVectorValue(KAM_Point3d(0, 1, 0), false);
        t0->GetDirection()->SetVectorValue(KAM_Point3d(0, c.length, 0), false);
        WinSetKeyDown(VK_CONTROL, c.ctrl);
        (void)control->TakePending();
        Gesture(0, kTip);
        EXPECT_DOUBLE_EQ(P("CB_ScaleFactorEdge0")->GetDoubleValue(), c.f0);
        EXPECT_DOUBLE_EQ(P("CB_ScaleFactorEdge1")->GetDoubleValue(), c.f1);
        EXPECT_TRUE(std::isfinite(P("CB_ScaleFactorEdge0")->GetDoubleValue()));
        EXPECT_EQ(control->TakePending(), "Blend 3");
        EXPECT_EQ(t0->GetUiTool()->GetEvent()->GetIntValue(), 0) << "the event is taken once";
    }
    EXPECT_EQ(control->GetToolEnd(), 0);
    EXPECT_EQ(KAM_WString(P("ToolHeaderText")->GetWStringValue()), KAM_WString(L"End 1"));
}

// A click toggles the invert flag, or with a usable angle flag turns the angle by half a turn.
TEST_F(CurveBlendControl, ClickInvertsOrTurnsTheAngle) {
    PickCurves(0.9, 0.1);
    Gesture(1, kClick);
    EXPECT_TRUE(P("CB_InvertFlag1")->GetBoolValue());
    EXPECT_EQ(control->TakePending(), "Blend 0");
    EXPECT_EQ(KAM_WString(P("ToolHeaderText")->GetWStringValue()), KAM_WString(L"End 2"));
    // An angle flag that is on but disabled (no edge) still inverts.
    P("CB_AngleFlag1")->SetBoolValue(true, false);
    control->UpdateEnableStates();
    Gesture(1, kClick);
    EXPECT_FALSE(P("CB_InvertFlag1")->GetBoolValue());
    P("Reference1GeoType")->SetIntValue(4, false);
    control->UpdateEnableStates();
    for (const auto& [from, to] : {std::pair{0.0, -kPi}, {0.7, 0.7 - kPi}, {-2.2, -2.2 + kPi}, {kPi, 0.0}}) {
        P("CB_AngleEdge1")->SetDoubleValue(from, false);
        Gesture(1, kClick);
        EXPECT_DOUBLE_EQ(P("CB_AngleEdge1")->GetDoubleValue(), to) << from;
        EXPECT_FALSE(P("CB_InvertFlag1")->GetBoolValue());
    }
    // The base drag moves the end to the tool's origin in a dynamic step.
    control->GetEndTool(1)->GetOrigin()->SetPointValue(KAM_Point3d(1, 2, 3), false);
    (void)control->TakePending();
    Gesture(1, kBase);
    KAM_Point3d e;
    P("CB_EndPosition1")->GetPointValue(e);
    EXPECT_EQ(e, KAM_Point3d(1, 2, 3));
    EXPECT_EQ(control->TakePending(), "Blend 3");
}

TEST_F(CurveBlendControl, EnableTable) {
    // One reference missing: Ok, Apply and both tools off.
    ca = Curve(-10, 1.0);
    CRhinoObject* a = doc->AddCurveObject(*ca);
    const ON_3dPoint p = ca->PointAt(1.0);
    Pick(0, Whole(a), &p);
    control->RefreshEndTools();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(control->GetEndTool(i)->GetUiTool()->GetAttributes()->GetIntValue() & 1, 0);
    // A point at end 2.
    CRhinoObject* pt = doc->AddPointObject(ON_3dPoint(5, 5, 0));
    Pick(1, Whole(pt), nullptr);
    EXPECT_EQ(P("Reference1GeoType")->GetIntValue(), 1);
    control->RefreshEndTools();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(control->GetEndTool(i)->GetUiTool()->GetAttributes()->GetIntValue() & 1, 1);
    P("CB_ContinuityEdge1")->SetIntValue(3, false);
    control->UpdateEnableStates();
    for (const char* k : {"CB_ContinuityEdge1", "CB_ScaleFactorEdge1", "CB_LengthRatioEdge1", "CB_InvertFlag1",
                          "CB_AngleFlag1", "CB_CurveType", "CB_ScaleFactorCoupling"})
        EXPECT_FALSE(On(k)) << k;
    EXPECT_TRUE(On("CB_ScaleFactorEdge0"));
    KAM_WString label;
    control->MakeEndToolLabel(1, label);
    EXPECT_EQ(label, KAM_WString(L"End 2 (P)"));

    // Two curves: the length ratio from G2 on; curve type 1 takes the factors and the locks.
    PickCurves(0.9, 0.1);
    P("Reference1GeoType")->SetIntValue(2, false);
    for (int c = 0; c < 4; ++c) {
        P("CB_ContinuityEdge0")->SetIntValue(c, false);
        P("CB_ContinuityEdge1")->SetIntValue(2, false);
        control->UpdateEnableStates();
        EXPECT_EQ(On("CB_LengthRatioEdge0"), c >= 2) << c;
        EXPECT_EQ(On("CB_ScaleFactorEdge0"), c >= 1) << c;
        EXPECT_EQ(On("CB_CurveType"), c >= 1) << c;
        EXPECT_EQ(On("CB_LengthRatioCoupling"), c >= 2) << c;
    }
    P("CB_CurveType")->SetIntValue(1, false);
    control->UpdateEnableStates();
    for (const char* k : {"CB_ScaleFactorEdge0", "CB_ScaleFactorEdge1", "CB_LengthRatioEdge0", "CB_LengthRatioEdge1",
                          "CB_ScaleFactorCoupling", "CB_LengthRatioCoupling"})
        EXPECT_FALSE(On(k)) << k;
    EXPECT_TRUE(On("CB_InvertFlag0"));

    // An edge with a known side: trim and join allowed until the angle flag is on.
    P("CB_CurveType")->SetIntValue(0, false);
    P("Reference0GeoType")->SetIntValue(4, false);
    P("Reference0EdgeSide")->SetIntValue(0, false);
    control->UpdateEnableStates();
    EXPECT_TRUE(On("CB_TrimRefCurve0"));
    EXPECT_TRUE(On("CB_MergeCurves0"));
    EXPECT_TRUE(On("CB_AngleFlag0"));
    EXPECT_FALSE(On("CB_AngleEdge0"));
    P("CB_AngleFlag0")->SetBoolValue(true, false);
    control->UpdateEnableStates();
    EXPECT_FALSE(On("CB_TrimRefCurve0"));
    EXPECT_FALSE(On("CB_MergeCurves0"));
    EXPECT_TRUE(On("CB_AngleEdge0"));
    EXPECT_NE(control->GetEndTool(0)->GetAttributes()->GetIntValue() & 0x4, 0) << "turns in the plane";
    // An unknown edge side: never cut.
    P("CB_AngleFlag0")->SetBoolValue(false, false);
    P("Reference0EdgeSide")->SetIntValue(-1, false);
    control->UpdateEnableStates();
    EXPECT_FALSE(On("CB_TrimRefCurve0"));
}

TEST_F(CurveBlendControl, LabelsClampTheStoredContinuity) {
    const struct {
        int c;
        const wchar_t* label;
    } cases[] = {{-3, L"End 1 (P)"}, {0, L"End 1 (P)"}, {1, L"End 1 (T)"}, {2, L"End 1 (C)"},
                 {3, L"End 1 (F)"},  {4, L"End 1 (S)"}, {7, L"End 1 (S)"}};
    for (const auto& c : cases) {
        P("CB_ContinuityEdge0")->SetIntValue(c.c, false);
        control->HandleParameterDependencies("CB_ContinuityEdge0", true);
        KAM_WString label;
        control->MakeEndToolLabel(0, label);
        EXPECT_EQ(label, KAM_WString(c.label)) << c.c;
        EXPECT_EQ(KAM_WString(control->GetEndTool(0)->GetTextParameter()->GetWStringValue()), KAM_WString(c.label));
    }
}

}  // namespace
