// The shaded normal curvature family's framework side: KAM_ShadedNormalCurvatureAnalysisOperator,
// which owns the edited definition, its surface and curve lists and the picking buttons, and
// KAM_ShadedNormalCurvatureAnalysisCommand.
#pragma once

#include "analysis/shaded/shaded_normal_curvature_definition.h"
#include "analysis/shaded/shaded_normal_curvature_control.h"
#include "analysis/shaded/shaded_normal_curvature_dialog.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_family.h"

inline constexpr int kShadedNormalCurvatureAnalysisBitmapId = 124;

class KAM_ShadedNormalCurvatureAnalysisOperator
    : public KAM_AnalysisOperatorOf<KAM_ShadedNormalCurvatureAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_ShadedNormalCurvatureAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_ShadedNormalCurvatureAnalysisOperator();

    // The three picking buttons, both object lists (groups 0 and 1) and the reset button.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Shaded Normal Curvature"; }
};
KAM_DECLARE_PTR(KAM_ShadedNormalCurvatureAnalysisOperator);

class KAM_ShadedNormalCurvatureAnalysisCommand
    : public KAM_CommandFamily<KAM_ShadedNormalCurvatureAnalysisOperator, KAM_ShadedNormalCurvatureAnalysisControl,
                               KAM_ShadedNormalCurvatureAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_ShadedNormalCurvatureAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_ShadedNormalCurvatureAnalysisCommand);
