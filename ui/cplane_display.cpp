#include "ui/cplane_display.h"

#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/view_services.h"

KAM_CPlaneDisplay::KAM_CPlaneDisplay() : CRhinoDisplayConduit(0x808, true) {
    // The host's conduits start disabled; the preview shows from its creation on.
    (void)Enable();
}

bool KAM_CPlaneDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) {
    const ON_3dPoint O(m_plane.origin.x, m_plane.origin.y, m_plane.origin.z);
    const ON_3dVector x(m_plane.xAxis.x, m_plane.xAxis.y, m_plane.xAxis.z);
    const ON_3dVector y(m_plane.yAxis.x, m_plane.yAxis.y, m_plane.yAxis.z);
    const double L = PixelsToWorld(dp.VP(), kHalfSidePixels, O);
    ON_Polyline square;
    square.Append(O - L * x - L * y);
    square.Append(O - L * x + L * y);
    square.Append(O + L * x + L * y);
    square.Append(O + L * x - L * y);
    square.Append(O - L * x - L * y);
    dp.DrawPolyline(square, ON_Color(kFrameColour), kFrameThickness, CRhinoDisplayPipeline::kSolidPattern);
    (void)DrawTextAtWorldPoint(dp, m_name.Array(), O, false);
    return true;
}
