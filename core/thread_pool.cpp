#include "core/thread_pool.h"

#include <memory>
#include <vector>

#include "platform/windows/win_mutex.h"
#include "platform/windows/win_system_info.h"
#include "platform/windows/win_thread.h"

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

void ThreadPool::WorkQueue::CloseMutex() {
    if (mutex) CloseHandle(mutex);
    mutex = nullptr;
}

ThreadPool::WorkItem* ThreadPool::WorkQueue::Take() {
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED_0) return nullptr;
    WorkItem* item = nullptr;
    if (nextIndex < static_cast<uint64_t>(items->GetCount())) item = (*items)[static_cast<int>(nextIndex++)];
    ReleaseMutex(mutex);
    return item;
}

ThreadPool::WorkerThread::WorkerThread(WorkQueue* queue) : m_queue(queue) { m_priority = THREAD_PRIORITY_BELOW_NORMAL; }

int ThreadPool::WorkerThread::Run() {
    while (WorkItem* item = m_queue->Take()) item->Run();
    return 0;
}

void ThreadPool::Run(const WorkList& items) const {
    const int n = threadCount < 1                           ? 1
                  : threadCount > int(MAXIMUM_WAIT_OBJECTS) ? int(MAXIMUM_WAIT_OBJECTS)
                                                            : threadCount;
    WorkQueue queue;
    queue.mutex = CreateMutexW(nullptr, FALSE, nullptr);
    queue.items = &items;
    std::vector<std::unique_ptr<WorkerThread>> workers;
    std::vector<HANDLE> handles;
    // The created workers read the queue on this stack: every way out waits for them first.
    auto waitForWorkers = [&] {
        if (handles.empty()) return;
        if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE) == WAIT_FAILED)
            for (HANDLE h : handles) WaitForSingleObject(h, INFINITE);
    };
    if (queue.mutex) {
        try {
            workers.reserve(static_cast<std::size_t>(n));
            handles.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                auto worker = std::make_unique<WorkerThread>(&queue);
                HANDLE handle = worker->Start();
                // A worker whose thread could not be made contributes nothing and is not waited for.
                if (!handle) continue;
                handles.push_back(handle);
                workers.push_back(std::move(worker));
            }
        } catch (...) {
            waitForWorkers();
            workers.clear();
            queue.CloseMutex();
            throw;
        }
        waitForWorkers();
        // What no worker took (none could be made, or their waits on the mutex failed) runs here, in
        // list order; after a normal run nothing is left.
        while (WorkItem* item = queue.Take()) item->Run();
    } else {
        for (WorkItem* item : items) item->Run();
    }
    workers.clear();  // each closes its thread handle
    queue.CloseMutex();
}

}  // namespace Concurrency
}  // namespace KAM
