// The host commands of the light-line and draft angle analyses.
#pragma once

#include "analysis/sections/light_lines_command.h"
#include "analysis/shaded/draft_angle_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMLightLines : public KAM_ModelingHostCommand<KAM_LightLinesCommand> {
public:
    CCommandKAMLightLines();
};

class CCommandKAMDraftAngleAnalysis : public KAM_ModelingHostCommand<KAM_DraftAngleAnalysisCommand> {
public:
    CCommandKAMDraftAngleAnalysis();
};

// The family's dialogs cancelled and let go, and the light-line conduit removed (the plug-in's unload).
void ReleaseLightLinesAndDraftDialogs();
