// KAM_LocalAnalysisOptionsDialog: the base of the small modeless options dialog that every embedded
// (instant) analysis of a command shows. It holds one ready-made option group per analysis kind; a
// derived dialog lays out exactly one of them under its key suffix, and implements ShowOptions.
// Unticking a group's Show check box switches the analysis off (its flag is written as for any check
// box) and hides the dialog.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/color_bar.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

struct KAM_DeviationOptionsGroup {
    KAM_GroupBox m_box;
    KAM_CheckBox m_show;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Static m_pointsLabel;
    KAM_SpinEdit m_points;
    KAM_Static m_graphsLabel;
    KAM_SpinEdit m_graphs;
    KAM_CheckBox m_invertUV;
};

struct KAM_CurvatureOptionsGroup {
    KAM_GroupBox m_box;
    KAM_CheckBox m_show;
    KAM_GroupBox m_optionsBox;
    KAM_RadioBox m_mode;
    KAM_CheckBox m_uIsoline;
    KAM_CheckBox m_vIsoline;
    KAM_CheckBox m_invertDirection;
    KAM_GroupBox m_displayBox;
    KAM_Static m_pointsLabel;
    KAM_SpinEdit m_points;
    KAM_Static m_graphsLabel;
    KAM_SpinEdit m_graphs;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_showMin;
    KAM_CheckBox m_showMax;
};

struct KAM_CurveMatchingOptionsGroup {
    KAM_GroupBox m_box;
    KAM_CheckBox m_show;
    KAM_GroupBox m_modeBox;
    KAM_RadioBox m_mode;
    KAM_GroupBox m_displayBox;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_showLabel;
};

struct KAM_SurfaceMatchingOptionsGroup {
    KAM_GroupBox m_box;
    KAM_CheckBox m_show;
    KAM_GroupBox m_modeBox;
    KAM_RadioBox m_mode;
    KAM_GroupBox m_displayBox;
    KAM_Static m_pointsLabel;
    KAM_SpinEdit m_points;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_invertGraph;
    KAM_CheckBox m_showMin;
    KAM_CheckBox m_showMax;
};

struct KAM_DistanceOptionsGroup {
    KAM_GroupBox m_box;
    KAM_CheckBox m_show;
    KAM_GroupBox m_displayBox;
    KAM_CheckBox m_showMin;
    KAM_CheckBox m_showMax;
    KAM_ColorBar m_colorBar;
    KAM_SpinEdit m_lowerRange;
    KAM_SpinEdit m_upperRange;
};

class KAM_LocalAnalysisOptionsDialog : public KAM_Dialog {
public:
    // Header flags 0: no Undo, Redo, Apply, Cancel or Ok.
    KAM_LocalAnalysisOptionsDialog(CWnd* parent, const wchar_t* title);

    // A derived dialog appends a horizontal pane (growing both ways, border 3) to the root pane and
    // runs one creator on it with its suffix.
    void CreateControls(ETSLayoutPane& pane) override = 0;
    // Show: update, focus, show and clear the hidden flag; hide: hide and set the flag.
    virtual void ShowOptions(bool show) = 0;
    // Any state of a group's Show check box but checked hides the dialog; other ids do nothing.
    virtual void OnShowCheckChanged(int code, int id, NMHDR* record);
    void OnCommandHook(int code, int id, NMHDR* record) override { OnShowCheckChanged(code, id, record); }

    // The group creators: widgets made on the dialog, registered under base key + suffix, laid out
    // in a pane appended to pane. The curve form leaves out what applies to surfaces only.
    void CreateDeviationGroup(ETSLayoutPane& pane, bool curveForm, const KAM_String& suffix);
    void CreateCurvatureGroup(ETSLayoutPane& pane, bool curveForm, const KAM_String& suffix);
    void CreateCurveMatchingGroup(ETSLayoutPane& pane, const KAM_String& suffix);
    void CreateSurfaceMatchingGroup(ETSLayoutPane& pane, const KAM_String& suffix);
    void CreateDistanceGroup(ETSLayoutPane& pane);

protected:
    KAM_DeviationOptionsGroup m_deviation;
    KAM_CurvatureOptionsGroup m_curvature;
    KAM_CurveMatchingOptionsGroup m_curveMatching;
    KAM_SurfaceMatchingOptionsGroup m_surfaceMatching;
    KAM_DistanceOptionsGroup m_distance;

private:
    // A group box's pane, appended to pane and framed by the box.
    ETSLayoutPane& FramedPane(ETSLayoutPane& pane, KAM_GroupBox& box, ETSLayoutOrientation orientation);
    void AddFixed(ETSLayoutPane& pane, CWnd& window);
    void AddStretched(ETSLayoutPane& pane, CWnd& window);
    void AddSized(ETSLayoutPane& pane, CWnd& window, int width, int height);
};
