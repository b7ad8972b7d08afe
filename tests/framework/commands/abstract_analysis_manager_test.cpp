// The analysis manager the framework reaches: "no analyses" until one is installed.
#include <gtest/gtest.h>

#include "framework/commands/abstract_analysis_manager.h"
#include "framework/commands/transaction.h"

namespace {

class CountingManager : public KAM_Abstract_AnalysisManager {
public:
    void RemoveByRunId(int runId) override { removed = runId; }
    void UpdateEmbeddedAnalysesOfRun(int runId, const KAM_Transaction_ptr&) override { updatedRun = runId; }
    int removed = 0;
    int updatedRun = 0;
};

TEST(AnalysisManager, AnswersNoAnalysesUntilOneIsInstalledAndAfterItIsRemoved) {
    KAM_Abstract_AnalysisManager_ptr none = GetAnalysisManager();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->FindById(1).IsEmpty());
    EXPECT_TRUE(none->FindById(-1).IsEmpty());
    none->RemoveByRunId(3);
    none->UpdateEmbeddedAnalysis(-1, 2, KAM_Transaction_ptr());
    none->UpdateForChangedFeatures(KAM_ObjectArray<KAM_FeatureModificationInfo>());

    CountingManager* counting = new CountingManager;
    SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr::Adopt(counting));
    GetAnalysisManager()->RemoveByRunId(4);
    GetAnalysisManager()->UpdateEmbeddedAnalysesOfRun(5, KAM_Transaction_ptr());
    EXPECT_EQ(counting->removed, 4);
    EXPECT_EQ(counting->updatedRun, 5);

    SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
    EXPECT_EQ(GetAnalysisManager().Get(), none.Get());
}

}  // namespace
