// The host's message box.
#include "platform/rhino/rhino_message_box.h"

#include "platform/mfc/afx_win_app.h"

int RhinoMessageBox(const wchar_t* text, const wchar_t* caption, UINT flags) {
    return MessageBoxW(AfxGetHostMainWindow(), text, caption, flags);
}
