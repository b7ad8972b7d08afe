// The recorded cursor position, read from any thread.
#include "platform/windows/user/win_cursor.h"

#include <atomic>
#include <cstdint>

namespace {

// x in the high half, y in the low one, so that a reader never sees half a move.
std::atomic<uint64_t> g_position{0};

}  // namespace

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const uint64_t p = g_position.load(std::memory_order_relaxed);
    point->x = static_cast<LONG>(static_cast<int32_t>(static_cast<uint32_t>(p >> 32)));
    point->y = static_cast<LONG>(static_cast<int32_t>(static_cast<uint32_t>(p)));
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_position.store((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y),
                     std::memory_order_relaxed);
    return TRUE;
}
