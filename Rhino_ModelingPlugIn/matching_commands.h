// The host commands of the matching analyses.
#pragma once

#include "analysis/matching/global_matching_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMGlobalMatchingAnalysis : public KAM_ModelingHostCommand<KAM_GlobalMatchingAnalysisCommand> {
public:
    CCommandKAMGlobalMatchingAnalysis();
};

// The matching dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseMatchingAnalysisDialogs();
