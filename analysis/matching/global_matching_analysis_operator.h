// KAM_GlobalMatchingAnalysisOperator: the operator of the global matching command. It owns the edited
// global matching definition, adds the command's buttons, object list and progress record, and stops
// and joins a running pairing when the run ends.
#pragma once

#include "analysis/matching/global_matching_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"

class KAM_GlobalMatchingAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_GlobalMatchingAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kGlobalMatchingAnalysis;
    static constexpr int kBitmapId = 1440;
    static constexpr const char* kDefinitionName = "KAMGlobalMatchingAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQGlobalMatchingAnalysis";
    static constexpr const char* kSelectObjectsButton = "GMD_SelectObjectsButton";
    static constexpr const char* kCreateAnalysisButton = "GMD_CreateAnalysisButton";
    static constexpr const char* kProgressComputation = "GMD_ProgressComputation";

    KAM_GlobalMatchingAnalysisOperator();

    // Command id, menu text, definition name and bitmap (also for the document's factory).
    void Configure() { KAM_ConfigureFromRow(*this); }
    // A running pairing is stopped and joined first: it reads the document's objects.
    void Close() override;
    // The three buttons and "GMD_ObjectSelection", the definition's input group, then the progress
    // record handed to the implementation.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Global Matching"; }

    KAM_GlobalMatchingAnalysisDefinition_ptr GetGlobalDefinition() const;
    // Stops and joins the pairing of the working definition; true when one was running.
    bool StopPairing();
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisOperator);
