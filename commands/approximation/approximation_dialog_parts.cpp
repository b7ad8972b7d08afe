// Widgets the approximation and projection dialogs share; see approximation_dialog_parts.h.
#include "commands/approximation/approximation_dialog_parts.h"

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"

void CreateDiscretizationCombo(KAM_ComboBox& combo, CWnd* parent) {
    (void)combo.Create(parent, false);
    combo.AddItem(L"Original", 0);
    combo.AddItem(L"Arc Length", 1);
    combo.AddItem(L"Curvature", 2);
}

void KAM_DeviationCurvatureGroup::Create(KAM_Dialog& dialog, const char* deviationOptionsKey,
                                         const char* curvatureOptionsKey) {
    (void)m_group.Create(&dialog, L"Analysis");
    (void)m_deviationCheck.Create(&dialog, L"Deviation");
    (void)m_deviationOptions.Create(&dialog, L"Options");
    (void)m_curvatureCheck.Create(&dialog, L"Curvature");
    (void)m_curvatureOptions.Create(&dialog, L"Options");
    (void)m_curvatureAdjust.Create(&dialog, L"Adjust Scale");
    dialog.AddComponent(&m_deviationCheck, kDeviationActivityFlag);
    dialog.AddComponent(&m_deviationOptions, deviationOptionsKey);
    dialog.AddComponent(&m_curvatureCheck, kCurvatureActivityFlag);
    dialog.AddComponent(&m_curvatureOptions, curvatureOptionsKey);
    dialog.AddComponent(&m_curvatureAdjust, kCurvatureAdjustScale);
}

void KAM_DeviationCurvatureGroup::Layout(KAM_Dialog& dialog, ETSLayoutPane& all) {
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)dialog.SetGroupFrame(analysis, &m_group);
    ETSLayoutPane& checks = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)dialog.AddItem(checks, &m_deviationCheck);
    (void)dialog.AddItem(checks, &m_curvatureCheck);
    ETSLayoutPane& buttons = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)dialog.AddItem(buttons, &m_deviationOptions, ETS_GROW_HORZ);
    ETSLayoutPane& curvatureRow = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)dialog.AddItem(curvatureRow, &m_curvatureOptions, ETS_GROW_HORZ);
    (void)dialog.AddItem(curvatureRow, &m_curvatureAdjust, ETS_GROW_HORZ);
}

void DestroyDialogWindows(std::initializer_list<KAM_Dialog*> dialogs) {
    for (KAM_Dialog* d : dialogs)
        if (d->GetSafeHwnd()) (void)d->DestroyWindow();
}
