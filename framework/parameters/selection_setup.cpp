#include "framework/parameters/selection_setup.h"

KAM_SelectionInfo_ptr AskFor(const KAM_SelectionParameter_ptr& selection, const KAM_SelectionAsk& ask) {
    KAM_SelectionInfo_ptr info = selection ? selection->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return info;
    info->m_prompt = KAM_WString(ask.prompt);
    for (int code : ask.geometry) info->AddGeometryFilter(code);
    info->m_minimumCount = ask.minimum;
    info->m_maximumCount = ask.maximum;
    return info;
}

void ShowAndBind(const KAM_SelectionParameter_ptr& selection, const KAM_ParameterListUI_ptr& list,
                 const KAM_String& startKey, bool updateDocumentSelection) {
    if (!selection) return;
    selection->SetHighlight(true, false);
    if (updateDocumentSelection) selection->UpdateDocumentSelection();
    selection->BindStartParameter(KAM_ParameterList_ptr(list), startKey);
}

void SetFeedbackShown(const KAM_SelectionParameter_ptr& selection, bool show, KAM_FeedbackMeshes meshes) {
    const KAM_SelectionFeedback_ptr feedback =
        selection ? selection->GetSelectionFeedback() : KAM_SelectionFeedback_ptr();
    if (!feedback || feedback->IsShown() == show) return;
    feedback->SetShown(show);
    if (meshes != KAM_FeedbackMeshes::kKeep) feedback->SetSkipMeshes(meshes == KAM_FeedbackMeshes::kSkip);
    if (show)
        (void)feedback->Show(true);
    else
        (void)feedback->Hide(true);
    selection->UpdateDocumentSelection();
}

bool IsSelectionComplete(const KAM_SelectionParameter_ptr& selection) {
    const KAM_SelectionInfo_ptr info = selection ? selection->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return false;
    const int count = selection->GetCount();
    return count >= info->m_minimumCount && (info->m_maximumCount == 0 || count <= info->m_maximumCount);
}
