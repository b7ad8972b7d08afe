#include "core/thread_pool.h"

#include "platform/windows/win_system_info.h"

namespace KAM {
namespace Concurrency {

std::atomic<int> CachedWorkerCount{0};

int FillCachedWorkerCount() {
    int count = CachedWorkerCount.load(std::memory_order_acquire);
    if (count != 0) return count;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const unsigned processors = info.dwNumberOfProcessors;
    const int filled = processors < 32u ? static_cast<int>(processors) : 32;
    // Two first users racing store the same value; the first store wins either way.
    int expected = 0;
    CachedWorkerCount.compare_exchange_strong(expected, filled, std::memory_order_acq_rel);
    return CachedWorkerCount.load(std::memory_order_acquire);
}

}  // namespace Concurrency
}  // namespace KAM
