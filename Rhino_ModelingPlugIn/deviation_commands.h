// The host commands of the deviation and distance analysis families.
#pragma once

#include "analysis/deviation/deviation_analysis_command.h"
#include "analysis/distance/distance_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMDeviationAnalysis : public KAM_ModelingHostCommand<KAM_DeviationAnalysisCommand> {
public:
    CCommandKAMDeviationAnalysis();
};

class CCommandKAMDistanceAnalysis : public KAM_ModelingHostCommand<KAM_DistanceAnalysisCommand> {
public:
    CCommandKAMDistanceAnalysis();
};

// The families' dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseDeviationDialogs();
