// The Fillet Surface host command: one run of the framework command under its table row.
#pragma once

#include "commands/blend/fillet_surface/fillet_surface_dialog.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMFilletSurface : public KAM_ModelingHostCommand<KAM_FilletSurfaceCommand> {
public:
    CCommandKAMFilletSurface();
};
