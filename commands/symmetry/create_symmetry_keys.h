// The keys of the Create Symmetry command, each once, and its parameter table: the operator defines
// its list from the table, and the control and the dialog bind by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace create_symmetry {

inline constexpr const char* kListName = "KAMCreateSymmetry";
inline constexpr const char* kStepName = "Symmetry";

inline constexpr const char* kSelection = "KAMCreateSymmetry_SELECTION";
inline constexpr const char* kSelectButton = "KAMCreateSymmetry_SELECT_BUTTON";
inline constexpr const char* kMode = "KAMCreateSymmetry_MODE";
inline constexpr const char* kPlane = "KAMCreateSymmetry_PLANE";
inline constexpr const char* kInvertSymmetryPlane = "KAMCreateSymmetry_INVERT_SYMMETRY_PLANE";
inline constexpr const char* kOptimizeSymmetryPlane = "KAM_CreateSymmetry_OPTIMEIZE_SYMMETRY_PLANE";  // as stored
inline constexpr const char* kCreateCPlaneButton = "KAMCreateSymmetry_CREATE_CPLANE_BUTTON";
inline constexpr const char* kPlaneTool = "KAMCreateSymmetry_PLANE_TOOL";

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelection, .type = ParTypeObjectList},
    {.key = kSelectButton, .type = ParTypeBoolValue},
    {.key = kMode, .type = ParTypeIntValue, .value = 0},  // average
    {.key = kPlane, .type = ParTypeIntValue, .value = 0},
    {.key = kInvertSymmetryPlane, .type = ParTypeBoolValue},
    {.key = kOptimizeSymmetryPlane, .type = ParTypeBoolValue},
    {.key = kCreateCPlaneButton, .type = ParTypeBoolValue},
    {.key = kPlaneTool, .type = kRowPlaneTool},
};

}  // namespace create_symmetry
