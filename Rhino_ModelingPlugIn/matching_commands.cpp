// The matching analysis host commands.
#include "Rhino_ModelingPlugIn/matching_commands.h"

CCommandKAMSurfaceMatchingAnalysis::CCommandKAMSurfaceMatchingAnalysis()
    : KAM_ModelingHostCommand("7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a50", L"TQSurfaceMatchingAnalysis",
                              KAM_SurfaceMatchingAnalysisOperator::kCommandId) {}

CCommandKAMCurveMatchingAnalysis::CCommandKAMCurveMatchingAnalysis()
    : KAM_ModelingHostCommand("7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a51", L"TQCurveMatchingAnalysis",
                              KAM_CurveMatchingAnalysisOperator::kCommandId) {}

void ReleaseMatchingDialogs() {
    KAM_SurfaceMatchingAnalysisDialogWnd::ReleaseWindow();
    KAM_CurveMatchingAnalysisDialogWnd::ReleaseWindow();
}
