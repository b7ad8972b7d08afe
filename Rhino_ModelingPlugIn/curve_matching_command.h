// The host command of Curve Matching: starts one run of its framework command under command-table id 38.
#pragma once

#include "commands/matching/curve_matching_dialog.h"
#include "ui/shell/modeling_command.h"

class CCommandKAMCurveMatching : public KAM_ModelingHostCommand<KAM_CurveMatchingCommand> {
public:
    CCommandKAMCurveMatching();
};
