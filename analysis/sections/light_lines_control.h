// KAM_LightLinesControl: the control of one light-lines run: the selection set-up, the first step at
// once, a step for every change of the dialog or the direction tool, and the direction buttons.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_LightLinesControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_LightLinesControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kInvertDirection = "LL_InvertDirection";
    static constexpr const char* kSetXDirection = "LL_SetXDirection";
    static constexpr const char* kSetYDirection = "LL_SetYDirection";
    static constexpr const char* kSetZDirection = "LL_SetZDirection";
    static constexpr int kDefaultCycles = 11;

    using KAM_CmdControlBase::KAM_CmdControlBase;

    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    // The Ok button, then the first step, so that the stripes show as the command starts.
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnCancel() override;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    void SetDirection(double x, double y, double z);

    KAM_SelectionParameter_ptr m_selection;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_LightLinesControl);
