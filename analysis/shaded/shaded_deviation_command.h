// The shaded deviation family's framework side: KAM_ShadedDistanceAnalysisOperator, which owns the
// edited definition, its object and reference lists and the dialog's buttons, and
// KAM_ShadedDistanceAnalysisCommand.
#pragma once

#include "analysis/shaded/shaded_deviation_definition.h"
#include "analysis/shaded/shaded_deviation_control.h"
#include "analysis/shaded/shaded_deviation_dialog.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_family.h"

inline constexpr int kShadedDistanceAnalysisBitmapId = 162;

class KAM_ShadedDistanceAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_ShadedDistanceAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_ShadedDistanceAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_ShadedDistanceAnalysisOperator();

    // The two picking buttons, both object lists (groups 0 and 1) and the two scale buttons.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Shaded Deviation"; }
};
KAM_DECLARE_PTR(KAM_ShadedDistanceAnalysisOperator);

class KAM_ShadedDistanceAnalysisCommand
    : public KAM_CommandFamily<KAM_ShadedDistanceAnalysisOperator, KAM_ShadedDistanceAnalysisControl,
                               KAM_ShadedDistanceAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_ShadedDistanceAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    // The family's page is not the one its class name gives.
    KAM_WString GetHelpTopic() const { return KAM_WString(L"KAM_ShadedDeviationAnalysis.htm"); }
};
KAM_DECLARE_PTR(KAM_ShadedDistanceAnalysisCommand);
