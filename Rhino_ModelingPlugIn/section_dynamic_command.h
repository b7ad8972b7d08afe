// The host command of the dynamic section: one run of its framework command under its command-table
// id.
#pragma once

#include "analysis/sections/section_analysis_command.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMSectionDynamic : public KAM_ModelingHostCommand<KAM_SectionDynamicCommand> {
public:
    CCommandKAMSectionDynamic();
};

// The dynamic section dialog, cancelled when still attached and let go (the plug-in's unload).
void ReleaseSectionDynamicDialog();
