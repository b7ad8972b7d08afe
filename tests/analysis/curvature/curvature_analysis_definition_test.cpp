// The curvature analysis definition: its parameter table, the stand-alone and local calculations
// with the clamps on stored counts, the hand-over to the result, the suggested scale in the UI and
// the stream form.
#include "analysis/curvature/curvature_analysis_definition.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "document/events/model_event_handler.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

namespace {

using Def = KAM_CurvatureAnalysisDefinition;

ON_ArcCurve Circle(double r) { return ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), r)); }

KAM_CurvatureAnalysisDefinition_ptr NewDefinition() { return KAM_CurvatureAnalysisDefinition_ptr::Adopt(new Def); }

// A stand-alone definition with its own list, as the document reader and OK build it.
KAM_CurvatureAnalysisDefinition_ptr Built() {
    KAM_CurvatureAnalysisDefinition_ptr d = NewDefinition();
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMCurvatureAnalysisDef");
    source->Invalidate();
    return d;
}

KAM_ValueParameter* Value(const KAM_AnalysisDefinition& d, const char* key) {
    return KAM_KindCast<KAM_ValueParameter>(d.GetParameterList()->FindChild(key, true));
}

int CountKind(const KAM_AnalysisResult& r, int kind, bool visibleOnly = false) {
    int n = 0;
    for (const KAM_AnalysisResultElement_ptr& e : r.Elements())
        if (e && e->GetKind() == kind && e->GetState() != KAM_AnalysisResultElement::kStateToRemove &&
            (!visibleOnly || e->IsVisible()))
            ++n;
    return n;
}

const KAM_AnalysisResultGraphOnCurve* FirstGraph(const KAM_AnalysisResult& r) {
    for (const KAM_AnalysisResultElement_ptr& e : r.Elements())
        if (e && e->GetState() != KAM_AnalysisResultElement::kStateToRemove)
            if (auto* g = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(e)) return g;
    return nullptr;
}

class CurvatureDefinitionTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
    }
    void TearDown() override {
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
    void Select(const KAM_AnalysisDefinition& d, CRhinoObject* o) {
        auto* list = KAM_KindCast<KAM_ObjListParameter>(d.GetParameterList()->FindChild("SelectedObjects", true));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->AddObject(Feature(o), false));
    }
};

}  // namespace

