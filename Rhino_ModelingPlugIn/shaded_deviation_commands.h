// The host command of the shaded deviation family: one run of its framework command under
// command-table id 56, with the family's help page.
#pragma once

#include "analysis/shaded/shaded_deviation_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMShadedDistanceAnalysis : public KAM_ModelingHostCommand<KAM_ShadedDistanceAnalysisCommand> {
public:
    CCommandKAMShadedDistanceAnalysis();
};

// The family's dialog, cancelled when still attached and let go (the plug-in's unload).
void ReleaseShadedDeviationDialogs();
