// The control-point modelling dialog: picks a curve or surface, runs the loop of the hover get and the
// drag get until Escape, Ok or Cancel, polls the keyboard on its own timer for nudges, degree digits
// and shortcut letters, and commits the run's edits in one host undo record. No framework control is
// attached: the dialog drives the two getters itself. One process-wide instance.
#pragma once

#include "commands/approximation/control_point_modeling_getter.h"
#include "commands/approximation/control_point_modeling_preview.h"
#include "core/event_subscriber.h"
#include "display/host/display.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

// What a key poll found: an arrow (1 Left, 2 Up, 3 Right, 4 Down; 0 none), a digit key (-1 none), a
// letter key ('A'..'Z', -1 none) and the nudge step for the modifiers held.
struct KAM_NudgeKeys {
    int direction = 0;
    int digit = -1;
    int letter = -1;
    double step = 0.0;
};
// True when there is something to do; nothing while another window is in the foreground or the Alt
// key is in the state the host's nudge setting does not ask for.
bool PollNudgeKeys(KAM_NudgeKeys& keys);

class KAM_DialogDynamicModeling;

// Hears the global projection base for the dialog.
class KAM_DynamicModelingEventReceiver : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_DynamicModelingEventReceiver, "KAM_EventSubscriber")

public:
    explicit KAM_DynamicModelingEventReceiver(KAM_DialogDynamicModeling* dialog) : m_dialog(dialog) {}
    KAM_DialogDynamicModeling* m_dialog;
};
KAM_DECLARE_PTR(KAM_DynamicModelingEventReceiver);

class CRhinoCommand;

class KAM_DialogDynamicModeling : public KAM_Dialog {
public:
    static constexpr UINT_PTR kNudgeTimer = 11114;
    static constexpr UINT kNudgeInterval = 50;
    static constexpr int kMaxScale = 50;

    explicit KAM_DialogDynamicModeling(CWnd* parent);
    ~KAM_DialogDynamicModeling() override;

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    void OnOkHook() override;
    void OnCancelHook() override;
    void AfterUndo() override;
    void AfterRedo() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The host command whose run this is: OK ends it with success when an edit was written back,
    // with nothing otherwise, and Cancel ends it cancelled.
    void SetHostCommand(const CRhinoCommand* command) {
        m_hostCommand = command;
        m_committed = false;
    }
    // A new pick, then the loop; at every run of the command and on "Curve / Surface".
    void SelectObject();
    void RunInteraction();
    void OnNudgeTimer();
    void HandleShortcutKey(int letter);
    void ShowDegreeAndSpans();
    // The widgets' reactions, each run by its click or change.
    void OnBlendLawClicked();
    void OnNormalClicked();
    void OnTangentClicked();
    void OnAxisClicked(const KAM_CheckBox& clicked);
    void OnScaleFactorClicked();
    void OnScaleChanged(int code);
    void OnDegreeUChanged() { OnDegreeChanged(0); }
    void OnDegreeVChanged() { OnDegreeChanged(1); }
    // The degree typed for direction 0 (U) or 1 (V, a surface's only).
    void OnDegreeChanged(int direction);

    // The global projection base.
    void ClaimProjectionBase();
    void UpdateProjectionBaseCheck();
    bool IsProjectionBaseUsed() const;
    void LoadProjectionBase();
    void OnProjectionBaseEvent(int kind);
    bool IsProjectionInUse() const { return m_projectionInUse; }
    bool IsProjectionClaimed() const { return m_projectionClaimed; }

    KAM_RhinoDynamicModeling& Modeling() { return m_modeling; }
    int Mode() const { return m_modeValue; }
    int Scale() const { return m_scaleValue; }
    bool IsRunning() const { return m_running; }

private:
    void SetMode(int mode);
    void ConstraintsToGetters();
    void RefreshPreview();
    void ReadScale();
    void EnableAxes();
    void EndRun(bool commit);
    // Reports the run's end to the host once.
    void EndHostRun(int result);
    // Unclaims the base, drops the receiver's subscription and the receiver.
    void LeaveProjectionBase();
    void DegreeChanged(int du, int dv);
    void ShowSpans();

    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_constraintsGroup, m_modeGroup, m_blendGroup, m_scaleGroup;
    KAM_Button m_selectButton;
    KAM_CheckBox m_useBase;
    KAM_Static m_degreeULabel, m_degreeVLabel, m_spansU, m_spansV, m_smoothFiller;
    KAM_SpinEdit m_degreeU, m_degreeV;
    KAM_Button m_smoothButton;
    KAM_SpinEdit m_smoothEdit;
    KAM_CheckBox m_normal, m_tangent, m_axisX, m_axisY, m_axisZ;
    KAM_RadioBox m_modeRadio;
    KAM_CheckBox m_blendCheck;
    KAM_ComboBox m_lawCombo;
    KAM_CheckBox m_factorCheck;
    KAM_SliderEdit m_scaleEdit;

    KAM_RhinoDynModelingPreview m_preview;
    KAM_RhinoDynamicModeling m_modeling;
    KAM_Display m_display;
    KAM_DynamicModelingEventReceiver_ptr m_receiver;

    const CRhinoCommand* m_hostCommand = nullptr;
    bool m_committed = false;  // an edit of this run was written back
    bool m_selected = false;
    bool m_running = false;
    bool m_projectionInUse = false;
    bool m_projectionClaimed = false;
    int m_modeValue = kModelingSingle;
    bool m_allFlag = false;
    bool m_blendOn = false;
    int m_law = kBlendLinear;
    bool m_scaleOn = true;
    int m_scaleValue = 1;
    bool m_nudging = false;
    bool m_showingDegrees = false;
    double m_smooth = 0.2;
};
