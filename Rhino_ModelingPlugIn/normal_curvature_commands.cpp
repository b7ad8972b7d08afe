// The shaded normal curvature host command.
#include "Rhino_ModelingPlugIn/normal_curvature_commands.h"

CCommandKAMShadedNormalCurvatureAnalysis::CCommandKAMShadedNormalCurvatureAnalysis()
    : KAM_ModelingHostCommand("e111a891-2475-4182-a178-1afa15d2bd00", L"TQShadedNormalCurvatureAnalysis",
                              kShadedNormalCurvatureAnalysisCommandId) {}

void ReleaseNormalCurvatureDialogs() { KAM_ShadedNormalCurvatureAnalysisDialogWnd::ReleaseWindow(); }
