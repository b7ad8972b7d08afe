#include "framework/commands/wait_cursor.h"

#include "platform/windows/gdi/win_resource_image.h"

KAM_WaitCursor::KAM_WaitCursor(bool show) : m_show(show) {
    if (m_show) (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

KAM_WaitCursor::~KAM_WaitCursor() {
    if (m_show) (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}
