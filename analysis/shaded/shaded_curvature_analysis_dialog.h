// KAM_ShadedCurvatureAnalysisDialogWnd: the one "Shaded Curvature Analysis" window of the process,
// with its widgets bound by key and a colour bar that matches the chosen type's display.
#pragma once

#include "platform/rhino/rhino_dib.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_ShadedCurvatureAnalysisDialogWnd : public KAM_Dialog,
                                             public KAM_DialogSingleton<KAM_ShadedCurvatureAnalysisDialogWnd> {
public:
    static constexpr int kBarWidth = 140;
    static constexpr int kBarHeight = 20;

    explicit KAM_ShadedCurvatureAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
    // Types 7 and 8 want the threshold picture, every other the gradient; redrawn only on a change.
    void Refresh() override;

    bool IsGradientShown() const { return m_gradientShown; }
    KAM_ComboBox& TypeList() { return m_type; }

    void AfterAttach(const KAM_ControlBase_ptr& control) override;

private:
    friend void DrawShadedCurvatureColorBar(KAM_ShadedCurvatureAnalysisDialogWnd& dialog, bool gradient);

    KAM_GroupBox m_selectionBox, m_modeBox, m_gradientBox, m_radiusBox, m_meshBox, m_nameBox;
    KAM_Button m_objects;
    KAM_Static m_typeLabel;
    KAM_ComboBox m_type;
    KAM_Static m_minLabel, m_maxLabel, m_rangeLabel, m_lowerLabel, m_upperLabel;
    KAM_Bitmap m_bar;
    KAM_Static m_minimum, m_maximum;
    KAM_SliderEdit m_lower, m_upper;
    KAM_Static m_radiusMinLabel, m_radiusMaxLabel;
    KAM_SpinEdit m_radiusMin, m_radiusMax;
    KAM_Static m_qualityLabel;
    KAM_SliderEdit m_quality;
    KAM_Edit m_name;
    bool m_gradientShown = true;
};

// The colour bar picture, 140 x 20 at 24 bits: the gradient from hue 240 (blue, left) to 0 (red,
// right), or the threshold's green (columns 0-64), yellow (65-74) and red (75-139).
bool MakeShadedCurvatureColorBar(bool gradient, CRhinoDib& picture);
// Draws that picture into the dialog's bar and records which one is shown.
void DrawShadedCurvatureColorBar(KAM_ShadedCurvatureAnalysisDialogWnd& dialog, bool gradient);
