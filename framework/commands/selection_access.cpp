#include "framework/commands/selection_access.h"

namespace kam_selection {

bool IsSelectionParameter(const KAM_ParameterBase_ptr& parameter) {
    return parameter && parameter->IsKindOf("KAM_SelectionParameter");
}

void CollectParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_ParameterBase_ptr>& out) {
    if (!list) return;
    KAM_ParameterBase_ptr p;
    for (bool more = list->GetFirst(p, true); more; more = list->GetNext(p)) out.Append(p);
}

bool ShowFeedback(const KAM_ParameterBase_ptr&, bool) { return false; }
bool RemoveFeedback(const KAM_ParameterBase_ptr&) { return false; }
void AttachFeedbackContainer(const KAM_ParameterBase_ptr&, const KAM_DisplayObjectContainer_ptr&) {}
void ResetStartParameter(const KAM_ParameterBase_ptr&) {}
void ReleaseStartAndPartner(const KAM_ParameterBase_ptr&) {}
KAM_WString Prompt(const KAM_ParameterBase_ptr&) { return KAM_WString(); }
bool ChainHasRoom(const KAM_ParameterBase_ptr&) { return false; }
bool IsReferenceSelection(const KAM_ParameterBase_ptr&) { return false; }

}  // namespace kam_selection
