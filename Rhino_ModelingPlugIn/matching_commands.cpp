// The matching analysis host commands.
#include "Rhino_ModelingPlugIn/matching_commands.h"

CCommandKAMGlobalMatchingAnalysis::CCommandKAMGlobalMatchingAnalysis()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a69", L"TQGlobalMatchingAnalysis",
                              kGlobalMatchingAnalysisCommandId) {}

void ReleaseMatchingAnalysisDialogs() { KAM_GlobalMatchingAnalysisDialogWnd::ReleaseWindow(); }
