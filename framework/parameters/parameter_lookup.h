// A parameter of any kind anywhere below a model list, for an operator's typed pointers, which take
// it only when it is of their kind; empty when the list or the key is missing.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_list.h"

inline KAM_ParameterBase_ptr FindBelow(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    if (list) (void)list->FindParameter(key, found, true);
    return found;
}
