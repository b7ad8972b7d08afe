// A parameter of one kind anywhere below a model list, for operators that hold their parameters by
// kind (value, object list, array); empty for a missing key or another kind.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_list.h"

template <class P>
P ModelFind(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    P out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}
