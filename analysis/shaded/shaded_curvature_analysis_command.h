// The shaded curvature family's framework side: KAM_ShadedCurvatureAnalysisOperator, which owns the
// edited shaded curvature definition and its object list, and KAM_ShadedCurvatureAnalysisCommand.
#pragma once

#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "analysis/shaded/shaded_curvature_analysis_control.h"
#include "analysis/shaded/shaded_curvature_analysis_dialog.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_family.h"

inline constexpr int kShadedCurvatureAnalysisBitmapId = 124;

class KAM_ShadedCurvatureAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_ShadedCurvatureAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_ShadedCurvatureAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    // Configured as its family here: command id, name from the command table, definition name, bitmap.
    KAM_ShadedCurvatureAnalysisOperator();

    // The object list "SelectedObjects" in the command's list as input group 0.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Shaded Curvature"; }
};
KAM_DECLARE_PTR(KAM_ShadedCurvatureAnalysisOperator);

class KAM_ShadedCurvatureAnalysisCommand
    : public KAM_CommandFamily<KAM_ShadedCurvatureAnalysisOperator, KAM_ShadedCurvatureAnalysisControl,
                               KAM_ShadedCurvatureAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_ShadedCurvatureAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_ShadedCurvatureAnalysisCommand);
