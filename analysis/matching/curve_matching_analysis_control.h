// KAM_CurveMatchingAnalysisControl: the control of one curve matching analysis run. It sets up the
// matched-object and reference selections, remembers one scale per mode, rounds the suggested scale,
// redraws without recomputing for display changes, and allows position only against a point.
#pragma once

#include <map>

#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_CurveMatchingAnalysisDefinition;
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisDefinition);

class KAM_CurveMatchingAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_CurveMatchingAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kStepName = "CurveMatchingAnalysis";

    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    // A new analysis starts with the matched-object selection.
    void OnNewAnalysis() override;

    KAM_CurveMatchingAnalysisDefinition_ptr GetDefinition() const;
    // The remembered scale of a mode value (1, 2, 4, 8, 16); 0 for another value.
    double GetRememberedScale(int mode) const;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const;
    int Mode() const { return m_diagMode ? m_diagMode->GetIntValue() : 0; }
    bool SelectionChanged();
    void StartObjectSelection();
    void StartReferenceSelection();
    void Redraw();

    std::map<int, double> m_scales{{1, 1.0}, {2, 3.0}, {4, 15.0}, {8, 3.0}, {16, 15.0}};
    KAM_ValueParameterUI_ptr m_selectObjectButton, m_selectReferenceButton, m_diagMode, m_scalingFactor, m_adjustScale,
        m_showLabel;
    KAM_ValueParameterUI_ptr m_results[5];
    KAM_SelectionParameter_ptr m_objects, m_references;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisControl);
