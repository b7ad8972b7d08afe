// The Surface Align control over the operator's list, without host sides: the point tools' activity
// and labels by the modes, the modes the references leave, the diagnosis mode of each side's instant
// analysis, and the enable rules.
#include "commands/matching/surface_align_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_classes.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/transaction_manager.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/commands/matching/surface_align_fixtures.h"

namespace {

using namespace surface_align_fixture;

struct ControlRun {
    ControlRun() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op->DefineParameters();
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_SurfaceAlignControl_ptr::Adopt(new KAM_SurfaceAlignControl(7, KAM_CmdOperatorBase_ptr(op), list));
        control->CreateParameterUI();
        control->CreateAnalyses();
        centre = Wrap(CentrePatch(3));
        for (int s = 0; s < 4; ++s) neighbours[s] = Wrap(Neighbour(s));
    }
    ~ControlRun() {
        control->Close();
        op->Close();
        list->Invalidate();
        KAM_AnalysisManager::ReleaseInstance();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
    KAM_ValueParameterUI_ptr Value(const std::string& key) const {
        KAM_ValueParameterUI_ptr p;
        (void)list->GetValueParameterUI(key.c_str(), p);
        return p;
    }
    KAM_SelectionParameter_ptr Selection(const std::string& key) const {
        KAM_ParameterBase_ptr p;
        (void)list->FindParameter(key.c_str(), p, true);
        return KAM_SelectionParameter_ptr(p);
    }
    static std::string N(const char* base, int s, const char* tail = "") { return base + std::to_string(s + 1) + tail; }
    int Mode(int s) const { return Value(N("SA_AlignMode", s))->GetIntValue(); }
    void SetMode(int s, int mode) { Value(N("SA_AlignMode", s))->SetIntValue(mode, false); }
    void PickSurface() {
        Selection("SelectedAlignSurface")->SetObject(centre, false);
        control->HandleParameterDependencies("SelectedAlignSurface", true);
    }
    void Reference(int s, const KAM_FeatureObj_ptr& feature) {
        Selection(N("SelectedReferenceEdge", s))->SetObject(feature, false);
        control->HandleParameterDependencies(N("SelectedReferenceEdge", s).c_str(), true);
    }
    void EdgeReference(int s) { Reference(s, EdgeOnSide(neighbours[s], NeighbourSide(s))); }
    bool Enabled(const std::string& key) const { return Value(key)->GetAttributes().m_enabled; }
    std::wstring Label(int tool) const { return control->Tool(tool)->GetText().c_str(); }

    KAM_SurfaceAlignCmdOperator_ptr op = KAM_SurfaceAlignCmdOperator_ptr::Adopt(new KAM_SurfaceAlignCmdOperator);
    KAM_ParameterListUI_ptr list;
    KAM_SurfaceAlignControl_ptr control;
    KAM_FeatureObj_ptr centre, neighbours[4];
};

// A free curve along side 0 of the centre, at the frame's height.
KAM_FeatureObj_ptr FreeCurveAlongSide0() {
    const Field F;
    ON_NurbsCurve c(3, false, 2, 2);
    (void)c.SetKnot(0, 0.0);
    (void)c.SetKnot(1, 1.0);
    (void)c.SetCV(0, ON_3dPoint(0, 0, F(0, 0)));
    (void)c.SetCV(1, ON_3dPoint(3, 0, F(3, 0)));
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(c));
    return f;
}

