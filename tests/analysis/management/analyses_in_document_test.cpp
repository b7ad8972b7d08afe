// The analyses chunk: a round trip of listed analyses with their refreshed ids, version and
// calculation flag; the same bytes twice; the count of the records written; unknown classes skipped
// whole; lost inputs; truncated chunks and impossible counts; the labels' script once.
#include "analysis/management/analyses_in_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/matching/curve_matching_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "tests/analysis/management/analysis_document_fixture.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

class AnalysesChunkTest : public KAM_AnalysisDocumentTest {
protected:
    void Add(const KAM_AnalysisDefinition& d, const char* key, CRhinoObject* o) {
        auto* list = KAM_KindCast<KAM_ObjListParameter>(d.GetParameterList()->FindChild(key, true));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->AddObject(KAM_FeatureObj_ptr(Wrap(o)), false));
    }
    // A listed deviation analysis of the plane against its offset, as OK leaves it.
    KAM_DeviationAnalysisDefinition_ptr Listed(int points, bool withInputs = true) {
        auto d = NewDeviationDefinition();
        if (withInputs) {
            Add(*d, "SelectedObjects", plane);
            Add(*d, "SelectedReferences", offset);
        }
        d->SetActive(true);
        d->GetParameterList()->SetIntValue("DeviationNbOfPoints", points);
        d->SetCommandId(7);  // ids of an older build: the reader takes the current ones
        d->SetBitmapId(8);
        d->SetVersion(1, 0);
        d->SetCalculationNeeded(false);
        d->SetTemporary(false);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        return d;
    }
    // A listed analysis of another kind on the given objects, with an older build's ids and version.
    template <class Definition>
    KAM_Ptr<Definition> ListedOn(const char* listName, std::initializer_list<CRhinoObject*> objects) {
        auto d = KAM_Ptr<Definition>::Adopt(new Definition);
        d->InitInputGroups();
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, listName);
        source->Invalidate();
        for (CRhinoObject* o : objects) Add(*d, "SelectedObjects", o);
        d->SetActive(true);
        d->SetCommandId(3);
        d->SetBitmapId(4);
        d->SetVersion(1, 0);
        d->SetCalculationNeeded(false);
        d->SetTemporary(false);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        return d;
    }
    std::vector<unsigned char> Write(bool expected = true) {
        ON_MemoryArchive archive(ON::write3dm);
        EXPECT_EQ(WriteAnalysesToDocument(*doc, archive), expected);
        return archive.Bytes();
    }
    bool Read(const std::vector<unsigned char>& bytes, int major = 2, int minor = 0) {
        ON_MemoryArchive archive(bytes.data(), bytes.size());
        return ReadAnalysesFromDocument(*doc, archive, major, minor);
    }
    // The manager emptied as the document close leaves it.
    void Forget() {
        KAM_AnalysisManager::ReleaseInstance();
        scripts.clear();
    }
    const KAM_AnalysisDefinitionArray& Listed() const { return KAM_AnalysisManager::Instance()->GetDefinitions(); }
};

int Count(const std::vector<unsigned char>& bytes) {
    return bytes.size() < 4 ? -1 : bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

}  // namespace

