// KAM_SurfaceMatchingAnalysisDefinition: the persistent surface matching analysis: its parameters,
// one remembered graph scale per order, and the results written back after each computation.
#pragma once

#include <memory>

#include "analysis/matching/surface_matching_analysis_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

class KAM_ObjListParameter;

// Replaces each listed component (an edge, a face) of a host object that an edit replaced by the same
// component of the live replacement; true when any was replaced.
bool RetargetReplacedComponents(KAM_ObjListParameter& objects);
// A UI entry enabled or disabled, published only when that changes.
void SetUIEnabled(const KAM_ParameterListUI& list, const KAM_String& key, bool enabled);
// The range of a new UI entry (whole numbers for an int entry), published when it differs.
void SetUIRange(const KAM_ParameterBase_ptr& parameter, double minimum, double maximum, double step);

class KAM_SurfaceMatchingAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    static constexpr const char* kSubListName = "SurfaceMatchingAnalysisParList";
    static constexpr const char* kEdgeSelection = "SMD_SurfaceEdgeSelection";
    static constexpr const char* kReferenceEdgeSelection = "SMD_ReferingSurfaceEdgeSelection";
    static constexpr const char* kReferenceSurfaceSelection = "SMD_ReferingSurfaceSelection";
    static constexpr const char* kDiagMode = "SMD_DiagMode";
    static constexpr const char* kNumberOfPoints = "SMD_NumberOfPoints";
    static constexpr const char* kScalingFactor = "SMD_ScalingFactor";
    static constexpr const char* kAdjustScaleButton = "SMD_AdjustScaleButton";
    static constexpr const char* kShowMinDeviation = "SMD_ShowMinDeviation";
    static constexpr const char* kShowMaxDeviation = "SMD_ShowMaxDeviation";
    static constexpr const char* kInvertGraph = "SMD_InvertGraph";
    static constexpr const char* kEvaluateAtPointPerc = "SMD_EvaluateAtPointPerc";
    static constexpr const char* kNominalValuePosition = "SMD_NominalValuePosition";
    static constexpr const char* kShowCurrPoint = "SMD_ShowCurrPoint";
    static constexpr const char* kShowCurvatureGraph = "SMD_ShowCurvatureGraph";

    KAM_SurfaceMatchingAnalysisDefinition();
    ~KAM_SurfaceMatchingAnalysisDefinition() override;

    static KAM_String ActivityFlagKey(const KAM_String& instance);
    KAM_String GetActivityFlagKey() const override;
    void InitInputGroups() override;
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    void BuildParameterList(const KAM_ParameterList_ptr& source, const KAM_String& listName) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    bool ResetToolPosition() override;
    void ClearDisplay(bool redraw);

    // A setting changed in the own list: mode switches restore that mode's scale, a typed scale is
    // remembered for the mode, the adjust button applies the suggested scale.
    using KAM_Rhino_AnalysisDefinition::UpdateUI;
    void UpdateUI(const KAM_String& changedKey) { UpdateUI(GetParameterList(), changedKey); }
    // The same on a command's UI list (keys with the instance), which also enables the invert and
    // adjust entries exactly for the modes other than position.
    void UpdateUI(const KAM_ParameterList_ptr& list, const KAM_String& changedKey);
    // For an analysis embedded in a command: the instance string, then the UI sub-list of the
    // analysis's entries in the command's UI list, locked.
    void BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& commandList, const KAM_String& instance);
    void ApplyParameters(const KAM_ParameterList_ptr& list);
    void StoreResults(bool dispatch);

    // The remembered scale of a mode (1, 2, 4, 8, 16, 32); null for another value.
    double* ScaleOfMode(int mode);
    // One decimal, then kept within 0.1 .. 10000.
    static double RoundSuggestedScale(double s);

    KAM_SurfaceMatchingAnalysisDefinitionImpl& Impl() { return *m_impl; }

private:
    KAM_String Key(const char* key) const { return MakeInstanceKey(key); }

    KAM_SurfaceMatchingAnalysisDefinitionImpl_ptr m_impl;
    double m_scaleMode1 = 1.0;
    double m_scaleMode2 = 3.0;
    double m_scaleMode8 = 2.0;
    double m_scaleMode16 = 3.0;
    double m_scaleMode32 = 2.0;
    double m_scaleMode4 = 2.0;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisDefinition);
