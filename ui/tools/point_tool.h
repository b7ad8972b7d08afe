// KAM_3DUIPointTool: one point parameter of a command dragged in the views through one position
// handle, kept on a line, reference geometry, an increment grid or snapping geometry. Its
// parameters come through KAM_UiPointToolParameterAccess; every write is silent and the list is
// then announced as modified once.
#pragma once

#include <memory>

#include "framework/parameters/tool_parameter_access.h"
#include "ui/tools/movable_handle.h"
#include "ui/tools/tool_display.h"

class KAM_3DUIPointTool : public KAM_3DUIAbstractTool {
    KAM_DECLARE_KIND(KAM_3DUIPointTool, "KAM_3DUIAbstractTool", "KAM_3DUIComponent")

public:
    // Bits of "Attributes" and "UiTool_Attributes".
    enum : int {
        kFixed = 2,
        kKeepOnLine = 0x10,
        kToolVisible = 1,
        kToolEnabled = 2,
        kKeepOnReference = 0x10000,
        kSnapToIncrement = 0x20000,
        kSnapToSnapping = 0x40000,
        kReferenceChanged = 0x1000000,
        kIncrementChanged = 0x2000000,
        kSnappingChanged = 0x4000000,
    };
    // "UiTool_Event" codes.
    enum : int { kEventNone = 0, kEventMoved = 0x10000000, kEventHot = 0x20000000, kEventDragging = 0x30000000 };

    KAM_3DUIPointTool() = default;
    ~KAM_3DUIPointTool() override;

    void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) override;
    void BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control, int32_t id) override;
    void WriteToParameters() override;
    void UpdateFromParameters() override;
    void Deactivate() override;
    KAM_3DUIComponent_ptr NewInstance() const override;
    void SetVisible(bool visible, bool redraw) override;
    void SetEnabled(bool enabled, bool redraw) override;
    using KAM_3DUIComponent::SetEnabled;
    using KAM_3DUIComponent::SetVisible;
    void UpdateDisplay() override;
    void UpdateHandleStates() override;
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return m_display.get(); }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return m_display.get(); }
    int GetHandleCount() const override { return 1; }
    KAM_3DUIAbstractHandle_ptr GetHandle(int) const override { return KAM_3DUIAbstractHandle_ptr(m_handle); }
    bool HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) override;
    void HandleUIEvent(KAM_UIToolEvent& event) override;
    bool IsBusy() const override;
    void OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) override;
    void CreateDisplay() override;
    void CreateHandles() override;
    // The further operation of the class, which no caller asks for.
    virtual bool IsPlaneTool() const { return false; }

    const KAM_UiPointToolParameterAccess_ptr& GetAccess() const { return m_access; }
    KAM_3DUIMovableHandle* GetMovableHandle() const { return KAM_KindCast<KAM_3DUIMovableHandle>(m_handle.Get()); }

private:
    int UiAttributes() const;
    void SetUiAttributeBit(int bit, bool on);
    void EndDragIfAny();

    std::unique_ptr<KAM_AbstractPointToolDisplay> m_display;
    KAM_UiPointToolParameterAccess_ptr m_access;
    KAM_3DUIAbstractHandle_ptr m_handle;
};
KAM_DECLARE_PTR(KAM_3DUIPointTool);
