// KAM_3DUIDirectionLightTool and its display: a direction (a vector parameter) set by dragging a sun
// marker about the view's target, as a virtual trackball; the sun sits 0.45 of the smaller port side
// from the target along the direction.
#pragma once

#include <memory>

#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "ui/tools/movable_handle.h"
#include "ui/tools/tool_display.h"

class ON_Viewport;

class KAM_3DUIDirectionLightTool : public KAM_3DUIAbstractTool {
    KAM_DECLARE_KIND(KAM_3DUIDirectionLightTool, "KAM_3DUIAbstractTool", "KAM_3DUIComponent")

public:
    KAM_3DUIDirectionLightTool() = default;
    ~KAM_3DUIDirectionLightTool() override;

    void WriteToParameters() override;
    void UpdateFromParameters() override;
    void Deactivate() override;
    KAM_3DUIComponent_ptr NewInstance() const override;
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

    // Set while the tool writes its own parameter.
    bool IsWriting() const { return m_writing; }

private:
    std::unique_ptr<KAM_AbstractDirectionLightDisplay> m_display;
    KAM_3DUIDirectionLightHandle_ptr m_handle;
    bool m_writing = false;
};
KAM_DECLARE_PTR(KAM_3DUIDirectionLightTool);

class KAM_3DUIDirectionLightDisplay : public KAM_AbstractDirectionLightDisplay, public CRhinoDisplayConduit {
public:
    KAM_3DUIDirectionLightDisplay() : CRhinoDisplayConduit(0xA08) {}

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void Redraw() override;
    void SetTool(KAM_3DUIDirectionLightTool* tool) override { m_tool = tool; }
    bool SetDirection(const double direction[3], bool redraw) override;
    bool HitTest(double x, double y) override;
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

    // The sun for a unit direction on a viewport, with the world-to-screen scale at the first estimate;
    // false when the viewport cannot place it.
    static bool SunPosition(const ON_Viewport& viewport, const ON_3dVector& direction, ON_3dPoint& sun, double& scale);

private:
    KAM_3DUIDirectionLightTool* m_tool = nullptr;
    ON_3dVector m_direction{0, 0, 1};
    bool m_visible = false;
};
