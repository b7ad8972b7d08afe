// Command runs over host objects in the headless host: steps, undo, redo and cancel leave the document
// and announce the way back; OK commits in one undo record; the commit rules of both operators.
#include <map>

#include "framework/parameters/feature_options.h"

#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/offset_operators.h"
#include "tests/support/command_run_fixtures.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

// Follows the announcements: which object stands for each input now.
struct StandIns {
    explicit StandIns(const KAM_FeatureList& inputs) {
        for (const KAM_FeatureObj_ptr& f : inputs) now[f.Get()] = f.Get();
    }
    void Follow(const std::vector<std::vector<Entry>>& events) {
        for (const auto& event : events)
            for (const Entry& e : event)
                if (e.type == KAM_FeatureModificationInfo::Modified)
                    for (auto& [input, current] : now)
                        if (current == e.oldObject) current = e.newObject;
    }
    bool AllHome() const {
        for (const auto& [input, current] : now)
            if (input != current) return false;
        return true;
    }
    std::map<const KAM_BaseUnknown*, const KAM_BaseUnknown*> now;
};

class CommandRunTest : public WrapperTest {
protected:
    DocumentAccessScope access;
    KAM_FeatureList PickCurves(int count) {
        KAM_FeatureList picked;
        for (int i = 0; i < count; ++i) picked.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(i)))));
        return picked;
    }
    template <class Op>
    void Pick(CommandRun<Op>& run, const KAM_FeatureList& picked) {
        run.op->GetInputParameter()->AddObjects(picked);
    }
    // The lowest z of the live curves' boxes, in table order.
    std::vector<double> CurveHeights() {
        std::vector<double> z;
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) z.push_back(o->BoundingBox().m_min.z);
        return z;
    }
};

TEST_F(CommandRunTest, StepsUndoRedoAndCancelLeaveTheDocumentAndBringTheInputsBack) {
    const KAM_FeatureList picked = PickCurves(2);
    const std::string before = TableFingerprint(*doc);
    CommandRun<OffsetOperator> run(301);
    Pick(run, picked);
    Recorder recorder;
    run.List()->SetDoubleValue("Distance", 2.0, false);
    ASSERT_EQ(run.Apply(), kStepDone);
    ASSERT_EQ(run.op->GetOutputFeatures().GetCount(), 2);
    run.List()->SetDoubleValue("Distance", 3.0, false);
    ASSERT_EQ(run.Apply(), kStepDone);
    ASSERT_EQ(run.Undo(), kTransactionDone);
    EXPECT_EQ(run.List()->GetDoubleValue("Distance"), 2.0);
    ASSERT_EQ(run.Redo(), kTransactionDone);
    EXPECT_EQ(run.List()->GetDoubleValue("Distance"), 3.0);
    // The operator's geometry follows the restored features.
    ASSERT_EQ(run.Op().GetOutputGeometry().GetCount(), 2);
    KAM_BoundingBox box;
    ASSERT_TRUE(run.op->GetOutputFeatures()[0]->GetBoundingBox(box));
    EXPECT_NEAR(box.m_min.z, 3.0, 1e-9);
    ASSERT_EQ(run.Undo(), kTransactionDone);
    ASSERT_EQ(run.Undo(), kTransactionDone);
    EXPECT_EQ(run.List()->GetDoubleValue("Distance"), 1.0);
    ASSERT_EQ(run.Redo(), kTransactionDone);
    run.Finish(true);
    EXPECT_EQ(TableFingerprint(*doc), before);
    StandIns standIns(picked);
    standIns.Follow(recorder.events);
    EXPECT_TRUE(standIns.AllHome());
    for (const auto& event : recorder.events)
        for (const Entry& e : event) EXPECT_EQ(e.runId, 301);
}

