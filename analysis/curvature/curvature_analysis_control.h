// KAM_CurvatureAnalysisControl: the control of one curvature analysis run. It sets up the selection
// and the dialog's parameters, turns each change into a recomputation, remembers one scaling factor
// per display mode and offers the calculation's suggested scale.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kCurvatureSelectButton = "SelectButton";

class KAM_CurvatureAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_CurvatureAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    // A new analysis starts with the selection.
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();

    double GetRememberedScale(int displayMode) const { return displayMode == 1 ? m_radiusScale : m_curvatureScale; }

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    int DisplayMode() const;
    void RememberScale(double scale);

    KAM_SelectionParameter_ptr m_selection;
    KAM_ValueParameterUI_ptr m_selectButton;
    KAM_ValueParameterUI_ptr m_displayMode, m_uDirection, m_vDirection, m_invert, m_graphs, m_points, m_scalingFactor,
        m_adjustScale, m_showMin, m_showMax;
    double m_curvatureScale = 20.0;
    bool m_selectionRunning = false;  // the last start of the selection took
    double m_radiusScale = 1.0;
};
KAM_DECLARE_PTR(KAM_CurvatureAnalysisControl);
