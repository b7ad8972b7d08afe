// The table of open runs' results: one entry per run, reads that leave out a run, removal.
#include <gtest/gtest.h>

#include "document/events/tmp_cmd_results.h"
#include "document/model/geo_feature_obj.h"

namespace {

KAM_FeatureList Fresh(int count) {
    KAM_FeatureList list;
    for (int i = 0; i < count; ++i) list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_GeoFeatureObj));
    return list;
}

// Each case leaves the table as it found it.
TEST(TmpCmdResults, OneEntryPerRunHoldingTheLastList) {
    const KAM_FeatureList first = Fresh(2), second = Fresh(1);
    KAM_TmpCmdResults::SetResults(901, first);
    KAM_TmpCmdResults::SetResults(901, second);
    KAM_FeatureList all;
    KAM_TmpCmdResults::GetResults(-1, all);
    ASSERT_EQ(all.GetCount(), 1);
    EXPECT_EQ(all[0].Get(), second[0].Get());

    KAM_TmpCmdResults::SetResults(901, KAM_FeatureList());  // an empty list keeps the entry
    KAM_TmpCmdResults::SetResults(902, first);
    all.SetCount(0);
    KAM_TmpCmdResults::GetResults(-1, all);
    EXPECT_EQ(all.GetCount(), 2);
    KAM_TmpCmdResults::RemoveResults(901);
    KAM_TmpCmdResults::RemoveResults(902);
}

TEST(TmpCmdResults, ReadsLeaveOutTheAskingRunAndAppend) {
    const KAM_FeatureList a = Fresh(1), b = Fresh(2);
    KAM_TmpCmdResults::SetResults(911, a);
    KAM_TmpCmdResults::SetResults(912, b);
    KAM_FeatureList out = Fresh(1);  // appended to, not emptied
    KAM_TmpCmdResults::GetResults(911, out);
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[1].Get(), b[0].Get());
    EXPECT_EQ(out[2].Get(), b[1].Get());

    KAM_TmpCmdResults::RemoveResults(912);
    KAM_FeatureList only;
    KAM_TmpCmdResults::GetResults(911, only);
    EXPECT_EQ(only.GetCount(), 0);  // the only entry is the asking run's
    KAM_TmpCmdResults::GetResults(-1, only);
    EXPECT_EQ(only.GetCount(), 1);

    KAM_TmpCmdResults::RemoveResults(4242);  // no entry: nothing changes
    only.SetCount(0);
    KAM_TmpCmdResults::GetResults(-1, only);
    EXPECT_EQ(only.GetCount(), 1);
    KAM_TmpCmdResults::RemoveResults(911);
    only.SetCount(0);
    KAM_TmpCmdResults::GetResults(-1, only);
    EXPECT_EQ(only.GetCount(), 0);
}

}  // namespace
