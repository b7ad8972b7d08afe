// KAM_CurveMatchingAnalysisOperator: the operator of a curve matching analysis command, owning the
// edited definition, the matched-object and reference selections and the buttons that start them.
#pragma once

#include "analysis/matching/curve_matching_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_id.h"

class KAM_CurveMatchingAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_CurveMatchingAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_CurveMatchingAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kCurveMatchingAnalysis;
    static constexpr int kBitmapId = 1430;
    static constexpr const char* kDefinitionName = "KAMCurveMatchingAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQCurveMatchingAnalysis";

    static constexpr const char* kSelectObjectButton = "CMD_SelectObjectButton";
    static constexpr const char* kSelectReferenceButton = "CMD_SelectRefObjButton";

    KAM_CurveMatchingAnalysisOperator() = default;

    // The command id, the command name from the row's script text, the definition name and the
    // bitmap id, before DefineParameters.
    void Configure() { KAM_ConfigureFromRow(*this); }

    // The two buttons and the two object lists, then the two input groups.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Curve Matching"; }
};
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisOperator);
