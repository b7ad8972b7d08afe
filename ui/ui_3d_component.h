// KAM_3DUIComponent: the base of the in-view manipulators, as far as the widgets linked to one see it.
#pragma once

#include "ui/ui_component.h"

class KAM_3DUIComponent : public KAM_UIComponent {
    KAM_DECLARE_KIND(KAM_3DUIComponent, "KAM_UIComponent")

public:
    // Shows the manipulator's parameters again.
    virtual void UpdateFromParameters() = 0;
    // What a widget linked to the tool asks for.
    void UpdateFromParameter() override { UpdateFromParameters(); }
    // Leaves the views when the dialog lets the run go.
    virtual void Deactivate() {}
};
KAM_DECLARE_PTR(KAM_3DUIComponent);
