// What the transaction manager announces: entries built from two lists, temporary serial numbers, the
// reference objects of modelling steps and the announcements of undo and redo.
#include <gtest/gtest.h>

#include "document/wrappers/rhino_object.h"
#include "tests/support/command_run_fixtures.h"

using namespace command_fixture;

namespace {

using ModellingRun = CommandRun<PlainModellingOperator>;

std::vector<int> Types(const std::vector<Entry>& entries) {
    std::vector<int> types;
    for (const Entry& e : entries) types.push_back(e.type);
    return types;
}

TEST(TransactionDispatch, EntriesPairNewWithOldByPosition) {
    struct Case {
        int newCount, oldCount;
        std::vector<int> types;  // empty: nothing published
    } cases[] = {
        {2, 1, {1, 3}}, {1, 3, {1, 2, 2}}, {0, 2, {2, 2}}, {2, 0, {3, 3}}, {0, 0, {}},
    };
    CommandRun<PlainOperator> run(21);
    for (const Case& c : cases) {
        KAM_FeatureList newList, oldList;
        for (int i = 0; i < c.newCount; ++i) newList.Append(Feature(2100 + i));
        for (int i = 0; i < c.oldCount; ++i) oldList.Append(Feature(2200 + i));
        Recorder recorder;
        run.manager->DispatchModification(newList, oldList);
        if (c.types.empty()) {
            EXPECT_TRUE(recorder.events.empty()) << c.newCount << "/" << c.oldCount;
            continue;
        }
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(Types(recorder.events[0]), c.types) << c.newCount << "/" << c.oldCount;
        for (size_t i = 0; i < recorder.events[0].size(); ++i) {
            const Entry& e = recorder.events[0][i];
            EXPECT_EQ(e.newObject, static_cast<int>(i) < c.newCount ? newList[static_cast<int>(i)].Get() : nullptr);
            EXPECT_EQ(e.oldObject, static_cast<int>(i) < c.oldCount ? oldList[static_cast<int>(i)].Get() : nullptr);
            EXPECT_EQ(e.runId, 21);
            EXPECT_TRUE(e.fromTransaction);
        }
    }
}

TEST(TransactionDispatch, EmptyPositionsAreSkippedAndRepeatedPairsAnnouncedOnce) {
    CommandRun<PlainOperator> run(22);
    const KAM_FeatureObj_ptr a = Feature(1), b = Feature(2);
    KAM_FeatureList newList, oldList;
    newList.Append(a);
    newList.Append(a);
    newList.Append(KAM_FeatureObj_ptr());
    oldList.Append(b);
    oldList.Append(b);
    oldList.Append(b);
    Recorder recorder;
    run.manager->DispatchModification(newList, oldList);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(Types(recorder.events[0]), (std::vector<int>{1}));
}

TEST(TransactionDispatch, KernelFeaturesGetATemporarySerialEachTimeTheyAreAnnounced) {
    CommandRun<PlainOperator> run(23);
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_GeoFeatureObj));
    run.manager->DispatchModification(list, KAM_FeatureList());
    const unsigned int first = list[0]->GetStoredSerialNumber();
    EXPECT_GT(first, kFirstTemporarySerialNumber);
    run.manager->DispatchModification(list, KAM_FeatureList());
    EXPECT_GT(list[0]->GetStoredSerialNumber(), first);
    // A feature with a serial number keeps it.
    KAM_FeatureList serial = Features({77});
    run.manager->DispatchModification(serial, KAM_FeatureList());
    EXPECT_EQ(serial[0]->GetStoredSerialNumber(), 77u);
}

TEST(TransactionDispatch, DeletedResultsOfATransaction) {
    CommandRun<PlainOperator> run(24);
    Recorder recorder;
    run.manager->DispatchDeletedResult(KAM_Transaction_ptr());
    KAM_Transaction_ptr t = KAM_Transaction_ptr::Adopt(new KAM_Transaction("t"));
    run.manager->DispatchDeletedResult(t);
    EXPECT_TRUE(recorder.events.empty());
    t->GetResults() = Features({1, 2});
    t->GetResults().Append(KAM_FeatureObj_ptr());
    run.manager->DispatchDeletedResult(t);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(Types(recorder.events[0]), (std::vector<int>{2, 2}));
}

// A modelling run over one input: each apply's outputs are given; the entries of each step are
// compared with what the rest of the program must see.
struct ModellingSteps : ::testing::Test {
    ModellingSteps() : run(25), input(Feature(10)) { run.op->GetInputParameter()->AddObject(input, false); }
    void Apply(const KAM_FeatureObj_ptr& output) {
        KAM_FeatureList outputs;
        outputs.Append(output);
        run.op->GetOutputFeatures() = outputs;
        run.manager->BeginTransaction("Apply", 25, true);
        run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionApply, true);
    }
    ModellingRun run;
    KAM_FeatureObj_ptr input;
    KAM_FeatureObj_ptr first = Feature(2001), second = Feature(2002);
};

