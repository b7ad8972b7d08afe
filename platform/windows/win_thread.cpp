// The Win32 stand-in's threads: creation, exit codes, priorities, ids and Sleep.
#include "platform/windows/win_thread.h"
#include "platform/windows/win_time.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/windows/win_kernel_object.h"

namespace {

class ThreadObject final : public kam_win::KernelObject {
public:
    explicit ThreadObject(DWORD id) : m_id(id) {}
    bool IsSignalledFor(DWORD) const override { return m_ended; }

    const DWORD m_id;
    bool m_ended = false;
    DWORD m_result = STILL_ACTIVE;  // what the body returned; the exit code once the thread is over
    DWORD m_exitCode = STILL_ACTIVE;
    int m_priority = THREAD_PRIORITY_NORMAL;
};

std::shared_ptr<ThreadObject> FindThread(const std::unique_lock<std::mutex>& lock, HANDLE handle) {
    return std::dynamic_pointer_cast<ThreadObject>(kam_win::FindHandle(lock, handle));
}

bool IsPriorityLevel(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL: return true;
        default: return false;
    }
}

// The creations still allowed by WinFailCreateThreadAfter; negative while the hook is off.
std::atomic<int> g_creationsLeft{-1};

// False when the hook refuses this creation; takes one of the allowed ones otherwise.
bool CreationAllowed() {
    int left = g_creationsLeft.load(std::memory_order_acquire);
    while (left >= 0) {
        if (left == 0) return false;
        if (g_creationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) return true;
    }
    return true;
}

// Every thread made, in creation order, for the host's wait; under the kernel lock.
std::vector<std::weak_ptr<ThreadObject>>& Created() {
    static std::vector<std::weak_ptr<ThreadObject>> threads;
    return threads;
}

}  // namespace

DWORD WinThreadsCreated() {
    auto lock = kam_win::LockKernel();
    return static_cast<DWORD>(Created().size());
}

BOOL WinWaitForThreadsFrom(DWORD created, DWORD timeoutMilliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        bool running = false;
        {
            auto lock = kam_win::LockKernel();
            const std::vector<std::weak_ptr<ThreadObject>>& threads = Created();
            for (size_t i = created; i < threads.size() && !running; ++i) {
                const std::shared_ptr<ThreadObject> t = threads[i].lock();
                running = t && !t->m_ended;
            }
        }
        if (!running) return TRUE;
        if (std::chrono::steady_clock::now() >= until) return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void WinFailCreateThreadAfter(int successes) {
    g_creationsLeft.store(successes < 0 ? -1 : successes, std::memory_order_release);
}

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, void* parameter, DWORD creationFlags,
                    DWORD* threadId) {
    if (!start || (creationFlags & CREATE_SUSPENDED)) return nullptr;
    if (!CreationAllowed()) return nullptr;
    auto object = std::make_shared<ThreadObject>(kam_win::NewThreadId());
    HANDLE handle;
    {
        auto lock = kam_win::LockKernel();
        handle = kam_win::InsertHandle(lock, object);
        Created().push_back(object);
    }
    try {
        // Detached: a handle can be closed while the thread runs, and nobody joins on Windows.
        // The handle is signalled last, once the body's per-thread objects are destroyed: a thread
        // whose handle is signalled runs none of its code any more.
        std::thread([object, start, parameter] {
            kam_win::BindCurrentThreadId(object->m_id, [object](const std::unique_lock<std::mutex>&) {
                object->m_exitCode = object->m_result;
                object->m_ended = true;
            });
            object->m_result = start(parameter);  // read only by this thread, as it ends
        }).detach();
    } catch (const std::system_error&) {
        auto lock = kam_win::LockKernel();
        kam_win::EraseHandle(lock, handle);
        return nullptr;
    }
    if (threadId) *threadId = object->m_id;
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto lock = kam_win::LockKernel();
    auto object = FindThread(lock, thread);
    if (!object || !exitCode) return FALSE;
    *exitCode = object->m_exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (!IsPriorityLevel(priority)) return FALSE;
    auto lock = kam_win::LockKernel();
    auto object = FindThread(lock, thread);
    if (!object) return FALSE;
    object->m_priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto lock = kam_win::LockKernel();
    auto object = FindThread(lock, thread);
    return object ? object->m_priority : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD GetCurrentThreadId() { return kam_win::CurrentThreadId(); }

DWORD GetThreadId(HANDLE thread) {
    auto lock = kam_win::LockKernel();
    auto object = FindThread(lock, thread);
    return object ? object->m_id : 0;
}

void Sleep(DWORD milliseconds) {
    // The UI thread's sleep is virtual time: a waiting poll costs nothing in a test run. It still
    // yields, so that a loop waiting on a worker lets the worker run.
    if (milliseconds == 0 || WinSleepOnVirtualClock(milliseconds))
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