TEST_F(AnalysesChunkTest, RoundTripRefreshesIdsVersionAndCalculationAndStartsTheLabelsOnce) {
    Listed(40);
    Listed(25)->SetExternalName(L"Second");
    const std::vector<unsigned char> bytes = Write();
    EXPECT_EQ(Count(bytes), 2);
    EXPECT_EQ(Write(), bytes) << "the same bytes twice";

    Forget();
    ASSERT_TRUE(Read(bytes));
    ASSERT_EQ(Listed().GetCount(), 2);
    const int points[] = {40, 25};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const KAM_AnalysisDefinition_ptr& d = Listed()[i];
        ASSERT_TRUE(KAM_DeviationAnalysisDefinition_ptr(d));
        EXPECT_EQ(d->GetParameterList()->GetIntValue("DeviationNbOfPoints"), points[i]);
        EXPECT_EQ(d->GetCommandId(), 52);
        EXPECT_EQ(d->GetBitmapId(), 122);
        int major = 0, minor = 0;
        d->GetVersion(major, minor);
        EXPECT_EQ(major, 2);
        EXPECT_EQ(minor, 0);
        EXPECT_TRUE(d->IsCalculationNeeded());
        EXPECT_FALSE(d->IsTemporary());
        EXPECT_TRUE(d->IsActive());
        // Calculated at once: ten lines of the stored count, every tooth the offset.
        int teeth = 0;
        for (const KAM_AnalysisResultElement_ptr& e : d->Result().Elements())
            if (auto* g = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(e)) {
                teeth += g->BasePoints().Count();
                for (int k = 0; k < g->BasePoints().Count(); ++k)
                    EXPECT_NEAR((g->GraphPoints()[k] - g->BasePoints()[k]).Length(), 0.5, 1e-9);
            }
        EXPECT_EQ(teeth, 10 * points[i]);
        EXPECT_EQ(d->GetParameterList()->GetDoubleValue("DeviationResultMaxDev"), 0.5);
    }
    EXPECT_EQ(Listed()[1]->GetExternalName(), L"Second");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], L"! _TQAnalysisBackground");

    // Written again after the restore: the same bytes but for the refreshed ids.
    const std::vector<unsigned char> again = Write();
    EXPECT_EQ(again.size(), bytes.size());

    // With the labels' command running, a restore starts no second run.
    Forget();
    AnalysisBackgroundRunning = true;
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(Listed().GetCount(), 2);
    EXPECT_TRUE(scripts.empty());
}

TEST_F(AnalysesChunkTest, CurvatureShadedCurvatureAndDeviationAnalysesComeBackWithTheirKindsAndValues) {
    auto first = ListedOn<KAM_CurvatureAnalysisDefinition>("KAMCurvatureAnalysisDef", {plane});
    first->GetParameterList()->SetIntValue(kCurvatureNbOfPoints, 33);
    first->GetParameterList()->SetIntValue(kCurvatureNbOfGraphs, 7);
    first->SetExternalName(L"Combs A");
    Listed(20);
    auto second = ListedOn<KAM_CurvatureAnalysisDefinition>("KAMCurvatureAnalysisDef", {plane, offset});
    second->GetParameterList()->SetIntValue(kCurvatureNbOfPoints, 12);
    second->GetParameterList()->SetDoubleValue(kCurvatureScalingFactor, 3.25, false);
    second->SetActive(false);
    auto shaded = ListedOn<KAM_ShadedCurvatureAnalysisDefinition>("KAMShadedCurvatureAnalysisDef", {offset});
    shaded->GetParameterList()->SetIntValue(kShadedCurvatureType, 2);
    const std::vector<unsigned char> bytes = Write();
    EXPECT_EQ(Count(bytes), 4);

    Forget();
    ASSERT_TRUE(Read(bytes));
    ASSERT_EQ(Listed().GetCount(), 4);
    const struct {
        const char* classIdent;
        int commandId, bitmapId, objects;
        bool active;
    } expected[] = {
        {"KAM_CurvatureAnalysisDefinition", 49, 121, 1, true},
        {"KAM_DeviationAnalysisDefinition", 52, 122, 1, true},
        {"KAM_CurvatureAnalysisDefinition", 49, 121, 2, false},
        {"KAM_ShadedCurvatureAnalysisDefinition", 54, 124, 1, true},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const KAM_AnalysisDefinition_ptr& d = Listed()[i];
        EXPECT_STREQ(d->GetClassName(), expected[i].classIdent);
        EXPECT_EQ(d->GetCommandId(), expected[i].commandId);
        EXPECT_EQ(d->GetBitmapId(), expected[i].bitmapId);
        EXPECT_EQ(d->IsActive(), expected[i].active);
        EXPECT_TRUE(d->IsCalculationNeeded());
        int major = 0, minor = 0;
        d->GetVersion(major, minor);
        EXPECT_EQ(major, 2);
        EXPECT_EQ(minor, 0);
        auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild("SelectedObjects", true));
        ASSERT_TRUE(objects);
        EXPECT_EQ(objects->GetCount(), expected[i].objects);
    }
    EXPECT_EQ(Listed()[0]->GetParameterList()->GetIntValue(kCurvatureNbOfPoints), 33);
    EXPECT_EQ(Listed()[0]->GetParameterList()->GetIntValue(kCurvatureNbOfGraphs), 7);
    EXPECT_EQ(Listed()[0]->GetExternalName(), L"Combs A");
    EXPECT_EQ(Listed()[1]->GetParameterList()->GetIntValue("DeviationNbOfPoints"), 20);
    EXPECT_EQ(Listed()[2]->GetParameterList()->GetIntValue(kCurvatureNbOfPoints), 12);
    EXPECT_EQ(Listed()[2]->GetParameterList()->GetDoubleValue(kCurvatureScalingFactor), 3.25);
    EXPECT_EQ(Listed()[3]->GetParameterList()->GetIntValue(kShadedCurvatureType), 2);
    // The active curvature analysis was calculated inside the read: combs on the flat patch.
    EXPECT_FALSE(Listed()[0]->Result().Elements().GetCount() == 0);
    EXPECT_TRUE(Listed()[2]->Result().Elements().GetCount() == 0);
    EXPECT_EQ(scripts.size(), 1u);
    // Stored again, the restored analyses write the same record sizes.
    EXPECT_EQ(Write().size(), bytes.size());
}

