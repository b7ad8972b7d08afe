// KAM_SectionDynamicControl: the control of the dragged section plane. It keeps the plane manipulator,
// the single plane the classic definition sections with, the tool's label, the viewports' clipping
// plane, the selections and the widgets in step; drags apply once at release (at every move with
// Shift held).
#pragma once

#include "analysis/sections/section_analysis_operator.h"
#include "analysis/sections/section_control_support.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/plane.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_SectionDynamicControl : public KAM_SectionControlBase {
    KAM_DECLARE_KIND(KAM_SectionDynamicControl, "KAM_SectionControlBase", "KAM_AnalysisCmdControlBase",
                     "KAM_AnalysisControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SectionDynamicControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnOk() override;
    void OnApply() override {}  // never a background run
    void OnNewAnalysis() override;

    // The collected construction plane of the index becomes the plane of mode 5; nothing out of range.
    void ApplyConstructionPlane(int index);

    void PlacePlane();
    void UpdatePlaneTool();
    void InitPlaneTool();
    void PlaceOnRadialCurve();
    void UpdateClippingPlane(bool redraw);
    void UpdatePlaneLabel();

    const ON_UUID& GetClippingPlaneId() const { return m_clippingId; }
    int GetConstructionPlaneIndex() const { return m_planeIndex; }

private:
    void ResetOffset();
    // The reactions of HandleParameterDependencies' table besides the shared ones; false ends the
    // reaction before its follow-ups.
    bool StartObjectSelection();
    bool TakeObjectSelection();
    bool FollowUseAll();
    bool HideToolForPlaneList();
    bool ShowToolOnDefinedPlane();
    bool StartRadialSelection();
    bool TakeRadialSelection();
    bool FollowOffset();
    bool FollowPlaneMode();
    bool FollowClipping();
    bool FollowCurvatureCheck();
    // A drag, a flip or the end of a drag of the plane manipulator.
    void HandlePlaneToolEvent();
    void SyncStep();
    KAM_Plane ToolPlane() const;
    void SetToolPlane(const KAM_Plane& plane);
    KAM_Point3d DefinedNormal() const;

    KAM_ValueParameterUI_ptr m_clipping, m_cap, m_dynamicPlane;
    KAM_UiPlaneToolParameterAccess_ptr m_tool;
    bool m_showTool = false;
    int m_planeIndex = -1;
    ON_UUID m_clippingId{};
};
KAM_DECLARE_PTR(KAM_SectionDynamicControl);

// The plane as a clipping plane of every view of the active document under the id (added or
// updated, enabled); nothing without an active document.
void SetViewportClippingPlane(const KAM_Plane& plane, const ON_UUID& id, bool redraw);
// Every view's clipping plane of the id removed; nothing without an active document.
void RemoveViewportClippingPlane(const ON_UUID& id, bool redraw);
