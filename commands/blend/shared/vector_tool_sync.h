// What the blend controls write into a vector tool when the model changes one of its parameters.
#pragma once

#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/plane.h"

// The tool's rotation plane from the plane parameter, the world XY plane when it holds none.
inline void SetToolRotationPlane(const KAM_UiVectorToolParameterAccess_ptr& tool, const KAM_ValueParameterUI_ptr& p) {
    KAM_Plane plane;
    if (!p || !p->GetPlaneValue(plane)) plane = KAM_Plane();
    if (tool && tool->IsValid() && tool->GetRotationPlaneParameter())
        tool->GetRotationPlaneParameter()->SetPlaneValue(plane, true);
}
