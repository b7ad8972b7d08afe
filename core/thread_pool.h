// The process's worker count for the fork-join runs of the analyses.
#pragma once

#include <atomic>

namespace KAM {
namespace Concurrency {

// 0 until the first user fills it; then min(processors, 32), kept while the plug-in is loaded, so that a
// later change of the processor affinity does not change it. 32 keeps one wait under the 64-handle limit.
extern std::atomic<int> CachedWorkerCount;

// Fills the count from the system's processor count when it is still 0, and answers it.
int FillCachedWorkerCount();

}  // namespace Concurrency
}  // namespace KAM
