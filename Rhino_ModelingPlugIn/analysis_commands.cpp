// The analysis host commands.
#include "Rhino_ModelingPlugIn/analysis_commands.h"

CCommandKAMCurvatureAnalysis::CCommandKAMCurvatureAnalysis()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a49", L"TQCurvatureAnalysis",
                              kCurvatureAnalysisCommandId) {}

CCommandKAMShadedCurvatureAnalysis::CCommandKAMShadedCurvatureAnalysis()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a54", L"TQShadedCurvatureAnalysis",
                              kShadedCurvatureAnalysisCommandId) {}

void ReleaseAnalysisDialogs() {
    KAM_CurvatureAnalysisDialogWnd::ReleaseWindow();
    KAM_ShadedCurvatureAnalysisDialogWnd::ReleaseWindow();
}
