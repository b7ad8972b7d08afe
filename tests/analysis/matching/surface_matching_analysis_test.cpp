// The surface matching analysis over surface pairs meeting along x in [0, 1], y = z = 0: results
// against the fixtures' closed forms, what the display draws, and the definition's parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "analysis/geometry/surf2mult_surf_matching_diag.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "framework/parameters/obj_list_parameter.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_object.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/analysis/geometry/matching_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

using namespace matching_fixtures;

namespace {

constexpr double kPi = 3.141592653589793;

// A free-geometry feature holding a copy of the curve on surface.
KAM_FeatureList Feature(std::unique_ptr<ON_CurveOnSurface> curve) {
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    EXPECT_TRUE(object->GiveONGeometry(curve.release()));
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

// The plane z = 0 for y in [-1, 0] (its edge at v = 1) and a second profile leaving the edge.
struct Pair {
    KAM_FeatureList edge, reference;
};
Pair MakePair(const Profile& second) {
    ON_NurbsSurface* plane = Extrude(Line2(-1, 0, 0, 0));
    ON_NurbsSurface* other = Extrude(second);
    return {Feature(IsoEdge(plane, 1.0)), Feature(IsoEdge(other, second.knots.front()))};
}

// The container's entries, composites opened, by kind.
struct Drawn {
    std::vector<const KAM_DisplayablePolyline*> polylines;
    std::vector<const KAM_DisplayableLine*> lines;
};
Drawn Collect(const KAM_DisplayContainer& container) {
    Drawn out;
    auto add = [&out](const KAM_Displayable* d) {
        if (const auto* p = KAM_KindCast<const KAM_DisplayablePolyline>(d)) out.polylines.push_back(p);
        if (const auto* l = KAM_KindCast<const KAM_DisplayableLine>(d)) out.lines.push_back(l);
    };
    for (const auto& [id, d] : container.GetDisplayables()) {
        add(d.Get());
        if (const auto* c = KAM_KindCast<const KAM_DisplayableComposite>(d.Get()))
            for (int i = 0; i < c->GetChildCount(); ++i) add(c->GetChild(i).Get());
    }
    return out;
}

std::wstring Text(const KAM_WString& s) { return s.GetBuffer() ? std::wstring(s.GetBuffer()) : std::wstring(); }

std::vector<std::wstring> LabelTexts(const Drawn& drawn) {
    std::vector<std::wstring> out;
    for (const KAM_DisplayableLine* l : drawn.lines)
        for (int i = 0; i < l->GetLabelCount(); ++i) out.push_back(Text(l->GetLabel(i)->m_text));
    return out;
}

struct PairCase {
    const char* name;
    Profile second;
    double position, tangency;  // the fixture's closed forms at every sample
};

}  // namespace

TEST(SurfaceMatchingAnalysis, ResultsMeetTheFixturesClosedForms) {
    const double r = 2.0;
    const PairCase cases[] = {
        {"crease of 30 degrees", Line2(0, 0, std::cos(kPi / 6), std::sin(kPi / 6)), 0.0, kPi / 6},
        {"tangent cylinder", QuarterCircle(r), 0.0, 0.0},
        {"gap of 0.01", Line2(0, 0.01, 1, 0.01), 0.01, 0.0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair = MakePair(c.second);
        KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
        impl.m_orderMask = kMatchingTangency;
        ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
        EXPECT_NEAR(impl.m_positionMinimum, c.position, 1e-9);
        EXPECT_NEAR(impl.m_positionMaximum, c.position, 1e-9);
        EXPECT_NEAR(impl.m_tangencyMaximum, c.tangency, 1e-9);
        EXPECT_NEAR(impl.m_tangencyAtPoint, c.tangency, 1e-9);
        // The drawn graph: each hair line stands on the edge along the plane's normal (0, 0, 1), as
        // long as the sample's angle times the scale.
        const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
        int hairs = 0;
        for (const KAM_DisplayableLine* l : drawn.lines) {
            if (l->m_start.z != 0.0 || l->m_start.y != 0.0) continue;
            ++hairs;
            EXPECT_NEAR((l->m_end - l->m_start).Length(), c.tangency * impl.m_scalingFactor, 1e-9);
        }
        EXPECT_EQ(hairs, impl.m_sampleCount);
    }
}

TEST(SurfaceMatchingAnalysis, PositionGraphRunsThroughTheReferenceAndLabelsTheExtremes) {
    Pair pair = MakePair(Line2(0, 0.01, 1, 0.01));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
    ASSERT_GE(drawn.polylines.size(), 2u);
    // The second polyline is the graph: with scale 1, the reference points (x, 0, 0.01).
    const ON_Polyline& graph = drawn.polylines[1]->m_polyline;
    ASSERT_EQ(graph.Count(), 50);
    for (int i = 0; i < graph.Count(); ++i) {
        EXPECT_NEAR(graph[i].z, 0.01, 1e-12);
        EXPECT_NEAR(graph[i].y, 0.0, 1e-12);
    }
    const std::vector<std::wstring> labels = LabelTexts(drawn);
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"P: Max 0.0100"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"P: Min 0.0100"), labels.end());
}