TEST_F(AnalysesChunkTest, CountsOnlyWrittenRecordsAndSkipsUnknownClassesWhole) {
    Listed(30);
    // A definition without a list writes no record, so the count leaves it out.
    auto bare = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    bare->SetTemporary(false);
    KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(bare));
    // A curvature analysis without inputs, one of an unknown class and one whose inputs are gone,
    // between two that restore.
    auto curvature = KAM_CurvatureAnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
    curvature->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    curvature->BuildParameterList(source, "KAMCurvatureAnalysisDef");
    source->Invalidate();
    curvature->SetTemporary(false);
    KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(curvature));
    auto unknown = Listed(31);
    KAM_KindCast<KAM_ValueParameter>(unknown->GetParameterList()->FindChild(kAnalysisClassIdent, true))
        ->SetStringValue("KAM_FutureAnalysisDefinition", false);
    Listed(32, false);
    Listed(33);
    const std::vector<unsigned char> bytes = Write();
    EXPECT_EQ(Count(bytes), 5);

    Forget();
    ASSERT_TRUE(Read(bytes));
    ASSERT_EQ(Listed().GetCount(), 2);
    EXPECT_EQ(Listed()[0]->GetParameterList()->GetIntValue("DeviationNbOfPoints"), 30);
    EXPECT_EQ(Listed()[1]->GetParameterList()->GetIntValue("DeviationNbOfPoints"), 33);
    EXPECT_EQ(scripts.size(), 1u);

    // Nothing listed: the count 0 alone, and nothing restored or started.
    Forget();
    const std::vector<unsigned char> empty = Write();
    EXPECT_EQ(empty, (std::vector<unsigned char>{0, 0, 0, 0}));
    ASSERT_TRUE(Read(empty));
    EXPECT_TRUE(scripts.empty());
    // An archive that takes no bytes fails the count.
    ON_MemoryArchive readOnly(empty.data(), 0);
    EXPECT_FALSE(WriteAnalysesToDocument(*doc, readOnly));
}

TEST_F(AnalysesChunkTest, TruncatedChunksAndImpossibleCountsAnswerFalseKeepingWhatWasRead) {
    Listed(40);
    Listed(41);
    const std::vector<unsigned char> bytes = Write();
    Forget();
    // Cut inside the second record: the first stays listed.
    const std::size_t half = 4 + (bytes.size() - 4) * 3 / 4;
    EXPECT_FALSE(Read(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(half))));
    ASSERT_EQ(Listed().GetCount(), 1);
    EXPECT_EQ(Listed()[0]->GetParameterList()->GetIntValue("DeviationNbOfPoints"), 40);
    EXPECT_EQ(scripts.size(), 1u);

    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"negative count", {0xff, 0xff, 0xff, 0xff}},
        {"largest count over a few bytes", {0xff, 0xff, 0xff, 0x7f, 1, 2, 3}},
        {"truncated count", {1, 0}},
        {"count without records", {1, 0, 0, 0}},
        {"record cut after its list", std::vector<unsigned char>(bytes.begin(), bytes.end() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        EXPECT_FALSE(Read(c.bytes));
    }
}

