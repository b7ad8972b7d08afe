// KAM_MakeDefinitionList and KAM_MakeCommandSubListUI: the frames of an analysis definition's own
// list and of its sub-list in a command's list UI. The definition fills them; making, placing and
// locking them are here.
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

// The sub-list listName of a command's list UI that a definition shown inside the command reads:
// its activity flag (off) first, fill adds the rest, then the sub-list is locked. Nothing without a
// command list or when no sub-list was made.
template <class Fill>
void KAM_MakeCommandSubListUI(const KAM_ParameterListUI_ptr& commandUI, const KAM_String& listName,
                              const KAM_String& activityFlag, Fill&& fill) {
    if (!commandUI) return;
    const KAM_ParameterListUI_ptr sub = KAM_ParFactory::CreateParameterListUI(commandUI, listName);
    if (!sub) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(sub, activityFlag, false);
    fill(sub);
    if (!sub->IsLocked()) sub->SetLocked(true);
}