TEST(SurfaceMatchingAnalysis, UnsetSampleBreaksTheGraphAndHasNoHairLine) {
    Pair pair = MakePair(Line2(0, 0, std::cos(kPi / 6), std::sin(kPi / 6)));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingTangency;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    auto* diagnosis = KAM_KindCast<KAM_ON_Surf2SurfMatchingDiag>(impl.GetDiagnosis().Get());
    ASSERT_NE(diagnosis, nullptr);
    diagnosis->m_series.tangency[20] = KAM_UNSET_VALUE;
    ASSERT_TRUE(impl.GetDisplay()->ShowTangentGraph(1.0, true, true));
    const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
    int hairs = 0;
    for (const KAM_DisplayableLine* l : drawn.lines) {
        ASSERT_TRUE(l->m_end.IsValid());
        ++hairs;
    }
    EXPECT_EQ(hairs, 49);
    // Edge, reference, and the graph in two pieces of 20 and 29 points.
    std::vector<int> graphCounts;
    for (const KAM_DisplayablePolyline* p : drawn.polylines)
        if (p->m_polyline.Count() < 50) graphCounts.push_back(p->m_polyline.Count());
    EXPECT_EQ(graphCounts, (std::vector<int>{20, 29}));
    // The marker at the unset sample draws nothing and says so.
    EXPECT_FALSE(impl.GetDisplay()->ShowTangentAtPoint(true, 20, 1.0));
    EXPECT_TRUE(impl.GetDisplay()->ShowTangentAtPoint(true, 21, 1.0));
}

TEST(SurfaceMatchingAnalysis, LabelTextsKeepFourToSixDecimals) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {-0.00002, L"C: Min -0.0000"},  {0.00002, L"C: Min 0.00002"}, {0.0000002, L"C: Min 0.000000"},
        {0.00000002, L"C: Min 0.0000"}, {0.5, L"C: Min 0.5000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(KAM_SurfaceMatchingAnalysisDisplay::LabelText(L"C: Min ", c.value)), c.text) << c.value;
}

TEST(SurfaceMatchingAnalysis, HalfADegreeReadsAsSuchAndStandsItsAngleHigh) {
    const double angle = 0.5 * kPi / 180.0;
    Pair pair = MakePair(Line2(0, 0, std::cos(angle), std::sin(angle)));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingTangency;
    impl.m_scalingFactor = 3.0;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
    const std::vector<std::wstring> labels = LabelTexts(drawn);
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"T: Max 0.5000"), labels.end());
    for (const KAM_DisplayableLine* l : drawn.lines)
        if (l->GetLabelCount() > 0)
            EXPECT_NEAR((l->m_end - l->m_start).Length(), angle * 3.0, 1e-9);  // 0.00873 x scale
}

TEST(SurfaceMatchingAnalysis, BadInputFailsAndDrawsNothing) {
    Pair pair = MakePair(QuarterCircle(2.0));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    EXPECT_FALSE(impl.Calculate(KAM_FeatureList(), pair.reference, 0));
    for (int count : {0, 1}) {
        impl.m_sampleCount = count;
        EXPECT_FALSE(impl.Calculate(pair.edge, pair.reference, 0));
        if (impl.GetDisplay()) EXPECT_EQ(impl.GetDisplay()->GetContainer()->GetCount(false), 0);
    }
    // Order 4 is never computed: nothing is drawn.
    impl.m_sampleCount = 50;
    impl.m_orderMask = kMatchingGaussian;
    EXPECT_FALSE(impl.Calculate(pair.edge, pair.reference, 0));
    EXPECT_EQ(impl.GetDisplay()->GetContainer()->GetCount(false), 0);
    // Mode bits outside the six orders.
    impl.m_orderMask = 64;
    EXPECT_FALSE(impl.Calculate(pair.edge, pair.reference, 0));
    EXPECT_EQ(impl.GetDisplay()->GetContainer()->GetCount(false), 0);
    // A reference that is no curve at all.
    KAM_FeatureList none;
    none.Append(KAM_FeatureObj_ptr(KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr))));
    EXPECT_FALSE(impl.Calculate(pair.edge, none, 0));
}

