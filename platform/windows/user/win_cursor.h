// The mouse cursor's screen position of the Win32 stand-in: one recorded position, which the host's
// mouse input moves and the program may read and set.
#pragma once

#include "platform/windows/user/win_user_types.h"
#include "platform/windows/win_api.h"

// FALSE for a null point. (0, 0) until something moves the cursor.
KAM_PLATFORM_API BOOL GetCursorPos(POINT* point);
// Moves the recorded position; no mouse message follows (the host makes its input from the script).
KAM_PLATFORM_API BOOL SetCursorPos(int x, int y);
