// The Surface Matching host command.
#include "Rhino_ModelingPlugIn/surface_matching_command.h"

CCommandKAMSurfaceMatching::CCommandKAMSurfaceMatching()
    : KAM_ModelingHostCommand("3f8e2b61-94c7-4d0a-b5e3-7a1c6d2f9e35", L"TQSurfaceMatching",
                              KAM_SurfaceMatchingOperator::kCommandId) {}
