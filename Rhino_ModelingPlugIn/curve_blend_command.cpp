// The Curve Blend host command.
#include "Rhino_ModelingPlugIn/curve_blend_command.h"

CCommandKAMCurveBlend::CCommandKAMCurveBlend()
    : KAM_ModelingHostCommand("4b7d19e2-6c3a-4f85-9e21-a0d5c8f3b617", L"TQCurveBlend",
                              KAM_BlendCurveOperator::kCommandId) {}