TEST(CurvatureDefinition, KindsIdsAndParameterTable) {
    KAM_CurvatureAnalysisDefinition_ptr d = NewDefinition();
    EXPECT_STREQ(d->GetClassName(), "KAM_CurvatureAnalysisDefinition");
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_TRUE(d->IsKindOf("KAM_Serializable"));
    EXPECT_EQ(d->GetClassId(), 1502);
    EXPECT_EQ(d->GetVersion(), 1);
    EXPECT_STREQ(d->GetActivityFlagKey().c_str(), "CurvatureActivityFlag");
    KAM_String key;
    Def::ActivityFlagKey(key, "_7");
    EXPECT_STREQ(key.c_str(), "CurvatureActivityFlag_7");
    // The typed pointer takes curvature definitions only.
    const KAM_AnalysisDefinition_ptr probe = analysis_test::NewProbe();
    EXPECT_FALSE(KAM_CurvatureAnalysisDefinition_ptr(probe));
    EXPECT_TRUE(KAM_CurvatureAnalysisDefinition_ptr(KAM_AnalysisDefinition_ptr(d)));
    // Built through the registered builder by class id once one definition wrote itself.
    d = Built();
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_GT(d->Write(writer), 0);
    EXPECT_TRUE(KAM_CurvatureAnalysisDefinition_ptr(KAM_Serializable_ptr(1502)));

    const struct {
        const char* key;
        int type;
        double value;
    } table[] = {
        {"CurvatureNbOfGraphs", ParTypeIntValue, 10},
        {"CurvatureNbOfPoints", ParTypeIntValue, 20},
        {"CurvatureDisplayMode", ParTypeIntValue, 0},
        {"CurvatureUDirection", ParTypeBoolValue, 1},
        {"CurvatureVDirection", ParTypeBoolValue, 0},
        {"CurvatureInvertGraphDirection", ParTypeBoolValue, 0},
        {"CurvatureScalingFactor", ParTypeDoubleValue, 20.0},
        {"CurvatureAdjustScale", ParTypeBoolValue, 0},
        {"CurvatureShowMin", ParTypeBoolValue, 0},
        {"CurvatureShowMax", ParTypeBoolValue, 1},
    };
    KAM_ParameterList_ptr list = d->CreateParameters(KAM_ParameterList_ptr(), "own", true);
    EXPECT_TRUE(list->IsLocked());
    ASSERT_EQ(list->GetCount(), 11);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(table[i].key);
        auto* p = KAM_KindCast<KAM_ValueParameter>(list->GetChild(i));
        ASSERT_TRUE(p);
        EXPECT_STREQ(p->GetKey().c_str(), table[i].key);
        EXPECT_EQ(p->GetTypeCode(), table[i].type);
        EXPECT_TRUE(p->IsPersistent());
        const double v = table[i].type == ParTypeIntValue    ? p->GetIntValue()
                         : table[i].type == ParTypeBoolValue ? p->GetBoolValue()
                                                             : p->GetDoubleValue();
        EXPECT_EQ(v, table[i].value);
    }
    EXPECT_STREQ(list->GetChild(10)->GetKey().c_str(), "SelectedObjects");
    EXPECT_EQ(list->GetChild(10)->GetTypeCode(), ParTypeObjectList);
    list->Invalidate();
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_STREQ(d->GetInputGroup(0).m_key.c_str(), "SelectedObjects");
}

TEST(CurvatureDefinition, NeedsRecalculationForItsOwnKeysWithTheInstanceString) {
    KAM_CurvatureAnalysisDefinition_ptr d = NewDefinition();
    d->SetInstanceString("_2");
    const struct {
        const char* key;
        bool needed;
    } cases[] = {
        {"CurvatureActivityFlag_2", true},
        {"CurvatureNbOfGraphs_2", true},
        {"CurvatureNbOfPoints_2", true},
        {"CurvatureDisplayMode_2", true},
        {"CurvatureUDirection_2", true},
        {"CurvatureVDirection_2", true},
        {"CurvatureInvertGraphDirection_2", true},
        {"CurvatureScalingFactor_2", true},
        {"CurvatureAdjustScale_2", true},
        {"CurvatureShowMin_2", true},
        {"CurvatureShowMax_2", true},
        {"CurvatureNbOfPoints", false},
        {"SelectedObjects", false},
        {"SelectedObjects_2", false},
        {"ExternalName", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(d->NeedsRecalculation(c.key), c.needed) << c.key;
}

TEST_F(CurvatureDefinitionTest, StandAloneCalculationFillsTheResult) {
    KAM_CurvatureAnalysisDefinition_ptr d = Built();
    Select(*d, doc->AddCurveObject(Circle(2.0)));
    // Inactive: nothing, and the result says so.
    EXPECT_TRUE(d->Calculate(KAM_TransactionApply));
    EXPECT_FALSE(d->Result().IsActive());
    EXPECT_EQ(d->Result().GetElementCount(), 0);

    d->SetActive(true);
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    const KAM_AnalysisResult& r = d->Result();
    EXPECT_TRUE(r.IsActive());
    EXPECT_EQ(r.GetScale(), 20.0);
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindGraphOnCurve), 1);
    // By default only the maximum label is made.
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindLabel), 1);
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindLabel, true), 1);
    const KAM_AnalysisResultGraphOnCurve* g = FirstGraph(r);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->BasePoints().Count(), 20);
    EXPECT_NEAR((g->GraphPoints()[3] - g->BasePoints()[3]).Length(), 0.5, 1e-9);

    // A recalculation marks the old elements for removal and appends the new ones.
    Value(*d, "CurvatureShowMin")->SetBoolValue(true, false);
    Value(*d, "CurvatureDisplayMode")->SetIntValue(1, false);
    ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    EXPECT_EQ(r.GetElementCount(), 5);
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindLabel, true), 2);
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindGraphOnCurve), 1);
    EXPECT_NEAR((FirstGraph(r)->GraphPoints()[3] - FirstGraph(r)->BasePoints()[3]).Length(), 2.0, 1e-9);

    // Switched off: every element marked, the result inactive.
    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(KAM_TransactionApply));
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindGraphOnCurve), 0);
    EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindLabel), 0);
}

