// Operator input records over host breps: inaccurate edges found by the distance of their 3D curve from
// their curve on the face, one owner per brep, rebuilds, and the commit that replaces the owners by
// their rebuilt copies inside the command's undo record.
#include "kernel/queries/closest_points_between_curves.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/offset_operators.h"
#include "tests/support/command_run_fixtures.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

// A dome face whose edges 0 and 1 have their 3D curves lifted by lift, ends included (the closest
// points of two curves that share an end are that end), with edge tolerances that let the document
// take it.
std::unique_ptr<ON_Brep> BentEdges(double lift) {
    std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*Dome(2, 2)));
    for (int e = 0; e < 2; ++e) {
        ON_BrepEdge& edge = b->m_E[e];
        ON_NurbsCurve* n = ON_NurbsCurve::Cast(b->m_C3[edge.m_c3i]);
        EXPECT_NE(n, nullptr);
        if (!n) return b;
        for (int i = 0; i < n->CVCount(); ++i) {
            ON_3dPoint p;
            EXPECT_TRUE(n->GetCV(i, p));
            p.z += lift;
            EXPECT_TRUE(n->SetCV(i, p));
        }
        edge.m_tolerance = 10 * lift;
    }
    EXPECT_TRUE(b->IsValid());
    return b;
}

// The distance the record measures, taken independently: exact closest points of the edge's kernel
// curve and its strip.
double EdgeDeviation(const KAM_FeatureObj_ptr& edge) {
    const KAM_Curve3d_ptr strip(GetFeatureStrip(edge));
    return ClosestPointsBetweenCurves(GetFeatureCurve3d(edge), strip, nullptr, nullptr, nullptr, nullptr);
}

class InputRecordTest : public WrapperTest {
protected:
    DocumentAccessScope access;
    KAM_FeatureObj_ptr EdgeOf(CRhinoObject* o, int e) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, e);
        return KAM_FeatureObj_ptr(Wrap(o, ON::edge_filter, &ci));
    }
    // A record watching a fresh object list holding the features.
    KAM_OperatorInputRecord Watching(const KAM_FeatureList& features, double tolerance) {
        lists.push_back(std::make_unique<OwnedList>(OffsetList(0)));
        KAM_ParameterBase_ptr found;
        EXPECT_TRUE(lists.back()->list->FindParameter("Curves", found, false));
        KAM_ObjListParameter_ptr objects(found);
        objects->AddObjects(features);
        KAM_OperatorInputRecord record;
        record.m_tolerance = tolerance;
        record.m_parameter = objects;
        return record;
    }
    // The lists hold wrappers of the document's objects: they go before the document.
    void TearDown() override {
        lists.clear();
        WrapperTest::TearDown();
    }
    std::vector<std::unique_ptr<OwnedList>> lists;
};

TEST_F(InputRecordTest, InaccurateEdgesCollectTheirBrepOnceAndRebuildIt) {
    CRhinoObject* bent = doc->AddBrepObject(*BentEdges(0.01));
    ASSERT_NE(bent, nullptr);
    const KAM_FeatureList edges = [&] {
        KAM_FeatureList l;
        l.Append(EdgeOf(bent, 0));
        l.Append(EdgeOf(bent, 1));
        return l;
    }();
    ASSERT_GT(EdgeDeviation(edges[0]), 0.001);
    KAM_OperatorInputRecord record = Watching(edges, 0.001);
    EXPECT_FALSE(record.RebuildOwners());  // state 0
    EXPECT_TRUE(record.Refresh());
    EXPECT_EQ(record.m_state, KAM_OperatorInputRecord::kStateCollected);
    ASSERT_EQ(record.m_owners.GetCount(), 1);
    EXPECT_EQ(record.m_owners[0]->GetSerialNumber(), bent->RuntimeSerialNumber());
    // Unchanged inputs keep the record as it is, even with a rebuild pending.
    EXPECT_FALSE(record.Refresh());
    EXPECT_EQ(record.m_state, KAM_OperatorInputRecord::kStateCollected);
    EXPECT_FALSE(record.Classify());
    ASSERT_TRUE(record.RebuildOwners());
    EXPECT_EQ(record.m_state, KAM_OperatorInputRecord::kStateRebuilt);
    ASSERT_EQ(record.m_rebuilt.GetCount(), 1);
    EXPECT_NE(record.m_rebuilt[0].Get(), record.m_owners[0].Get());
    EXPECT_NE(KAM_Rhino_Object_ptr(record.m_rebuilt[0])->GetOwnGeometry(), nullptr);
    EXPECT_FALSE(record.RebuildOwners());  // state 3

    // An accurate brep's edges leave nothing to rebuild.
    CRhinoObject* plain = AddSingleFaceBrep();
    KAM_FeatureList accurate;
    accurate.Append(EdgeOf(plain, 0));
    KAM_OperatorInputRecord fine = Watching(accurate, 0.001);
    EXPECT_TRUE(fine.Refresh());
    EXPECT_EQ(fine.m_state, KAM_OperatorInputRecord::kStateAccurate);
    EXPECT_FALSE(fine.RebuildOwners());  // state 1
}

