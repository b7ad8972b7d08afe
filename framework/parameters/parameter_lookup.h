// A parameter anywhere below a model list, for operators that hold their parameters by kind (value,
// object list, array): as P, which takes it only when it is of P's kind, or of any kind; empty when the
// list or the key is missing.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_list.h"

template <class P = KAM_ParameterBase_ptr>
P FindBelow(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    P out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}
