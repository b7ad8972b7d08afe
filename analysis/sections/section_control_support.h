// What the section controls share besides the common homes: the set-up of a selection.
#pragma once

#include <initializer_list>

#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_setup.h"

namespace KAM_SectionControlSupport {

inline void SetUpSelection(const KAM_SelectionParameter_ptr& selection, const wchar_t* prompt,
                           std::initializer_list<int> kinds, bool highlight, int maximum,
                           const KAM_ParameterList_ptr& list, const char* startKey) {
    const KAM_SelectionInfo_ptr info = AskFor(selection, {prompt, kinds, 1, maximum});
    if (!info) return;
    selection->SetHighlight(highlight, true);
    info->m_allowBlockGeometry = true;
    info->m_acceptExtrusions = true;
    selection->BindStartParameter(list, startKey);
}

}  // namespace KAM_SectionControlSupport
