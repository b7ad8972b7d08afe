// KAM_DeviationMarker: a preview's largest deviation as a labelled line; see deviation_marker.h.
#include "framework/commands/deviation_marker.h"

#include "display/host/display_with_label.h"
#include "kernel/base/polyline3d.h"

KAM_DeviationMarker::KAM_DeviationMarker()
    : m_parameter(MakeDeviationPolylineParameter()),
      m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

void KAM_DeviationMarker::Show(const KAM_Point3d& exact, const KAM_Point3d& result, const KAM_WString& label) {
    if (!m_container) return;
    KAM_Polyline3d line;
    (void)line.AppendPoint(exact);
    (void)line.AppendPoint(result);
    const KAM_ContainerDisplayableID id =
        CreatePolylineDisplayWithLabel(line, *m_container, m_parameter, label.c_str());
    m_id.SetId(id.GetId());
}

void KAM_DeviationMarker::Remove(bool redraw) { RemoveDisplayWithLabel(m_container.Get(), m_id, redraw); }
