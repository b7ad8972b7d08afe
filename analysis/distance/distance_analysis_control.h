// KAM_DistanceAnalysisControl: the control of one distance analysis run. It leads the user from the
// object to its reference and recomputes once both are picked or the projection switch changes.
#pragma once

#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kDistanceSelectObject = "DistanceSelectObject";
inline constexpr const char* kDistanceSelectReferences = "DistanceSelectReferences";

class KAM_DistanceAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_DistanceAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    // A new analysis starts with the object.
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection() { return StartObjectSelection(); }

    bool StartObjectSelection();
    bool StartReferenceSelection();
    // Picks what is still missing; true when both selections are complete.
    bool CheckSelections();

    const KAM_SelectionParameter_ptr& GetObjectSelection() const { return m_objectSelection; }
    const KAM_SelectionParameter_ptr& GetReferenceSelection() const { return m_referenceSelection; }

private:
    void SetUpSelection(const KAM_SelectionParameter_ptr& selection, bool reference);

    KAM_SelectionParameter_ptr m_objectSelection, m_referenceSelection;
    KAM_ValueParameterUI_ptr m_objectButton, m_referenceButton;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_DistanceAnalysisControl);
