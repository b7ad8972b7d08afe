// KAM_3DUIVectorTool: a vector parameter, an origin and a direction, edited in the views as an
// arrow: the base handle moves the whole arrow, the tip handle changes its length along the current
// direction, the direction handle turns it at fixed length (on a sphere around the base, optionally
// in a rotation plane, snapped to angle increments and limited to an angle range), and a click
// marker sits in the middle.
#pragma once

#include <memory>

#include "framework/parameters/tool_parameter_access.h"
#include "kernel/strips/sphere.h"
#include "ui/tools/movable_handle.h"
#include "ui/tools/tool_display.h"

class KAM_3DUIVectorTool : public KAM_3DUIAbstractTool {
    KAM_DECLARE_KIND(KAM_3DUIVectorTool, "KAM_3DUIAbstractTool", "KAM_3DUIComponent")

public:
    enum HandleIndex : int { kBase = 0, kTip = 1, kDirection = 2, kClickMarker = 3 };
    // Bits of "VectorTool_Attributes".
    enum : int {
        kTipFixed = 1,
        kAlongReferenceNormal = 2,
        kKeepInRotationPlane = 4,
        kBaseFixed = 8,
        kDirectionFixed = 0x20,
        kHideClickMarker = 0x40,
        kSnapAngle = 0x100,
        kLimitAngle = 0x200,
    };

    KAM_3DUIVectorTool() = default;
    ~KAM_3DUIVectorTool() override;

    void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) override;
    void BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control, int32_t id) override;
    void UpdateFromParameters() override;
    void Deactivate() override;
    KAM_3DUIComponent_ptr NewInstance() const override;
    void SetVisible(bool visible, bool redraw) override;
    void SetEnabled(bool enabled, bool redraw) override;
    using KAM_3DUIComponent::SetEnabled;
    using KAM_3DUIComponent::SetVisible;
    void UpdateDisplay() override;
    void UpdateHandleStates() override {}
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return m_display.get(); }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return m_display.get(); }
    int GetHandleCount() const override { return 4; }
    KAM_3DUIAbstractHandle_ptr GetHandle(int index) const override;
    bool HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) override;
    void HandleUIEvent(KAM_UIToolEvent& event) override;
    bool IsBusy() const override;
    void OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) override;
    void CreateDisplay() override;
    void CreateHandles() override;

    const KAM_UiVectorToolParameterAccess_ptr& GetAccess() const { return m_access; }
    // The sphere the direction handle stays on: centred at the base, through the direction handle.
    const KAM_Sphere_ptr& GetSphere() const { return m_sphere; }

private:
    int UiAttributes() const;
    int VectorAttributes() const;
    void SetUiAttributeBit(int bit, bool on);
    int IndexOf(const KAM_3DUIAbstractHandle* handle) const;
    bool AnyHandleBusy() const;
    // Sets the highlight from the handles' states; true when it changed.
    bool UpdateHighlight();
    // The arrow laid out again after the handle of this index moved.
    void Layout(int index);
    void EndDragIfAny();

    bool m_guard = false;
    KAM_UiVectorToolParameterAccess_ptr m_access;
    std::unique_ptr<KAM_AbstractVectorToolDisplay> m_display;
    KAM_Sphere_ptr m_sphere;
    KAM_3DUIMovableHandle_ptr m_tip;
    KAM_3DUIMovableHandle_ptr m_base;
    KAM_3DUIMovableHandle_ptr m_direction;
    KAM_3DUIClickableHandle_ptr m_click;
};
KAM_DECLARE_PTR(KAM_3DUIVectorTool);
