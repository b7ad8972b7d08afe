// The instant-analysis switches of a command dialog, each with its Options button and the options
// dialog they lead to, as the dialog's command hook follows them: a click on Options shows that
// dialog, a switch turned off hides it.
#pragma once

#include <initializer_list>

#include "ui/local_analysis_options_dialog.h"

struct KAM_AnalysisOptionsSwitch {
    CButton& check;
    CWnd& options;
    KAM_LocalAnalysisOptionsDialog& dialog;
};

// The command hook's part for the switches, the Options buttons first; true when the control was
// one of theirs and a dialog was shown or hidden.
inline bool FollowAnalysisSwitches(std::initializer_list<KAM_AnalysisOptionsSwitch> switches, int code, int id) {
    auto is = [id](CWnd& w) { return w.GetSafeHwnd() && w.GetDlgCtrlID() == id; };
    for (const KAM_AnalysisOptionsSwitch& s : switches)
        if (code == BN_CLICKED && is(s.options)) {
            s.dialog.ShowOptions(true);
            return true;
        }
    for (const KAM_AnalysisOptionsSwitch& s : switches)
        if (is(s.check) && s.check.GetCheck() != BST_CHECKED) {
            s.dialog.ShowOptions(false);
            return true;
        }
    return false;
}
