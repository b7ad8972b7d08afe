// The transaction manager: the list and index through apply, reuse, dynamic steps, undo, redo, cancel,
// stored states and close, with the run's temporary results.
#include <gtest/gtest.h>

#include "document/events/tmp_cmd_results.h"
#include "tests/support/command_run_fixtures.h"

using namespace command_fixture;

namespace {

using PlainRun = CommandRun<PlainOperator>;
using ModellingRun = CommandRun<PlainModellingOperator>;

double Distance(PlainRun& run) { return run.List()->GetDoubleValue("Distance"); }

void SetOutputs(KAM_CmdOperatorBase& op, const KAM_FeatureList& outputs) { op.GetOutputFeatures() = outputs; }

KAM_FeatureList TmpResults(int runId) {
    // Every run's results but those of a run id no test uses, filtered to this run by exclusion of none.
    KAM_FeatureList all, others;
    KAM_TmpCmdResults::GetResults(-1, all);
    KAM_TmpCmdResults::GetResults(runId, others);
    KAM_FeatureList mine;
    for (int i = others.GetCount(); i < all.GetCount(); ++i) mine.Append(all[i]);
    return mine;
}

TEST(TransactionManager, InitializeHoldsTheInitialStateAndUndoDoesNothing) {
    PlainRun run(1);
    ASSERT_EQ(run.manager->GetTransactionCount(), 1);
    KAM_Transaction_ptr initial = run.manager->GetCurrentTransaction();
    EXPECT_STREQ(initial->GetName().c_str(), "Initial");
    EXPECT_EQ(initial->GetState(), KAM_Transaction::kStateClosed);
    EXPECT_EQ(initial->GetStep(), 0);
    EXPECT_EQ(initial->GetRunId(), 1);
    ASSERT_TRUE(initial->GetParameterSnapshot());
    EXPECT_EQ(run.Undo(), kTransactionNothingDone);
    EXPECT_EQ(run.Redo(), kTransactionNothingDone);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 0);
}

TEST(TransactionManager, ApplyAfterUndoDropsTheRedoTail) {
    PlainRun run(2);
    run.List()->SetDoubleValue("Distance", 2.0, false);
    run.Apply("first");
    run.List()->SetDoubleValue("Distance", 3.0, false);
    run.Apply("second");
    ASSERT_EQ(run.Undo(), kTransactionDone);
    EXPECT_EQ(Distance(run), 2.0);
    run.List()->SetDoubleValue("Distance", 4.0, false);
    run.Apply("third");
    ASSERT_EQ(run.manager->GetTransactionCount(), 3);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 2);
    EXPECT_STREQ(run.manager->GetTransaction(2)->GetName().c_str(), "third");
    EXPECT_EQ(run.Redo(), kTransactionNothingDone);
    // Undo walks back through the kept states to the initial one.
    ASSERT_EQ(run.Undo(), kTransactionDone);
    EXPECT_EQ(Distance(run), 2.0);
    ASSERT_EQ(run.Undo(), kTransactionDone);
    EXPECT_EQ(Distance(run), 1.0);
    ASSERT_EQ(run.Redo(), kTransactionDone);
    ASSERT_EQ(run.Redo(), kTransactionDone);
    EXPECT_EQ(Distance(run), 4.0);
}

TEST(TransactionManager, WithoutNewStepsTheFirstApplyIsReused) {
    PlainRun run(3);
    for (int i = 0; i < 4; ++i) {
        SetOutputs(*run.op, Features({static_cast<unsigned int>(100 + i)}));
        run.Apply("analysis", false);
        EXPECT_EQ(run.manager->GetTransactionCount(), 2);
        EXPECT_EQ(run.manager->GetCurrentIndex(), 1);
    }
    // A reused transaction keeps what it recorded at its first close.
    KAM_Transaction_ptr reused = run.manager->GetTransaction(1);
    ASSERT_EQ(reused->GetResults().GetCount(), 1);
    EXPECT_EQ(reused->GetResults()[0]->GetSerialNumber(), 100u);
    EXPECT_TRUE(run.manager->GetStepPerApply());
}

TEST(TransactionManager, CloseAfterReuseRecordsNothingAndSetsTheFlag) {
    PlainRun run(4);
    SetOutputs(*run.op, Features({7}));
    run.Apply("analysis", false);
    ASSERT_EQ(run.manager->BeginTransaction("analysis", 4, false), kTransactionDone);
    EXPECT_FALSE(run.manager->GetStepPerApply());
    EXPECT_EQ(run.manager->GetCurrentTransaction()->GetState(), KAM_Transaction::kStateOpen);
    SetOutputs(*run.op, Features({8, 9}));
    EXPECT_EQ(run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionApply, true), kTransactionDone);
    EXPECT_TRUE(run.manager->GetStepPerApply());
    EXPECT_EQ(run.manager->GetCurrentTransaction()->GetResults().GetCount(), 1);
    // Closing again finds no open transaction.
    EXPECT_EQ(run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionApply, true), kTransactionNothingDone);
}

