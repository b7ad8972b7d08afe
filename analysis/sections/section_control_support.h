// What the section controls share besides the common homes: the set-up of a selection, and
// KAM_SectionControlBase, the widgets, selections and reactions of the classic, multi-plane and
// dynamic section controls.
#pragma once

#include <initializer_list>

#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_parameter.h"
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

class KAM_SectionControlBase : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_SectionControlBase, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase", "KAM_ControlBase",
                     "KAM_EventSubscriber")

public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    int GetSavedPlaneMode() const { return m_savedPlaneMode; }
    bool IsModified() const { return m_needsApply; }

protected:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    int IntOf(const KAM_ValueParameterUI_ptr& p) const { return p ? p->GetIntValue() : 0; }
    bool BoolOf(const KAM_ValueParameterUI_ptr& p) const { return p && p->GetBoolValue(); }
    void MarkCalculation();
    void SetPlaneMode(int mode);
    // The scaling factor kept for the current display mode.
    KAM_ValueParameterUI_ptr RememberedScale() const;

    // Reactions the controls' tables share; each answers true (its follow-ups run).
    bool RememberScale();
    bool PressSuggestScale();
    bool FollowCurvatureActivity();
    bool RestoreRememberedScale();
    bool RequestCommit();

    KAM_SelectionParameter_ptr m_selection, m_radialSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_useAll, m_plane, m_selectRadial, m_selectCPlane, m_definedPlane,
        m_offsetMode, m_count, m_offset, m_discrete, m_color, m_checkCurvature, m_activity, m_displayMode, m_scaling,
        m_scaleCurvature, m_scaleRadius, m_invert, m_suggest, m_save;
    int m_savedPlaneMode = 1;
};
