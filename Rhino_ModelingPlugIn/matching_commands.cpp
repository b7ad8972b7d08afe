// The matching analysis host commands.
#include "Rhino_ModelingPlugIn/matching_commands.h"

CCommandKAMSurfaceMatchingAnalysis::CCommandKAMSurfaceMatchingAnalysis()
    : KAM_ModelingHostCommand("7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a50", L"TQSurfaceMatchingAnalysis",
                              KAM_SurfaceMatchingAnalysisOperator::kCommandId) {}

CCommandKAMCurveMatchingAnalysis::CCommandKAMCurveMatchingAnalysis()
    : KAM_ModelingHostCommand("7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a51", L"TQCurveMatchingAnalysis",
                              KAM_CurveMatchingAnalysisOperator::kCommandId) {}

CCommandKAMGlobalMatchingAnalysis::CCommandKAMGlobalMatchingAnalysis()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a69", L"TQGlobalMatchingAnalysis",
                              kGlobalMatchingAnalysisCommandId) {}

void ReleaseMatchingDialogs() {
    KAM_SurfaceMatchingAnalysisDialogWnd::ReleaseWindow();
    KAM_CurveMatchingAnalysisDialogWnd::ReleaseWindow();
    KAM_GlobalMatchingAnalysisDialogWnd::ReleaseWindow();
}
