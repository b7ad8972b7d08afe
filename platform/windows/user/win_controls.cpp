// The built-in classes of the standard controls, by name.
#include "platform/windows/user/win_controls.h"

#include "platform/windows/user/window_record.h"

namespace kam_win {

WNDPROC BuiltinClassProcedure(const std::wstring& lower_name, std::wstring& canonical_name) {
    struct Builtin {
        const wchar_t* name;
        WNDPROC procedure;
    };
    static const Builtin builtins[] = {
        {WC_BUTTONW, ButtonProcedure},        {WC_STATICW, StaticProcedure},        {WC_EDITW, EditProcedure},
        {WC_COMBOBOXW, ComboBoxProcedure},    {TRACKBAR_CLASSW, TrackbarProcedure}, {UPDOWN_CLASSW, UpDownProcedure},
        {PROGRESS_CLASSW, ProgressProcedure}, {TOOLTIPS_CLASSW, ToolTipProcedure},  {WC_LISTVIEWW, ListViewProcedure},
        {WC_HEADERW, HeaderProcedure},
    };
    for (const Builtin& b : builtins) {
        if (LowerAscii(b.name) == lower_name) {
            canonical_name = b.name;
            return b.procedure;
        }
    }
    return nullptr;
}

}  // namespace kam_win
