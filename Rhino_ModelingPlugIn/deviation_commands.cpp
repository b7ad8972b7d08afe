// The deviation and distance analysis host commands.
#include "Rhino_ModelingPlugIn/deviation_commands.h"

CCommandKAMDeviationAnalysis::CCommandKAMDeviationAnalysis()
    : KAM_ModelingHostCommand("5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b52", L"TQDeviationAnalysis",
                              KAM_DeviationAnalysisOperator::kCommandId) {}

CCommandKAMDistanceAnalysis::CCommandKAMDistanceAnalysis()
    : KAM_ModelingHostCommand("5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b53", L"TQDistanceAnalysis",
                              KAM_DistanceAnalysisOperator::kCommandId) {}

void ReleaseDeviationDialogs() {
    KAM_DeviationAnalysisDialogWnd::ReleaseWindow();
    KAM_DistanceAnalysisDialogWnd::ReleaseWindow();
}
