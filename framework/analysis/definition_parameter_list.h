// KAM_MakeDefinitionList: the frame every analysis definition's CreateParameters shares. The
// definition fills the list; making it under the parent (or as a root) and locking it are here.
#pragma once

#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_list.h"

// A child list of parent named listName, or a root list without a parent; fill adds the parameters,
// then the list is locked when lock asks for it. Null, and fill not called, when no list was made.
template <class Fill>
KAM_ParameterList_ptr KAM_MakeDefinitionList(const KAM_ParameterList_ptr& parent, const KAM_String& listName, bool lock,
                                             Fill&& fill) {
    KAM_ParameterList_ptr list = parent ? KAM_ParFactory::CreateParameterList(parent, listName, 1)
                                        : KAM_ParFactory::CreateRootParameterList(listName, 1);
    if (!list) return list;
    fill(list);
    if (lock && !list->IsLocked()) list->SetLocked(true);
    return list;
}
