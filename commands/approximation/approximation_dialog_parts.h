// Widgets the approximation and projection dialogs share: the parameterisation list, the "Analysis"
// group of an instant deviation and curvature analysis, and the end of the analyses' sub-dialogs.
#pragma once

#include <initializer_list>

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/group_box.h"

// "Original", "Arc Length" and "Curvature" (0, 1, 2).
void CreateDiscretizationCombo(KAM_ComboBox& combo, CWnd* parent);

// The deviation and curvature switches with their "Options" buttons and the curvature's "Adjust Scale",
// bound to the analyses' keys and the command's keys of the two "Options" buttons.
class KAM_DeviationCurvatureGroup {
public:
    void Create(KAM_Dialog& dialog, const char* deviationOptionsKey, const char* curvatureOptionsKey);
    // A row of all: the switches in one column, the buttons in the other.
    void Layout(KAM_Dialog& dialog, ETSLayoutPane& all);

    KAM_GroupBox m_group;
    KAM_CheckBox m_deviationCheck, m_curvatureCheck;
    KAM_Button m_deviationOptions, m_curvatureOptions, m_curvatureAdjust;
};

// The windows of those sub-dialogs that have one.
void DestroyDialogWindows(std::initializer_list<KAM_Dialog*> dialogs);
