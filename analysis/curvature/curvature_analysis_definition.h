// KAM_CurvatureAnalysisDefinition: the curvature combs as a persistent analysis or as a local one
// inside a modelling command, with its computing part KAM_CurvatureAnalysisDefinitionImpl.
#pragma once

#include "analysis/geometry/analysis_values.h"
#include "analysis/geometry/curvature_analysis_calculation.h"
#include "framework/analysis/definition_record.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

// Parameter keys (each followed by the definition's instance string).
inline constexpr const char* kCurvatureActivityFlag = "CurvatureActivityFlag";
inline constexpr const char* kCurvatureNbOfGraphs = "CurvatureNbOfGraphs";
inline constexpr const char* kCurvatureNbOfPoints = "CurvatureNbOfPoints";
inline constexpr const char* kCurvatureDisplayMode = "CurvatureDisplayMode";
inline constexpr const char* kCurvatureUDirection = "CurvatureUDirection";
inline constexpr const char* kCurvatureVDirection = "CurvatureVDirection";
inline constexpr const char* kCurvatureInvertGraphDirection = "CurvatureInvertGraphDirection";
inline constexpr const char* kCurvatureScalingFactor = "CurvatureScalingFactor";
inline constexpr const char* kCurvatureAdjustScale = "CurvatureAdjustScale";
inline constexpr const char* kCurvatureShowMin = "CurvatureShowMin";
inline constexpr const char* kCurvatureShowMax = "CurvatureShowMax";
inline constexpr const char* kCurvatureSelectedObjects = "SelectedObjects";
inline constexpr const char* kCurvatureParList = "CurvatureParList";

// The analysis parameters copied out of a list and the calculation they drive.
class KAM_CurvatureAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurvatureAnalysisDefinitionImpl)

public:
    // Counts above these come from stored documents or scripts and are cut to them.
    static constexpr int kMaxGraphs = 100;
    static constexpr int kMaxPoints = 1000;
    static constexpr double kDefaultScalingFactor = 20.0;

    KAM_CurvatureAnalysisDefinitionImpl();
    ~KAM_CurvatureAnalysisDefinitionImpl() override;

    // The values of the keys (each key with the instance string) of the list; counts clamped above,
    // a scaling factor that is not finite read as the default.
    void ReadParameters(const KAM_ParameterList& list, const KAM_String& instance);
    bool Calculate(const KAM_FeatureList& features);

    // New arrays holding the calculation's elements; the caller deletes the array.
    KAM_AnalysisResultLabelArray* GetMinLabels() const;
    KAM_AnalysisResultLabelArray* GetMaxLabels() const;
    KAM_AnalysisResultGraphOnCurveArray* GetGraphs() const;

    KAM_CurvatureAnalysisCalculation& GetCalculation() { return *m_calculation; }
    const KAM_CurvatureAnalysisCalculation& GetCalculation() const { return *m_calculation; }

    double m_scalingFactor = kDefaultScalingFactor;
    int m_graphs = 10;
    int m_points = 20;
    bool m_radiusMode = false;
    bool m_invert = false;
    bool m_uDirection = true;
    bool m_vDirection = false;
    bool m_showMin = false;
    bool m_showMax = true;

private:
    KAM_CurvatureAnalysisCalculation* m_calculation;
};
KAM_DECLARE_PTR(KAM_CurvatureAnalysisDefinitionImpl);

KAM_DECLARE_BUILDER(KAM_CurvatureAnalysisDefinition);

class KAM_CurvatureAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_CurvatureAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_CurvatureAnalysisDefinition, 1502, 1)

public:
    static constexpr int kNotRegistered = kDefinitionNotRegistered;
    static constexpr double kMaxScalingFactor = kMaxGraphScalingFactor;

    KAM_CurvatureAnalysisDefinition();
    ~KAM_CurvatureAnalysisDefinition() override;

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
    // The suggested scale, rounded to one decimal and clamped, when the changed key asks for it.
    using KAM_AnalysisDefinition::UpdateUI;
    void UpdateUI(const KAM_ParameterListUI_ptr& ui, const KAM_String& changedKey);

    // The local form inside a command's list UI: the instance string is set, then the UI list
    // "CurvatureParList" + instance is built under the parent.
    void BuildLocalParameterListUI(const KAM_ParameterListUI_ptr& parent, const KAM_String& instance);
    bool CalculateFromList(const KAM_ParameterList& list, const KAM_FeatureList& features);
    void UpdateResult();

    KAM_CurvatureAnalysisDefinitionImpl& GetImpl() { return *m_impl; }
    // GetSuggestedScale of the calculation, as it stands after the last run.
    double GetSuggestedScale() const { return m_impl->GetCalculation().GetSuggestedScale(); }
    double GetRememberedScale(bool radiusMode) const { return radiusMode ? m_radiusScale : m_curvatureScale; }

private:
    void ClearCalculation();

    KAM_CurvatureAnalysisDefinitionImpl* m_impl;
    double m_curvatureScale = 20.0;
    double m_radiusScale = 1.0;
};

// Takes the object only when it is a curvature definition (the kind test of KAM_Ptr).
KAM_DECLARE_PTR(KAM_CurvatureAnalysisDefinition);
