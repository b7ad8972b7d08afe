// GetAsyncKeyState of the Win32 stand-in over a key table the host or tests set, and key holds that
// end on the virtual clock.
#include "platform/windows/win_keyboard.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/windows/win_time.h"

namespace {

// The keyboard of the machine: one flag per virtual key, read from any thread.
std::atomic<bool> g_keyDown[256];

// Holds: the clock time each held key is let go at; the keys let go and not yet taken.
struct Holds {
    std::mutex lock;
    long long releaseAt[256];
    int pending = 0;
    std::deque<int> released;
    Holds() {
        for (long long& r : releaseAt) r = -1;
    }
};
Holds& TheHolds() {
    static Holds* holds = new Holds;  // never freed: read by threads still running at exit
    return *holds;
}
std::atomic<int> g_pendingHolds{0};

bool IsDown(int key) { return key >= 0 && key < 256 && g_keyDown[key].load(std::memory_order_relaxed); }

// With the lock held.
void EndHold(Holds& h, int key) {
    if (h.releaseAt[key] < 0) return;
    h.releaseAt[key] = -1;
    --h.pending;
    g_pendingHolds.store(h.pending);
}

void ReleaseDue() {
    if (g_pendingHolds.load() == 0) return;
    Holds& h = TheHolds();
    std::lock_guard<std::mutex> hold(h.lock);
    const long long now = WinClock();
    for (int key = 0; key < 256; ++key)
        if (h.releaseAt[key] >= 0 && now >= h.releaseAt[key]) {
            EndHold(h, key);
            g_keyDown[key].store(false, std::memory_order_relaxed);
            h.released.push_back(key);
        }
}

}  // namespace

bool WinIsKeyDown(int virtualKey) {
    bool down = IsDown(virtualKey);
    if (virtualKey == VK_SHIFT) down = down || IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT);
    if (virtualKey == VK_CONTROL) down = down || IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL);
    if (virtualKey == VK_MENU) down = down || IsDown(VK_LMENU) || IsDown(VK_RMENU);
    return down;
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (g_pendingHolds.load() > 0) {
        (void)WinSleepOnVirtualClock(1);  // moves only the virtual clock, only on its own thread
        ReleaseDue();
    }
    return WinIsKeyDown(virtualKey) ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

void WinSetKeyDown(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= 256) return;
    if (g_pendingHolds.load() > 0) {
        Holds& h = TheHolds();
        std::lock_guard<std::mutex> hold(h.lock);
        EndHold(h, virtualKey);
    }
    g_keyDown[virtualKey].store(down, std::memory_order_relaxed);
}

void WinReleaseAllKeys() {
    {
        Holds& h = TheHolds();
        std::lock_guard<std::mutex> hold(h.lock);
        for (int key = 0; key < 256; ++key) EndHold(h, key);
        h.released.clear();
    }
    for (std::atomic<bool>& key : g_keyDown) key.store(false, std::memory_order_relaxed);
}

void WinHoldKey(int virtualKey, DWORD milliseconds) {
    if (virtualKey < 0 || virtualKey >= 256) return;
    Holds& h = TheHolds();
    std::lock_guard<std::mutex> hold(h.lock);
    if (h.releaseAt[virtualKey] < 0) g_pendingHolds.store(++h.pending);
    h.releaseAt[virtualKey] = static_cast<long long>(WinClock()) + milliseconds;
    g_keyDown[virtualKey].store(true, std::memory_order_relaxed);
}

bool WinKeyHoldPending() { return g_pendingHolds.load() > 0; }

int WinTakeReleasedHolds(int* keys, int max) {
    ReleaseDue();
    Holds& h = TheHolds();
    std::lock_guard<std::mutex> hold(h.lock);
    int n = 0;
    while (n < max && !h.released.empty()) {
        keys[n++] = h.released.front();
        h.released.pop_front();
    }
    return n;
}
