// KAM_Thread: a worker thread whose Run reads a stop request between steps.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/windows/win_handle.h"

// A worker thread: Start runs Run on a new operating-system thread. Run reads the stop request between its
// steps and returns when it is set. The object must outlive its thread: owners stop it with wait, or wait
// for the handle themselves, before they delete it.
class KAM_Thread {
public:
    KAM_Thread() = default;
    KAM_Thread(const KAM_Thread&) = delete;
    KAM_Thread& operator=(const KAM_Thread&) = delete;
    // Closes the handle; the thread is neither stopped nor waited for.
    virtual ~KAM_Thread();

    // Sets the stop request; with wait, also waits for the thread to end and closes and clears its handle.
    virtual void Stop(bool wait);
    // The thread's body; the result is not used.
    virtual int Run() = 0;

    // Clears the stop request, starts the thread at the priority field and returns its handle; null when no
    // thread could be created. While an earlier start still runs, nothing is started and its handle is
    // returned, so that one object never runs two bodies at once.
    HANDLE Start();
    // False without a handle or when the exit code cannot be read.
    bool IsRunning() const;

    bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    HANDLE GetHandle() const { return m_handle; }
    int GetPriority() const { return m_priority; }
    // Takes effect at the next start.
    void SetPriority(int priority) { m_priority = priority; }

private:
    static DWORD Entry(void* self);

    HANDLE m_handle = nullptr;
    std::atomic<bool> m_stopRequested{false};
    // Held by Start until the handle is stored; the new thread takes it before Run, so Run sees the handle.
    std::mutex m_starting;

protected:
    int m_priority = -1;  // THREAD_PRIORITY_BELOW_NORMAL unless the subclass sets another
};
