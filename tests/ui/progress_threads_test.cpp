// The progress display under a worker: the worker only changes the record, the dialog shows each
// change on its own thread, and a Stop click there reaches the worker without a race or a deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/ui/progress_fixture.h"
#include "ui/ui_utilities.h"

namespace {

using progress_fixture::ProgressDialog;
using progress_fixture::ProgressTest;

TEST_F(ProgressTest, AWorkerOfTenThousandValuesMeetsAStopClick) {
    ProgressDialog dialog;
    KAM_ThreadProgressInfo_ptr record = Attach(dialog);
    ASSERT_TRUE(record);
    constexpr int kValues = 10000;
    record->SetRange(0, kValues, 1);
    record->SetState(KAM_ThreadProgressInfo::Running);
    std::atomic<int> written{0};
    std::atomic<bool> sawStop{false}, done{false};
    std::thread worker([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 1; i <= kValues && !sawStop; ++i) {
            if (record->GetState() == KAM_ThreadProgressInfo::StopRequested) {
                sawStop = true;
                break;
            }
            record->SetValue(i);
            written = i;
        }
        // All values set before the click: wait for it, as an operator between steps would.
        while (!sawStop && std::chrono::steady_clock::now() < giveUp) {
            if (record->GetState() == KAM_ThreadProgressInfo::StopRequested) sawStop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (sawStop) record->SetState(KAM_ThreadProgressInfo::Stopped);
        done = true;
    });
    while (written < 100) {
        (void)PumpMessages();
        std::this_thread::yield();
    }
    (void)dialog.progress.GetStopButton().SendMessage(BM_CLICK);
    while (!done) {
        (void)PumpMessages();
        std::this_thread::yield();
    }
    worker.join();
    (void)PumpMessages();
    EXPECT_TRUE(sawStop) << "the worker saw state 3";
    const int last = written;
    EXPECT_EQ(record->GetValue(), last);
    EXPECT_EQ(dialog.progress.GetBar().GetPos(), KAM_ProgressBar::NativePosition(last, 0, kValues))
        << "the last value shown is the worker's last";
    EXPECT_FALSE(dialog.progress.BarShown()) << "stopped: the bar is hidden";
    dialog.Detach();
}

}  // namespace
