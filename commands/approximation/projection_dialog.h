// KAM_ProjectionDialogWnd: the "Projection" dialog, made once per process and reused by every run: the
// object and target toggles, the direction list, the maximal degree, the tolerance, "Join Result" and
// "Keep Input". Choosing "CPlane" opens the construction-plane list; its Z axis becomes the direction.
#pragma once

#include "commands/approximation/approximation_analysis_dialogs.h"
#include "commands/approximation/approximation_dialog_parts.h"
#include "commands/approximation/projection_control.h"
#include "commands/approximation/projection_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_ProjectionDialogWnd : public KAM_Dialog,
                                public KAM_DialogSingleton<KAM_ProjectionDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_ProjectionDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup;
    KAM_Button m_objectButton, m_targetButton;
    KAM_Static m_directionLabel, m_degreeLabel, m_toleranceLabel;
    KAM_ComboBox m_directionCombo;
    KAM_SpinEdit m_degree, m_tolerance;
    KAM_CheckBox m_joinCheck, m_keepInputCheck;
    KAM_DeviationCurvatureGroup m_analysis;
    KAM_ProjectionLocalDeviationAnalysisDialog m_deviationDialog;
    KAM_ProjectionLocalCurvatureAnalysisDialog m_curvatureDialog;
};

int ShowProjectionDialog(const KAM_ControlBase_ptr& control);

class KAM_ProjectionCommand
    : public KAM_CommandFamily<KAM_ProjectionOperator, KAM_ProjectionControl, KAM_ProjectionDialogWnd> {
    KAM_DECLARE_KIND(KAM_ProjectionCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_ProjectionCommand);
