// KAM_SingleAnalysisOptionsDialog: an instant-analysis options dialog that lays out one option group
// and lives as one process-wide instance of its class (Self): made hidden as a child dialog of its
// command's dialog and attached to that dialog's control at every run.
#pragma once

#include "ui/dialog.h"
#include "ui/local_analysis_options_dialog.h"

template <class Self>
class KAM_SingleAnalysisOptionsDialog : public KAM_LocalAnalysisOptionsDialog {
public:
    // The newest dialog of the class is its instance until it is destroyed.
    KAM_SingleAnalysisOptionsDialog(CWnd* parent, const wchar_t* title)
        : KAM_LocalAnalysisOptionsDialog(parent, title) {
        s_instance = this;
    }
    ~KAM_SingleAnalysisOptionsDialog() override {
        if (s_instance == this) {
            s_instance = nullptr;
            s_windowCreated = false;
        }
    }

    void ShowOptions(bool show) override { ShowHide(show); }
    // Show needs the window: update, focus, show and clear the closed flag. Hide sets the flag also
    // without one.
    void ShowHide(bool show) {
        if (show) {
            if (!GetSafeHwnd()) return;
            UpdateWindow();
            (void)SetFocus();
            (void)ShowWindow(SW_SHOW);
            SetClosed(false);
        } else {
            if (GetSafeHwnd()) (void)ShowWindow(SW_HIDE);
            SetClosed(true);
        }
    }

    static Self* Instance() { return static_cast<Self*>(s_instance); }
    static void ShowInstance(bool show) {
        if (s_instance) s_instance->ShowHide(show);
    }
    // Makes the instance's window once (a hidden child dialog of main), then hides it and attaches it
    // to main's control of the moment. Without an instance: nothing, or with makeMissing one is made
    // first (it lives as long as its window's owner keeps it). Nothing more when the window fails.
    static void CreateFor(KAM_Dialog& main, bool makeMissing = false) {
        if (!s_windowCreated) {
            if (!s_instance && makeMissing) (void)new Self(nullptr);
            if (!s_instance) return;
            KAM_SingleAnalysisOptionsDialog& d = *s_instance;
            d.SetParentDialog(&main);
            main.AddChildDialog(&d);
            if (!d.Create(false)) return;
            s_windowCreated = true;
        }
        KAM_SingleAnalysisOptionsDialog& d = *s_instance;
        d.ShowHide(false);
        if (main.GetAttachedControl()) d.AttachControl(main.GetAttachedControl());
    }

    static inline bool s_windowCreated = false;

protected:
    // The pane a derived dialog lays its one group out in: appended to root, growing both ways, border 3.
    static ETSLayoutPane& GroupPane(ETSLayoutPane& root,
                                    ETSLayoutOrientation orientation = ETSLayoutOrientation::Horizontal) {
        return root.AddPane(orientation, ETS_GROW, 3);
    }

private:
    static inline KAM_SingleAnalysisOptionsDialog* s_instance = nullptr;
};
