// The host commands of the matching analyses: each starts one run of its framework command under its
// command-table id, with the help page of its family.
#pragma once

#include "analysis/matching/global_matching_analysis_command.h"
#include "analysis/matching/matching_analysis_commands.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMSurfaceMatchingAnalysis : public KAM_ModelingHostCommand<KAM_SurfaceMatchingAnalysisCommand> {
public:
    CCommandKAMSurfaceMatchingAnalysis();
};

class CCommandKAMCurveMatchingAnalysis : public KAM_ModelingHostCommand<KAM_CurveMatchingAnalysisCommand> {
public:
    CCommandKAMCurveMatchingAnalysis();
};

class CCommandKAMGlobalMatchingAnalysis : public KAM_ModelingHostCommand<KAM_GlobalMatchingAnalysisCommand> {
public:
    CCommandKAMGlobalMatchingAnalysis();
};

// The matching dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseMatchingDialogs();
