// The curvature analysis family's framework side: KAM_CurvatureAnalysisOperator, which owns the
// edited curvature definition, and KAM_CurvatureAnalysisCommand, which creates the operator, the
// control and the dialog of one run.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/curvature/curvature_analysis_control.h"
#include "analysis/curvature/curvature_analysis_dialog.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_family.h"

inline constexpr int kCurvatureAnalysisBitmapId = 121;

// An analysis operator's command id, command name (the table row's script from its first letter),
// definition name and bitmap id; a missing row leaves the name as it was.
void KAM_ConfigureAnalysisOperator(KAM_AnalysisCmdOperator& op, KAM_CommandId commandId, const char* definitionName,
                                   int bitmapId);

class KAM_CurvatureAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_CurvatureAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_CurvatureAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_CurvatureAnalysisOperator() = default;

    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Curvature"; }
};
KAM_DECLARE_PTR(KAM_CurvatureAnalysisOperator);

class KAM_CurvatureAnalysisCommand
    : public KAM_CommandFamily<KAM_CurvatureAnalysisOperator, KAM_CurvatureAnalysisControl,
                               KAM_CurvatureAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_CurvatureAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    // Configured as its family before its parameters are defined.
    KAM_CmdOperatorBase_ptr CreateOperator() override;
};
KAM_DECLARE_PTR(KAM_CurvatureAnalysisCommand);
