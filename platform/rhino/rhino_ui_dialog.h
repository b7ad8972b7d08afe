// CRhinoUiDialog: the SDK's dialog base. A plug-in keeps one as a hidden helper window, created
// modeless from its own (invisible) template with no parent: the class library then makes the host's
// main window its owner, as it does for every modeless dialog, and nothing shows it.
#pragma once

#include "platform/mfc/afx_dialog.h"

class KAM_PLATFORM_API CRhinoUiDialog : public CDialog {
public:
    explicit CRhinoUiDialog(UINT templateId = 0, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
};
