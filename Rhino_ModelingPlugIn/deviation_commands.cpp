// The deviation analysis host commands.
#include "Rhino_ModelingPlugIn/deviation_commands.h"

CCommandKAMDeviationAnalysis::CCommandKAMDeviationAnalysis()
    : KAM_ModelingHostCommand("5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b52", L"TQDeviationAnalysis",
                              KAM_DeviationAnalysisOperator::kCommandId) {}

void ReleaseDeviationDialogs() { KAM_DeviationAnalysisDialogWnd::ReleaseWindow(); }
