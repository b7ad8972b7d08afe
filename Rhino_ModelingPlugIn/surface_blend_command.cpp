// The Surface Blend host command.
#include "Rhino_ModelingPlugIn/surface_blend_command.h"

CCommandKAMSurfaceBlend::CCommandKAMSurfaceBlend()
    : KAM_ModelingHostCommand("8c2e5a17-3b9d-4f60-a1c4-6d7e0b2f9a48", L"TQSurfaceBlend",
                              KAM_BlendSurfaceOperator::kCommandId) {}
