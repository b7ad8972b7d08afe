// The Surface Blend host command: one run of the framework command under its table row.
#pragma once

#include "commands/blend/surface_blend/blend_surface_dialog.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMSurfaceBlend : public KAM_ModelingHostCommand<KAM_BlendSurfaceCommand> {
public:
    CCommandKAMSurfaceBlend();
};
