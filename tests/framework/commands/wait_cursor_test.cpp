// The wait cursor of a computation: the wait cursor while it lives, the arrow on every way out, and
// nothing at all when it is not to be shown.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/commands/wait_cursor.h"
#include "platform/windows/gdi/win_resource_image.h"

namespace {

struct CursorLog {
    std::vector<UINT> ids;
    static void Record(HCURSOR cursor, void* context) {
        static_cast<CursorLog*>(context)->ids.push_back(WinSystemCursorId(cursor));
    }
};

std::vector<UINT> CursorsOf(void (*body)()) {
    CursorLog log;
    WinSetCursorRecorder(&CursorLog::Record, &log);
    body();
    WinSetCursorRecorder(nullptr, nullptr);
    return log.ids;
}

const UINT kWait = WinSystemCursorId(LoadCursorW(nullptr, IDC_WAIT));
const UINT kArrow = WinSystemCursorId(LoadCursorW(nullptr, IDC_ARROW));

TEST(WaitCursor, WaitWhileItLivesThenTheArrowOnEveryWayOut) {
    EXPECT_NE(kWait, kArrow);
    EXPECT_EQ(CursorsOf([] { const KAM_WaitCursor wait; }), (std::vector<UINT>{kWait, kArrow}));
    EXPECT_EQ(CursorsOf([] {
                  try {
                      const KAM_WaitCursor wait;
                      throw std::runtime_error("stop");
                  } catch (const std::runtime_error&) {}
              }),
              (std::vector<UINT>{kWait, kArrow}));
    EXPECT_TRUE(CursorsOf([] { const KAM_WaitCursor wait(false); }).empty());
}

}  // namespace
