// The "Max" labels of the two sides' largest deviations that Surface Blend and Fillet Surface show in
// the views: a line from the result point towards the exact one with the value's text, in a display
// container of their own, removed with the owner.
#pragma once

#include "core/string.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "kernel/base/point3d.h"

class KAM_MaxDeviationLabels {
public:
    KAM_MaxDeviationLabels();
    ~KAM_MaxDeviationLabels();
    KAM_MaxDeviationLabels(const KAM_MaxDeviationLabels&) = delete;
    KAM_MaxDeviationLabels& operator=(const KAM_MaxDeviationLabels&) = delete;

    // The side's label at fraction of the way from result to exact.
    void Show(int side, const KAM_WString& text, const KAM_Point3d& exact, const KAM_Point3d& result, double fraction);
    void Remove(int side);
    bool Has(int side) const { return m_ids[side & 1].IsInContainer(); }
    const KAM_RhinoDisplayContainer_ptr& Container() const { return m_container; }

private:
    KAM_DisplayParameterLine_ptr m_lineStyle;
    KAM_ContainerDisplayableID m_ids[2];
    KAM_RhinoDisplayContainer_ptr m_container;
};
