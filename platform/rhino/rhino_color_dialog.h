// RhinoColorDialog: the host's modal colour picker. The host answers it (a person's pick, or a
// cancel); without an answer it is cancelled and the colour is left as it was.
#pragma once

#include "platform/opennurbs/on_color.h"
#include "platform/windows/user/win_user_types.h"

// True when a colour was chosen (it is then in color); false, with color unchanged, when cancelled.
KAM_PLATFORM_API bool RhinoColorDialog(HWND parent, ON_Color& color, bool include_button_colors = false,
                                       const wchar_t* title = nullptr);

// Host side: asked for each dialog with the colour it opens with; true, with the colour set, for a pick.
using RhinoColorAnswerer = bool (*)(ON_Color& color, const wchar_t* title, void* context);
KAM_PLATFORM_API void RhinoSetColorAnswerer(RhinoColorAnswerer answerer, void* context);