// Middle tools follow the surface; an end tool is active only on an aligned side whose neighbour at
// that end is free.
TEST(SurfaceAlignControl, PointToolsAreActiveByTheModesOfTheSideAndItsNeighbours) {
    struct Row {
        int modes[4];
    };
    const Row rows[] = {{{1, -1, -1, -1}}, {{1, 1, 1, 1}}, {{-1, 2, -1, 0}}, {{3, 10, -1, 12}}, {{-1, -1, -1, -1}}};
    for (const Row& row : rows) {
        for (bool surface : {false, true}) {
            ControlRun run;
            if (surface) run.Selection("SelectedAlignSurface")->SetObject(run.centre, false);
            for (int s = 0; s < 4; ++s) run.SetMode(s, row.modes[s]);
            run.control->UpdateAllTools();
            for (int s = 0; s < 4; ++s) {
                const auto aligned = [&](int k) { return row.modes[k] >= 0 && row.modes[k] <= 4; };
                const int start = s % 2 == 0 ? 3 : 0, end = s % 2 == 0 ? 1 : 2;
                SCOPED_TRACE("side " + std::to_string(s) + (surface ? " with surface" : ""));
                EXPECT_EQ(KAM_SurfaceAlignControl::ToolIsActive(run.control->Tool(8 + s)), surface);
                EXPECT_EQ(KAM_SurfaceAlignControl::ToolIsActive(run.control->Tool(2 * s)),
                          surface && aligned(s) && row.modes[start] == -1);
                EXPECT_EQ(KAM_SurfaceAlignControl::ToolIsActive(run.control->Tool(2 * s + 1)),
                          surface && aligned(s) && row.modes[end] == -1);
            }
        }
    }
}

TEST(SurfaceAlignControl, LabelsNameTheSideAndItsContinuity) {
    struct Row {
        int mode;
        bool curve;
        int endContinuity;
        const wchar_t* mid;
        const wchar_t* start;
    };
    const Row rows[] = {
        {0, false, 3, L"#2 (P)", L"Start 2 (P)"},       {1, false, 3, L"#2 (T)", L"Start 2 (T)"},
        {2, false, 3, L"#2 (C)", L"Start 2 (C)"},       {3, false, 1, L"#2 (F)", L"Start 2 (T)"},
        {4, false, 4, L"#2 (S)", L"Start 2 (S)"},       {3, true, 3, L"#2 (P)", L"Start 2 (P)"},
        {10, false, 3, L"#2 (Keep)", L"Start 2 (P)"},   {11, false, 3, L"#2 (Keep T)", L"Start 2 (P)"},
        {14, false, 3, L"#2 (Keep S)", L"Start 2 (P)"}, {-1, false, 3, L"#2", L"Start 2 (P)"},
        {7, false, 3, L"#2", L"Start 2 (P)"},
    };
    for (const Row& row : rows) {
        ControlRun run;
        run.SetMode(1, row.mode);
        run.Value("ReferenceEdge2IsCurveFlag")->SetBoolValue(row.curve, false);
        run.Value("SA_ContinuityMinEdge2")->SetIntValue(row.endContinuity, false);
        run.Value("SA_ContinuityMaxEdge2")->SetIntValue(0, false);
        run.control->UpdateAllTools();
        EXPECT_EQ(run.Label(9), row.mid) << row.mode;
        EXPECT_EQ(run.Label(2), row.start) << row.mode;
        EXPECT_EQ(run.Label(3), L"End 2 (P)") << "an end continuity of 0 caps the end label at position";
        KAM_WString none;
        run.control->MakeContinuityLabel(-1, none);
        EXPECT_TRUE(none.IsEmpty());
    }
}

