// KAM_DraftAngleAnalysisOperator: the operator of the draft angle command, which creates or edits the
// persistent draft angle analysis with its object list.
#pragma once

#include "analysis/shaded/draft_angle_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"

class KAM_DraftAngleAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_DraftAngleAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_DraftAngleAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kDraftAngleAnalysis;
    static constexpr int kBitmapId = 1450;
    static constexpr const char* kDefinitionName = "KAMDraftAngleAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQDraftAngleAnalysis";
    static constexpr const char* kSelectObjectButton = "DAA_SelectObjectButton";

    KAM_DraftAngleAnalysisOperator() { Configure(); }

    // Command id, menu text, definition name and bitmap (also for the document's factory).
    void Configure() { KAM_ConfigureFromRow(*this); }
    // "DAA_SelectObjectButton" and "DAA_SurfaceSelection" in the command list, then the input group.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Draft Angle Analysis"; }
};
KAM_DECLARE_PTR(KAM_DraftAngleAnalysisOperator);
