// The Win32 stand-in's handle table, CloseHandle and the waits on one or several objects.
#include "platform/windows/win_handle.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/windows/win_kernel_object.h"

namespace kam_win {
namespace {

struct Kernel {
    std::mutex lock;
    std::condition_variable changed;
    int waiters = 0;
    // Handle values are never reused, so a stale handle fails instead of reaching another object.
    std::uintptr_t nextHandle = 0x100;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> handles;
};

// The kernel and the live-thread set are never destroyed: a thread made by CreateThread ends on its
// own, and may still be ending, and reach them, after the main thread's exit handlers have run.
Kernel& TheKernel() {
    static Kernel* const kernel = new Kernel;
    return *kernel;
}

std::atomic<DWORD> g_nextThreadId{0x1000};
thread_local DWORD t_threadId = 0;

// The ids of the threads that hold one. Its own lock, taken after the kernel lock and never before it.
struct LiveThreads {
    std::mutex lock;
    std::unordered_set<DWORD> ids;
};

LiveThreads& TheLiveThreads() {
    static LiveThreads* const live = new LiveThreads;
    return *live;
}

// Ends the calling thread's life in the table, runs what ends with it (a thread handle is signalled),
// and wakes the waiters: a mutex it owned is now abandoned. Made on the thread's first use of its id,
// which for a thread of CreateThread is before its body runs, so that it is destroyed after every
// per-thread object the body made: a waiter on the handle sees a thread that is over.
struct ThreadLife {
    DWORD id = 0;
    std::function<void(const std::unique_lock<std::mutex>&)> ended;
    ~ThreadLife() {
        if (id == 0) return;
        {
            LiveThreads& live = TheLiveThreads();
            const std::lock_guard<std::mutex> guard(live.lock);
            live.ids.erase(id);
        }
        auto lock = LockKernel();
        if (ended) ended(lock);
        SignalKernelChange(lock);
    }
};
thread_local ThreadLife t_life;

void SetCurrentThreadId(DWORD id) {
    LiveThreads& live = TheLiveThreads();
    const std::lock_guard<std::mutex> guard(live.lock);
    if (t_life.id != 0) live.ids.erase(t_life.id);
    t_threadId = id;
    t_life.id = id;
    live.ids.insert(id);
}

}  // namespace

std::unique_lock<std::mutex> LockKernel() { return std::unique_lock<std::mutex>(TheKernel().lock); }

void SignalKernelChange(const std::unique_lock<std::mutex>&) {
    Kernel& k = TheKernel();
    if (k.waiters > 0) k.changed.notify_all();
}

HANDLE InsertHandle(const std::unique_lock<std::mutex>&, std::shared_ptr<KernelObject> object) {
    Kernel& k = TheKernel();
    std::uintptr_t value = k.nextHandle;
    k.nextHandle += 4;
    k.handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(const std::unique_lock<std::mutex>&, HANDLE handle) {
    Kernel& k = TheKernel();
    auto it = k.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == k.handles.end() ? nullptr : it->second;
}

bool EraseHandle(const std::unique_lock<std::mutex>&, HANDLE handle) {
    return TheKernel().handles.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

DWORD NewThreadId() { return g_nextThreadId.fetch_add(4, std::memory_order_relaxed); }

void BindCurrentThreadId(DWORD id, std::function<void(const std::unique_lock<std::mutex>&)> ended) {
    SetCurrentThreadId(id);
    t_life.ended = std::move(ended);
}

DWORD CurrentThreadId() {
    if (t_threadId == 0) SetCurrentThreadId(NewThreadId());
    return t_threadId;
}

bool IsThreadAlive(DWORD id) {
    LiveThreads& live = TheLiveThreads();
    const std::lock_guard<std::mutex> guard(live.lock);
    return live.ids.count(id) > 0;
}

}  // namespace kam_win

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<kam_win::KernelObject> last;  // an object dies outside the kernel lock
    auto lock = kam_win::LockKernel();
    last = kam_win::FindHandle(lock, handle);
    return kam_win::EraseHandle(lock, handle) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, TRUE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return WAIT_FAILED;
    const DWORD self = kam_win::CurrentThreadId();
    std::shared_ptr<kam_win::KernelObject> objects[MAXIMUM_WAIT_OBJECTS];

    auto lock = kam_win::LockKernel();
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = kam_win::FindHandle(lock, handles[i]);
        if (!objects[i]) return WAIT_FAILED;
        for (DWORD j = 0; j < i; ++j)
            if (objects[j] == objects[i]) return WAIT_FAILED;
    }

    using Clock = std::chrono::steady_clock;
    const bool bounded = milliseconds != INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? milliseconds : 0);
    kam_win::Kernel& kernel = kam_win::TheKernel();
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (DWORD i = 0; i < count && all; ++i) all = objects[i]->IsSignalledFor(self);
            if (all) {
                bool abandoned = false;
                for (DWORD i = 0; i < count; ++i) abandoned = objects[i]->Acquire(self) || abandoned;
                return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignalledFor(self))
                    return (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            }
        }
        if (bounded && Clock::now() >= deadline) return WAIT_TIMEOUT;
        ++kernel.waiters;
        if (bounded)
            kernel.changed.wait_until(lock, deadline);
        else
            kernel.changed.wait(lock);
        --kernel.waiters;
    }
}
