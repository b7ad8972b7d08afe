// KAM_DialogSingleton<D>: the one window of a dialog class per process, made at its first Show, kept
// between runs and let go at the plug-in's unload by one KAM_ReleaseAllDialogs call; a dialog class
// takes its Show, Close, ReleaseInstance and Instance from it by deriving from it beside KAM_Dialog.
#pragma once

#include "framework/commands/control_base.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog.h"

// Every dialog made through a singleton (or registered by hand) is released, newest first: a run still
// attached ends with Cancel, then the windows and the object go. Later Shows make the windows anew.
void KAM_ReleaseAllDialogs();
// For a window kept outside KAM_DialogSingleton: its release joins the list once, however often called.
void KAM_RegisterDialogRelease(void (*release)());

// Where a singleton's window is owned: by the host's main window, or by none (a top-level window).
enum class KAM_DialogOwner { kHostMainWindow, kNone };

template <class D, KAM_DialogOwner Owner = KAM_DialogOwner::kHostMainWindow>
class KAM_DialogSingleton {
public:
    static D* Instance() { return s_dialog; }

    // Makes the window on first use (0, and nothing kept, when that fails), attaches the run's control
    // (and the dialog's sub-dialogs, AfterAttach), then shows and focuses it.
    static int Show(const KAM_ControlBase_ptr& control) {
        if (!s_dialog) {
            CWnd* owner = Owner == KAM_DialogOwner::kNone ? nullptr : CWnd::FromHandle(AfxGetHostMainWindow());
            s_dialog = new D(owner);
            KAM_RegisterDialogRelease(&ReleaseInstance);
            if (!s_dialog->Create(false)) {
                ReleaseInstance();
                return 0;
            }
        }
        D& d = *s_dialog;
        d.AttachControl(control);
        d.AfterAttach(control);
        d.UpdateWindow();
        (void)d.SetFocus();
        const int shown = d.ShowWindow(SW_SHOW);
        d.SetClosed(false);
        return shown;
    }
    // OK or Cancel of the attached run; nothing without one.
    static void Close(bool ok) {
        if (!s_dialog || !s_dialog->GetAttachedControl()) return;
        if (ok)
            s_dialog->OnOK();
        else
            s_dialog->OnCancel();
    }
    // Cancels a run still attached, destroys the sub-dialogs' windows and then the dialog's own, and
    // lets the object go.
    static void ReleaseInstance() {
        D* d = s_dialog;
        if (!d) return;
        Close(false);
        s_dialog = nullptr;
        d->DestroySubDialogWindows();
        if (d->GetSafeHwnd()) (void)d->DestroyWindow();
        (void)d->Release();
    }

private:
    static inline D* s_dialog = nullptr;  // the one counted reference
};