TEST(SurfaceMatchingAnalysis, EvaluationPointScaleAndLabelPosition) {
    Pair pair = MakePair(Line2(0, 0, std::cos(kPi / 6), std::sin(kPi / 6)));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingTangency;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    impl.EvaluateAtPercent(0.5);
    const int middle = impl.m_currentSample;
    EXPECT_NEAR(impl.GetDiagnosis()->GetSampleParameter(middle), 0.5, 0.5 / 49 + 1e-12);
    for (double p : {1.5, -0.1}) {
        impl.EvaluateAtPercent(p);
        EXPECT_EQ(impl.m_currentSample, middle);
    }
    ON_3dPoint at;
    ASSERT_TRUE(impl.PointAtPercent(0.25, at));
    EXPECT_NEAR(at.x, 0.25, 1e-12);
    double p = 0.0;
    ASSERT_TRUE(impl.PercentAtPoint(ON_3dPoint(0.75, -0.2, 0.1), p));
    EXPECT_NEAR(p, 0.75, 1e-9);
    // A tenth of the edge's length over the largest angle.
    EXPECT_NEAR(impl.GetSuggestedScaleFactor(), 0.1 / (kPi / 6), 1e-9);
    // The edge lies on the plane's v = vmax boundary: the label moves a seventh of v inwards, onto
    // y = -1/7 of the plane, beside the middle sample.
    const ON_3dPoint label = impl.GetDefaultLabelPosition();
    EXPECT_NEAR(label.y, -1.0 / 7.0, 1e-12);
    EXPECT_NEAR(label.z, 0.0, 1e-12);
    EXPECT_NEAR(label.x, impl.GetDiagnosis()->GetSampleParameter(25), 1e-12);
}

// The definition over its own parameter list, as the document reader builds it.
namespace {
KAM_SurfaceMatchingAnalysisDefinition_ptr Built(const KAM_String& instance = KAM_String()) {
    auto d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
    d->SetInstanceString(instance);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "SurfaceMatchingList");
    source->Invalidate();
    return d;
}
}  // namespace

TEST(SurfaceMatchingDefinition, KeysCarryTheInstanceOnlyWhenEmbedded) {
    auto alone = Built();
    EXPECT_EQ(alone->GetActivityFlagKey(), KAM_String("SurfaceMatchingAnalysisActivityFlag"));
    EXPECT_NE(alone->GetParameterList()->FindChild(KAM_String("SMD_DiagMode"), false), nullptr);
    for (const char* key :
         {"SMD_SurfaceEdgeSelection", "SMD_ReferingSurfaceEdgeSelection", "SMD_ReferingSurfaceSelection"})
        EXPECT_NE(alone->GetParameterList()->FindChild(KAM_String(key), false), nullptr) << key;
    auto embedded = Built(KAM_String("_2"));
    EXPECT_EQ(embedded->GetActivityFlagKey(), KAM_String("SurfaceMatchingAnalysisActivityFlag_2"));
    EXPECT_NE(embedded->GetParameterList()->FindChild(KAM_String("SMD_MaxDevG4_2"), false), nullptr);
    EXPECT_TRUE(embedded->NeedsRecalculation(KAM_String("SMD_DiagMode_2")));
    EXPECT_TRUE(embedded->NeedsRecalculation(KAM_String("SMD_MaxDevPos_2")));
    EXPECT_FALSE(embedded->NeedsRecalculation(KAM_String("SMD_DiagMode")));
    EXPECT_FALSE(embedded->NeedsRecalculation(KAM_String("SMD_RefInnerSurf_2")));
    alone->GetParameterList()->Invalidate();
    embedded->GetParameterList()->Invalidate();
}

