// KAM_ShadedCurvatureAnalysisControl: the control of one shaded curvature run. It binds the analysis
// parameters to the dialog, starts the selection, keeps the colour-range widgets inside the found
// range, recolours without recomputing when only the range changes and recomputes ("Analyze") when
// the objects, the type, the radii or the mesh quality change.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kShadedCurvatureSelectButton = "SelectButton";

class KAM_ShadedCurvatureAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_ShadedCurvatureAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    // The two range keys suspend dynamic steps: a slider drag recolours and never runs a transaction.
    void StartDynamic(const KAM_String& key) override;
    void EndDynamic(const KAM_String& key) override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();

    void ResetColorRange();
    KAM_ShadedCurvatureAnalysisDefinition_ptr GetDefinition() const;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    int Type() const { return m_type ? m_type->GetIntValue() : 0; }
    double Value(const KAM_ValueParameterUI_ptr& p) const { return p ? p->GetDoubleValue() : 0.0; }
    void ApplyColorRange();

    KAM_SelectionParameter_ptr m_selection;
    KAM_ValueParameterUI_ptr m_selectButton, m_type, m_radiusMin, m_radiusMax, m_lower, m_upper, m_minimum, m_maximum,
        m_angleSensitivity;
    bool m_selectionRunning = false;  // the last start of the selection took
};
KAM_DECLARE_PTR(KAM_ShadedCurvatureAnalysisControl);
