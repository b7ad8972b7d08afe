// The lookup an operator makes when it binds its typed members once: a parameter of any kind
// anywhere below its model list, by key. Assigned to a typed pointer it gives that kind or nothing.
#pragma once

#include "framework/parameters/parameter_list.h"

inline KAM_ParameterBase_ptr ParameterBelow(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterBase_ptr found;
    if (list) (void)list->FindParameter(key, found, true);
    return found;
}
