// CreateMutexW and ReleaseMutex: the stand-in's recursive, thread-owned mutex.
#include "platform/windows/win_mutex.h"

#include <cstdint>

#include "platform/windows/win_kernel_object.h"

namespace {

class MutexObject final : public kam_win::KernelObject {
public:
    bool IsSignalledFor(DWORD threadId) const override {
        return m_count == 0 || m_owner == threadId || !kam_win::IsThreadAlive(m_owner);
    }
    // An owner that ended without releasing abandons the mutex: the next waiter takes it afresh.
    bool Acquire(DWORD threadId) override {
        const bool abandoned = m_count > 0 && m_owner != threadId;
        if (abandoned) m_count = 0;
        m_owner = threadId;
        ++m_count;
        return abandoned;
    }

    DWORD m_owner = 0;
    std::uint64_t m_count = 0;  // acquisitions by the owner not yet released
};

}  // namespace

HANDLE CreateMutexW(void*, BOOL initialOwner, const wchar_t* name) {
    if (name) return nullptr;
    auto object = std::make_shared<MutexObject>();
    if (initialOwner) (void)object->Acquire(kam_win::CurrentThreadId());  // a new mutex is never abandoned
    auto lock = kam_win::LockKernel();
    return kam_win::InsertHandle(lock, std::move(object));
}

BOOL ReleaseMutex(HANDLE mutex) {
    const DWORD self = kam_win::CurrentThreadId();
    auto lock = kam_win::LockKernel();
    auto object = std::dynamic_pointer_cast<MutexObject>(kam_win::FindHandle(lock, mutex));
    if (!object || object->m_count == 0 || object->m_owner != self) return FALSE;
    if (--object->m_count == 0) {
        object->m_owner = 0;
        kam_win::SignalKernelChange(lock);
    }
    return TRUE;
}
