// KAM_ShadedCurvatureAnalysisDefinition: the persistent shaded curvature analysis. It holds the
// analysis parameters, hands them to its computation before every run and writes the range found
// back into its list, where the dialog shows it.
#pragma once

#include "analysis/shaded/shaded_curvature_computation.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

inline constexpr const char* kShadedCurvatureType = "ShadedCurvatureType";
inline constexpr const char* kShadedCurvatureRadiusMin = "ShadedCurvatureRadiusMin";
inline constexpr const char* kShadedCurvatureRadiusMax = "ShadedCurvatureRadiusMax";
inline constexpr const char* kShadedCurvatureMinimumCurvature = "ShadedCurvatureMinimumCurvature";
inline constexpr const char* kShadedCurvatureMaximumCurvature = "ShadedCurvatureMaximumCurvature";
inline constexpr const char* kShadedCurvatureLowerRange = "ShadedCurvatureLowerRange";
inline constexpr const char* kShadedCurvatureUpperRange = "ShadedCurvatureUpperRange";
inline constexpr const char* kShadedCurvatureAngleSensitivity = "ShadedCurvatureAngleSensitivity";
inline constexpr const char* kShadedCurvatureActivityFlag = "ShadedCurvatureActivityFlag";
inline constexpr const char* kShadedCurvatureParList = "ShadedCurvatureParList";
inline constexpr const char* kShadedCurvatureSelectedObjects = "SelectedObjects";

class KAM_ShadedCurvatureAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_ShadedCurvatureAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    // Shown on its input objects: deactivation takes it off them.
    KAM_ShadedCurvatureAnalysisDefinition();
    ~KAM_ShadedCurvatureAnalysisDefinition() override;

    KAM_String GetActivityFlagKey() const override { return kShadedCurvatureActivityFlag; }
    // Group 0, the object list "SelectedObjects"; the operator binds it.
    void InitInputGroups() override;
    // Active: the computation over group 0 with the own list. Inactive: mode off, display cleared.
    bool Calculate(int transactionMode) override;
    // With clear false, the sub-list "ShadedCurvatureParList" of the command's list and the group's
    // features through the command; otherwise, or without the sub-list or when inactive, the mode off
    // and the display cleared (true).
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    // The measure, radius, range and sensitivity keys and the activity flag.
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;

    // The command dialog's sub-list "ShadedCurvatureParList" of UI parameters with their ranges, then
    // locked.
    using KAM_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI);
    void ClearDisplay(bool redraw);
    // Lower, upper and sensitivity from the own list; recolours without remeshing.
    void ApplyColorRange();
    // The settings into the computation, the computation, and the range written back without
    // notification (the radius types as radii: the inverses, 1.7976931348623157e308 for a value
    // within 1.490116119385e-08 of 0).
    bool CalculateWithList(const KAM_ParameterList_ptr& list, const KAM_FeatureList& features);

    KAM_ShadedCurvatureAnalysisDefinitionImpl& Implementation() { return *m_implementation; }

private:
    void SwitchOff();

    KAM_ShadedCurvatureAnalysisDefinitionImpl_ptr m_implementation;
};
KAM_DECLARE_PTR(KAM_ShadedCurvatureAnalysisDefinition);
