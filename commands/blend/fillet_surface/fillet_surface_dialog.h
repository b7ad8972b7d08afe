// The windows of the Fillet Surface command: the modeless "Fillet Surface" panel (one per process,
// kept between runs), its two surface-matching option sub-dialogs, the two vector tools in the views,
// and the command's framework class. Nothing here computes: every widget and tool binds by key to the
// run's parameters, whose attributes the control sets.
#pragma once

#include "commands/blend/fillet_surface/fillet_surface_control.h"
#include "commands/blend/fillet_surface/fillet_surface_operator.h"
#include "commands/blend/shared/blend_dialog_parts.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/vector_tool.h"

class KAM_FilletSurfaceSide0MatchingAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_FilletSurfaceSide0MatchingAnalysisDialog> {
public:
    explicit KAM_FilletSurfaceSide0MatchingAnalysisDialog(CWnd* parent)
        : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Matching Edge 1 Instant Analysis") {}
    void CreateControls(ETSLayoutPane& pane) override { CreateSurfaceMatchingGroup(GroupPane(pane), "Edge0"); }
};

class KAM_FilletSurfaceSide1MatchingAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_FilletSurfaceSide1MatchingAnalysisDialog> {
public:
    explicit KAM_FilletSurfaceSide1MatchingAnalysisDialog(CWnd* parent)
        : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Matching Edge 2 Instant Analysis") {}
    void CreateControls(ETSLayoutPane& pane) override { CreateSurfaceMatchingGroup(GroupPane(pane), "Edge1"); }
};

// Each creates its sub-dialog's window hidden on first use, then hides it and attaches the owner's
// current control.
void PrepareFilletSurfaceSide0MatchingDialog(KAM_Dialog* owner);
void PrepareFilletSurfaceSide1MatchingDialog(KAM_Dialog* owner);

class KAM_FilletSurfaceDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_FilletSurfaceDialogWnd> {
public:
    explicit KAM_FilletSurfaceDialogWnd(CWnd* parent);
    ~KAM_FilletSurfaceDialogWnd() override;

    void OnCommandHook(int code, int id, NMHDR* record) override;
    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

    void DestroySubDialogWindows() override;

    KAM_FilletSurfaceSide0MatchingAnalysisDialog& Side0Dialog() { return m_side0; }
    KAM_FilletSurfaceSide1MatchingAnalysisDialog& Side1Dialog() { return m_side1; }
    const KAM_3DUIVectorTool_ptr& GetVectorTool(int side) const { return m_tools[side & 1]; }
    KAM_RadioBox& TypeBox() { return m_type; }

private:
    KAM_GroupBox m_selectionGroup;
    KAM_Button m_setButtons[2];
    KAM_Button m_positionButtons[2];
    KAM_GroupBox m_sideGroups[2];
    KAM_CheckBox m_enlarge[4];
    KAM_CheckBox m_trim[2];
    KAM_GroupBox m_optionsGroup;
    KAM_Static m_radiusLabel;
    KAM_SpinEdit m_radius;
    KAM_Static m_smoothingLabel;
    KAM_SpinEdit m_smoothing;
    KAM_RadioBox m_type;
    KAM_CheckBox m_join;
    KAM_GroupBox m_analysisGroup;
    KAM_Static m_deviationLabel;
    KAM_Static m_deviationValues[2];
    KAM_CheckBox m_matchingCheck;
    KAM_Button m_optionsButton;
    KAM_Button m_adjustScaleButton;
    KAM_GroupBox m_statisticsGroup;
    KAM_Static m_degreeLabel;
    KAM_Static m_degreeValue;
    KAM_Static m_spansValue;
    KAM_FilletSurfaceSide0MatchingAnalysisDialog m_side0;
    KAM_FilletSurfaceSide1MatchingAnalysisDialog m_side1;
    KAM_3DUIVectorTool_ptr m_tools[2];
};

int ShowFilletSurfaceDialog(const KAM_ControlBase_ptr& control);

class KAM_FilletSurfaceCommand
    : public KAM_CommandFamily<KAM_FilletSurfaceOperator, KAM_FilletSurfaceControl, KAM_FilletSurfaceDialogWnd> {
    KAM_DECLARE_KIND(KAM_FilletSurfaceCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_FilletSurfaceCommand);
