#include "framework/commands/selection_access.h"

namespace kam_selection {

void CollectParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_ParameterBase_ptr>& out) {
    if (!list) return;
    KAM_ParameterBase_ptr p;
    for (bool more = list->GetFirst(p, true); more; more = list->GetNext(p)) out.Append(p);
}

void CollectSelectionParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_SelectionParameter_ptr>& out) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
    CollectParameters(list, all);
    for (const KAM_ParameterBase_ptr& p : all)
        if (KAM_SelectionParameter_ptr s = KAM_SelectionParameter_ptr(p)) out.Append(s);
}

}  // namespace kam_selection
