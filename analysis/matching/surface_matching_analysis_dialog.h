// The surface matching analysis panels: KAM_SurfaceMatchingAnalysisDialogWnd, the one modeless
// "Surface Matching Analysis" window of the process with the evaluation point tool in the views, and
// the details panel (KAM_SurfaceMatchingAnalysisDetailsDialog's widgets, placed by
// KAM_SurfaceMatchingAnalysisLocalDetailsDialog), hidden until "Details" is clicked.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/point_tool.h"
#include "ui/dialog_singleton.h"

class KAM_SurfaceMatchingAnalysisDetailsDialog : public KAM_Dialog {
public:
    explicit KAM_SurfaceMatchingAnalysisDetailsDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override = 0;

protected:
    // Creates the widgets, registers them by key and lays them out in the pane.
    void BuildControls(ETSLayoutPane& pane);

private:
    KAM_GroupBox m_optionsBox, m_resultsBox;
    KAM_Static m_nominalLabel;
    KAM_Edit m_nominal;
    KAM_CheckBox m_curvatureGraph;
    KAM_Static m_evaluateLabel;
    KAM_SliderEdit m_evaluateAt;
    KAM_Static m_captions[7];  // the three column captions, then the four row captions
    KAM_Static m_values[12];   // at point, minimum, maximum; four orders each
};

class KAM_SurfaceMatchingAnalysisDialogWnd;

class KAM_SurfaceMatchingAnalysisLocalDetailsDialog : public KAM_SurfaceMatchingAnalysisDetailsDialog {
public:
    explicit KAM_SurfaceMatchingAnalysisLocalDetailsDialog(CWnd* parent)
        : KAM_SurfaceMatchingAnalysisDetailsDialog(parent) {}
    void CreateControls(ETSLayoutPane& pane) override;
    void SetOwnerPanel(KAM_SurfaceMatchingAnalysisDialogWnd* owner) { m_owner = owner; }
    KAM_SurfaceMatchingAnalysisDialogWnd* GetOwnerPanel() const { return m_owner; }

private:
    KAM_SurfaceMatchingAnalysisDialogWnd* m_owner = nullptr;
};

class KAM_SurfaceMatchingAnalysisDialogWnd : public KAM_Dialog,
                                             public KAM_DialogSingleton<KAM_SurfaceMatchingAnalysisDialogWnd> {
public:
    static constexpr int kDetailsButtonId = 1441;

    explicit KAM_SurfaceMatchingAnalysisDialogWnd(CWnd* parent);
    ~KAM_SurfaceMatchingAnalysisDialogWnd() override;
    void CreateControls(ETSLayoutPane& pane) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    void Create3DTools() override;
    void Release3DTools() override;
    // Takes (on first use makes) the details panel, hidden and attached to this panel's control.
    void CreateDetailsPanel();

    static KAM_SurfaceMatchingAnalysisLocalDetailsDialog* DetailsInstance();

private:
    KAM_GroupBox m_selectionBox;
    KAM_Button m_object, m_referenceEdges, m_referenceSurfaces;
    KAM_Button m_details;
    KAM_GroupBox m_modeBox;
    KAM_RadioBox m_mode;
    KAM_GroupBox m_displayBox;
    KAM_Static m_pointsLabel;
    KAM_SpinEdit m_points;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_invert, m_showMin, m_showMax, m_showAtPoint;
    KAM_ContextMenu_ptr m_menu;
    KAM_3DUIPointTool_ptr m_tool;
    KAM_GroupBox m_nameBox;
    KAM_Edit m_name;
};
