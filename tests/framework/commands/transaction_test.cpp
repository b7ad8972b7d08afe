// Transactions: the state of a new one, step identity, the parameter snapshot and the reference serials.
#include <gtest/gtest.h>

#include "framework/commands/transaction.h"
#include "tests/support/command_fixtures.h"

using namespace command_fixture;

namespace {

KAM_Transaction_ptr Make(const char* name, int step, int runId) {
    KAM_Transaction_ptr t = KAM_Transaction_ptr::Adopt(new KAM_Transaction(name));
    t->SetStep(step);
    t->SetRunId(runId);
    return t;
}

TEST(Transaction, NewOneHasNoStepRunSnapshotOrLists) {
    KAM_Transaction_ptr t = KAM_Transaction_ptr::Adopt(new KAM_Transaction("Apply"));
    EXPECT_STREQ(t->GetName().c_str(), "Apply");
    EXPECT_EQ(t->GetState(), KAM_Transaction::kStateNew);
    EXPECT_EQ(t->GetStep(), -1);
    EXPECT_EQ(t->GetRunId(), -1);
    EXPECT_TRUE(t->GetParameterSnapshot().IsEmpty());
    EXPECT_EQ(t->GetResults().GetCount(), 0);
    EXPECT_EQ(t->GetReferences().GetCount(), 0);
    EXPECT_EQ(t->GetInputRecords().GetCount(), 0);
    EXPECT_TRUE(t->IsKindOf("KAM_Transaction"));
    EXPECT_TRUE(t->IsKindOf("KAM_BaseUnknown"));
}

TEST(Transaction, SameStepNeedsStepAndRun) {
    struct Case {
        int stepA, runA, stepB, runB;
        bool same;
    } cases[] = {
        {1, 1, 1, 1, true},
        {1, 1, 1, 2, false},  // equal step, other run
        {1, 1, 2, 1, false},
        {-1, -1, -1, -1, true},
    };
    for (const Case& c : cases) {
        KAM_Transaction_ptr a = Make("a", c.stepA, c.runA);
        KAM_Transaction_ptr b = Make("b", c.stepB, c.runB);
        EXPECT_EQ(a->IsSameStep(*b), c.same) << c.stepA << "/" << c.runA << " vs " << c.stepB << "/" << c.runB;
        EXPECT_EQ(a->IsDifferentStep(*b), !c.same);
    }
}

TEST(Transaction, SnapshotIsADeepCopyAndAnEmptyListKeepsIt) {
    OwnedList owned(OffsetList(2.5));
    KAM_Transaction_ptr t = Make("Apply", 1, 1);
    EXPECT_EQ(t->StoreParameterSnapshot(owned.list), 0);
    owned.list->SetDoubleValue("Distance", 7.0, false);
    KAM_ParameterList_ptr snapshot = t->GetParameterSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_NE(snapshot.Get(), owned.list.Get());
    EXPECT_EQ(snapshot->GetDoubleValue("Distance"), 2.5);

    EXPECT_EQ(t->StoreParameterSnapshot(KAM_ParameterList_ptr()), 0);
    EXPECT_EQ(t->GetParameterSnapshot().Get(), snapshot.Get());

    EXPECT_EQ(t->StoreParameterSnapshot(owned.list), 0);
    EXPECT_EQ(t->GetParameterSnapshot()->GetDoubleValue("Distance"), 7.0);
}

TEST(Transaction, ReferenceSerialsFollowTheReferences) {
    KAM_Transaction_ptr t = Make("Apply", 1, 1);
    KAM_Array<int> ids;
    ids.Append(99);
    t->GetReferenceSerialNumbers(ids);
    EXPECT_EQ(ids.GetCount(), 0);
    t->GetReferences() = Features({5, 3, 5});
    t->GetReferenceSerialNumbers(ids);
    ASSERT_EQ(ids.GetCount(), 3);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 5);
}

}  // namespace
