// RhinoMessageBox: the host's message box, owned by its main window; answered by the host as every
// message box is (`@msgbox`, else the box's default) and recorded in its transcript.
#pragma once

#include "platform/windows/user/win_message_box.h"

KAM_PLATFORM_API int RhinoMessageBox(const wchar_t* text, const wchar_t* caption, UINT flags);
