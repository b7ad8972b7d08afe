// The pose a control gives a vector tool before the tool has a place of its own: at the origin,
// pointing along z (announced), 50 long.
#pragma once

#include "framework/parameters/tool_parameter_access.h"

inline void SetVectorToolAtRest(KAM_VectorToolParameterAccess& tool) {
    if (tool.GetOrigin()) tool.GetOrigin()->SetPointValue(KAM_Point3d(0, 0, 0), false);
    if (tool.GetDirection()) tool.GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 1), true);
    tool.SetLength(50.0);
}
