// KAM_LightLinesCommand: the framework command of the light lines.
#pragma once

#include "analysis/sections/light_lines_control.h"
#include "analysis/sections/light_lines_dialog.h"
#include "analysis/sections/light_lines_operator.h"
#include "framework/commands/command_family.h"

class KAM_LightLinesCommand
    : public KAM_CommandFamily<KAM_LightLinesOperator, KAM_LightLinesControl, KAM_LightLinesDialogWnd> {
    KAM_DECLARE_KIND(KAM_LightLinesCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_LightLinesCommand);
