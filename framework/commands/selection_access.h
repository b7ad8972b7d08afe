// Walks of parameter lists that the selector and the control share.
#pragma once

#include "framework/parameters/parameter_list.h"
#include "framework/parameters/selection_parameter.h"

namespace kam_selection {

// Every parameter of the list at all levels, in iteration order (collected first, so that callers may
// iterate other lists meanwhile).
void CollectParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_ParameterBase_ptr>& out);
// The selection parameters among them.
void CollectSelectionParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_SelectionParameter_ptr>& out);

}  // namespace kam_selection
