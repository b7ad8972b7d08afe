// The concrete handles: the movable handle, dragged in the view under its constraint and driving the
// control's dynamic transaction; its position and light-direction forms; and the clickable handle.
#pragma once

#include "ui/tools/handle_constraint.h"
#include "ui/tools/ui_3d_tool.h"

class KAM_3DUIMovableHandle : public KAM_3DUIAbstractHandle {
    KAM_DECLARE_KIND(KAM_3DUIMovableHandle, "KAM_3DUIAbstractHandle", "KAM_EventSubscriber")

public:
    void ReleaseTool() override { m_tool.Reset(); }
    void SetPosition(const KAM_Point3d& point) override { m_position = point; }
    KAM_Point3d GetPosition() const override { return m_position; }
    void SetTool(const KAM_3DUIAbstractTool_ptr& tool) override { m_tool = tool; }
    KAM_3DUIAbstractTool_ptr GetTool() const override { return m_tool; }
    KAM_HandleEventResult OnMouseMove(double x, double y) override;
    KAM_HandleEventResult OnLButtonDown(double x, double y) override;
    KAM_HandleEventResult OnLButtonUp(double x, double y) override;
    KAM_HandleEventResult OnLButtonDblClk(double x, double y) override;
    KAM_HandleEventResult OnRButtonDown(double x, double y) override;
    KAM_HandleEventResult OnRButtonUp(double x, double y) override;
    // The screen point to 3D at the handle's depth, keeping the grab offset, under the constraint.
    virtual void MoveTo(double x, double y);

    KAM_HandleConstraint& GetConstraint() { return m_constraint; }
    const KAM_HandleConstraint& GetConstraint() const { return m_constraint; }
    bool IsGrabOffsetValid() const { return m_grabOffsetValid; }

protected:
    bool Hit(double x, double y) const;
    // The forced transaction mode of the owning tool's control; nothing without one.
    void SetForcedMode(int mode) const;

    bool m_grabOffsetValid = true;
    KAM_Point3d m_grabOffset{0, 0, 0};
    KAM_Point3d m_position{0, 0, 0};
    KAM_3DUIAbstractTool_ptr m_tool;
    KAM_HandleConstraint m_constraint;
    bool m_menuDismissed = false;
};
KAM_DECLARE_PTR(KAM_3DUIMovableHandle);

class KAM_3DUIPositionHandle : public KAM_3DUIMovableHandle {
    KAM_DECLARE_KIND(KAM_3DUIPositionHandle, "KAM_3DUIMovableHandle", "KAM_3DUIAbstractHandle", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_3DUIPositionHandle);

// Its position is a unit direction, moved as a virtual trackball about the view's centre.
class KAM_3DUIDirectionLightHandle : public KAM_3DUIMovableHandle {
    KAM_DECLARE_KIND(KAM_3DUIDirectionLightHandle, "KAM_3DUIMovableHandle", "KAM_3DUIAbstractHandle",
                     "KAM_EventSubscriber")

public:
    void MoveTo(double x, double y) override;
};
KAM_DECLARE_PTR(KAM_3DUIDirectionLightHandle);

class KAM_3DUIClickableHandle : public KAM_3DUIAbstractHandle {
    KAM_DECLARE_KIND(KAM_3DUIClickableHandle, "KAM_3DUIAbstractHandle", "KAM_EventSubscriber")

public:
    void ReleaseTool() override { m_tool.Reset(); }
    void SetPosition(const KAM_Point3d& point) override { m_position = point; }
    KAM_Point3d GetPosition() const override { return m_position; }
    void SetTool(const KAM_3DUIAbstractTool_ptr& tool) override { m_tool = tool; }
    KAM_3DUIAbstractTool_ptr GetTool() const override { return m_tool; }
    KAM_HandleEventResult OnMouseMove(double x, double y) override;
    KAM_HandleEventResult OnLButtonDown(double x, double y) override;

private:
    KAM_Point3d m_position{0, 0, 0};
    KAM_3DUIAbstractTool_ptr m_tool;
};
KAM_DECLARE_PTR(KAM_3DUIClickableHandle);
