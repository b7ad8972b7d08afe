// The one window of each analysis management dialog: made on the first show, reused by later runs,
// bound to the run's control and shown.
#pragma once

#include <memory>

#include "framework/commands/control_base.h"
#include "platform/mfc/afx_win_app.h"

// False when the window cannot be made.
template <class Dialog>
bool ShowAdminDialogWindow(std::unique_ptr<Dialog>& dialog, bool& created, bool resizable,
                           const KAM_ControlBase_ptr& control) {
    if (!created) {
        if (!dialog) dialog = std::make_unique<Dialog>(CWnd::FromHandle(AfxGetHostMainWindow()));
        if (!dialog->Create(resizable)) {
            dialog.reset();
            return false;
        }
        created = true;
    }
    dialog->AttachControl(control);
    dialog->UpdateWindow();
    (void)dialog->SetFocus();
    (void)dialog->ShowWindow(SW_SHOW);
    dialog->SetClosed(false);
    return true;
}
