// The main selection both symmetry commands share; see symmetry_selection.h.
#include "commands/symmetry/symmetry_selection.h"

#include "framework/parameters/selection_setup.h"

void SetUpSymmetrySelection(const KAM_SelectionParameter_ptr& selection, const KAM_ParameterListUI_ptr& list,
                            const char* startKey) {
    if (!selection) return;
    const KAM_SelectionInfo_ptr info =
        AskFor(selection, {L"Select curve or surface", {KAM_ObjectType::kCurve, KAM_ObjectType::kSurface}, 1, 0});
    info->m_acceptPolysurfaces = false;
    info->m_singleFaceOnly = true;
    info->m_allowTemporaryResults = false;
    selection->SetHighlight(true, false);
    if (selection->GetSelectionFeedback())
        selection->GetSelectionFeedback()->SetMode(KAM_SelectionFeedback::kHideHostObjects);
    selection->BindStartParameter(KAM_ParameterList_ptr(list), startKey);
}
