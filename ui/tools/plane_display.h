// KAM_3DUIPlaneDisplay: the plane tool in the views: a square frame in the plane, the origin sphere,
// three axis arrows, the normal handle's shaft with its hint arrow and a label; and the hit tests of
// the axes and the normal handle.
#pragma once

#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "ui/tools/tool_display.h"

struct KAM_Plane;

class KAM_3DUIPlaneDisplay : public KAM_AbstractPlaneToolDisplay, public CRhinoDisplayConduit {
public:
    KAM_3DUIPlaneDisplay() : CRhinoDisplayConduit(0x808) {}

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void Redraw() override;
    void SetTool(KAM_3DUIPlaneTool* tool) override { m_tool = tool; }
    bool HitTestXAxis(double x, double y) override;
    bool HitTestYAxis(double x, double y) override;
    bool HitTestZAxis(double x, double y) override;
    bool HitTestNormalHandle(double x, double y) override;
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

    static ON_Color StateColour(int state);

private:
    bool MakeAccess();
    bool HitTestAxis(int axis, double x, double y);
    void DrawLabel(CRhinoDisplayPipeline& dp, const KAM_Plane& plane);

    KAM_3DUIPlaneTool* m_tool = nullptr;
    KAM_UiPlaneToolParameterAccess_ptr m_access;
    bool m_visible = false;
};
