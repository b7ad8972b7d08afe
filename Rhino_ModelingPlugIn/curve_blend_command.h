// The Curve Blend host command: one run of the framework command under its table row.
#pragma once

#include "commands/blend/curve_blend/blend_curve_dialog.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMCurveBlend : public KAM_ModelingHostCommand<KAM_BlendCurveCommand> {
public:
    CCommandKAMCurveBlend();
};
