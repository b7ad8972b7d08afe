// The host command of the shaded normal curvature family: one run of its framework command under
// command-table id 55, with the family's help page.
#pragma once

#include "analysis/shaded/shaded_normal_curvature_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMShadedNormalCurvatureAnalysis
    : public KAM_ModelingHostCommand<KAM_ShadedNormalCurvatureAnalysisCommand> {
public:
    CCommandKAMShadedNormalCurvatureAnalysis();
};

// The family's dialog, cancelled when still attached and let go (the plug-in's unload).
void ReleaseNormalCurvatureDialogs();
