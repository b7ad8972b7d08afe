// KAM_3DUIAbstractTool and KAM_3DUIAbstractHandle: a tool is a 3D component made of pickable handles
// and a display; a handle turns one view input event into a KAM_HandleEventResult.
#pragma once

#include <cstdint>

#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "kernel/base/point3d.h"
#include "ui/tools/ui_3d_component.h"

class KAM_3DUIAbstractHandle;
class KAM_3DUIAbstractTool;
KAM_DECLARE_PTR(KAM_3DUIAbstractHandle);
KAM_DECLARE_PTR(KAM_3DUIAbstractTool);

struct KAM_HandleEventResult {
    bool m_consumed = false;
    bool m_stateChanged = false;
    bool m_moved = false;
    int32_t m_code = 0;  // 3 clicked
};

class KAM_3DUIAbstractTool : public KAM_3DUIComponent {
    KAM_DECLARE_KIND(KAM_3DUIAbstractTool, "KAM_3DUIComponent")

public:
    enum HandleEventCode : int { kStateChanged = 1, kMoved = 2, kClicked = 3 };

    // Once: the unique id, the handles (each given this tool), the display, the registry.
    void Activate() override;
    // Leaves the registry. Concrete tools release their display and handles first.
    void Deactivate() override;

    virtual int GetHandleCount() const = 0;
    virtual KAM_3DUIAbstractHandle_ptr GetHandle(int index) const = 0;
    virtual bool HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) = 0;
    virtual void HandleUIEvent(KAM_UIToolEvent& event) = 0;
    virtual bool IsBusy() const = 0;
    virtual void OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) = 0;
    virtual void CreateDisplay() = 0;
    virtual void CreateHandles() = 0;

    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
};

class KAM_3DUIAbstractHandle : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_3DUIAbstractHandle, "KAM_EventSubscriber")

public:
    enum State : int32_t { kInactive = 0, kIdle = 1, kHot = 3, kDragging = 5 };

    virtual void ReleaseTool() = 0;
    virtual void SetPosition(const KAM_Point3d& point) = 0;
    virtual KAM_Point3d GetPosition() const = 0;
    virtual void SetTool(const KAM_3DUIAbstractTool_ptr& tool) = 0;
    virtual KAM_3DUIAbstractTool_ptr GetTool() const = 0;
    virtual KAM_HandleEventResult OnMouseMove(double x, double y);
    virtual KAM_HandleEventResult OnLButtonDown(double x, double y);
    virtual KAM_HandleEventResult OnLButtonUp(double x, double y);
    virtual KAM_HandleEventResult OnLButtonDblClk(double x, double y);
    virtual KAM_HandleEventResult OnMButtonDown(double x, double y);
    virtual KAM_HandleEventResult OnMButtonUp(double x, double y);
    virtual KAM_HandleEventResult OnMButtonDblClk(double x, double y);
    virtual KAM_HandleEventResult OnRButtonDown(double x, double y);
    virtual KAM_HandleEventResult OnRButtonUp(double x, double y);
    virtual KAM_HandleEventResult OnRButtonDblClk(double x, double y);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    // Every active state has bit 1 set; a handle without it ignores all input.
    bool IsActive() const { return (m_state & 1) != 0; }

protected:
    int32_t m_state = kInactive;
};

// One view event to one handle: the mouse operation of its kind, the consumed flag, the report to
// the owning tool (1 state changed, else 2 moved, else the result's code) and the hand cursor over
// a hot or dragged handle. Nothing for a handle whose state has bit 1 clear.
void DispatchUIToolEventToHandle(KAM_3DUIAbstractHandle* handle, KAM_UIToolEvent& event);
