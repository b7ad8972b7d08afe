#include "commands/symmetry/symmetry_selection.h"

namespace {

constexpr int kCurveObjects = 4;
constexpr int kSurfaceObjects = 8;

}  // namespace

void SetUpSymmetrySelection(const KAM_SelectionParameter_ptr& selection, const KAM_ParameterListUI_ptr& list,
                            const char* startKey) {
    if (!selection) return;
    KAM_SelectionInfo_ptr info = selection->GetSelectionInfo();
    info->m_prompt = KAM_WString(L"Select curve or surface");
    info->AddGeometryFilter(kCurveObjects);
    info->AddGeometryFilter(kSurfaceObjects);
    info->m_minimumCount = 1;
    info->m_maximumCount = 0;
    info->m_acceptPolysurfaces = false;
    info->m_singleFaceOnly = true;
    info->m_allowTemporaryResults = false;
    selection->SetHighlight(true, false);
    if (selection->GetSelectionFeedback())
        selection->GetSelectionFeedback()->SetMode(KAM_SelectionFeedback::kHideHostObjects);
    selection->BindStartParameter(KAM_ParameterList_ptr(list), startKey);
}
