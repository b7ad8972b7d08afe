// The Surface Align windows: the modeless "Surface Align" dialog (made once per process and reused by
// every run), its advanced continuity sub-dialog, one instant matching-analysis window per edge and the
// deviation window; the mid-edge and end context menus and the twelve point tools in the views. They
// compute nothing: every widget is bound by key to the control's parameters.
#pragma once

#include "commands/matching/surface_align_control.h"
#include "commands/matching/surface_align_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/static.h"
#include "ui/tools/point_tool.h"

class KAM_SurfaceAlignAdvancedDialog : public KAM_Dialog {
public:
    explicit KAM_SurfaceAlignAdvancedDialog(CWnd* parent);
    ~KAM_SurfaceAlignAdvancedDialog() override;
    void CreateControls(ETSLayoutPane& root) override;
    void ShowHide(bool show);

    static inline KAM_SurfaceAlignAdvancedDialog* s_instance = nullptr;
    static inline bool s_windowCreated = false;

private:
    KAM_GroupBox m_startGroup, m_endGroup;
    KAM_Static m_labels[8];
    KAM_ComboBox m_combos[8];  // start then end combo of edges 1 to 4
};

// The instant matching analysis of one edge (0 to 3 in the name, "Edge1" to "Edge4" in the keys).
template <int Edge>
class KAM_SurfaceAlignEdgeMatchingAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SurfaceAlignEdgeMatchingAnalysisDialog<Edge>> {
public:
    explicit KAM_SurfaceAlignEdgeMatchingAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};
using KAM_SurfaceAlignEdge0MatchingAnalysisDialog = KAM_SurfaceAlignEdgeMatchingAnalysisDialog<0>;
using KAM_SurfaceAlignEdge1MatchingAnalysisDialog = KAM_SurfaceAlignEdgeMatchingAnalysisDialog<1>;
using KAM_SurfaceAlignEdge2MatchingAnalysisDialog = KAM_SurfaceAlignEdgeMatchingAnalysisDialog<2>;
using KAM_SurfaceAlignEdge3MatchingAnalysisDialog = KAM_SurfaceAlignEdgeMatchingAnalysisDialog<3>;

class KAM_SurfaceAlignDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SurfaceAlignDeviationAnalysisDialog> {
public:
    explicit KAM_SurfaceAlignDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_SurfaceAlignDialogWnd : public KAM_Dialog,
                                  public KAM_DialogSingleton<KAM_SurfaceAlignDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SurfaceAlignDialogWnd(CWnd* parent);
    ~KAM_SurfaceAlignDialogWnd() override;

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void CreateSurfaceAlignAdvancedDialog();
    void CreateSurfaceAlignEdge0MatchingAnalysisDialog();
    void CreateSurfaceAlignEdge1MatchingAnalysisDialog();
    void CreateSurfaceAlignEdge2MatchingAnalysisDialog();
    void CreateSurfaceAlignEdge3MatchingAnalysisDialog();
    void CreateSurfaceAlignDeviationAnalysisDialog();
    static void ShowSurfaceAlignEdge0MatchingAnalysisDialog();
    static void ShowSurfaceAlignEdge1MatchingAnalysisDialog();
    static void ShowSurfaceAlignEdge2MatchingAnalysisDialog();
    static void ShowSurfaceAlignEdge3MatchingAnalysisDialog();
    static void ShowSurfaceAlignDeviationAnalysisDialog();

    // For the tests: the menus and the tools of the current run.
    const KAM_ContextMenu_ptr& MidMenu() const { return m_midMenu; }
    const KAM_ContextMenu_ptr& EndMenu() const { return m_endMenu; }
    const KAM_3DUIPointTool_ptr& MidTool(int edge) const { return m_midTools[edge & 3]; }

private:
    template <int Edge>
    void CreateEdgeDialog();
    void ShowEdge(int edge);

    KAM_GroupBox m_selectionGroup;
    KAM_Button m_surfaceButton;
    KAM_GroupBox m_edgesGroup;
    KAM_Static m_edgeLabels[4];
    KAM_ComboBox m_modeCombos[4];
    KAM_Button m_referenceButtons[4];
    KAM_CheckBox m_adoptChecks[4];
    KAM_Button m_advancedButton;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_deviationCheck;
    KAM_Button m_deviationOptions;
    KAM_CheckBox m_matchingCheck;
    KAM_Button m_matchingOptions;
    KAM_Button m_adjustScale;
    KAM_SurfaceAlignAdvancedDialog* m_advanced;
    KAM_LocalAnalysisOptionsDialog* m_edgeDialogs[4];
    KAM_SurfaceAlignDeviationAnalysisDialog* m_deviationDialog;
    KAM_ContextMenu_ptr m_midMenu;
    KAM_ContextMenuItem m_templates[6];  // radio group, adopt, matching, options, adjust scale, reference
    KAM_ContextMenu_ptr m_endMenu;
    KAM_ContextMenuItem m_endTemplate;  // radio group
    KAM_3DUIPointTool_ptr m_endTools[8];
    KAM_3DUIPointTool_ptr m_midTools[4];
};

int ShowSurfaceAlignDialog(const KAM_ControlBase_ptr& control);

class KAM_SurfaceAlignCommand
    : public KAM_CommandFamily<KAM_SurfaceAlignCmdOperator, KAM_SurfaceAlignControl, KAM_SurfaceAlignDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfaceAlignCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SurfaceAlignCommand);
