// The host commands of the deviation analysis families that are built.
#pragma once

#include "analysis/deviation/deviation_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMDeviationAnalysis : public KAM_ModelingHostCommand<KAM_DeviationAnalysisCommand> {
public:
    CCommandKAMDeviationAnalysis();
};

// The families' dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseDeviationDialogs();
