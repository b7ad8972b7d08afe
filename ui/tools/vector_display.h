// KAM_3DUIVectorDisplay: the vector tool in the views: the arrow (shaft and cone head), the
// direction handle with its rotation disc, sector and arc while it is held, the click marker with a
// hint arrow, the length, angle and text labels; and the hit tests of the four handles.
#pragma once

#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/plane.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "ui/tools/tool_display.h"

class KAM_3DUIVectorDisplay : public KAM_AbstractVectorToolDisplay, public CRhinoDisplayConduit {
public:
    KAM_3DUIVectorDisplay() : CRhinoDisplayConduit(0xA08) {}

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void Redraw() override;
    void SetTool(KAM_3DUIVectorTool* tool) override { m_tool = tool; }
    void SetAngle(double angle) override { m_angle = angle; }
    bool HitTestBase(double x, double y) override;
    bool HitTestRotationHandle(double x, double y) override;
    bool HitTestClickHandle(double x, double y) override;
    bool HitTestTip(double x, double y) override;
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

    static ON_Color StateColour(int state);
    double GetAngle() const { return m_angle; }
    bool DirectionPartDrawn() const { return m_directionDrawn; }
    bool ClickMarkerDrawn() const { return m_clickDrawn; }

private:
    bool MakeAccess();
    int HandleState(int index) const;
    bool HitTest(int index, double x, double y);
    void ReadState();

    KAM_3DUIVectorTool* m_tool = nullptr;
    KAM_UiVectorToolParameterAccess_ptr m_access;
    ON_3dPoint m_base{0, 0, 0}, m_tip{1, 0, 0}, m_direction{0, 0, 0}, m_click{0, 0, 0};
    KAM_Plane m_rotationPlane;
    KAM_WString m_text;
    double m_angle = 1.23432101234321e308;
    int m_vectorBits = 0, m_uiBits = 0;
    bool m_visible = false;
    bool m_directionDrawn = false;
    bool m_clickDrawn = false;
};
