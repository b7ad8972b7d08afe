// KAM_RhinoControlBaseImpl: the host side of a command control. It mirrors the control's display
// objects as displayables in a conduit container of its own (display options applied), answers view
// directions and the document tolerance, and starts the background analysis command.
#pragma once

#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/control_base_impl.h"

class KAM_RhinoControlBaseImpl : public KAM_ControlBaseImpl {
    KAM_DECLARE_KIND(KAM_RhinoControlBaseImpl, "KAM_ControlBaseImpl", "KAM_EventSubscriber")

public:
    KAM_RhinoControlBaseImpl();
    ~KAM_RhinoControlBaseImpl() override;
    KAM_RhinoControlBaseImpl(const KAM_RhinoControlBaseImpl&) = delete;
    KAM_RhinoControlBaseImpl& operator=(const KAM_RhinoControlBaseImpl&) = delete;

    // The line of sight of the active view through the point (through the view centre for an unset
    // point); false, and the direction untouched, without an active view or with an invalid line.
    bool GetPickLine(const KAM_Point3d& point, KAM_Point3d& direction) override;
    void RunBackgroundAnalysis() override;
    double GetDocumentSettings() override;
    // Requests the host analysis display, which then follows the analysis manager for the process.
    void CreateAnalysisDisplay() override;
    KAM_BaseUnknown_ptr CreateDisplayable(const KAM_DisplayObject_ptr& object) override;
    void OnDisplayEvent(KAM_Event* event) override;

    // The display options applied to a parameter; whole is false for a feature naming sub-objects,
    // which is never shaded.
    static void ApplyDisplayOptions(KAM_DisplayParameter& parameter, bool whole);

    // The container the displayables live in (its conduit draws them); empty once destroyed.
    KAM_DisplayContainer* GetConduitContainer() const { return m_conduit.Get(); }

private:
    // Replaces the displayables of the name by those of its display objects.
    void RebuildName(const char* name, bool clone);

    KAM_RhinoDisplayContainer_ptr m_conduit;
};
KAM_DECLARE_PTR(KAM_RhinoControlBaseImpl);