TEST_F(InputRecordTest, TheToleranceIsTheLargestAccurateDistanceAndProgramFeaturesAreNotTested) {
    CRhinoObject* bent = doc->AddBrepObject(*BentEdges(0.01));
    const KAM_FeatureObj_ptr edge = EdgeOf(bent, 0);
    // The boundary is the record's own measure, which agrees with the exact one.
    const KAM_Curve3d_ptr strip(GetFeatureStrip(edge));
    const double measured = ClosestPointsBetweenCurves3dTessellated(GetFeatureCurve3d(edge), strip);
    EXPECT_NEAR(measured, EdgeDeviation(edge), 1e-6);
    EXPECT_NEAR(measured, 0.01, 1e-3);
    KAM_OperatorInputRecord record;
    record.m_tolerance = measured;
    EXPECT_FALSE(record.IsInaccurateEdge(edge));
    record.m_tolerance *= 1 - 1e-6;
    EXPECT_TRUE(record.IsInaccurateEdge(edge));
    // Not an edge, or made by the program: never tested.
    EXPECT_FALSE(record.IsInaccurateEdge(KAM_FeatureObj_ptr(Wrap(bent))));
    EXPECT_FALSE(record.IsInaccurateEdge(KAM_FeatureObj_ptr()));
    edge->SetStoredSerialNumber(kFirstTemporarySerialNumber + 5);
    EXPECT_FALSE(record.IsInaccurateEdge(edge));
}

TEST_F(InputRecordTest, CopiesShareFeaturesAndParameterAndFindMatchesTheParameter) {
    CRhinoObject* bent = doc->AddBrepObject(*BentEdges(0.01));
    KAM_FeatureList edges;
    edges.Append(EdgeOf(bent, 0));
    KAM_OperatorInputRecordList records;
    records.Append(Watching(edges, 0.001));
    records[0].Refresh();
    const KAM_OperatorInputRecordList copy = records;
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy[0].m_parameter.Get(), records[0].m_parameter.Get());
    EXPECT_EQ(copy[0].m_state, records[0].m_state);
    EXPECT_EQ(copy[0].m_owners[0].Get(), records[0].m_owners[0].Get());
    EXPECT_EQ(copy[0].m_inputs[0].Get(), records[0].m_inputs[0].Get());
    EXPECT_EQ(records.Find(copy[0]), 0);
    EXPECT_EQ(records.Find(Watching(edges, 0.001)), -1);
    EXPECT_EQ(records.Find(KAM_OperatorInputRecord()), -1);
    records.Clear();
    EXPECT_EQ(records.GetCount(), 0);
    EXPECT_EQ(copy[0].m_owners.GetCount(), 1);
}

TEST_F(InputRecordTest, TheCommitReplacesTheOwnerByItsRebuiltCopyInTheSameUndoRecord) {
    CRhinoObject* bent = doc->AddBrepObject(*BentEdges(0.01));
    const ON_UUID bentId = bent->ModelObjectId();
    const std::string before = TableFingerprint(*doc);
    CommandRun<OffsetCopyOperator> run(401);
    run.op->GetKeepInputSwitch()->SetBoolValue(false, false);
    run.op->GetInputParameter()->AddObject(EdgeOf(bent, 0), false);
    run.op->GetInputParameter()->AddObject(EdgeOf(bent, 1), false);
    ASSERT_EQ(run.Apply(), kStepDone);
    ASSERT_EQ(run.op->GetInputRecords()[0].m_state, KAM_OperatorInputRecord::kStateRebuilt);
    ASSERT_EQ(run.Ok(L"OffsetEdges"), kStepDone);
    EXPECT_FALSE(doc->IsUndoRecordOpen());
    CRhinoObject* now = doc->LookupObject(bentId);
    ASSERT_NE(now, nullptr);
    EXPECT_LE(EdgeDeviation(EdgeOf(now, 0)), 0.001);
    EXPECT_LE(EdgeDeviation(EdgeOf(now, 1)), 0.001);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(InputRecordTest, ABrepThatAResultReplacesIsNotRebuilt) {
    CRhinoObject* bent = doc->AddBrepObject(*BentEdges(0.01));
    CommandRun<OffsetCopyOperator> run(402);
    const KAM_FeatureObj_ptr whole(Wrap(bent));
    run.op->GetInputParameter()->AddObject(EdgeOf(bent, 0), false);
    ASSERT_EQ(run.Apply(), kStepDone);
    KAM_FeatureList oldBreps, newBreps, excluded;
    EXPECT_EQ(run.op->CollectReplacedFeatures(oldBreps, newBreps, excluded), 1);
    // The owner is listed once, however often it is asked for.
    EXPECT_EQ(run.op->CollectReplacedFeatures(oldBreps, newBreps, excluded), 0);
    oldBreps.Clear();
    newBreps.Clear();
    excluded.Append(whole);
    EXPECT_EQ(run.op->CollectReplacedFeatures(oldBreps, newBreps, excluded), 0);
    EXPECT_EQ(oldBreps.GetCount(), 0);
}

}  // namespace