TEST_F(CurvatureDefinitionTest, StoredCountsAreClampedAndANonFiniteScaleIsTheDefault) {
    CRhinoObject* circle = doc->AddCurveObject(Circle(1.0));
    CRhinoObject* dome = AddDome();
    const struct {
        const char* name;
        int points, graphs;
        double scale;
        int teeth;  // of the circle's comb; 0 for no comb
        int combs;  // graphs on the dome's U iso-lines
        double resultScale;
        bool ok;  // below 2 the surface pass finds no iso-lines: false, and nothing drawn
    } cases[] = {
        {"defaults", 20, 10, 20.0, 20, 10, 20.0, true},
        {"largest int", INT_MAX, INT_MAX, 1.0, 1000, 100, 1.0, true},
        {"two", 2, 2, 5.0, 2, 2, 5.0, true},
        {"zero", 0, 0, 5.0, 0, 0, 0.0, false},
        {"negative", -1, -1, 5.0, 0, 0, 0.0, false},
        {"NaN scale", 20, 10, std::nan(""), 20, 10, 20.0, true},
        {"infinite scale", 20, 10, INFINITY, 20, 10, 20.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurvatureAnalysisDefinition_ptr d = Built();
        Select(*d, circle);
        Select(*d, dome);
        d->SetActive(true);
        Value(*d, "CurvatureNbOfPoints")->SetIntValue(c.points, false);
        Value(*d, "CurvatureNbOfGraphs")->SetIntValue(c.graphs, false);
        Value(*d, "CurvatureScalingFactor")->SetDoubleValue(c.scale, false);
        ASSERT_EQ(d->Calculate(KAM_TransactionApply), c.ok);
        const KAM_AnalysisResult& r = d->Result();
        const KAM_AnalysisResultGraphOnCurve* g = FirstGraph(r);
        if (c.teeth == 0) {
            EXPECT_EQ(r.GetElementCount(), 0);
            continue;
        } else {
            ASSERT_TRUE(g);
            EXPECT_EQ(g->BasePoints().Count(), c.teeth);
            EXPECT_EQ(CountKind(r, KAM_AnalysisResultElement::kKindGraphOnCurve), 1 + c.combs);
        }
        EXPECT_EQ(r.GetScale(), c.resultScale);
    }
}

TEST_F(CurvatureDefinitionTest, WrongTypesUnderItsKeysReadAsZero) {
    // A stored list whose "CurvatureNbOfPoints" is a double: read as 0, so no comb and no failure.
    KAM_CurvatureAnalysisDefinition_ptr d = NewDefinition();
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList("cmd", 1);
    KAM_ParFactory::CreateDoubleParameter(list, "CurvatureNbOfPoints", 500.0, 1);
    KAM_ParFactory::CreateBoolParameter(list, "CurvatureActivityFlag", true, 1);
    KAM_ParFactory::CreateObjListParameter(list, "SelectedObjects", 1);
    d->SetParameterList(list);
    d->InitInputGroups();
    Select(*d, doc->AddCurveObject(Circle(1.0)));
    EXPECT_TRUE(d->Calculate(KAM_TransactionApply));
    EXPECT_EQ(d->Result().GetElementCount(), 0);
    d->Deactivate();
    list->Invalidate();
}

TEST_F(CurvatureDefinitionTest, LocalAnalysisReadsItsCommandsSubList) {
    KAM_CurvatureAnalysisDefinition_ptr d = NewDefinition();
    // The command's UI list gets the local list under the instance string.
    auto ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), KAM_String("cmdUI")));
    d->BuildLocalParameterListUI(ui, "_A");
    EXPECT_STREQ(d->GetInstanceString().c_str(), "_A");
    KAM_ValueParameterUI_ptr points, scale, active;
    ASSERT_TRUE(ui->GetValueParameterUI("CurvatureNbOfPoints_A", points));
    ASSERT_TRUE(ui->GetValueParameterUI("CurvatureScalingFactor_A", scale));
    ASSERT_TRUE(ui->GetValueParameterUI("CurvatureActivityFlag_A", active));
    EXPECT_FALSE(ui->GetValueParameterUI("SelectedObjects_A", active));
    EXPECT_EQ(points->GetIntValue(), 20);
    ui->Invalidate();

    // The command's model list: inputs at the top, the local list below.
    KAM_ParameterList_ptr cmd = KAM_ParFactory::CreateRootParameterList("cmd", 1);
    KAM_ParFactory::CreateObjListParameter(cmd, "SelectedObjects", 1);
    KAM_ParameterList_ptr sub = KAM_ParFactory::CreateParameterList(cmd, "CurvatureParList_A", 1);
    KAM_ParFactory::CreateBoolParameter(sub, "CurvatureActivityFlag_A", true, 1);
    KAM_ParFactory::CreateIntParameter(sub, "CurvatureNbOfPoints_A", 7, 1);
    KAM_ParFactory::CreateIntParameter(sub, "CurvatureNbOfPoints", 99, 1);  // without the instance: not read
    KAM_ParFactory::CreateBoolParameter(sub, "CurvatureShowMax_A", true, 1);
    KAM_ParFactory::CreateDoubleParameter(sub, "CurvatureScalingFactor_A", 3.0, 1);
    d->SetParameterList(cmd);
    d->InitInputGroups();
    Select(*d, doc->AddCurveObject(Circle(1.0)));
    auto transaction = KAM_Transaction_ptr::Adopt(new KAM_Transaction("step"));
    ASSERT_TRUE(d->CalculateFromCommandList(false, transaction));
    const KAM_AnalysisResultGraphOnCurve* g = FirstGraph(d->Result());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->BasePoints().Count(), 7);
    EXPECT_EQ(CountKind(d->Result(), KAM_AnalysisResultElement::kKindLabel, true), 1);

    // The clear flag, or a missing sub-list: the graphs go and the answer is true.
    ASSERT_TRUE(d->CalculateFromCommandList(true, transaction));
    EXPECT_FALSE(FirstGraph(d->Result()));
    d->SetInstanceString("_B");
    ASSERT_TRUE(d->CalculateFromCommandList(false, transaction));
    EXPECT_FALSE(FirstGraph(d->Result()));
    d->Deactivate();
    cmd->Invalidate();
}

