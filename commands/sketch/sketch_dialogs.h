// The two sketch dialogs ("Sketch Curve(s) Dynamically", "Sketch Curve(s) Point by Point"), each made
// once per process and reused by every run, with the end-point tools in the views and the instant
// deviation options sub-dialog "Surface Deviation Instant Analysis".
#pragma once

#include "commands/sketch/sketch_controls.h"
#include "commands/sketch/sketch_operators.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/component_array.h"
#include "ui/tools/point_tool.h"

template <class Self>
class KAM_SketchDeviationAnalysisDialog : public KAM_SingleAnalysisOptionsDialog<Self> {
public:
    explicit KAM_SketchDeviationAnalysisDialog(CWnd* parent)
        : KAM_SingleAnalysisOptionsDialog<Self>(parent, L"Surface Deviation Instant Analysis") {}
    void CreateControls(ETSLayoutPane& root) override { this->CreateDeviationGroup(this->GroupPane(root), true, ""); }
};

class KAM_DynSketchDeviationAnalysisDialog
    : public KAM_SketchDeviationAnalysisDialog<KAM_DynSketchDeviationAnalysisDialog> {
public:
    explicit KAM_DynSketchDeviationAnalysisDialog(CWnd* parent) : KAM_SketchDeviationAnalysisDialog(parent) {}
};
class KAM_PointSketchDeviationAnalysisDialog
    : public KAM_SketchDeviationAnalysisDialog<KAM_PointSketchDeviationAnalysisDialog> {
public:
    explicit KAM_PointSketchDeviationAnalysisDialog(CWnd* parent) : KAM_SketchDeviationAnalysisDialog(parent) {}
};

// One design for both; pointByPoint leaves out the oversketch box and names only the snap.
class KAM_SketchDialogBase : public KAM_Dialog {
public:
    // createDeviation makes the deviation dialog's window once and attaches it to this dialog.
    KAM_SketchDialogBase(CWnd* parent, const wchar_t* title, bool pointByPoint,
                         KAM_LocalAnalysisOptionsDialog& deviation, void (*createDeviation)(KAM_Dialog&));

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    void Create3DTools() override;
    void Release3DTools() override;
    // At every Show: the deviation dialog follows the run's control.
    void AfterAttach(const KAM_ControlBase_ptr&) override { CreateDeviationDialog(); }
    void DestroySubDialogWindows() override;
    void CreateDeviationDialog();
    KAM_LocalAnalysisOptionsDialog& DeviationDialog() { return m_deviationDialog; }

protected:
    bool m_pointByPoint;
    KAM_LocalAnalysisOptionsDialog& m_deviationDialog;
    void (*m_createDeviation)(KAM_Dialog&);
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup;
    KAM_Button m_sketchButton, m_curveButton, m_deviationOptions;
    KAM_CheckBox m_projectionCheck, m_snapCheck, m_overSketchCheck, m_deviationCheck;
    KAM_Static m_toleranceLabel, m_degreeLabel, m_blendLabel, m_colorLabel;
    KAM_SpinEdit m_tolerance, m_degree;
    KAM_ComboBox m_blendLaw;
    KAM_Rhino_Button m_colorButton;
    KAM_3DUIComponentArray_ptr m_tools;
};

class KAM_DynSketchDialogWnd : public KAM_SketchDialogBase,
                               public KAM_DialogSingleton<KAM_DynSketchDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_DynSketchDialogWnd(CWnd* parent);

private:
    KAM_DynSketchDeviationAnalysisDialog m_deviation{nullptr};
};

class KAM_PointSketchDialogWnd : public KAM_SketchDialogBase,
                                 public KAM_DialogSingleton<KAM_PointSketchDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_PointSketchDialogWnd(CWnd* parent);

private:
    KAM_PointSketchDeviationAnalysisDialog m_deviation{nullptr};
};

int ShowDynSketchDialog(const KAM_ControlBase_ptr& control);
int ShowPointSketchDialog(const KAM_ControlBase_ptr& control);

class KAM_DynSketchCommand
    : public KAM_CommandFamily<KAM_DynSketchOperator, KAM_DynSketchControl, KAM_DynSketchDialogWnd> {
    KAM_DECLARE_KIND(KAM_DynSketchCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_DynSketchCommand);

class KAM_PointSketchCommand
    : public KAM_CommandFamily<KAM_PointSketchOperator, KAM_PointSketchControl, KAM_PointSketchDialogWnd> {
    KAM_DECLARE_KIND(KAM_PointSketchCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_PointSketchCommand);
