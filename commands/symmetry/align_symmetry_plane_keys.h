// The keys of the Align Symmetry Plane command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the control
// and the dialog bind by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace align_symmetry_plane {

inline constexpr const char* kListName = "KAMAlignSymmetryPlane";
inline constexpr const char* kStepName = "Symmetry";

inline constexpr const char* kSelection = "KAMAlignSymmetryPlane_SELECTION";
inline constexpr const char* kNotConsideredSelection = "KAMAlignSymmetryPlane_NOT_CONSIDERED_SELECTION";
inline constexpr const char* kMirroredGeometryList = "KAMAlignSymmetryPlane_MIRRORED_GEOMETRY_LIST";
inline constexpr const char* kSelectButton = "KAMAlignSymmetryPlane_SELECT_BUTTON";
inline constexpr const char* kSelectAll = "KAMAlignSymmetryPlane_SELECT_ALL";
inline constexpr const char* kTolerance = "KAMAlignSymmetryPlane_TOLERANCE";
inline constexpr const char* kContinuity = "KAMAlignSymmetryPlane_CONTINUITY";
inline constexpr const char* kBlendFactor = "KAMAlignSymmetryPlane_BLEND_FACTOR";
inline constexpr const char* kBlendFactorCheckBox = "KAMAlignSymmetryPlane_BLEND_FACTOR_CHECK_BOX";
inline constexpr const char* kPlane = "KAMAlignSymmetryPlane_PLANE";
inline constexpr const char* kPlaneTool = "KAMAlignSymmetryPlane_PLANE_TOOL";

// The control's own
inline constexpr const char* kDisplayPhantoms = "KAMAlignSymmetryPlane_DISPLAY_PHANTOMS";

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelection, .type = ParTypeObjectList},
    {.key = kNotConsideredSelection, .type = ParTypeObjectList},
    {.key = kMirroredGeometryList, .type = ParTypeObjectList},
    {.key = kSelectButton, .type = ParTypeBoolValue},
    {.key = kSelectAll, .type = ParTypeBoolValue},
    {.key = kTolerance, .type = ParTypeDoubleValue, .value = 0.0, .range = {0.001, 1000.0, 1.0}},
    {.key = kContinuity, .type = ParTypeIntValue, .value = 0},
    {.key = kBlendFactor, .type = ParTypeDoubleValue, .value = 0.0, .range = {0.0, 1.0, 0.01}},
    {.key = kBlendFactorCheckBox, .type = ParTypeBoolValue},
    {.key = kPlane, .type = ParTypeIntValue, .value = 0},
    {.key = kPlaneTool, .type = kRowPlaneTool},
};

// The tolerance a run of the control starts with.
inline constexpr double kStartTolerance = 1.0;

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kDisplayPhantoms, .type = ParTypeBoolValue},
};

}  // namespace align_symmetry_plane