TEST_F(CurvatureDefinitionTest, AdjustScaleRoundsAndClampsTheSuggestion) {
    // A circle of radius r suggests a tenth of its box diagonal times r: 0.1 * 2 sqrt(2) r^2 (radius
    // mode: over r instead, 0.1 * 2 sqrt(2)).
    const struct {
        double r;
        int mode;
        double expected;
    } cases[] = {
        {0.376, 0, 0.0},   // 0.03999 rounds to 0.0
        {1.0, 0, 0.3},     // 0.28284
        {2.0, 0, 1.1},     // 1.13137
        {6000.0, 0, 1e7},  // 1.018e7, clamped
        {2.0, 1, 0.3},     // 0.28284
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " mode " << c.mode);
        KAM_CurvatureAnalysisDefinition_ptr d = Built();
        Select(*d, doc->AddCurveObject(Circle(c.r)));
        d->SetActive(true);
        Value(*d, "CurvatureDisplayMode")->SetIntValue(c.mode, false);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
        const double raw = c.mode == 1 ? 0.2 * std::sqrt(2.0) : 0.2 * std::sqrt(2.0) * c.r * c.r;
        EXPECT_NEAR(d->GetSuggestedScale(), raw, 1e-9 * raw);
        auto ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), KAM_String("ui")));
        d->BuildLocalParameterListUI(ui, "");
        KAM_ValueParameterUI_ptr mode, scale;
        ASSERT_TRUE(ui->GetValueParameterUI("CurvatureDisplayMode", mode));
        ASSERT_TRUE(ui->GetValueParameterUI("CurvatureScalingFactor", scale));
        mode->SetIntValue(c.mode, false);
        d->UpdateUI(ui, "CurvatureShowMax");  // another key changes nothing
        EXPECT_EQ(scale->GetDoubleValue(), 20.0);
        d->UpdateUI(ui, "CurvatureAdjustScale");
        EXPECT_NEAR(scale->GetDoubleValue(), c.expected, 1e-9);
        EXPECT_EQ(d->GetRememberedScale(c.mode == 1), scale->GetDoubleValue());
        EXPECT_EQ(d->GetRememberedScale(c.mode != 1), c.mode == 1 ? 20.0 : 1.0);
        ui->Invalidate();
    }
    // No inputs: the suggestion is unset and the UI keeps its value.
    KAM_CurvatureAnalysisDefinition_ptr d = Built();
    auto ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), KAM_String("ui")));
    d->BuildLocalParameterListUI(ui, "");
    d->UpdateUI(ui, "CurvatureAdjustScale");
    KAM_ValueParameterUI_ptr scale;
    ASSERT_TRUE(ui->GetValueParameterUI("CurvatureScalingFactor", scale));
    EXPECT_EQ(scale->GetDoubleValue(), 20.0);
    ui->Invalidate();
}

