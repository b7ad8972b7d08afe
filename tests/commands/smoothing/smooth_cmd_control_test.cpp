// The Smoothing control without the host: what each change of the dialog, the tool menus and the
// blend slider writes, which step it asks for (name, transaction mode, step kind), the tool labels
// and the tools offered on open and closed curves and surfaces, and the enable states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/smoothing/smooth_cmd_control.h"
#include "commands/smoothing/smooth_cmd_operator.h"
#include "document/model/geo_feature_obj.h"
#include "framework/parameters/parameter_ui.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/command_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Step {
    std::string name;
    int mode;
    int kind;
};

// Records the steps the control applies instead of running them.
class RecordingControl : public KAM_SmoothCmdControl {
public:
    using KAM_SmoothCmdControl::KAM_SmoothCmdControl;
    void OnApply() override {
        const auto* op = dynamic_cast<const KAM_SmoothCmdOperator*>(GetOperator().Get());
        steps.push_back({m_currentStepName.c_str(), m_CurrentTransactionMode, op ? op->GetStepKind() : -1});
    }
    std::vector<Step> steps;
};
KAM_DECLARE_PTR(RecordingControl);

KAM_FeatureObj_ptr FeatureOf(const KAM_Geometry3d_ptr& g) {
    static unsigned serial = 500;
    auto* f = new command_fixture::SerialFeature(++serial);
    f->SetGeometry(g);
    return KAM_FeatureObj_ptr::Adopt(f);
}

KAM_Geometry3d_ptr OpenCurve() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 7; ++i) points.emplace_back(i, 0.3 * (i % 2), 0);
    return KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 4), points));
}

// A cubic whose last control point is its first.
KAM_Geometry3d_ptr ClosedCurve() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 8; ++i) points.emplace_back(std::cos(kTwoPi * i / 7), std::sin(kTwoPi * i / 7), 0);
    points.back() = points.front();
    return KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 5), points));
}

// A bicubic of 7 x 7 control points: a plate, a tube closed in v, or a torus closed both ways.
KAM_Geometry3d_ptr Surface(bool closedU, bool closedV) {
    const int n = 7;
    const std::vector<double> k = ClampedKnots(3, n - 3);
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, n, n, false));
    EXPECT_TRUE(s->Knots(0).SetKnots(k.data(), int(k.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(k.data(), int(k.size())));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double a = kTwoPi * (i % (n - 1)) / (n - 1), b = kTwoPi * (j % (n - 1)) / (n - 1);
            // Along u: straight (open) or round a circle of radius 3 about z (closed).
            const double r = closedV ? 3 + std::cos(b) : 3 + 0.1 * j;
            const double z = closedV ? std::sin(b) : 0.2 * j * j;
            KAM_Point3d p = closedU ? KAM_Point3d(r * std::cos(a), r * std::sin(a), z) : KAM_Point3d(i, r, z);
            EXPECT_TRUE(s->SetCV(i, j, p));
        }
    EXPECT_TRUE(s->IsValid());
    return KAM_Geometry3d_ptr(s);
}