TEST(SurfaceMatchingDefinition, ScalesAreRememberedPerModeAndSuggestionsRounded) {
    const struct {
        double suggestion, scale;
    } rounding[] = {{0.04, 0.1}, {12345.6, 10000.0}, {3.26, 3.3}, {0.1, 0.1}, {9999.96, 10000.0}};
    for (const auto& c : rounding)
        EXPECT_DOUBLE_EQ(KAM_SurfaceMatchingAnalysisDefinition::RoundSuggestedScale(c.suggestion), c.scale);

    auto d = Built();
    KAM_ParameterList_ptr list = d->GetParameterList();
    const KAM_String mode("SMD_DiagMode"), scale("SMD_ScalingFactor");
    list->SetIntValue(mode, 2);
    d->UpdateUI(mode);
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 3.0);
    list->SetIntValue(mode, 8);
    d->UpdateUI(mode);
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 2.0);
    list->SetDoubleValue(scale, 7.5, false);
    d->UpdateUI(scale);
    list->SetIntValue(mode, 2);
    d->UpdateUI(mode);
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 3.0);
    list->SetIntValue(mode, 8);
    d->UpdateUI(mode);
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 7.5);
    list->Invalidate();
}

TEST(SurfaceMatchingDefinition, StoredResultsSubtractTheNominalAndZeroUnsetOrders) {
    auto d = Built();
    KAM_ParameterList_ptr list = d->GetParameterList();
    list->SetDoubleValue(KAM_String("SMD_NominalValuePosition"), 0.5, false);
    KAM_SurfaceMatchingAnalysisDefinitionImpl& impl = d->Impl();
    impl.m_positionMaximum = 0.7;
    impl.m_tangencyAtPoint = KAM_UNSET_VALUE;
    impl.m_tangencyMinimum = 0.1;
    impl.m_tangencyMaximum = 0.2;
    impl.m_g3AtPoint = kPi / 4;
    impl.m_g3Minimum = 0.0;
    impl.m_g3Maximum = KAM_UNSET_VALUE;
    d->StoreResults(false);
    EXPECT_NEAR(list->GetDoubleValue(KAM_String("SMD_MaxDevPos")), 0.2, 1e-15);
    for (const char* key : {"SMD_DevTangAtPoint", "SMD_MinDevTang", "SMD_MaxDevTang"})
        EXPECT_EQ(list->GetDoubleValue(KAM_String(key)), 0.0) << key;
    EXPECT_NEAR(list->GetDoubleValue(KAM_String("SMD_DevG3AtPoint")), 45.0, 1e-12);
    // An unset extreme stays unset instead of overflowing by the degree factor.
    EXPECT_EQ(list->GetDoubleValue(KAM_String("SMD_MaxDevG3")), KAM_UNSET_VALUE);
    list->Invalidate();
}

TEST(SurfaceMatchingDefinition, StoredSampleCountIsClampedBeforeAnyCalculation) {
    auto d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    KAM_ParFactory::CreateIntParameter(source, "SMD_NumberOfPoints", 2000000000, 1);
    KAM_ParFactory::CreateIntParameter(source, "SMD_DiagMode", 8, 1);
    d->BuildParameterList(source, "SurfaceMatchingList");
    source->Invalidate();
    EXPECT_EQ(d->GetParameterList()->GetIntValue(KAM_String("SMD_NumberOfPoints")), 1000);
    EXPECT_EQ(d->GetParameterList()->GetIntValue(KAM_String("SMD_DiagMode")), 8);
    d->GetParameterList()->Invalidate();
}

TEST(SurfaceMatchingDefinition, WrittenAndReadBackThroughItsListKeepsKeysAndValues) {
    auto written = Built();
    KAM_ParameterList_ptr list = written->GetParameterList();
    list->SetIntValue(KAM_String("SMD_DiagMode"), 16);
    list->SetDoubleValue(KAM_String("SMD_NominalValuePosition"), 0.25, false);
    list->SetBoolValue(KAM_String("SMD_ShowCurrPoint"), true, false);
    list->SetDoubleValue(KAM_String("SMD_MaxDevG3"), 1.5, false);
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    ASSERT_GT(written->Write(writer), 0);
    auto read = Built();
    std::istringstream in(out.str());
    KAM_BinaryReader reader(in);
    ASSERT_GT(read->Read(reader), 0);
    const KAM_ParameterList_ptr back = read->GetParameterList();
    EXPECT_EQ(back->GetIntValue(KAM_String("SMD_DiagMode")), 16);
    EXPECT_EQ(back->GetDoubleValue(KAM_String("SMD_NominalValuePosition")), 0.25);
    EXPECT_TRUE(back->GetBoolValue(KAM_String("SMD_ShowCurrPoint")));
    EXPECT_EQ(back->GetDoubleValue(KAM_String("SMD_MaxDevG3")), 1.5);
    EXPECT_EQ(back->GetIntValue(KAM_String("SMD_NumberOfPoints")), 50);
    list->Invalidate();
    back->Invalidate();
}

