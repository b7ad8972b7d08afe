// Any parameter anywhere below a model list, by key: what an operator binds its typed members to as it
// fetches its parameters (ModelValue in parameter_values.h answers a value parameter only).
#pragma once

#include "framework/parameters/parameter_list.h"

// Empty without a list or without a parameter of the key.
inline KAM_ParameterBase_ptr FindBelow(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterBase_ptr p;
    if (list) (void)list->FindParameter(key, p, true);
    return p;
}
