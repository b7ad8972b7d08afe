// KAM_SurfaceInspectionDefinition: the persistent surface inspection. It keeps the inspected (u, v)
// and the drawing switches in its list and writes the evaluated frame back into it after each run.
#pragma once

#include "analysis/shaded/surface_inspection_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/tool_parameter_access.h"

inline constexpr const char* kSurfaceInspectionActivityFlag = "SurfaceInspectionActivityFlag";
inline constexpr const char* kSurfaceInspectionParList = "SurfaceInspectionParList";
inline constexpr const char* kSurfaceInspectionSelection = "SI_SurfaceSelection";

class KAM_SurfaceInspectionDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_SurfaceInspectionDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    KAM_SurfaceInspectionDefinition();
    ~KAM_SurfaceInspectionDefinition() override;

    // "SurfaceInspectionActivityFlag" followed by the text; the definition passes none.
    static KAM_String ActivityFlagKey(const KAM_String& instance);
    KAM_String GetActivityFlagKey() const override { return kSurfaceInspectionActivityFlag; }
    // Active: evaluates group 0 with the own list; results stored unless mode 1 (notified in mode 5).
    // Inactive: the display emptied, true.
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    using KAM_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI);
    void ClearDisplay(bool redraw) { m_impl->ClearDisplay(redraw); }
    // Redraws from the last evaluation with the list's switches, without evaluating.
    virtual bool UpdateDisplay(bool redraw);

    // A changed (u, v) resets the evaluation record; the switches and the scale are always taken.
    void ApplyParameters(const KAM_ParameterList_ptr& list);
    void StoreResults(bool notify);

    KAM_SurfaceInspectionDefinitionImpl& Implementation() { return *m_impl; }

private:
    void ClearContainer();

    KAM_ValueParameter_ptr m_surfacePoint;
    KAM_PointToolParameterAccess_ptr m_toolAccess;
    KAM_SurfaceInspectionDefinitionImpl_ptr m_impl;
};
KAM_DECLARE_PTR(KAM_SurfaceInspectionDefinition);