TEST(SurfaceMatchingDefinition, EmbeddedInACommandItFollowsTheCommandsNewResult) {
    // A command's list holds the analysis's sub-list with the instance suffix; the analysed edge is
    // in the command's object list, the reference is the step's result.
    auto d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
    d->SetInstanceString(KAM_String("_1"));
    KAM_ParameterList_ptr command = KAM_ParFactory::CreateRootParameterList("Command", 1);
    KAM_ParameterList_ptr sub = d->CreateParameters(command, "SurfaceMatchingAnalysisParList_1", false);
    KAM_ParFactory::CreateBoolParameter(command, "SurfaceMatchingAnalysisActivityFlag_1", true, 1);
    KAM_ParFactory::CreateObjListParameter(command, "SMD_SurfaceEdgeSelection", 1);
    d->SetParameterList(command);
    d->SetInputGroup(0, kInputObjectList, "SMD_SurfaceEdgeSelection");
    d->SetInputGroup(1, kInputReferences, "");
    ASSERT_TRUE(d->IsActive());
    ON_NurbsSurface* plane = Extrude(Line2(-1, 0, 0, 0));
    auto* edges = KAM_KindCast<KAM_ObjListParameter>(command->FindChild(KAM_String("SMD_SurfaceEdgeSelection"), false));
    ASSERT_NE(edges, nullptr);
    (void)edges->AddObject(Feature(IsoEdge(plane, 1.0))[0], false);
    for (double gap : {0.01, 0.03}) {
        SCOPED_TRACE(gap);
        KAM_Transaction_ptr step = KAM_Transaction_ptr::Adopt(new KAM_Transaction("step"));
        step->GetReferences().Append(Feature(IsoEdge(Extrude(Line2(0, gap, 1, gap)), 0.0))[0]);
        ASSERT_TRUE(d->CalculateFromCommandList(false, step));
        EXPECT_NEAR(sub->GetDoubleValue(KAM_String("SMD_MaxDevPos_1")), gap, 1e-12);
        EXPECT_NEAR(sub->GetDoubleValue(KAM_String("SMD_MinDevPos_1")), gap, 1e-12);
    }
    // Switched off, it only clears.
    d->SetActive(false);
    EXPECT_TRUE(d->CalculateFromCommandList(false, KAM_Transaction_ptr()));
    EXPECT_EQ(d->Impl().GetDisplay()->GetContainer()->GetCount(false), 0);
    command->Invalidate();
}

TEST(SurfaceMatchingAnalysis, AnEdgeAgainstItselfComparesItsTwoFaces) {
    std::unique_ptr<ON_Brep> brep(on_mesh_fixtures::Cylinder(2.0, 3.0)->BrepForm());
    ASSERT_TRUE(brep);
    const ON_BrepEdge* seam = nullptr;
    const ON_BrepEdge* rim = nullptr;
    for (int i = 0; i < brep->m_E.Count(); ++i) (brep->m_E[i].TrimCount() == 2 ? seam : rim) = &brep->m_E[i];
    ASSERT_NE(seam, nullptr);
    ASSERT_NE(rim, nullptr);
    auto refer = [](const ON_BrepEdge* edge) {
        auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
        EXPECT_TRUE(object->ReferONGeometry(edge));
        KAM_FeatureList list;
        list.Append(KAM_FeatureObj_ptr(object));
        return list;
    };
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingTangency;
    const KAM_FeatureList both = refer(seam);
    ASSERT_TRUE(impl.Calculate(both, both, 0));
    auto* d = KAM_KindCast<KAM_ON_Surf2SurfMatchingDiag>(impl.GetDiagnosis().Get());
    ASSERT_NE(d, nullptr);
    // The two trims lie on opposite sides of the parameter plane: the seam meets itself smoothly.
    EXPECT_NE(d->Edge()->m_c2, d->m_neighbour->m_c2);
    EXPECT_NEAR(impl.m_positionMaximum, 0.0, 1e-7);
    EXPECT_NEAR(impl.m_tangencyMaximum, 0.0, 1e-6);
    // An edge of one trim has no second face to compare.
    const KAM_FeatureList one = refer(rim);
    EXPECT_FALSE(impl.Calculate(one, one, 0));
}

