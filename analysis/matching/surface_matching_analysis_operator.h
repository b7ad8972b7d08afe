// KAM_SurfaceMatchingAnalysisOperator: the operator of a surface matching analysis command, owning the
// edited definition, the three selections (analysed edge, reference edges or curves, reference
// surfaces) and the buttons that start them.
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"
#include "framework/commands/command_id.h"

class KAM_SurfaceMatchingAnalysisOperator : public KAM_AnalysisCmdOperator {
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
    ~KAM_SurfaceMatchingAnalysisOperator() override;

    // The command id, the command name from the row's script text, the definition name and the
    // bitmap id, before DefineParameters.
    void Configure();

    void CreateDefinition() override;
    // The four buttons and the three object lists, then the two input groups.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Surface Matching"; }
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisOperator);
