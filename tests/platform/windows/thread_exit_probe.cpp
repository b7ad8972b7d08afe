// What a plug-in does last before the process ends: starts threads with empty bodies, waits for each,
// closes its handle and returns from main while the ended threads may still be finishing. Run in a loop
// by the thread tests, which expect exit code 0 every time and, under the sanitizers, no report.
#include <cstdlib>

#include "platform/windows/win_thread.h"

namespace {
DWORD Empty(void*) { return 0; }
}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    for (int i = 0; i < threads; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, &Empty, nullptr, 0, nullptr);
        if (!thread) return 2;
        if (WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0) return 3;
        if (!CloseHandle(thread)) return 4;
    }
    return 0;
}