TEST_F(ModellingSteps, TheFirstStepReplacesTheInputAndLaterStepsTheResult) {
    Recorder recorder;
    Apply(first);
    Apply(second);
    ASSERT_EQ(recorder.events.size(), 2u);
    ASSERT_EQ(recorder.events[0].size(), 1u);
    EXPECT_EQ(recorder.events[0][0].oldObject, input.Get());
    EXPECT_EQ(recorder.events[0][0].newObject, first.Get());
    ASSERT_EQ(recorder.events[1].size(), 1u);
    EXPECT_EQ(recorder.events[1][0].oldObject, first.Get());
    EXPECT_EQ(recorder.events[1][0].newObject, second.Get());
    // Both steps stand for the input.
    for (int i = 1; i <= 2; ++i) {
        const KAM_FeatureList& references = run.manager->GetTransaction(i)->GetReferences();
        ASSERT_EQ(references.GetCount(), 1);
        EXPECT_EQ(references[0].Get(), input.Get());
    }
}

TEST_F(ModellingSteps, UndoBetweenStepsOfTheSameReferencesSwapsTheResults) {
    Apply(first);
    Apply(second);
    Recorder recorder;
    ASSERT_EQ(run.Undo(), kTransactionDone);
    ASSERT_EQ(recorder.events.size(), 1u);
    ASSERT_EQ(recorder.events[0].size(), 1u);
    EXPECT_EQ(recorder.events[0][0].type, KAM_FeatureModificationInfo::Modified);
    EXPECT_EQ(recorder.events[0][0].oldObject, second.Get());
    EXPECT_EQ(recorder.events[0][0].newObject, first.Get());
    ASSERT_EQ(run.op->GetOutputFeatures().GetCount(), 1);
    EXPECT_EQ(run.op->GetOutputFeatures()[0].Get(), first.Get());
}

TEST_F(ModellingSteps, UndoOfTheFirstModificationBringsTheInputBack) {
    Apply(first);
    Recorder recorder;
    ASSERT_EQ(run.Undo(), kTransactionDone);
    ASSERT_EQ(recorder.events.size(), 1u);
    ASSERT_EQ(recorder.events[0].size(), 1u);
    EXPECT_EQ(recorder.events[0][0].oldObject, first.Get());
    EXPECT_EQ(recorder.events[0][0].newObject, input.Get());
    EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 0);
    // Redo replaces the input again.
    ASSERT_EQ(run.Redo(), kTransactionDone);
    ASSERT_EQ(recorder.events.size(), 2u);
    ASSERT_EQ(recorder.events[1].size(), 1u);
    EXPECT_EQ(recorder.events[1][0].oldObject, input.Get());
    EXPECT_EQ(recorder.events[1][0].newObject, first.Get());
}

TEST(TransactionDispatch, ModificationReferencesPairBySerialNumber) {
    // Previous step modified objects 1 and 2; this one has inputs 2 and 3: 1 returns to its state
    // before, 2 is modified again, 3 for the first time.
    CommandRun<PlainModellingOperator> run(26);
    const KAM_FeatureList previousReferences = Features({1, 2});
    const KAM_FeatureList oldResults = Features({101, 102});
    const KAM_FeatureList inputs = Features({2, 3});
    const KAM_FeatureList newResults = Features({202, 203});
    KAM_Array<int> previousIds, inputIds;
    previousIds.Append(1);
    previousIds.Append(2);
    inputIds.Append(2);
    inputIds.Append(3);
    KAM_FeatureList references;
    Recorder recorder;
    EXPECT_TRUE(run.manager->SetModificationReferences(newResults, oldResults, previousIds, inputIds,
                                                       previousReferences, inputs, references, true));
    ASSERT_EQ(recorder.events.size(), 1u);
    const std::vector<Entry>& e = recorder.events[0];
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].oldObject, oldResults[0].Get());
    EXPECT_EQ(e[0].newObject, previousReferences[0].Get());
    EXPECT_EQ(e[1].oldObject, oldResults[1].Get());
    EXPECT_EQ(e[1].newObject, newResults[0].Get());
    EXPECT_EQ(e[2].oldObject, inputs[1].Get());
    EXPECT_EQ(e[2].newObject, newResults[1].Get());
    ASSERT_EQ(references.GetCount(), 2);
    EXPECT_EQ(references[0].Get(), inputs[0].Get());
    EXPECT_EQ(references[1].Get(), inputs[1].Get());

    // Equal ids: the previous references stand, nothing is announced here.
    KAM_FeatureList kept;
    EXPECT_FALSE(run.manager->SetModificationReferences(newResults, oldResults, previousIds, previousIds,
                                                        previousReferences, inputs, kept, true));
    EXPECT_EQ(recorder.events.size(), 1u);
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(kept[0].Get(), previousReferences[0].Get());
}

}  // namespace
