// KAM_ShadedNormalCurvatureAnalysisControl: the control of one shaded normal curvature run. It leads
// the picking (one surface, then one or two curves by the mode), enables the dialog items as the
// selection progresses, recomputes ("ShadedNormalCurvatureAnalysis") when an input or the plane
// layout changes, and keeps colour scale, colour range and colour bar consistent, recolouring
// without a computation when only those change.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "analysis/shaded/shaded_normal_curvature_definition.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kSncSelectSurfaceButton = "SNC_SelectSurfaceButton";
inline constexpr const char* kSncSelectCurveButton = "SNC_SelectCurveButton";
inline constexpr const char* kSncSelectPolylinesButton = "SNC_SelectPolylinesButton";
inline constexpr const char* kSncResetScaleButton = "SNC_ResetScaleButton";
inline constexpr const char* kSncStepName = "ShadedNormalCurvatureAnalysis";

// x snapped to six decimals.
double KAM_SnapToSixDecimals(double x);
// The colour bar's mark text: "%f", "%g" above 1e12 in magnitude, below 1e-10 in magnitude zero.
KAM_WString KAM_NormalCurvatureMarkText(double value);
// The two marks [upper from the top, lower from the bottom] on a scale of 90; both at the middle
// (45) when the found range is empty or not finite.
void KAM_NormalCurvatureMarkPositions(double lower, double upper, double minimum, double maximum, double marks[2]);

class KAM_ShadedNormalCurvatureAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_ShadedNormalCurvatureAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_ShadedNormalCurvatureAnalysisControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                             const KAM_ParameterListUI_ptr& list);

    void Close() override;
    // Slider drags on lower and upper recolour only: no dynamic transactions.
    void StartDynamic(const KAM_String& key) override;
    void EndDynamic(const KAM_String& key) override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void UpdateEnableStates() override;
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();

    KAM_ShadedNormalCurvatureAnalysisDefinition_ptr GetDefinition() const;
    void ResetResultValues();
    bool CanCompute() const;
    bool UpdateSelections(bool startNext);
    void StartSurfaceSelection();
    void StartCurveSelection();
    bool SetRangeLimits(double a, double b);
    void UpdateColorBar();

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    int Mode() const { return m_mode ? m_mode->GetIntValue() : 0; }
    static double Value(const KAM_ValueParameterUI_ptr& p) { return p ? p->GetDoubleValue() : KAM_UNSET_VALUE; }
    static double Step(const KAM_ValueParameterUI_ptr& p) { return p ? p->GetAttributes().m_step : 0.0; }
    // The computation when the inputs allow it, else a cleared display.
    void Compute();
    // The reactions of the dialog's edits; false when what follows only a change does not follow (an
    // incomplete selection, a range that did not move).
    bool RestartSurfaceSelection();
    bool TakeSelection(bool surface);
    bool TakeSurfaceSelection() { return TakeSelection(true); }
    bool TakeCurveSelection() { return TakeSelection(false); }
    bool RestartCurveSelection();
    bool ChangeMode();
    bool RaiseScaleMin();
    bool LowerScaleMax();
    bool ResetScale();
    bool MoveLowerRange();
    bool MoveUpperRange();
    void ClearDisplay();
    void ApplyColorRange();
    void RearmWarning();

    KAM_ValueParameterUI_ptr m_surfaceButton, m_curveButton, m_polylinesButton;
    KAM_SelectionParameter_ptr m_surfaceSelection, m_curveSelection;
    KAM_ValueParameterUI_ptr m_mode, m_curveCount, m_indent, m_evalCount;
    KAM_ParameterBase_ptr m_colorBar;
    KAM_ValueParameterUI_ptr m_minimum, m_mid[3], m_maximum, m_radius[5];
    KAM_ValueParameterUI_ptr m_scaleMin, m_scaleMax, m_resetButton, m_lower, m_upper;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_ShadedNormalCurvatureAnalysisControl);