// Picking the surface places the tools on its sides; an edge reference keeps an aligned mode (its
// strip carries every order), a free curve turns the side to Position with the curve flag and the
// analysis to the gap alone, and removing the references frees the side.
TEST(SurfaceAlignControl, ReferencesSetTheModeCurveFlagAndDiagnosis) {
    ControlRun run;
    run.PickSurface();
    // The middle tool of side 0 sits at the middle of the centre's side.
    KAM_Point3d mid(0, 0, 0), start(0, 0, 0), end(0, 0, 0);
    run.op->GetEdgePoints(0, mid, start, end);
    KAM_Point3d at(0, 0, 0);
    run.control->Tool(8)->GetToolPosition()->GetPointValue(at);
    EXPECT_EQ(at, mid);
    // Without a document's neighbours nothing was completed: every side that was aligned is free now.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(run.Mode(s), -1) << s;

    run.SetMode(0, 3);
    run.control->HandleParameterDependencies("SA_AlignMode1", true);
    run.EdgeReference(0);
    EXPECT_EQ(run.Mode(0), 3);
    EXPECT_FALSE(run.Value("ReferenceEdge1IsCurveFlag")->GetBoolValue());
    EXPECT_EQ(run.Value("SMD_DiagModeEdge1")->GetIntValue(), 16);
    EXPECT_TRUE(run.Enabled("SMD_InvertGraphEdge1"));
    EXPECT_EQ(run.Label(8), L"#1 (F)");

    run.Reference(0, FreeCurveAlongSide0());
    EXPECT_EQ(run.Mode(0), 0);
    EXPECT_TRUE(run.Value("ReferenceEdge1IsCurveFlag")->GetBoolValue());
    EXPECT_EQ(run.Value("SMD_DiagModeEdge1")->GetIntValue(), 1);
    EXPECT_FALSE(run.Enabled("SMD_InvertGraphEdge1"));
    EXPECT_FALSE(run.Enabled("SMD_AdjustScaleButtonEdge1"));

    // A free side given an edge reference becomes Tangency.
    run.EdgeReference(2);
    EXPECT_EQ(run.Mode(2), 1);
    EXPECT_EQ(run.Label(10), L"#3 (T)");

    run.Selection("SelectedReferenceEdge1")->Clear(false);
    run.control->HandleParameterDependencies("SelectedReferenceEdge1", true);
    EXPECT_EQ(run.Mode(0), -1);
    EXPECT_EQ(run.Label(8), L"#1");
}

TEST(SurfaceAlignControl, ContinuityMapsToTheDiagnosisModes) {
    ControlRun run;
    const int expected[5] = {1, 2, 8, 16, 32};
    for (int c : {1, 2, 3, 4, 0}) {
        run.SetMode(1, c);
        (void)run.control->UpdateMatchingContinuity(1);
        EXPECT_EQ(run.Value("SMD_DiagModeEdge2")->GetIntValue(), expected[c]) << c;
        EXPECT_EQ(run.Enabled("SMD_InvertGraphEdge2"), c != 0);
        EXPECT_FALSE(run.control->UpdateMatchingContinuity(1)) << "no change the second time";
    }
    run.SetMode(1, 12);
    EXPECT_FALSE(run.control->UpdateMatchingContinuity(1)) << "kept sides leave the analysis alone";
    EXPECT_EQ(run.Value("SMD_DiagModeEdge2")->GetIntValue(), 1);
}

TEST(SurfaceAlignControl, EnableStatesFollowModesAndFlags) {
    ControlRun run;
    run.Selection("SelectedAlignSurface")->SetObject(run.centre, false);
    const int modes[4] = {1, -1, 10, 2};
    for (int s = 0; s < 4; ++s) run.SetMode(s, modes[s]);
    run.Value("SA_BlendFlag")->SetBoolValue(false, false);
    run.Value("SA_SmoothFlag")->SetBoolValue(true, false);
    run.control->UpdateEnableStates();
    EXPECT_FALSE(run.Enabled("SA_BlendFactor"));
    EXPECT_TRUE(run.Enabled("SA_SmoothFactor"));
    // Side 0: aligned, neighbour 3 at its start aligned, neighbour 1 at its end free.
    EXPECT_FALSE(run.Enabled("SA_ContinuityMinEdge1"));
    EXPECT_TRUE(run.Enabled("SA_ContinuityMaxEdge1"));
    // Side 3: aligned, neighbours 0 (start) aligned and 2 (end) kept.
    EXPECT_FALSE(run.Enabled("SA_ContinuityMinEdge4"));
    EXPECT_FALSE(run.Enabled("SA_ContinuityMaxEdge4"));
    EXPECT_FALSE(run.Enabled("SA_Adopt2Flag")) << "a free side adopts nothing";
    EXPECT_TRUE(run.Enabled("SA_Adopt3Flag"));
    // Adapt and raise degree need an adopting side; raise degree also adapt on and projection off.
    EXPECT_FALSE(run.Enabled("SA_AdaptFlag"));
    run.Value("SA_Adopt1Flag")->SetBoolValue(true, false);
    run.Value("SA_AdaptFlag")->SetBoolValue(true, false);
    run.control->UpdateEnableStates();
    EXPECT_TRUE(run.Enabled("SA_AdaptFlag"));
    EXPECT_FALSE(run.Enabled("SA_RaiseDegreeFlag"));
    run.Value("SA_ProjectionFlag")->SetBoolValue(false, false);
    run.control->UpdateEnableStates();
    EXPECT_TRUE(run.Enabled("SA_RaiseDegreeFlag"));
    // No references yet: no matching analysis can be switched on.
    EXPECT_FALSE(run.Enabled("SA_MatchingAnalysisActivityFlag"));
}

