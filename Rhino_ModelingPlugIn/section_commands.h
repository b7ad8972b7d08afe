// The host commands of the section analyses: each starts one run of its framework command under its
// command-table id.
#pragma once

#include "analysis/sections/section_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMSectionAnalysisClassic : public KAM_ModelingHostCommand<KAM_SectionAnalysisClassicCommand> {
public:
    CCommandKAMSectionAnalysisClassic();
};

class CCommandKAMSectionAnalysisN : public KAM_ModelingHostCommand<KAM_SectionAnalysisNCommand> {
public:
    CCommandKAMSectionAnalysisN();
};

// The section dialogs, cancelled when still attached and let go (the plug-in's unload).
void ReleaseSectionDialogs();
