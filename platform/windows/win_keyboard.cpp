// GetAsyncKeyState of the Win32 stand-in over a key table the host or tests set.
#include "platform/windows/win_keyboard.h"

#include <atomic>

namespace {

// The keyboard of the machine: one flag per virtual key, read from any thread.
std::atomic<bool> g_keyDown[256];

bool IsDown(int key) { return key >= 0 && key < 256 && g_keyDown[key].load(std::memory_order_relaxed); }

}  // namespace

SHORT GetAsyncKeyState(int virtualKey) {
    bool down = IsDown(virtualKey);
    if (virtualKey == VK_SHIFT) down = down || IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT);
    if (virtualKey == VK_CONTROL) down = down || IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL);
    if (virtualKey == VK_MENU) down = down || IsDown(VK_LMENU) || IsDown(VK_RMENU);
    return down ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

void WinSetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) g_keyDown[virtualKey].store(down, std::memory_order_relaxed);
}

void WinReleaseAllKeys() {
    for (std::atomic<bool>& key : g_keyDown) key.store(false, std::memory_order_relaxed);
}