// The evaluation point's two conversions invert each other on every edge of a cylinder, whose seam
// is trimmed both ways: a reversed trim's 2D parameter runs against the edge that PointAtPercent
// evaluates.
TEST(SurfaceMatchingAnalysis, PercentAndPointInvertEachOtherAlongEdgesOfEitherTrimDirection) {
    std::unique_ptr<ON_Brep> brep(on_mesh_fixtures::Cylinder(2.0, 3.0)->BrepForm());
    ASSERT_TRUE(brep);
    for (int e = 0; e < brep->m_E.Count(); ++e) {
        const ON_BrepEdge& edge = brep->m_E[e];
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE("edge " + std::to_string(e) + " turn " + std::to_string(turn));
            // The seam twice, its trims swapped: the first trim with a face is the edge's view.
            if (turn == 1) {
                if (edge.TrimCount() != 2) continue;
                std::swap(brep->m_E[e].m_ti[0], brep->m_E[e].m_ti[1]);
            }
            auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
            ASSERT_TRUE(object->ReferONGeometry(&edge));
            KAM_FeatureList list;
            list.Append(KAM_FeatureObj_ptr(object));
            KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
            impl.m_orderMask = kMatchingPosition;
            ASSERT_TRUE(impl.Calculate(list, list, 0) || edge.TrimCount() == 1);
            if (!impl.GetDiagnosis()) continue;
            for (double p : {0.0, 0.1, 0.37, 0.5, 0.83, 1.0}) {
                ON_3dPoint at;
                ASSERT_TRUE(impl.PointAtPercent(p, at)) << p;
                // On the edge's own curve.
                double t = 0.0;
                ASSERT_TRUE(edge.GetClosestPoint(at, &t));
                EXPECT_LT(at.DistanceTo(edge.PointAt(t)), 1e-9) << p;
                double back = -1.0;
                ASSERT_TRUE(impl.PercentAtPoint(at, back)) << p;
                EXPECT_NEAR(back, p, 1e-7) << p;
            }
        }
    }
}

TEST(SurfaceMatchingAnalysis, APercentageGivenBeforeTheFirstDiagnosisPlacesItsPoint) {
    // As a stored analysis is read back: the percentage arrives before any diagnosis exists.
    Pair pair = MakePair(Line2(0, 0, std::cos(kPi / 6), std::sin(kPi / 6)));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingTangency;
    impl.EvaluateAtPercent(0.75);
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    const KAM_ON_SurfaceMatchingDiagBase& d = *impl.GetDiagnosis();
    const double t = d.GetSampleParameter(0) + 0.75 * (d.GetSampleParameter(49) - d.GetSampleParameter(0));
    EXPECT_LE(std::fabs(d.GetSampleParameter(impl.m_currentSample) - t), 0.5 / 49 + 1e-12);
}

TEST(SurfaceMatchingDefinition, EmbeddedUiListCarriesTheInstanceRangesAndModeEnabling) {
    auto d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
    auto command = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), KAM_String("CommandUI"));
    d->BuildLocalParameterListUI(command, KAM_String("_2"));
    EXPECT_EQ(d->GetInstanceString(), KAM_String("_2"));
    KAM_ParameterBase* found = command->FindChild(KAM_String("SurfaceMatchingAnalysisParList_2"), false);
    ASSERT_NE(found, nullptr);
    const KAM_ParameterListUI_ptr sub(found);
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->IsLocked());
    const char* order[] = {"SurfaceMatchingAnalysisActivityFlag_2", "SMD_DiagMode_2", "SMD_NumberOfPoints_2",
                           "SMD_ScalingFactor_2"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sub->GetChild(i)->GetKey(), KAM_String(order[i])) << i;
    EXPECT_EQ(sub->GetChild(sub->GetCount() - 1)->GetKey(), KAM_String("SMD_MaxDevG4_2"));
    KAM_ValueParameterUI_ptr count, percentage, invert;
    ASSERT_TRUE(sub->GetValueParameterUI(KAM_String("SMD_NumberOfPoints_2"), count));
    EXPECT_EQ(count->GetAttributes().m_minimum, 2);
    EXPECT_EQ(count->GetAttributes().m_maximum, 1000);
    ASSERT_TRUE(sub->GetValueParameterUI(KAM_String("SMD_EvaluateAtPointPerc_2"), percentage));
    EXPECT_EQ(percentage->GetAttributes().m_step, 0.05);
    // Position disables the invert entry; tangency enables it and restores its scale.
    ASSERT_TRUE(sub->GetValueParameterUI(KAM_String("SMD_InvertGraph_2"), invert));
    d->UpdateUI(KAM_ParameterList_ptr(sub), KAM_String("SMD_DiagMode_2"));
    EXPECT_FALSE(invert->GetAttributes().m_enabled);
    sub->SetIntValue(KAM_String("SMD_DiagMode_2"), 2);
    d->UpdateUI(KAM_ParameterList_ptr(sub), KAM_String("SMD_DiagMode_2"));
    EXPECT_TRUE(invert->GetAttributes().m_enabled);
    EXPECT_EQ(sub->GetDoubleValue(KAM_String("SMD_ScalingFactor_2")), 3.0);
    command->Invalidate();
}

