// Tests of the cached worker count: its cap and that it is filled once.
#include "core/thread_pool.h"

#include <gtest/gtest.h>

#include "platform/windows/win_system_info.h"

namespace {

TEST(CachedWorkerCount, CappedAtThirtyTwoAndFilledOnce) {
    struct Case {
        int processors;
        int expected;
    };
    for (const Case c : {Case{64, 32}, Case{33, 32}, Case{32, 32}, Case{4, 4}, Case{1, 1}}) {
        WinResetSystemProbes(c.processors);
        KAM::Concurrency::CachedWorkerCount.store(0);
        EXPECT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.expected) << c.processors;
        EXPECT_EQ(KAM::Concurrency::CachedWorkerCount.load(), c.expected);
        // A later change of the machine's processors does not change the filled count.
        WinResetSystemProbes(c.processors == 1 ? 2 : 1);
        EXPECT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.expected) << c.processors;
    }
    WinResetSystemProbes(4);
    KAM::Concurrency::CachedWorkerCount.store(0);
}

}  // namespace
