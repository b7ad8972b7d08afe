// View input: the mouse and key messages the host makes for the active view, and the pre-translation
// hooks that see each one before the open get does (a plug-in's application object registers one).
#pragma once

#include "platform/opennurbs/opennurbs_api.h"

class CRhinoView;

class KAM_PLATFORM_API CRhinoViewInput {
public:
    // The Win32 message numbers of the inputs the host makes.
    enum message_kind : unsigned int {
        key_down = 0x0100,
        key_up = 0x0101,
        mouse_move = 0x0200,
        left_button_down = 0x0201,
        left_button_up = 0x0202,
        left_button_double_click = 0x0203,
        right_button_down = 0x0204,
        right_button_up = 0x0205
    };
    // Mouse flags, as the messages carry them.
    enum mouse_flags : unsigned int {
        left_button = 0x0001,
        right_button = 0x0002,
        shift_key = 0x0004,
        control_key = 0x0008
    };

    unsigned int m_message = mouse_move;
    CRhinoView* m_view = nullptr;  // the active view when the input was made
    int m_screen_x = 0;            // the cursor in screen coordinates, key messages included
    int m_screen_y = 0;
    int m_virtual_key = 0;     // key messages only
    unsigned int m_flags = 0;  // mouse_flags

    bool IsMouse() const { return m_message >= mouse_move && m_message <= right_button_up; }
};

// A hook answers true when it consumed the input: the open get then never sees it. Hooks run in the
// order they were added; the first that consumes ends the walk.
using CRhinoPreTranslateHook = bool (*)(void* context, const CRhinoViewInput& input);
// False when the same hook and context are registered already.
KAM_PLATFORM_API bool RhinoAddPreTranslateHook(CRhinoPreTranslateHook hook, void* context);
// False when they were not registered.
KAM_PLATFORM_API bool RhinoRemovePreTranslateHook(CRhinoPreTranslateHook hook, void* context);
KAM_PLATFORM_API int RhinoPreTranslateHookCount();
// Host side: the hooks' walk; true when one consumed the input.
KAM_PLATFORM_API bool RhinoPreTranslate(const CRhinoViewInput& input);
// Host side, at shutdown: forgets every hook (those left are a fault the host reports).
KAM_PLATFORM_API void RhinoClearPreTranslateHooks();
