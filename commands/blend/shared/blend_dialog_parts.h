// The widgets and steps the three blend dialogs share: latch buttons, the shape group of factor and
// ratio sliders with their locks, the result value boxes, and the sub-dialog set-up on first use.
#pragma once

#include "platform/mfc/afx_win_app.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/lock_button.h"
#include "ui/slider_edit.h"
#include "ui/static.h"

namespace blend_dialog {

constexpr int kRowHeight = 16;
constexpr int kClick = 0;  // BN_CLICKED

inline CWnd* MainWindow() { return CWnd::FromHandle(AfxGetHostMainWindow()); }

// Latch: pressed while its flag is true; a click sets the flag only while it is false.
void CreateLatch(KAM_Button& button, CWnd* owner, const wchar_t* text);

// The four continuity buttons at the row height.
void PlaceContinuityRadios(KAM_RadioBox& radios, CWnd* owner);

// The group's pane in parent, its continuity buttons one a row; the caller adds what follows them.
ETSLayoutPane& ContinuityPane(KAM_Dialog& dialog, ETSLayoutPane& parent, KAM_GroupBox& group, KAM_RadioBox& radios);

// A sunken, right-aligned box for a value the run writes back.
void CreateValueBox(KAM_Static& value, CWnd* owner);

// The sub-dialog's window on first use (constructing the instance when none exists), shown for owner.
template <class D>
void PrepareSubDialog(KAM_Dialog* owner) {
    if (!owner) return;
    if (!D::s_windowCreated && !D::Instance()) (void)new D(MainWindow());
    D::CreateFor(*owner);
}

// "Shape": a factor slider and a ratio slider per side, each pair with its lock.
struct KAM_BlendShapeGroup {
    KAM_GroupBox group;
    KAM_Static factorLabels[2];
    KAM_SliderEdit factorSliders[2];
    KAM_LockButton factorLock;
    KAM_Static ratioLabels[2];
    KAM_SliderEdit ratioSliders[2];
    KAM_LockButton ratioLock;

    // The group, labels and locks; the sliders of a side come with CreateSliders.
    void CreateFrame(CWnd* owner);
    void CreateSliders(CWnd* owner, int side);
    void Layout(KAM_Dialog& dialog, ETSLayoutPane& parent);
};

}  // namespace blend_dialog