TEST(TransactionManager, CancellingTheOpenTransactionRemovesIt) {
    PlainRun run(5);
    run.Apply("first");
    run.manager->BeginTransaction("second", 5, true);
    ASSERT_TRUE(run.manager->GetPreviousTransaction());
    run.manager->CancelCurrentTransaction();
    EXPECT_EQ(run.manager->GetTransactionCount(), 2);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 1);
    EXPECT_STREQ(run.manager->GetCurrentTransaction()->GetName().c_str(), "first");
    EXPECT_TRUE(run.manager->GetPreviousTransaction().IsEmpty());
    // A step that answers 2 is cancelled by the run the same way.
    run.Op().answer = kStepNothingDone;
    run.Apply("refused");
    EXPECT_EQ(run.manager->GetTransactionCount(), 2);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 1);
}

TEST(TransactionManager, CancelAfterAReopenedAsynchronousStepDropsTheEarlierResults) {
    // An analysis run keeps its steps in transaction 1; a background step reopens it. When that step
    // answers 2, the cancel removes transaction 1 itself, with the results of the earlier steps, and
    // the run is back at the initial state.
    PlainRun run(6);
    SetOutputs(*run.op, Features({61}));
    run.Apply("analysis", false);
    ASSERT_EQ(run.manager->GetTransactionCount(), 2);
    run.Op().answer = kStepNothingDone;
    run.Asynchronous();
    EXPECT_EQ(run.manager->GetTransactionCount(), 1);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 0);
    EXPECT_STREQ(run.manager->GetCurrentTransaction()->GetName().c_str(), "Initial");
    EXPECT_EQ(run.Undo(), kTransactionNothingDone);
}

TEST(TransactionManager, DynamicStepsRecordButAnswerTwo) {
    PlainRun run(7);
    run.manager->BeginTransaction("drag", 7, true);
    SetOutputs(*run.op, Features({71}));
    EXPECT_EQ(run.manager->RecordDynamicStep("drag start", run.List(), true), kTransactionNothingDone);
    KAM_Transaction_ptr current = run.manager->GetCurrentTransaction();
    EXPECT_STREQ(current->GetName().c_str(), "drag start");
    ASSERT_EQ(current->GetResults().GetCount(), 1);
    SetOutputs(*run.op, Features({72}));
    EXPECT_EQ(run.manager->RecordDynamicStep("ignored", run.List(), false), kTransactionNothingDone);
    EXPECT_STREQ(current->GetName().c_str(), "drag start");
    EXPECT_EQ(current->GetResults()[0]->GetSerialNumber(), 72u);
    EXPECT_EQ(current->GetState(), KAM_Transaction::kStateOpen);
    EXPECT_EQ(run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionDynamicEnd, true), kTransactionDone);
    EXPECT_EQ(current->GetState(), KAM_Transaction::kStateClosed);

    PlainRun empty(8);
    empty.manager->Reset();
    EXPECT_EQ(empty.manager->RecordDynamicStep("drag", empty.List(), true), kTransactionNothingDone);
}