class SmoothControl : public ::testing::Test {
protected:
    void SetUp() override {
        op = KAM_SmoothCmdOperator_ptr::Adopt(new KAM_SmoothCmdOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        KAM_CmdOperatorBase_ptr base;
        base = op;
        control = RecordingControl_ptr::Adopt(new RecordingControl(1, base, ui));
        control->CreateParameterUI();
    }
    void TearDown() override {
        control->Close();
        op->Close();
    }
    KAM_ValueParameterUI_ptr Value(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(ui->GetValueParameterUI(key, p)) << key;
        return p;
    }
    int Int(const char* key) const { return Value(key)->GetIntValue(); }
    double Double(const char* key) const { return Value(key)->GetDoubleValue(); }
    bool Enabled(const char* key) const { return Value(key)->GetAttributes().m_enabled; }
    // A user's change: the value written, then the control's handling and the step it asks for.
    void Change(const char* key) {
        control->HandleParameterDependencies(key, true);
        control->ApplyPending();
    }
    void SetInt(const char* key, int v) {
        Value(key)->SetIntValue(v, false);
        Change(key);
    }
    void SetDouble(const char* key, double v) {
        Value(key)->SetDoubleValue(v, false);
        Change(key);
    }
    void Select(const KAM_Geometry3d_ptr& g) {
        KAM_ParameterBase_ptr found;
        ASSERT_TRUE(ui->FindParameter("SmoothingSelectObjects", found, true));
        KAM_SelectionParameter_ptr selection(found);
        ASSERT_TRUE(selection);
        KAM_FeatureList features;
        features.Append(FeatureOf(g));
        ASSERT_TRUE(selection->AddObjects(features));
        Change("SmoothingSelectObjects");
        control->steps.clear();
    }
    static bool Offered(const KAM_UiPointToolParameterAccess_ptr& t) {
        const int own = t->GetAttributes()->GetIntValue();
        const int ui = t->GetUiTool()->GetAttributes()->GetIntValue();
        return (own & 0x400) && (ui & 0x1) && (ui & 0x2);
    }
    static bool Withdrawn(const KAM_UiPointToolParameterAccess_ptr& t) {
        const int own = t->GetAttributes()->GetIntValue();
        const int ui = t->GetUiTool()->GetAttributes()->GetIntValue();
        return !(own & 0x400) && !(ui & 0x1) && !(ui & 0x2) && !t->GetUiTool()->IsSelected();
    }
    static std::wstring Text(const KAM_UiPointToolParameterAccess_ptr& t) { return t->GetText().c_str(); }

    KAM_SmoothCmdOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    RecordingControl_ptr control;
};

const char* const kContinuities[6] = {"SMO_FixContinuityParamMin",  "SMO_FixContinuityParamMax",
                                      "SMO_FixContinuityVParamMin", "SMO_FixContinuityUParamMax",
                                      "SMO_FixContinuityVParamMax", "SMO_FixContinuityUParamMin"};

TEST_F(SmoothControl, ContinuityChoiceReachesEveryEndAndEdgeAndSmoothsOnce) {
    Select(OpenCurve());
    const struct {
        int value;
        const wchar_t* end;
        const wchar_t* edgeU;
    } cases[] = {
        {1, L"U (T)", L"U (T)"},
        {0, L"U (P)", L"U (P)"},
        {-1, L"U", L"U"},
        {7, L"U (T)", L"U (T)"},  // a stored value above 1 is tangency
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        control->steps.clear();
        SetInt("SMO_FixContinuity", c.value);
        for (const char* key : kContinuities) EXPECT_EQ(Int(key), c.value) << key;
        EXPECT_EQ(std::wstring(control->EndToolLabel(0).c_str()), c.end);
        EXPECT_EQ(std::wstring(control->EndToolLabel(1).c_str()), c.end);
        EXPECT_EQ(Text(control->GetEndTool(0)), c.end);
        EXPECT_EQ(Text(control->GetEdgeTool(1)), c.edgeU);
        EXPECT_EQ(std::wstring(control->EdgeToolLabel(0).c_str()).substr(0, 1), L"V");
        ASSERT_EQ(control->steps.size(), 1u);
        EXPECT_EQ(control->steps[0].name, "Smooth");
        EXPECT_EQ(control->steps[0].mode, KAM_TransactionApply);
        EXPECT_EQ(control->steps[0].kind, KAM_SmoothCmdOperator::kFullSmoothing);
    }
}

TEST_F(SmoothControl, PickedEdgeToolTitlesItsMenuAndTakesItsOwnContinuity) {
    Select(Surface(false, false));
    SetInt("SMO_FixContinuityUParamMax", 1);
    SetInt("SMO_FixContinuityVParamMin", -1);
    control->steps.clear();
    const struct {
        const char* tool;
        const wchar_t* title;
        const char* continuity;
    } tools[] = {
        {"SMO_PointToolVParamMin", L"V Start", "SMO_FixContinuityVParamMin"},
        {"SMO_PointToolUParamMax", L"U End", "SMO_FixContinuityUParamMax"},
        {"SMO_PointToolVParamMax", L"V End", "SMO_FixContinuityVParamMax"},
        {"SMO_PointToolUParamMin", L"U Start", "SMO_FixContinuityUParamMin"},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        Change(t.tool);
        EXPECT_EQ(std::wstring(Value("ToolEdgeHeaderText")->GetWStringValue().c_str()), t.title);
        EXPECT_EQ(Int("ToolEdgeFixContinuity"), Int(t.continuity));
    }
    EXPECT_TRUE(control->steps.empty());  // a pick only titles the menu

    Change("SMO_PointToolUParamMax");
    EXPECT_EQ(Int("ToolEdgeFixContinuity"), 1);
    SetInt("ToolEdgeFixContinuity", 0);
    EXPECT_EQ(Int("SMO_FixContinuityUParamMax"), 0);
    EXPECT_EQ(Int("SMO_FixContinuityVParamMin"), -1);
    EXPECT_EQ(Text(control->GetEdgeTool(1)), L"U (P)");
    EXPECT_EQ(Text(control->GetEdgeTool(0)), L"V");
    ASSERT_EQ(control->steps.size(), 1u);
    EXPECT_EQ(control->steps[0].kind, KAM_SmoothCmdOperator::kFullSmoothing);

    // The end menu of a curve the same way.
    Change("SMO_PointToolParamMax");
    EXPECT_EQ(std::wstring(Value("ToolEndHeaderText")->GetWStringValue().c_str()), L"End");
    SetInt("ToolEndFixContinuity", 1);
    EXPECT_EQ(Int("SMO_FixContinuityParamMax"), 1);
    EXPECT_EQ(Int("SMO_FixContinuityParamMin"), -1);
    EXPECT_EQ(Text(control->GetEndTool(1)), L"U (T)");
}

TEST_F(SmoothControl, CouplingKeepsTheFactorsEqual) {
    // Without a selection switching the coupling on only sets V.
    Value("SMO_SmoothingFactorCoupling")->SetBoolValue(false, false);
    Change("SMO_SmoothingFactorCoupling");
    Value("SMO_SmoothingFactorU")->SetDoubleValue(0.3, false);
    Value("SMO_SmoothingFactorV")->SetDoubleValue(0.5, false);
    Value("SMO_SmoothingFactorCoupling")->SetBoolValue(true, false);
    Change("SMO_SmoothingFactorCoupling");
    EXPECT_EQ(Double("SMO_SmoothingFactorV"), 0.3);
    EXPECT_TRUE(control->steps.empty());

    Select(Surface(false, false));
    // A new selection resets both factors to 0.2.
    Value("SMO_SmoothingFactorCoupling")->SetBoolValue(false, false);
    Change("SMO_SmoothingFactorCoupling");
    Value("SMO_SmoothingFactorU")->SetDoubleValue(0.3, false);
    Value("SMO_SmoothingFactorV")->SetDoubleValue(0.5, false);
    Value("SMO_SmoothingFactorCoupling")->SetBoolValue(true, false);
    control->steps.clear();
    Change("SMO_SmoothingFactorCoupling");
    EXPECT_EQ(Double("SMO_SmoothingFactorV"), 0.3);
    ASSERT_EQ(control->steps.size(), 1u);
    EXPECT_EQ(control->steps[0].kind, KAM_SmoothCmdOperator::kFullSmoothing);

    // A drag of U carries V along; with the coupling off V stays.
    control->setTransactionMode(KAM_TransactionDynamicStep);
    SetDouble("SMO_SmoothingFactorU", 0.8);
    EXPECT_EQ(Double("SMO_SmoothingFactorV"), 0.8);
    EXPECT_EQ(control->steps.back().mode, KAM_TransactionDynamicStep);
    Value("SMO_SmoothingFactorCoupling")->SetBoolValue(false, false);
    Change("SMO_SmoothingFactorCoupling");
    SetDouble("SMO_SmoothingFactorU", 0.4);
    EXPECT_EQ(Double("SMO_SmoothingFactorV"), 0.8);
}

TEST_F(SmoothControl, BlendChangesReblendAndApplySmoothsFully) {
    Select(OpenCurve());
    const struct {
        int forced;
        int mode;
    } drags[] = {
        {KAM_TransactionDynamicStart, KAM_TransactionDynamicStart},
        {KAM_TransactionDynamicStep, KAM_TransactionDynamicStep},
        {KAM_TransactionDynamicEnd, KAM_TransactionDynamicEnd},
        {KAM_TransactionApply, KAM_TransactionApply},  // typed into the edit
        {KAM_TransactionOk, KAM_TransactionApply},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.forced);
        control->steps.clear();
        control->setTransactionMode(d.forced);
        SetDouble("SMO_EfficiencyFactor", 0.4);
        ASSERT_EQ(control->steps.size(), 1u);
        EXPECT_EQ(control->steps[0].kind, KAM_SmoothCmdOperator::kReblend);
        EXPECT_EQ(control->steps[0].mode, d.mode);
    }
    control->OnApplyButton();
    EXPECT_EQ(op->GetStepKind(), KAM_SmoothCmdOperator::kFullSmoothing);
    // Any other change smooths fully again.
    control->setTransactionMode(KAM_TransactionApply);
    SetDouble("SMO_EdgeInfluenceFactor", 0.5);
    EXPECT_EQ(control->steps.back().kind, KAM_SmoothCmdOperator::kFullSmoothing);
}

