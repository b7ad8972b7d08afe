// The host commands of the analysis families that are built: each starts one run of its framework
// command under its command-table id, with the help page of its family.
#pragma once

#include "analysis/curvature/curvature_analysis_command.h"
#include "analysis/shaded/shaded_curvature_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMCurvatureAnalysis : public KAM_ModelingHostCommand<KAM_CurvatureAnalysisCommand> {
public:
    CCommandKAMCurvatureAnalysis();
};

class CCommandKAMShadedCurvatureAnalysis : public KAM_ModelingHostCommand<KAM_ShadedCurvatureAnalysisCommand> {
public:
    CCommandKAMShadedCurvatureAnalysis();
};

// The families' dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseAnalysisDialogs();
