// CRhinoDisplayConduit: a program's hook into the host's redraw passes. The host calls ExecConduit of
// every enabled conduit, channel by channel, in each view's pass (rhino_display_host.h has the order);
// within a channel conduits run in construction order. A conduit starts disabled.
#pragma once

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_display_material.h"

class CRhinoDisplayPipeline;

// What the conduit's current channel sees of the pass: in channel 0x8 conduits enlarge the box by
// what they will draw; it starts as the box of the document's visible objects.
class KAM_PLATFORM_API CChannelAttributes {
public:
    unsigned int m_nChannel = 0;
    ON_BoundingBox m_BoundingBox;
};

// The view's display attributes, the same for every conduit of a pass: a copy of the view's display
// mode's, with the view's background (rhino_view.h). Plain values: copies are independent but for
// m_pMaterial, which a pass sets.
class KAM_PLATFORM_API CDisplayPipelineAttributes {
public:
    bool m_bXrayAllObjects = false;
    // The materials an object is shaded with: set by the pass for each object in an analysis mode, which
    // may change them (CRhinoVisualAnalysisMode::SetUpDisplayAttributes); null otherwise.
    CDisplayPipelineMaterial* m_pMaterial = nullptr;

    // A display mode's identity and look (rhino_display_attrs_mgr.h holds the modes). The host keeps
    // these values for the program and dumps them; its passes draw with none of them yet.
    const ON_UUID& Uuid() const { return m_uuid; }
    void SetUuid(const ON_UUID& id) { m_uuid = id; }
    const wchar_t* Name() const { return m_name; }
    void SetName(const wchar_t* name) { m_name = name; }
    ON_Color m_BackgroundColor{160, 160, 160};
    int m_eBackgroundStyle = 0;  // 0 the application's, 1 gradient, 2 one solid colour
    ON_Color m_SelectedColor{255, 255, 0};
    double m_dShine = 0.0;  // the shading's specular exponent
    ON_Color m_AmbientColor{0, 0, 0};
    ON_Color m_LightDiffuseColor{255, 255, 255};
    ON_Color m_LightSpecularColor{255, 255, 255};
    ON_3dVector m_LightDirection{0.0, 0.0, -1.0};
    ON_Color m_WireColor{0, 0, 0};
    ON_Color m_IsocurveColor{0, 0, 0};
    ON_Color m_LockedColor{100, 100, 100};
    ON_Color m_GridColor{120, 120, 120};

    // What a view in the mode shows. The host's passes honour m_bShadeSurface (objects shaded or
    // not) and the fill mode's default and solid colours; the rest is kept for the program.
    bool m_bShadeSurface = true;
    bool m_bShowCurves = true;
    bool m_bUseObjectMaterial = true;  // objects in their own materials, else all in m_ModeMaterial
    bool m_bShowSurfaceEdges = true;
    bool m_bShowIsocurves = true;
    int m_IsocurveThickness = 1;
    ON_Material m_ModeMaterial;  // the mode's own material: diffuse, specular and shine are read

    // The background: how it is filled, and the colours and bitmap the fill modes take.
    enum fill_mode : int {
        fill_default_colour = 1,  // the host's viewport background colour
        fill_solid_colour = 2,
        fill_gradient_2_colour = 3,  // top and bottom: m_GradTopLeft and m_GradBotLeft
        fill_gradient_4_colour = 4,
        fill_bitmap = 5,
    };
    int m_eFillMode = fill_default_colour;
    ON_Color m_SolidColor{190, 190, 190};
    ON_Color m_GradTopLeft{190, 190, 190};
    ON_Color m_GradBotLeft{190, 190, 190};
    ON_Color m_GradTopRight{190, 190, 190};
    ON_Color m_GradBotRight{190, 190, 190};
    ON_wString m_sBitmapFileName;  // the fill_bitmap mode's picture, as the program names files

private:
    ON_UUID m_uuid{};  // nil
    ON_wString m_name;
};

class KAM_PLATFORM_API CRhinoDisplayConduit {
public:
    // Channels, in the order a pass runs them: 0x8, 0x200, (the document's objects), 0x80, 0x400,
    // 0x800, (the open get's dynamic drawing), 0x1000.
    enum channel : unsigned int {
        channel_bounding_box = 0x8,        // drawing here is recorded and dropped
        channel_post_draw_objects = 0x80,  // shaded analyses, depth-tested against the objects
        channel_pre_draw_objects = 0x200,
        channel_labels = 0x400,
        channel_foreground = 0x800,
        channel_overlay = 0x1000,
    };
    enum notification : int { pass_begins = 0 };

    // The flag is kept for the program and means nothing to this host.
    CRhinoDisplayConduit(unsigned int channel_mask, bool flag = false);
    CRhinoDisplayConduit(const CRhinoDisplayConduit&) = delete;
    CRhinoDisplayConduit& operator=(const CRhinoDisplayConduit&) = delete;
    virtual ~CRhinoDisplayConduit();

    bool Enable();   // true when it changed
    bool Disable();  // true when it changed
    bool IsEnabled() const { return m_enabled; }
    unsigned int ChannelMask() const { return m_channel_mask; }
    bool Flag() const { return m_flag; }

    // Drawing: called in every channel of the mask during each view's pass. Setting terminate skips
    // the conduits after this one in the channel. The answer is not used.
    virtual bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) = 0;
    // Called for each enabled conduit at the start of each view's pass; the default does nothing.
    virtual void NotifyConduit(notification what, CRhinoDisplayPipeline& dp);

    // Set during ExecConduit, null otherwise.
    CChannelAttributes* m_pChannelAttrs = nullptr;
    const CDisplayPipelineAttributes* m_pDisplayAttrs = nullptr;

    // Host side: 1 for the first conduit constructed (since the host's start), up by one for each.
    int SerialNumber() const { return m_serial; }
    // The conduits alive, in construction order.
    static int LiveCount();
    static CRhinoDisplayConduit* Live(int i);  // null outside the range
    static bool IsLive(const CRhinoDisplayConduit* conduit);
    // Serial numbers start again at 1, so that runs repeat; false, and nothing changes, while a
    // conduit is alive.
    static bool RestartSerialNumbers();

private:
    unsigned int m_channel_mask;
    bool m_flag;
    bool m_enabled = false;
    int m_serial;
};