// The matching analyses' rows: a surface matching analysis of the plane's first edge against the
// offset's and a curve matching analysis of the same two edges come back as their classes with the
// current command ids and are calculated again (the edges 0.5 apart), also from a document of
// another version.
TEST_F(AnalysesChunkTest, MatchingAnalysesComeBackAsTheirClassesAlsoFromAnotherVersion) {
    const ON_COMPONENT_INDEX edge(ON_COMPONENT_INDEX::brep_edge, 0);
    auto listed = [&](KAM_AnalysisDefinition* made, const char* name, const char* edgeKey, const char* referenceKey) {
        KAM_AnalysisDefinition_ptr d = KAM_AnalysisDefinition_ptr::Adopt(made);
        d->InitInputGroups();
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, name);
        source->Invalidate();
        auto add = [&](const char* key, CRhinoObject* o) {
            auto* list = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(key, true));
            ASSERT_TRUE(list) << key;
            ASSERT_TRUE(list->AddObject(KAM_FeatureObj_ptr(Wrap(o, ON::edge_filter, &edge)), false));
        };
        add(edgeKey, plane);
        add(referenceKey, offset);
        d->SetActive(true);
        d->SetCommandId(7);
        d->SetTemporary(false);
        KAM_AnalysisManager::Instance()->AddDefinition(d);
    };
    listed(new KAM_SurfaceMatchingAnalysisDefinition, "KAMSurfaceMatchingAnalysisDef",
           KAM_SurfaceMatchingAnalysisDefinition::kEdgeSelection,
           KAM_SurfaceMatchingAnalysisDefinition::kReferenceEdgeSelection);
    listed(new KAM_CurveMatchingAnalysisDefinition, "KAMCurveMatchingAnalysisDef",
           KAM_CurveMatchingAnalysisDefinition::kObjectSelection,
           KAM_CurveMatchingAnalysisDefinition::kReferenceSelection);
    const std::vector<unsigned char> bytes = Write();
    EXPECT_EQ(Count(bytes), 2);

    Forget();
    ASSERT_TRUE(Read(bytes));
    ASSERT_EQ(Listed().GetCount(), 2);
    const KAM_SurfaceMatchingAnalysisDefinition_ptr surface(Listed()[0]);
    const KAM_CurveMatchingAnalysisDefinition_ptr curve(Listed()[1]);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(curve);
    EXPECT_EQ(surface->GetCommandId(), 50);
    EXPECT_EQ(surface->GetBitmapId(), 1440);
    EXPECT_EQ(curve->GetCommandId(), 51);
    EXPECT_EQ(curve->GetBitmapId(), 1430);
    EXPECT_NEAR(surface->GetParameterList()->GetDoubleValue("SMD_MinDevPos"), 0.5, 1e-9);
    EXPECT_NEAR(surface->GetParameterList()->GetDoubleValue("SMD_MaxDevPos"), 0.5, 1e-9);
    EXPECT_NEAR(curve->GetParameterList()->GetDoubleValue("CMD_DevPosition"), 0.5, 1e-9);

    // A document of another version: the records are taken over, stamped with it and calculated.
    Forget();
    EXPECT_TRUE(Read(bytes, 3, 1));
    ASSERT_EQ(Listed().GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        int major = 0, minor = 0;
        Listed()[i]->GetVersion(major, minor);
        EXPECT_EQ(major, 3);
        EXPECT_EQ(minor, 1);
    }
    EXPECT_NEAR(
        KAM_SurfaceMatchingAnalysisDefinition_ptr(Listed()[0])->GetParameterList()->GetDoubleValue("SMD_MaxDevPos"),
        0.5, 1e-9);
}
