// KAM_3DUIPlaneTool: a plane parameter moved in the views: an origin handle, three axis handles that
// slide along the plane's axes and a normal handle whose click flips the plane; with reference
// geometry the origin is kept on it and the plane may be seated on it.
#pragma once

#include <memory>

#include "framework/parameters/tool_parameter_access.h"
#include "ui/tools/movable_handle.h"
#include "ui/tools/tool_display.h"

class KAM_3DUIPlaneTool : public KAM_3DUIAbstractTool {
    KAM_DECLARE_KIND(KAM_3DUIPlaneTool, "KAM_3DUIAbstractTool", "KAM_3DUIComponent")

public:
    enum HandleIndex : int { kOrigin = 0, kXAxis = 1, kYAxis = 2, kZAxis = 3, kNormal = 4 };

    KAM_3DUIPlaneTool() = default;
    ~KAM_3DUIPlaneTool() override;

    void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) override;
    void UpdateFromParameters() override;
    void Deactivate() override;
    KAM_3DUIComponent_ptr NewInstance() const override;
    void UpdateDisplay() override;
    void UpdateHandleStates() override {}
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return m_display.get(); }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return m_display.get(); }
    int GetHandleCount() const override { return 5; }
    KAM_3DUIAbstractHandle_ptr GetHandle(int index) const override;
    bool HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) override;
    void HandleUIEvent(KAM_UIToolEvent& event) override;
    bool IsBusy() const override;
    void OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) override;
    void CreateDisplay() override;
    void CreateHandles() override;

    // "PlaneToolPlane", the world XY frame when it holds no plane.
    KAM_Plane GetPlane() const;
    const KAM_UiPlaneToolParameterAccess_ptr& GetAccess() const { return m_access; }

private:
    int PlaneAttributes() const;
    int UiAttributes() const;
    void SetUiAttributeBit(int bit, bool on);
    void WritePlane(const KAM_Plane& plane);
    // The plane through the point, normal to the used reference geometry there.
    KAM_Plane Seat(const KAM_Plane& plane, const KAM_Point3d& at);
    int IndexOf(const KAM_3DUIAbstractHandle* handle) const;

    std::unique_ptr<KAM_AbstractPlaneToolDisplay> m_display;
    KAM_Point3d m_dragOffset{0, 0, 0};
    KAM_3DUIMovableHandle_ptr m_current;
    KAM_3DUIMovableHandle_ptr m_axes[4];  // origin, x, y, z
    KAM_3DUIClickableHandle_ptr m_normal;
    KAM_UiPlaneToolParameterAccess_ptr m_access;
};
KAM_DECLARE_PTR(KAM_3DUIPlaneTool);