TEST_F(SmoothControl, NothingSmoothsWithoutASelection) {
    for (const char* key : {"SMO_EfficiencyFactor", "SMO_SmoothingFactorU", "SMO_EdgeInfluenceFactor"})
        SetDouble(key, 0.6);
    SetInt("SMO_FixContinuity", 1);  // asks, but the operator refuses without an object
    EXPECT_TRUE(control->steps.empty());
    control->UpdateEnableStates();
    EXPECT_FALSE(Enabled("SMO_FixContinuity"));
    EXPECT_FALSE(Enabled("SMO_EdgeInfluenceFactor"));
    EXPECT_FALSE(Enabled("SMO_EfficiencyFactor"));
}

TEST_F(SmoothControl, ClosedDirectionsWithdrawTheirToolsAndOptions) {
    const struct {
        const char* name;
        KAM_Geometry3d_ptr geometry;
        int type;
        bool ends[2];
        bool edges[4];  // v = min, u = max, v = max, u = min
        bool continuityEnabled;
    } cases[] = {
        {"open curve", OpenCurve(), 2, {true, true}, {false, false, false, false}, true},
        {"closed curve", ClosedCurve(), 2, {false, false}, {false, false, false, false}, false},
        {"plate", Surface(false, false), 6, {false, false}, {true, true, true, true}, true},
        {"closed in v", Surface(false, true), 6, {false, false}, {false, true, false, true}, true},
        {"closed in u", Surface(true, false), 6, {false, false}, {true, false, true, false}, true},
        {"closed both ways", Surface(true, true), 6, {false, false}, {false, false, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Select(c.geometry);
        EXPECT_EQ(Int("GeometryType"), c.type);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(c.ends[i] ? Offered(control->GetEndTool(i)) : Withdrawn(control->GetEndTool(i))) << i;
        for (int e = 0; e < 4; ++e)
            EXPECT_TRUE(c.edges[e] ? Offered(control->GetEdgeTool(e)) : Withdrawn(control->GetEdgeTool(e))) << e;
        // Edge influence needs every end or edge kept.
        SetInt("SMO_FixContinuity", 0);
        EXPECT_EQ(Enabled("SMO_FixContinuity"), c.continuityEnabled);
        EXPECT_EQ(Enabled("SMO_EdgeInfluenceFactor"), c.continuityEnabled);
        SetInt("SMO_FixContinuity", -1);
        EXPECT_FALSE(Enabled("SMO_EdgeInfluenceFactor"));
    }
}

TEST_F(SmoothControl, SelectionPlacesTheToolsAtTheEndsAndEdgeMidpoints) {
    const KAM_Geometry3d_ptr plate = Surface(false, false);
    Select(plate);
    const auto* s = dynamic_cast<const KAM_NurbsSurface*>(plate.Get());
    const KAM_Interval u = s->Domain(0), v = s->Domain(1);
    const double at[4][2] = {{u.Mid(), v.Min()}, {u.Max(), v.Mid()}, {u.Mid(), v.Max()}, {u.Min(), v.Mid()}};
    for (int e = 0; e < 4; ++e) {
        KAM_Point3d p;
        control->GetEdgeTool(e)->GetToolPosition()->GetPointValue(p);
        EXPECT_LT((p - s->PointAt(at[e][0], at[e][1], 0, 0)).Length(), 1e-12) << e;
    }
    // The first step after a selection shows the input unsmoothed.
    EXPECT_TRUE(op->GetPassThrough());
}

}  // namespace
