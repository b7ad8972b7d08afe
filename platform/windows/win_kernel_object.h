// Internal to the Win32 stand-in: the objects behind kernel handles. All their state is guarded by one
// lock, so that a wait on several objects sees and takes them at one moment.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/windows/win_handle.h"

namespace kam_win {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Called with the kernel lock held.
    virtual bool IsSignalledFor(DWORD threadId) const = 0;
    // True when the object was abandoned: a mutex whose owner ended without releasing it.
    virtual bool Acquire(DWORD threadId) {
        (void)threadId;
        return false;
    }
};

std::unique_lock<std::mutex> LockKernel();
// Wakes every waiter; the kernel lock must be held.
void SignalKernelChange(const std::unique_lock<std::mutex>& lock);

// With the kernel lock held.
HANDLE InsertHandle(const std::unique_lock<std::mutex>& lock, std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(const std::unique_lock<std::mutex>& lock, HANDLE handle);
bool EraseHandle(const std::unique_lock<std::mutex>& lock, HANDLE handle);

// The id of the calling thread, given on first use.
DWORD CurrentThreadId();
DWORD NewThreadId();
// Gives the calling thread that id. When the thread ends, after its other per-thread objects are
// destroyed, ended runs with the kernel lock held and the waiters are woken.
void BindCurrentThreadId(DWORD id, std::function<void(const std::unique_lock<std::mutex>&)> ended = {});
// Whether the thread of that id has been given its id and not yet ended. Takes no kernel lock, so it
// may be called with it held.
bool IsThreadAlive(DWORD id);

}  // namespace kam_win