TEST(CurvatureDefinition, StreamRoundTripAndTruncation) {
    KAM_CurvatureAnalysisDefinition_ptr written = Built();
    Value(*written, "CurvatureNbOfPoints")->SetIntValue(77, false);
    Value(*written, "CurvatureScalingFactor")->SetDoubleValue(-0.125, false);
    Value(*written, "CurvatureVDirection")->SetBoolValue(true, false);
    written->SetExternalName(L"Curvature_3");
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = written->Write(writer);
    const std::string bytes = out.str();
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, static_cast<int>(bytes.size()));
    {
        KAM_CurvatureAnalysisDefinition_ptr read = NewDefinition();
        std::istringstream in(bytes);
        KAM_BinaryReader reader(in);
        EXPECT_EQ(read->Read(reader), n);
        EXPECT_EQ(read->GetParameterList()->GetIntValue("CurvatureNbOfPoints"), 77);
        EXPECT_EQ(read->GetParameterList()->GetDoubleValue("CurvatureScalingFactor"), -0.125);
        EXPECT_TRUE(read->GetParameterList()->GetBoolValue("CurvatureVDirection"));
        EXPECT_EQ(read->GetExternalName(), L"Curvature_3");
        EXPECT_EQ(read->GetInputGroup(0).m_mode, kInputObjectList);
    }
    for (std::size_t cut : {std::size_t(0), std::size_t(1), bytes.size() / 2, bytes.size() - 1}) {
        KAM_CurvatureAnalysisDefinition_ptr read = NewDefinition();
        std::istringstream in(bytes.substr(0, cut));
        KAM_BinaryReader reader(in);
        EXPECT_EQ(read->Read(reader), KAM_AnalysisDefinition::kStreamFailed) << cut;
    }
    // No list: nothing to write.
    std::ostringstream none;
    KAM_BinaryWriter w2(none);
    EXPECT_EQ(NewDefinition()->Write(w2), KAM_AnalysisDefinition::kStreamFailed);
}
