// KAM_3DUIPointDisplay: the point tool in the views: a sphere (a cross while dragged) in the state
// colour with an optional image and label, or in icon mode an icon with its label kept inside the
// port; and the hit test of the one handle.
#pragma once

#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_string.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "ui/tools/tool_display.h"

class KAM_3DUIPointDisplay : public KAM_AbstractPointToolDisplay, public CRhinoDisplayConduit {
public:
    KAM_3DUIPointDisplay();
    ~KAM_3DUIPointDisplay() override;

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void Redraw() override;
    void SetTool(KAM_3DUIPointTool* tool) override { m_tool = tool; }
    bool HitTest(double x, double y) override;
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

    // Colour and marker size in pixels by handle state.
    static ON_Color StateColour(int state);
    static int MarkerPixels(int state);

private:
    bool MakeAccess();
    void LoadIcon(int id);
    const CRhinoUiDib& StateImage(int state) const;
    void DrawIconWithLabel(CRhinoDisplayPipeline& dp, int state, ON_Color colour);

    KAM_3DUIPointTool* m_tool = nullptr;
    KAM_UiPointToolParameterAccess_ptr m_access;
    bool m_showLabel = false;
    bool m_labelOnlyWhenHot = false;
    ON_3dPoint m_position;
    int m_iconId = -1;
    CRhinoUiDib m_images[4];  // normal, inactive, dragged, hot
    ON_wString m_label;
    int m_labelWidth = 0;
    bool m_iconMode = false;
    bool m_visible = false;
};