// A run whose apply events the test answers as the command would: one transaction per step.
struct SteppedRun : ControlRun, KAM_EventSubscriber {
    SteppedRun() {
        manager = KAM_TransactionManager_ptr::Adopt(new KAM_TransactionManager(kRunId));
        op->SetTransactionManager(KAM_AbstractTransactionManager_ptr(manager));
        manager->SetOperator(KAM_CmdOperatorBase_ptr(op));
        manager->Initialize(kRunId);
        control->Subscribe(this, KAM_ApplyEvent(), &SteppedRun::OnApply);
    }
    ~SteppedRun() override {
        control->Unsubscribe(this);
        manager->Close(true);
        manager->Reset();
        manager->SetOperator(KAM_CmdOperatorBase_ptr());
    }
    static void OnApply(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* run = static_cast<SteppedRun*>(self);
        const auto* apply = static_cast<KAM_ApplyEvent*>(event);
        ++run->applies;
        run->manager->BeginTransaction(apply->m_stepName, kRunId, true);
        run->op->RefreshInputRecords();
        if (run->op->Execute(apply->m_mode) == kStepNothingDone)
            run->manager->CancelCurrentTransaction();
        else
            run->manager->CloseCurrentTransaction(run->op->GetParameterList(), apply->m_mode, false);
    }
    static constexpr int kRunId = 7;
    KAM_TransactionManager_ptr manager;
    int applies = 0;
};

// The first reference that makes the run complete computes; a reference picked after that result is
// a state of its own, "Selected Reference": nothing is computed and the result stays.
TEST(SurfaceAlignControl, AReferencePickedAfterAResultOnlyRecordsTheState) {
    SteppedRun run;
    // Every side free: the surface alone is a complete run, whose first step passes it through.
    run.PickSurface();
    run.control->ApplyPending();
    EXPECT_EQ(run.applies, 1);
    run.SetMode(0, 2);
    run.control->HandleParameterDependencies("SA_AlignMode1", true);
    run.control->ApplyPending();
    EXPECT_EQ(run.applies, 1) << "an aligned side without a reference cannot run";
    run.EdgeReference(0);
    run.control->ApplyPending();
    EXPECT_EQ(run.applies, 1) << "a reference after a result computes nothing";
    // A mode change computes the side against its reference.
    run.SetMode(0, 1);
    run.control->HandleParameterDependencies("SA_AlignMode1", true);
    run.control->ApplyPending();
    ASSERT_EQ(run.applies, 2);
    ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
    const KAM_Geometry3d_ptr result = run.op->GetOutputGeometry()[0];
    const KAM_FeatureList features = run.op->GetOutputFeatures();
    ASSERT_FALSE(features.IsEmpty());
    const int count = run.manager->GetTransactionCount();
    const std::string resultStep = run.manager->GetCurrentTransaction()->GetName().c_str();

    run.EdgeReference(2);
    run.control->ApplyPending();
    EXPECT_EQ(run.applies, 2) << "no step was asked for";
    EXPECT_EQ(run.Mode(2), 1);
    ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
    EXPECT_EQ(run.op->GetOutputGeometry()[0].Get(), result.Get());
    EXPECT_TRUE(IsEqual(run.op->GetOutputFeatures(), features));
    ASSERT_EQ(run.manager->GetTransactionCount(), count + 1);
    EXPECT_EQ(std::string(run.manager->GetCurrentTransaction()->GetName().c_str()), "Selected Reference");
    EXPECT_EQ(std::string(run.manager->GetTransaction(count - 1)->GetName().c_str()), resultStep);
    EXPECT_TRUE(IsEqual(run.manager->GetCurrentTransaction()->GetResults(), features));
}

}  // namespace
