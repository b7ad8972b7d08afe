// The Surface Matching host command: one run of the framework command under its table row.
#pragma once

#include "commands/matching/surface_matching_dialog.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMSurfaceMatching : public KAM_ModelingHostCommand<KAM_SurfaceMatchingCommand> {
public:
    CCommandKAMSurfaceMatching();
};
