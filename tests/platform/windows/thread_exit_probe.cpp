// What a plug-in does last before the process ends: starts threads with empty bodies, waits for each,
// closes its handle and returns from main while the ended threads may still be finishing. Run in a loop
// by the thread tests, which expect exit code 0 every time and, under the sanitizers, no report.
// Each body leaves a per-thread object whose destructor takes a while: a handle signalled before it
// is done would let the wait return early, which the probe answers with exit code 5 in any build.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/windows/win_thread.h"

namespace {

std::atomic<int> g_finished{0};

struct Lingering {
    ~Lingering() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_finished.fetch_add(1, std::memory_order_release);
    }
};

DWORD Body(void*) {
    thread_local Lingering lingering;
    (void)&lingering;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    for (int i = 0; i < threads; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, &Body, nullptr, 0, nullptr);
        if (!thread) return 2;
        if (WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0) return 3;
        if (g_finished.load(std::memory_order_acquire) != i + 1) return 5;
        if (!CloseHandle(thread)) return 4;
    }
    return 0;
}
