// The host commands of the light-line analysis family.
#pragma once

#include "analysis/sections/light_lines_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMLightLines : public KAM_ModelingHostCommand<KAM_LightLinesCommand> {
public:
    CCommandKAMLightLines();
};

// The family's dialogs cancelled and let go, and the light-line conduit removed (the plug-in's unload).
void ReleaseSectionAnalysisDialogs();
