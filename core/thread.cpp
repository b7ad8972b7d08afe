// KAM_Thread: starting, stopping and waiting for the worker thread.
#include "core/thread.h"

#include "platform/windows/win_thread.h"

KAM_Thread::~KAM_Thread() {
    if (m_handle) CloseHandle(m_handle);
}

void KAM_Thread::Stop(bool wait) {
    m_stopRequested.store(true, std::memory_order_release);
    if (wait && m_handle) {
        WaitForSingleObject(m_handle, INFINITE);
        CloseHandle(m_handle);
        m_handle = nullptr;
    }
}

HANDLE KAM_Thread::Start() {
    if (IsRunning()) return m_handle;
    if (m_handle) {
        CloseHandle(m_handle);
        m_handle = nullptr;
    }
    m_stopRequested.store(false, std::memory_order_release);
    const std::lock_guard<std::mutex> publishing(m_starting);
    m_handle = CreateThread(nullptr, 0, &KAM_Thread::Entry, this, 0, nullptr);
    if (m_handle) SetThreadPriority(m_handle, m_priority);
    return m_handle;
}

bool KAM_Thread::IsRunning() const {
    DWORD code = 0;
    return m_handle && GetExitCodeThread(m_handle, &code) && code == STILL_ACTIVE;
}

DWORD KAM_Thread::Entry(void* self) {
    KAM_Thread* thread = static_cast<KAM_Thread*>(self);
    { const std::lock_guard<std::mutex> published(thread->m_starting); }
    thread->Run();
    return 0;
}
