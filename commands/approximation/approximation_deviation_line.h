// KAM_ApproximationDeviationLine: the largest deviation of an approximation's result as a green line,
// 3 wide, from one point toward the other, stretched by the deviation analysis' scale and labelled
// with the value; it lives in the container its operator gives.
#pragma once

#include "core/wstring.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "kernel/base/point3d.h"

class KAM_DisplayContainer;

class KAM_ApproximationDeviationLine {
public:
    KAM_ApproximationDeviationLine();

    // From `from` to from + scale (toward - from).
    void Show(KAM_DisplayContainer& container, const KAM_Point3d& from, const KAM_Point3d& toward, double scale,
              const KAM_WString& label);
    // Nothing without a container or a line shown.
    void Remove(KAM_DisplayContainer* container, bool redraw);
    bool IsShown() const { return m_id.IsInContainer(); }

private:
    KAM_DisplayParameterLine_ptr m_parameter;
    KAM_ContainerDisplayableID m_id;
};