TEST(SurfaceMatchingAnalysis, WholeSurfacesAsReferencesAreLaidUnderTheEdge) {
    // The plane's edge against whole surfaces: a tangent cylinder, and the plane raised by 0.01.
    const double r = 2.0;
    const struct {
        const char* name;
        Profile second;
        double position, tangency;
    } cases[] = {
        {"tangent cylinder", QuarterCircle(r), 0.0, 0.0},
        {"gap of 0.01", Line2(0, 0.01, 1, 0.01), 0.01, 0.0},
        {"crease of 30 degrees", Line2(0, 0, std::cos(kPi / 6), std::sin(kPi / 6)), 0.0, kPi / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ON_NurbsSurface* plane = Extrude(Line2(-1, 0, 0, 0));
        KAM_FeatureList edge = Feature(IsoEdge(plane, 1.0));
        auto surface = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
        ASSERT_TRUE(surface->GiveONGeometry(Extrude(c.second)));
        KAM_FeatureList references;
        references.Append(KAM_FeatureObj_ptr(surface));
        KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
        impl.m_orderMask = kMatchingTangency;
        ASSERT_TRUE(impl.Calculate(edge, references, 0));
        ASSERT_TRUE(impl.HasCurveOnSurfaceReferences());
        EXPECT_EQ(impl.GetReferenceCount(), 1);
        EXPECT_NEAR(impl.m_positionMinimum, c.position, 1e-9);
        EXPECT_NEAR(impl.m_positionMaximum, c.position, 1e-9);
        EXPECT_NEAR(impl.m_tangencyMaximum, c.tangency, 1e-6);
    }
}

TEST(SurfaceMatchingAnalysis, ReferenceKindsChooseTheDiagnosis) {
    // Two halves of a tangent cylinder's edge: each sample measured against the half it lies on.
    ON_NurbsSurface* plane = Extrude(Line2(-1, 0, 0, 0));
    ON_NurbsSurface* cylinder = Extrude(QuarterCircle(2.0));
    ON_NurbsSurface* cylinderCopy = Extrude(QuarterCircle(2.0));
    const KAM_FeatureList edge = Feature(IsoEdge(plane, 1.0));
    KAM_FeatureList halves = Feature(IsoEdge(cylinder, 0.0, 0.0, 0.5));
    halves.Append(Feature(IsoEdge(cylinderCopy, 0.0, 0.5, 1.0))[0]);
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingCurvature;
    ASSERT_TRUE(impl.Calculate(edge, halves, 0));
    const auto* many = KAM_KindCast<KAM_ON_Surf2MultSurfMatchingDiag>(impl.GetDiagnosis().Get());
    ASSERT_NE(many, nullptr);
    for (int i = 0; i < many->GetSampleCount(); ++i) {
        const double x = many->GetSamplePoint(i)->x;
        if (std::fabs(x - 0.5) > 1e-9) EXPECT_EQ(many->GetReferenceIndex(i), x < 0.5 ? 0 : 1) << i;
    }
    const double k = 0.5;
    EXPECT_NEAR(impl.m_positionMaximum, 0.0, 1e-9);
    EXPECT_NEAR(impl.m_curvatureMaximum, (k - 1e-4) / (k + 1e-4), 1e-9);
    // A curve on surface followed by a plain curve: plain curves, position only.
    KAM_FeatureList mixed = Feature(IsoEdge(Extrude(Line2(0, 0.01, 1, 0.01)), 0.0));
    auto line = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    ASSERT_TRUE(line->GiveONGeometry(new ON_LineCurve(ON_3dPoint(0, 0, 0.02), ON_3dPoint(1, 0, 0.02))));
    mixed.Append(KAM_FeatureObj_ptr(line));
    impl.m_orderMask = kMatchingPosition;
    ASSERT_TRUE(impl.Calculate(edge, mixed, 0));
    EXPECT_TRUE(impl.HasCurveReferences());
    EXPECT_NEAR(impl.m_positionMaximum, 0.01, 1e-9);  // the nearer of the two everywhere
    for (double v : {impl.m_tangencyAtPoint, impl.m_tangencyMaximum, impl.m_curvatureMaximum, impl.m_g4Minimum})
        EXPECT_EQ(v, KAM_UNSET_VALUE);
    // Tangency asked of curve references draws nothing.
    impl.m_orderMask = kMatchingTangency;
    EXPECT_FALSE(impl.Calculate(edge, mixed, 0));
    EXPECT_EQ(impl.GetDisplay()->GetContainer()->GetCount(false), 0);
}

TEST(SurfaceMatchingAnalysis, CurvatureCombsRunAcrossTheEdgeIntoBothSurfaces) {
    const double r = 2.0;
    Pair pair = MakePair(QuarterCircle(r));
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingCurvature;
    impl.m_showCurvatureGraph = true;
    impl.m_currentSample = 10;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    const KAM_SurfaceMatchingAnalysisDisplay& display = *impl.GetDisplay();
    const double scale = display.GetCombScale();
    // Twice the diagonal of the box of both surfaces: x in [0, 1], y in [-1, 2], z in [0, 2].
    EXPECT_NEAR(scale, 2.0 * std::sqrt(1.0 + 9.0 + 4.0), 1e-9);
    int edgeHairs = 0, referenceHairs = 0;
    std::vector<int> polylineColours;
    for (const auto& [id, shown] : display.GetContainer()->GetDisplayables()) {
        const auto* comb = KAM_KindCast<const KAM_DisplayableComposite>(shown.Get());
        if (!comb) continue;
        for (int i = 0; i < comb->GetChildCount(); ++i) {
            const KAM_DisplayablePrimitive_ptr child = comb->GetChild(i);
            if (const auto* p = KAM_KindCast<const KAM_DisplayablePolyline>(child.Get())) {
                polylineColours.push_back(KAM_DisplayParameterPolyline_ptr(p->GetParameter())->m_color);
                continue;
            }
            const auto* hair = KAM_KindCast<const KAM_DisplayableLine>(child.Get());
            if (!hair || KAM_DisplayParameterLine_ptr(hair->GetParameter())->m_color != 0x0000FF) continue;
            if (hair->m_start.z == 0.0 && hair->m_start.y < 0.0) {
                // The plane has no curvature: its hairs have no length.
                ++edgeHairs;
                EXPECT_NEAR((hair->m_end - hair->m_start).Length(), 0.0, 1e-9);
            } else if (hair->m_start.y > 1e-6) {
                // Across the cylinder, along its circles: curvature 1/r everywhere.
                ++referenceHairs;
                EXPECT_NEAR((hair->m_end - hair->m_start).Length(), scale / r, 1e-6);
            }
        }
    }
    EXPECT_GT(edgeHairs, 50);
    EXPECT_GT(referenceHairs, 50);
    EXPECT_NE(std::find(polylineColours.begin(), polylineColours.end(), 0xFF0080), polylineColours.end());
    EXPECT_NE(std::find(polylineColours.begin(), polylineColours.end(), 0xFF0000), polylineColours.end());
    // Tangency has no combs: the old ones go.
    impl.m_orderMask = kMatchingTangency;
    ASSERT_TRUE(impl.Calculate(pair.edge, pair.reference, 0));
    int composites = 0;
    for (const auto& [id, shown] : impl.GetDisplay()->GetContainer()->GetDisplayables())
        composites += KAM_KindCast<const KAM_DisplayableComposite>(shown.Get()) ? 1 : 0;
    EXPECT_EQ(composites, 1);  // the graph's hair lines only
}
