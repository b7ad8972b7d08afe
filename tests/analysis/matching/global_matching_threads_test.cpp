// The global matching's worker under a user interface: the worker only changes the progress record,
// the state changes reach the user-interface thread as posted messages, and a stop asked there while
// the worker reports ends the run in state 4 with the pairs found so far, without a deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "analysis/matching/global_matching_analysis_definition_impl.h"
#include "analysis/matching/global_matching_progress_relay.h"
#include "tests/analysis/matching/global_matching_fixtures.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/win_thread.h"

namespace {

namespace gm = global_matching_fixtures;
using Clock = std::chrono::steady_clock;

// Dispatches the messages posted to this thread's windows.
void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&msg);
}

// An n x n grid of unit patches, every inner side shared by two of them.
KAM_FeatureList Grid(int n) {
    KAM_FeatureList set;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            set.Append(gm::Wrap(gm::Patch({double(i), double(j), 0}, {i + 1.0, double(j), 0}, {double(i), j + 1.0, 0},
                                          {i + 1.0, j + 1.0, 0})));
    return set;
}

struct UiRun {
    KAM_GlobalMatchingAnalysisDefinitionImpl_ptr impl =
        KAM_GlobalMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinitionImpl);
    KAM_ThreadProgressInfo_ptr record =
        KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation"));
    std::vector<int> states;
    bool offThread = false;
    const DWORD ui = GetCurrentThreadId();
    KAM_GlobalMatchingProgressRelay relay{[this](const KAM_GlobalMatchingProgressRelay::Change& c) {
        offThread = offThread || GetCurrentThreadId() != ui;
        if (c.code == KAM_ProgressInfoEvent::StateChanged) states.push_back(c.state);
    }};
    UiRun() {
        impl->SetProgress(record);
        relay.Attach(record);
    }
    ~UiRun() { relay.Detach(); }
    bool Ended() const { return !states.empty() && states.back() >= KAM_ThreadProgressInfo::Stopped; }
    // Pumps until the handler saw an end state; false after the time.
    bool PumpUntilEnded(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!Ended() && Clock::now() < until) {
            PumpMessages();
            std::this_thread::yield();
        }
        return Ended();
    }
};

}  // namespace

TEST(GlobalMatchingThreads, AFinishedRunIsHandledOnTheUserInterfaceThread) {
    UiRun run;
    run.impl->m_matchingTolerance = 0.01;
    ASSERT_TRUE(run.impl->StartEdgePairing(Grid(4)));
    ASSERT_TRUE(run.PumpUntilEnded(20.0));
    (void)run.impl->StopAndJoin();
    EXPECT_FALSE(run.offThread);
    EXPECT_EQ(run.states.back(), KAM_ThreadProgressInfo::Finished);
    // 4 x 4 patches share 2 * 4 * 3 inner sides.
    EXPECT_EQ(run.impl->Pairs().GetCount(), 24);
    for (const KAM_ON_SurfaceMatchingDiagBase_ptr& p : run.impl->Pairs()) EXPECT_LT(p->PositionExtrema().maximum, 1e-9);
}

TEST(GlobalMatchingThreads, AStopDuringTheEdgePhaseWhileTheWorkerReportsEndsStoppedWithThePairsKept) {
    UiRun run;
    run.impl->m_matchingTolerance = 0.01;
    ASSERT_TRUE(run.impl->StartEdgePairing(Grid(24)));
    const auto until = Clock::now() + std::chrono::seconds(20);
    bool asked = false;
    while (!asked && Clock::now() < until) {
        PumpMessages();
        if (run.record->GetText() == KAM_WString(L"Analyzing Edge Neighborhood") &&
            run.record->GetState() == KAM_ThreadProgressInfo::Running) {
            // What the progress widget's Stop button writes, while the worker keeps publishing.
            run.record->SetState(KAM_ThreadProgressInfo::StopRequested);
            asked = true;
        }
        std::this_thread::yield();
    }
    ASSERT_TRUE(asked) << "the edge phase was seen";
    ASSERT_TRUE(run.PumpUntilEnded(10.0)) << "no deadlock: the end state arrived";
    (void)run.impl->StopAndJoin();
    EXPECT_FALSE(run.offThread);
    EXPECT_EQ(run.states.back(), KAM_ThreadProgressInfo::Stopped);
    EXPECT_LT(run.record->GetValue(), 0.4) << "no phase after the second ran";
    EXPECT_LT(run.impl->Pairs().GetCount(), 2 * 24 * 23);
}
