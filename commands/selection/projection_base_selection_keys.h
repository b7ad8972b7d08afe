// The keys of the hidden projection-base selection command, each once, and its parameter table, from
// which the operator defines its list.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace projection_base_selection {

inline constexpr const char* kListName = "KAMProjectionBaseSel";

inline constexpr const char* kStartKey = "StartGlobalProjectionBaseSelection";
inline constexpr const char* kSelectionKey = "GlobalProjectionBaseSelection";

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kStartKey, .type = ParTypeBoolValue},
    {.key = kSelectionKey, .type = ParTypeObjectList},
};

}  // namespace projection_base_selection