TEST_F(CommandRunTest, OkCommitsInOneUndoRecordThatTheHostUndoes) {
    const KAM_FeatureList picked = PickCurves(2);
    const std::string before = TableFingerprint(*doc);
    CommandRun<OffsetOperator> run(302);
    Pick(run, picked);
    run.List()->SetDoubleValue("Distance", 2.5, false);
    ASSERT_EQ(run.Apply(), kStepDone);
    EXPECT_EQ(TableFingerprint(*doc), before);  // nothing reaches the document before OK
    ASSERT_EQ(run.Ok(L"Offset"), kStepDone);
    EXPECT_FALSE(doc->IsUndoRecordOpen());
    EXPECT_EQ(CurveHeights(), (std::vector<double>{2.5, 3.5}));  // replaced in place
    const std::string after = TableFingerprint(*doc);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_FALSE(doc->CanUndo());  // one record held the whole commit
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(TableFingerprint(*doc), after);
}

TEST_F(CommandRunTest, FewerOutputsThanInputsDeleteTheSurplusInputs) {
    const KAM_FeatureList picked = PickCurves(3);
    CommandRun<OffsetOperator> run(303);
    Pick(run, picked);
    run.Op().maxOutputs = 2;
    ASSERT_EQ(run.Apply(), kStepDone);
    ASSERT_EQ(run.op->GetSurplusFeatures().GetCount(), 1);
    EXPECT_EQ(run.op->GetSurplusFeatures()[0].Get(), picked[2].Get());
    ASSERT_EQ(run.Ok(L"Offset"), kStepDone);
    EXPECT_EQ(CurveHeights(), (std::vector<double>{1.0, 2.0}));
}

TEST_F(CommandRunTest, AnInputWithoutKernelGeometryFailsTheStepAndChangesNothing) {
    // Output i stands for input i: a mesh among the inputs would shift the pairs and replace or delete
    // the wrong host objects, so the step is refused.
    KAM_FeatureList picked = PickCurves(1);
    picked.Prepend(KAM_FeatureObj_ptr(Wrap(doc->AddMeshObject(QuadMesh()))));
    picked.Append(PickCurves(1)[0]);
    const std::string before = TableFingerprint(*doc);
    CommandRun<OffsetOperator> run(304);
    Pick(run, picked);
    ASSERT_EQ(run.op->GetInputParameter()->GetCount(), 3);
    EXPECT_NE(run.op->Execute(KAM_TransactionApply), kStepDone);
    EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 0);
    EXPECT_EQ(run.Apply(), kStepNothingDone);
    EXPECT_EQ(run.manager->GetTransactionCount(), 1);
    EXPECT_NE(run.Ok(L"Offset"), kStepDone);
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(CommandRunTest, KeepInputSwitchChoosesBetweenAddingAndReplacing) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep" : "replace");
        TearDown();
        SetUp();
        const KAM_FeatureList picked = PickCurves(2);
        CommandRun<OffsetCopyOperator> run(305);
        Pick(run, picked);
        run.op->GetKeepInputSwitch()->SetBoolValue(keep, false);
        // The "SelectResults" option selects what the commit made.
        const int selectBefore = KAM_FeatureOptions::Instance()->GetSelectResults();
        KAM_FeatureOptions::Instance()->SetSelectResults(keep ? 1 : 0);
        ASSERT_EQ(run.Apply(), kStepDone);
        ASSERT_EQ(run.Ok(L"OffsetCopy"), kStepDone);
        KAM_FeatureOptions::Instance()->SetSelectResults(selectBefore);
        int selected = 0;
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) selected += o->IsSelected() != 0;
        EXPECT_EQ(selected, keep ? 2 : 0);
        const std::vector<double> expected = keep ? std::vector<double>{0, 1, 1, 2} : std::vector<double>{1, 2};
        EXPECT_EQ(CurveHeights(), expected);
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(CurveHeights(), (std::vector<double>{0, 1}));
        EXPECT_FALSE(doc->CanUndo());
    }
}

TEST_F(CommandRunTest, ACommitWithoutInputsOrResultsOpensNoUndoRecord) {
    CommandRun<OffsetCopyOperator> run(306);
    run.op->CommitResults(L"OffsetCopy");
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->IsUndoRecordOpen());
    CommandRun<OffsetOperator> modelling(307);
    modelling.op->CommitResults(L"Offset");
    EXPECT_FALSE(doc->CanUndo());
}

}  // namespace
