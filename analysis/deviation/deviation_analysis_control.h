// KAM_DeviationAnalysisControl: the control of one deviation analysis run. It leads the user from the
// measured object to its references, keeps the two filter values apart, enables the options that fit
// the picked kinds and recomputes once both selections hold.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kDeviationSelectObjects = "SelectObjects";
inline constexpr const char* kDeviationSelectReferences = "SelectReferences";

class KAM_DeviationAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_DeviationAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr double kFilterLimit = 100000.0;

    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    // A new analysis starts with the measured object.
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();

    bool StartObjectSelection();
    bool StartReferenceSelection();
    // Picks what is still missing; true when both selections are complete.
    bool ContinueSelection();

    const KAM_SelectionParameter_ptr& GetObjectSelection() const { return m_objectSelection; }
    const KAM_SelectionParameter_ptr& GetReferenceSelection() const { return m_referenceSelection; }
    bool IsSelectionRunning() const { return m_selectionRunning; }

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    void ConfigureSelection(const KAM_SelectionParameter_ptr& selection, bool references);
    void KeepFiltersApart();

    KAM_SelectionParameter_ptr m_objectSelection, m_referenceSelection;
    KAM_ValueParameterUI_ptr m_objectButton, m_referenceButton, m_direction, m_graphs, m_points, m_scaling,
        m_directionPlane, m_invert, m_minFilter, m_minFilterValue, m_maxFilter, m_maxFilterValue, m_showMin, m_showMax;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_DeviationAnalysisControl);
