// KAM_DeviationAnalysisDefinition: the deviation of test objects from references as a persistent
// analysis or as a local one inside a modelling command, with its computing part.
#pragma once

#include "analysis/deviation/deviation_analysis_calculation.h"
#include "framework/analysis/definition_record.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

// Parameter keys (each followed by the definition's instance string, except the plane).
inline constexpr const char* kDeviationActivityFlag = "DeviationActivityFlag";
inline constexpr const char* kDeviationProjectionMode = "ProjectionMode";
inline constexpr const char* kDeviationNbOfPoints = "DeviationNbOfPoints";
inline constexpr const char* kDeviationNbOfGraphs = "DeviationNbOfGraphs";
inline constexpr const char* kDeviationScalingFactor = "DeviationScalingFactor";
inline constexpr const char* kDeviationTakeSurfaceEdges = "DeviationTakeSurfaceEdges";
inline constexpr const char* kDeviationDirectionPlane = "DeviationDirectionPlane";
inline constexpr const char* kDeviationInvertUV = "DeviationInvertUV";
inline constexpr const char* kDeviationMinFilter = "DeviationMinFilter";
inline constexpr const char* kDeviationMinFilterValue = "DeviationMinFilterValue";
inline constexpr const char* kDeviationMaxFilter = "DeviationMaxFilter";
inline constexpr const char* kDeviationMaxFilterValue = "DeviationMaxFilterValue";
inline constexpr const char* kDeviationResultMaxDev = "DeviationResultMaxDev";
inline constexpr const char* kDeviationResultMinDev = "DeviationResultMinDev";
inline constexpr const char* kDeviationShowMin = "DeviationShowMin";
inline constexpr const char* kDeviationShowMax = "DeviationShowMax";
inline constexpr const char* kDeviationSelectedObjects = "SelectedObjects";
inline constexpr const char* kDeviationSelectedReferences = "SelectedReferences";
inline constexpr const char* kDeviationParList = "DeviationParList";

KAM_DECLARE_BUILDER(KAM_DeviationAnalysisDefinition);

class KAM_DeviationAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_DeviationAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_DeviationAnalysisDefinition, 1501, 1)

public:
    static constexpr int kNotRegistered = kDefinitionNotRegistered;
    // Counts above these come from stored documents or scripts and are cut to them (the dialogs'
    // range); a restored analysis is calculated inside the document read.
    static constexpr int kMaxPoints = 1000;
    static constexpr int kMaxGraphs = 100;
    static constexpr double kDefaultScalingFactor = 1.0;

    KAM_DeviationAnalysisDefinition();
    ~KAM_DeviationAnalysisDefinition() override;

    static void ActivityFlagKey(KAM_String& out, const KAM_String& instance);

    int Write(KAM_BinaryWriter& writer) const override { return KAM_WriteDefinitionList(*this, writer); }
    int Read(KAM_BinaryReader& reader) override { return KAM_ReadDefinitionRecord(*this, reader); }

    KAM_String GetActivityFlagKey() const override;
    void InitInputGroups() override;
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    // The centre of the larger box of the two groups; (0, 0, 0) and false when both are empty.
    bool ResetToolPosition() override;
    // Enables the number of points unless the only test object is a polyline curve.
    using KAM_AnalysisDefinition::UpdateUI;
    void UpdateUI(const KAM_ParameterListUI_ptr& ui, const KAM_String& changedKey);

    void BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& parent, const KAM_String& instance);
    void SetShowMin();
    void SetShowMax();
    double GetScalingFactor() const;
    void SetTakeSurfaceEdges(const KAM_ParameterList_ptr& list) const;
    void UpdateResult();

    KAM_DeviationAnalysisDefinitionImpl& GetImpl() { return *m_impl; }

private:
    // The keys every calculation reads: the counts and switches from `counts`, the rest from `own`.
    void ReadSettings(const KAM_ParameterList& counts, const KAM_ParameterList& own);

    KAM_DeviationAnalysisDefinitionImpl* m_impl;
    double m_scalingFactor = kDefaultScalingFactor;
    int m_points = 20;
    int m_graphs = 10;
    int m_projectionMode = 0;
    bool m_takeSurfaceEdges = false;
};

KAM_DECLARE_PTR(KAM_DeviationAnalysisDefinition);
