// KAM_DistanceAnalysisDefinition: the persistent distance analysis between one picked object and its
// references, with the distance and its components in its parameters and the label in its result.
#pragma once

#include "analysis/distance/distance_analysis_definition_impl.h"
#include "framework/analysis/definition_record.h"
#include "framework/analysis/rhino_analysis_definition.h"

// Parameter keys (each followed by the definition's instance string, except the plane).
inline constexpr const char* kDistanceActivityFlag = "DistanceActivityFlag";
inline constexpr const char* kDistanceProjectToCPlane = "DistanceProjectToCPlane";
inline constexpr const char* kDistanceResultPlane = "DistanceResultPlane";
inline constexpr const char* kDistanceResult = "DistanceResult";
inline constexpr const char* kDistanceX = "DistanceX";
inline constexpr const char* kDistanceY = "DistanceY";
inline constexpr const char* kDistanceZ = "DistanceZ";
inline constexpr const char* kDistanceSelectedObject = "DistanceSelectedObject";
inline constexpr const char* kDistanceSelectedReferences = "DistanceSelectedReferences";
inline constexpr const char* kDistanceParList = "DistanceParList";

KAM_DECLARE_BUILDER(KAM_DistanceAnalysisDefinition);

class KAM_DistanceAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_DistanceAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_DistanceAnalysisDefinition, 1503, 1)

public:
    static constexpr int kNotRegistered = kDefinitionNotRegistered;

    KAM_DistanceAnalysisDefinition();
    ~KAM_DistanceAnalysisDefinition() override;

    int Write(KAM_BinaryWriter& writer) const override { return KAM_WriteDefinitionList(*this, writer); }
    int Read(KAM_BinaryReader& reader) override { return KAM_ReadDefinitionRecord(*this, reader); }

    KAM_String GetActivityFlagKey() const override;
    // False when nothing could be measured; the parameters and the result then stay as they were.
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    // The centre of the smaller box of the two groups (the references' on a tie); (0, 0, 0) and false
    // when both are empty.
    bool ResetToolPosition() override;
    void BuildResult();

    KAM_DistanceAnalysisDefinitionImpl& GetImpl() { return *m_impl; }

private:
    KAM_DistanceAnalysisDefinitionImpl* m_impl;
};
KAM_DECLARE_PTR(KAM_DistanceAnalysisDefinition);
