// The process's worker count and the fork-join pool of the analyses' parallel runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/array.h"
#include "core/thread.h"

namespace KAM {
namespace Concurrency {

// 0 until the first user fills it; then min(processors, 32), kept while the plug-in is loaded, so that a
// later change of the processor affinity does not change it. 32 keeps one wait under the 64-handle limit.
extern std::atomic<int> CachedWorkerCount;

// Fills the count from the system's processor count when it is still 0, and answers it.
int FillCachedWorkerCount();

// Runs a list of independent items on threads made for the one run and returns when every item has run.
// The caller sets the thread count (from CachedWorkerCount) right before each run.
class ThreadPool {
public:
    // One unit of work. The pool never owns items: the caller deletes them after the run.
    class WorkItem {
    public:
        virtual ~WorkItem() = default;
        virtual void Run() = 0;
    };
    using WorkList = KAM_Array<WorkItem*>;

    // What the workers of one run share; the mutex guards only the next index.
    struct WorkQueue {
        HANDLE mutex = nullptr;
        uint64_t nextIndex = 0;
        const WorkList* items = nullptr;  // read-only during the run

        void CloseMutex();
        // The next item, or null when the list is drained (or the mutex cannot be taken).
        WorkItem* Take();
    };

    // A worker drains the queue: it takes items in list order until none is left.
    class WorkerThread : public KAM_Thread {
    public:
        explicit WorkerThread(WorkQueue* queue);
        int Run() override;

    private:
        WorkQueue* m_queue;
    };

    // Every item exactly once, up to the thread count at the same time; returns when all workers have
    // ended. When no worker thread can be made (or no mutex), the calling thread runs the items in
    // order, so that a run never ends with items left. Counts below 1 count as 1; above the 64 handles
    // that one wait takes, as 64.
    void Run(const WorkList& items) const;

    int threadCount = 1;
};

}  // namespace Concurrency
}  // namespace KAM
