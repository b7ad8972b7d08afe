// The keys of the Submesh Creation command, each once, and its parameter table: the operator defines
// its list from the table (and adds the submesh selection's), and the control and the dialog bind by
// the same constants.
#pragma once

#include "commands/selection/submesh_selection_keys.h"
#include "framework/parameters/parameter_table.h"

namespace submesh_creation {

using namespace submesh_selection;

inline constexpr const char* kListName = "KAMSubmeshCreation";

inline constexpr const char* kSubmeshCmdMode = "SubmeshCmdMode";
inline constexpr const char* kCreateBoundary = "CreateBoundary";

// The operator's own parameters, before the submesh selection's.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSubmeshCmdMode, .type = ParTypeIntValue, .value = 1},  // add a new mesh
    {.key = kCreateBoundary, .type = ParTypeBoolValue},
};

}  // namespace submesh_creation