TEST(TransactionManager, CancellingADraggedTransactionAnnouncesTheWayBack) {
    // A dynamic step announced its results; when its transaction is cancelled (a second start, or the
    // operator answering 2), the results before the drag take their place again.
    PlainRun run(15);
    const KAM_FeatureList before = Features({151}), dragged = Features({152});
    SetOutputs(*run.op, before);
    run.Apply();
    run.manager->BeginTransaction("drag", 15, true);
    SetOutputs(*run.op, dragged);
    Recorder recorder;
    run.manager->RecordDynamicStep("drag", run.List(), true);
    ASSERT_EQ(recorder.events.size(), 1u);
    run.manager->CancelCurrentTransaction();
    ASSERT_EQ(recorder.events.size(), 2u);
    ASSERT_EQ(recorder.events[1].size(), 1u);
    EXPECT_EQ(recorder.events[1][0].oldObject, dragged[0].Get());
    EXPECT_EQ(recorder.events[1][0].newObject, before[0].Get());
    EXPECT_EQ(run.manager->GetCurrentIndex(), 1);
    // A cancelled apply recorded nothing and announces nothing.
    run.manager->BeginTransaction("apply", 15, true);
    run.manager->CancelCurrentTransaction();
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST(TransactionManager, AFailedRestoreKeepsTheIndex) {
    PlainRun run(9);
    run.Apply("first");
    // A transaction without a snapshot cannot be restored.
    KAM_Transaction_ptr bare = KAM_Transaction_ptr::Adopt(new KAM_Transaction("bare"));
    EXPECT_EQ(run.manager->RestoreTransaction(bare), kTransactionNothingDone);
    run.manager->GetTransactions()[0] = bare;
    EXPECT_EQ(run.Undo(), kTransactionNothingDone);
    EXPECT_EQ(run.manager->GetCurrentIndex(), 1);
}

TEST(TransactionManager, StoreCurrentStateAddsAClosedCopy) {
    PlainRun run(10);
    run.manager->Reset();
    EXPECT_EQ(run.manager->StoreCurrentState(run.List(), "stored"), kTransactionNothingDone);

    PlainRun other(11);
    SetOutputs(*other.op, Features({111}));
    other.Apply("first");
    other.List()->SetDoubleValue("Distance", 5.0, false);
    ASSERT_EQ(other.manager->StoreCurrentState(other.List(), "stored"), kTransactionDone);
    KAM_Transaction_ptr stored = other.manager->GetCurrentTransaction();
    EXPECT_EQ(other.manager->GetCurrentIndex(), 2);
    EXPECT_EQ(stored->GetState(), KAM_Transaction::kStateClosed);
    EXPECT_EQ(stored->GetRunId(), 11);
    ASSERT_EQ(stored->GetResults().GetCount(), 1);
    EXPECT_EQ(stored->GetResults()[0]->GetSerialNumber(), 111u);
    EXPECT_EQ(stored->GetParameterSnapshot()->GetDoubleValue("Distance"), 5.0);
}

TEST(TransactionManager, TemporaryResultsFollowTheRunAndGoWithTheReset) {
    PlainRun run(12);
    SetOutputs(*run.op, Features({121, 122}));
    run.Apply();
    EXPECT_EQ(TmpResults(12).GetCount(), 2);
    SetOutputs(*run.op, Features({123}));
    run.Apply();
    ASSERT_EQ(TmpResults(12).GetCount(), 1);
    ASSERT_EQ(run.Undo(), kTransactionDone);
    ASSERT_EQ(TmpResults(12).GetCount(), 2);
    EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 2);
    run.manager->Reset();
    EXPECT_EQ(TmpResults(12).GetCount(), 0);
}

TEST(TransactionManager, CloseAnnouncesTheWayOutOfTheRun) {
    // A plain operator: cancel announces each result as deleted, OK the outputs against the results.
    const KAM_FeatureList results = Features({131, 132});
    {
        PlainRun run(13);
        SetOutputs(*run.op, results);
        run.Apply();
        Recorder recorder;
        run.Finish(true);
        ASSERT_EQ(recorder.events.size(), 1u);
        ASSERT_EQ(recorder.events[0].size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(recorder.events[0][i].type, KAM_FeatureModificationInfo::Deleted);
            EXPECT_EQ(recorder.events[0][i].oldObject, results[i].Get());
            EXPECT_EQ(recorder.events[0][i].newObject, nullptr);
            EXPECT_EQ(recorder.events[0][i].runId, 13);
            EXPECT_TRUE(recorder.events[0][i].fromTransaction);
        }
    }
    {
        // A modelling operator: cancel puts the reference objects back in place of the results.
        ModellingRun run(14);
        const KAM_FeatureList inputs = Features({141});
        KAM_ObjListParameter_ptr curves = run.op->GetInputParameter();
        curves->AddObjects(inputs);
        SetOutputs(*run.op, results);
        run.manager->BeginTransaction("Apply", 14, true);
        run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionApply, true);
        Recorder recorder;
        run.Finish(true);
        ASSERT_EQ(recorder.events.size(), 1u);
        ASSERT_EQ(recorder.events[0].size(), 2u);
        EXPECT_EQ(recorder.events[0][0].type, KAM_FeatureModificationInfo::Modified);
        EXPECT_EQ(recorder.events[0][0].oldObject, results[0].Get());
        EXPECT_EQ(recorder.events[0][0].newObject, inputs[0].Get());
        EXPECT_EQ(recorder.events[0][1].type, KAM_FeatureModificationInfo::Deleted);
    }
}

TEST(TransactionManager, IndexOfTransactionMatchesStepAndRun) {
    KAM_TransactionList list;
    KAM_Transaction_ptr a = KAM_Transaction_ptr::Adopt(new KAM_Transaction("a"));
    a->SetStep(1);
    a->SetRunId(1);
    KAM_Transaction_ptr b = KAM_Transaction_ptr::Adopt(new KAM_Transaction("b"));
    b->SetStep(1);
    b->SetRunId(2);
    list.Append(a);
    list.Append(KAM_Transaction_ptr());
    EXPECT_EQ(KAM_TransactionManager::IndexOfTransaction(list, a), 0);
    EXPECT_EQ(KAM_TransactionManager::IndexOfTransaction(list, b), -1);
    EXPECT_EQ(KAM_TransactionManager::IndexOfTransaction(list, KAM_Transaction_ptr()), 1);
}

}  // namespace
