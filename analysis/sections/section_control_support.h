// What the section controls share: enable states published only when they change, the completeness
// of a selection, ranges written only when they differ, and the set-up of a selection.
#pragma once

#include <initializer_list>

#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

namespace KAM_SectionControlSupport {

inline void SetEnabled(const KAM_ValueParameterUI_ptr& parameter, bool enabled) {
    if (!parameter || parameter->GetAttributes().m_enabled == enabled) return;
    parameter->GetAttributes().m_enabled = enabled;
    parameter->GetAttributes().m_changed = true;
    parameter->SendAttributeChange(true);
}

inline bool IsComplete(const KAM_SelectionParameter_ptr& selection) {
    if (!selection || !selection->GetSelectionInfo()) return false;
    const KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    const int count = selection->GetCount();
    return count >= info.m_minimumCount && (info.m_maximumCount == 0 || count <= info.m_maximumCount);
}

inline void SetRealRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step) {
    if (!p) return;
    const KAM_UIAttributes& a = p->GetAttributes();
    if (a.m_minimum == minimum && a.m_maximum == maximum && a.m_step == step) return;
    p->SetRealRange(minimum, maximum, step);
}

inline void SetIntRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, int minimum, int maximum, int step) {
    if (!p) return;
    const KAM_UIAttributes& a = p->GetAttributes();
    if (a.m_minimum == minimum && a.m_maximum == maximum && a.m_step == step) return;
    p->SetRange(minimum, maximum, step);
}

inline void SetUpSelection(const KAM_SelectionParameter_ptr& selection, const wchar_t* prompt,
                           std::initializer_list<int> kinds, bool highlight, int maximum,
                           const KAM_ParameterList_ptr& list, const char* startKey) {
    if (!selection || !selection->GetSelectionInfo()) return;
    KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    info.m_prompt = prompt;
    for (int code : kinds) info.AddGeometryFilter(code);
    selection->SetHighlight(highlight, true);
    info.m_allowBlockGeometry = true;
    info.m_acceptExtrusions = true;
    info.m_minimumCount = 1;
    info.m_maximumCount = maximum;
    selection->BindStartParameter(list, startKey);
}

}  // namespace KAM_SectionControlSupport
