// KAM_DeviationMarker: the largest deviation of a modelling command's preview, a short green line from
// the exact point to the result's point labelled with the value at its middle, in a display container
// of its own; shown on demand and taken away before each step.
#pragma once

#include "core/wstring.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "kernel/base/point3d.h"

class KAM_DeviationMarker {
public:
    KAM_DeviationMarker();

    // The line and its label; nothing without a container or when the host refuses the line.
    void Show(const KAM_Point3d& exact, const KAM_Point3d& result, const KAM_WString& label);
    // Takes the line away, redrawing the container when asked; nothing when none is shown.
    void Remove(bool redraw);
    bool IsShown() const { return m_id.IsInContainer(); }
    const KAM_RhinoDisplayContainer_ptr& GetContainer() const { return m_container; }

private:
    KAM_DisplayParameterPolyline_ptr m_parameter;
    KAM_ContainerDisplayableID m_id;
    KAM_RhinoDisplayContainer_ptr m_container;
};
