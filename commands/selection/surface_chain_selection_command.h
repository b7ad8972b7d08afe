// The Surface Chain Selection command: the dialog base with the topological selection's widgets bound
// by name to the TSS_ parameters, the command's dialog (made once per process and reused by every
// run) and the framework command that starts a run of the operator and control.
#pragma once

#include "commands/selection/surface_chain_selection_control.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

struct KAM_TopologicalSelectionWidgets {
    KAM_GroupBox m_selectionGroup;
    KAM_Button m_surfaceButton;
    KAM_GroupBox m_parametersGroup;
    KAM_CheckBox m_position;
    KAM_SpinEdit m_positionInput;
    KAM_CheckBox m_tangency;
    KAM_SpinEdit m_tangencyInput;
    KAM_CheckBox m_averageNormals;
    KAM_CheckBox m_curvature;
    KAM_SpinEdit m_curvatureInput;
    KAM_Static m_pointsLabel;
    KAM_SpinEdit m_points;
    KAM_CheckBox m_transitivity;
    KAM_GroupBox m_displayGroup;
    KAM_Static m_colorLabel;
    KAM_Rhino_Button m_color;
    KAM_CheckBox m_shaded;
};

class KAM_TopologicalSelectionDialogWnd : public KAM_Dialog {
public:
    using KAM_Dialog::KAM_Dialog;
    void CreateSelectionControls();
    // The three groups one under the other.
    void LayoutSelectionControls(ETSLayoutPane& root);
    void CreateControls(ETSLayoutPane& root) override;
    KAM_TopologicalSelectionWidgets& Widgets() { return m_widgets; }

protected:
    KAM_TopologicalSelectionWidgets m_widgets;
};

class KAM_SurfaceChainSelectionDialogWnd
    : public KAM_TopologicalSelectionDialogWnd,
      public KAM_DialogSingleton<KAM_SurfaceChainSelectionDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SurfaceChainSelectionDialogWnd(CWnd* parent);

private:
};

int ShowSurfaceChainSelectionDialog(const KAM_ControlBase_ptr& control);

class KAM_SurfaceChainSelectionCommand
    : public KAM_CommandFamily<KAM_SurfaceChainSelectionOperator, KAM_SurfaceChainSelectionControl,
                               KAM_SurfaceChainSelectionDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfaceChainSelectionCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SurfaceChainSelectionCommand);
