// The framework commands of the surface and curve matching analyses: each creates its operator (with
// the command-table row's texts), its control and its dialog for one run.
#pragma once

#include "analysis/matching/curve_matching_analysis_control.h"
#include "analysis/matching/curve_matching_analysis_dialog.h"
#include "analysis/matching/curve_matching_analysis_operator.h"
#include "analysis/matching/surface_matching_analysis_control.h"
#include "analysis/matching/surface_matching_analysis_dialog.h"
#include "analysis/matching/surface_matching_analysis_operator.h"
#include "framework/commands/command_family.h"

class KAM_SurfaceMatchingAnalysisCommand
    : public KAM_CommandFamily<KAM_SurfaceMatchingAnalysisOperator, KAM_SurfaceMatchingAnalysisControl,
                               KAM_SurfaceMatchingAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    KAM_CmdOperatorBase_ptr CreateOperator() override;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisCommand);

class KAM_CurveMatchingAnalysisCommand
    : public KAM_CommandFamily<KAM_CurveMatchingAnalysisOperator, KAM_CurveMatchingAnalysisControl,
                               KAM_CurveMatchingAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_CurveMatchingAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    KAM_CmdOperatorBase_ptr CreateOperator() override;
};
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisCommand);
