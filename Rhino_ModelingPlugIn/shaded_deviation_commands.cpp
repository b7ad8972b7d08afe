// The shaded deviation host command.
#include "Rhino_ModelingPlugIn/shaded_deviation_commands.h"

CCommandKAMShadedDistanceAnalysis::CCommandKAMShadedDistanceAnalysis()
    : KAM_ModelingHostCommand("5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b56", L"TQShadedDeviationAnalysis",
                              kShadedDistanceAnalysisCommandId) {}

void ReleaseShadedDeviationDialogs() { KAM_ShadedDistanceAnalysisDialogWnd::ReleaseWindow(); }
