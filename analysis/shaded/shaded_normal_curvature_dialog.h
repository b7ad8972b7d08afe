// KAM_ShadedNormalCurvatureAnalysisDialogWnd: the one "Shaded Normal Curvature Analysis" window of the
// process, its widgets bound by key: the three picking buttons, the mode, the plane layout, the colour
// bar beside the found values and radii, the scale and the colour range.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/color_bar.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_ShadedNormalCurvatureAnalysisDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_ShadedNormalCurvatureAnalysisDialogWnd> {
public:
    static constexpr int kBarWidth = 60;
    static constexpr int kValueWidth = 80;

    explicit KAM_ShadedNormalCurvatureAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

    KAM_ColorBar& ColorBar() { return m_bar; }

private:
    KAM_GroupBox m_selectionBox, m_modeBox, m_parametersBox, m_gradientBox, m_nameBox;
    KAM_Button m_surface, m_curve, m_polylines;
    KAM_RadioBox m_mode;
    KAM_Static m_countLabel, m_indentLabel, m_evalLabel;
    KAM_SpinEdit m_count, m_indent, m_eval;
    KAM_ColorBar m_bar;
    KAM_Static m_curvatureLabel, m_radiusLabel;
    KAM_Static m_values[5], m_radii[5];
    KAM_Static m_scaleMinLabel, m_scaleMaxLabel, m_lowerLabel, m_upperLabel;
    KAM_Edit m_scaleMin, m_scaleMax;
    KAM_Button m_reset;
    KAM_SliderEdit m_lower, m_upper;
    KAM_Edit m_name;
};
