// The "Export Mode" prompt.
#include "Rhino_WebGLPlugIn/export_mode_option.h"

#include <cwchar>

#include "platform/rhino/rhino_get.h"

int GetExportModeOption(int modeCount) {
    if (modeCount > 4) return 0;
    CRhinoGetOption get;
    get.SetCommandPrompt(L"Export Mode");
    const int file = get.AddCommandOption(ON_wString(L"File"), ON_wString(L"File"));
    const int email = get.AddCommandOption(ON_wString(L"Email"), ON_wString(L"Email"));
    get.SetCommandPromptDefault(L"File");
    if (get.GetOption() != CRhinoGet::option || !get.Option()) return 1;
    const int chosen = get.Option()->m_option_index;
    if (chosen == email) return 2;
    (void)file;
    return 1;
}
