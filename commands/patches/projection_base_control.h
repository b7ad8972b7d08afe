// KAM_ProjectionBaseControl: the control base of the patch commands whose reference follows the
// global projection base (Surface from Points, Surface from Curves, Surfaces From Curve Net). It holds
// the command's switch, the reference selection and the operator's flag, keeps the subscription to
// the base's events, and offers what the three do alike with them: whether the base is in use, the
// reference following it, the switch and buttons enabled, a computation asked at once, and the
// reference deviation switched on and off.
#pragma once

#include "commands/patches/projection_base_use.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_ProjectionBaseControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_ProjectionBaseControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

    // The base is active, holds objects and the command's switch is on.
    bool ProjectionBaseInUse() const;

protected:
    bool CanRun() const { return m_operator && m_operator->CanExecute(nullptr, 0); }
    // The switch, the reference selection and the flag found in the UI list by their keys.
    void BindProjectionBase(const char* switchKey, const char* referenceKey, const char* flagKey);
    // The handler subscribed to the base's events, once per run.
    void SubscribeToProjectionBase(KAM_EventHandlerFn handler);
    // The reference follows the base or lets it go, and the flag says which; true when it follows.
    bool FollowProjectionBaseUse();
    // The switch enabled while the base holds objects; OK while the operator can run, Apply while it
    // can and apply holds.
    void EnableSwitchAndButtons(bool apply);
    // A computation asked as the dialog's Apply asks it, and its result drawn.
    void PublishApply();
    // The activity flag, and with it the analysis, on exactly when the switch is on, the base in use
    // and the reference holds objects.
    void SwitchReferenceDeviation(const KAM_AnalysisDefinition_ptr& analysis, const KAM_ValueParameterUI_ptr& sw,
                                  const KAM_ValueParameterUI_ptr& flag);
    // The subscription ended, the reference free of the base and the three parameters let go.
    void LeaveProjectionBase();

    KAM_ValueParameterUI_ptr m_useProjectionBase, m_referenceFlag;
    KAM_SelectionParameter_ptr m_referenceSelection;

private:
    bool m_subscribed = false;
};
KAM_DECLARE_PTR(KAM_ProjectionBaseControl);
