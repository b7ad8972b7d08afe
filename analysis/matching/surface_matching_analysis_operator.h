// KAM_SurfaceMatchingAnalysisOperator: the operator of a surface matching analysis command, owning the
// edited definition, the three selections (analysed edge, reference edges or curves, reference
// surfaces) and the buttons that start them.
#pragma once

#include "analysis/matching/surface_matching_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_id.h"

class KAM_SurfaceMatchingAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_SurfaceMatchingAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kSurfaceMatchingAnalysis;
    static constexpr int kBitmapId = 1440;
    static constexpr const char* kDefinitionName = "KAMSurfaceMatchingAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQSurfaceMatchingAnalysis";

    static constexpr const char* kSelectEdgeButton = "SMD_SelectSurfEdgeButton";
    static constexpr const char* kSelectReferenceButton = "SMD_SelectRefObjButton";
    static constexpr const char* kSelectReferenceSurfaceButton = "SMD_SelectRefSurfObjButton";
    static constexpr const char* kDetailsButton = "SMD_DetailsButton";

    KAM_SurfaceMatchingAnalysisOperator() = default;

    // The command id, the command name from the row's script text, the definition name and the
    // bitmap id, before DefineParameters.
    void Configure() { KAM_ConfigureFromRow(*this); }

    // The four buttons and the three object lists, then the two input groups.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Surface Matching"; }
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisOperator);
