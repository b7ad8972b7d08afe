// KAM_ShadedDistanceAnalysisControl: the control of one shaded deviation run. It leads the picking (the
// measured objects, then one reference), computes ("ShadedDistanceAnalysis") once both are chosen, and
// recolours without a computation when the colour range or the label switches change.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "analysis/shaded/shaded_deviation_definition.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kSdaSelectObjectsButton = "SDA_SelectObjectsButton";
inline constexpr const char* kSdaSelectReferenceButton = "SDA_SelectReferenceButton";
inline constexpr const char* kSdaResetScaleButton = "SNC_ResetScaleButton";
inline constexpr const char* kSdaSymmetricScaleButton = "SNC_SymmetricScaleButton";
inline constexpr const char* kSdaStepName = "ShadedDistanceAnalysis";

class KAM_ShadedDistanceAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_ShadedDistanceAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr double kRangeLimit = 100.0;
    static constexpr double kRangeStep = 0.01;

    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();

    bool StartSelection(bool reference);
    bool BothSelectionsComplete() const;
    // Starts what is still missing; true when both are complete.
    bool CheckSelections();
    // Both range fields to -100 .. 100 and unset, so that the next computation takes the found range.
    void ResetRanges();
    void UpdateColorBar();
    KAM_ShadedDistanceAnalysisDefinition_ptr GetDefinition() const;
    // The range and switches into the computation, which recolours and relabels at once.
    void ApplyDisplayChange();

    const KAM_SelectionParameter_ptr& GetObjectSelection() const { return m_objectSelection; }
    const KAM_SelectionParameter_ptr& GetReferenceSelection() const { return m_referenceSelection; }
    bool IsSelectionRunning() const { return m_selectionRunning; }

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    void ConfigureSelection(const KAM_SelectionParameter_ptr& selection, bool reference);

    KAM_ValueParameterUI_ptr m_objectButton, m_referenceButton;
    KAM_SelectionParameter_ptr m_objectSelection, m_referenceSelection;
    KAM_ValueParameterUI_ptr m_minimum, m_maximum, m_showMin, m_showMax;
    KAM_ParameterBase_ptr m_colorBar;
    KAM_ValueParameterUI_ptr m_lower, m_upper, m_resetButton, m_symmetricButton;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_ShadedDistanceAnalysisControl);
