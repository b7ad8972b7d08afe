#include "Rhino_ModelingPlugIn/curve_matching_command.h"

CCommandKAMCurveMatching::CCommandKAMCurveMatching()
    : KAM_ModelingHostCommand<KAM_CurveMatchingCommand>("3f6b2d8e-9c41-4a57-b0e3-7d2c5a91e64f", L"TQCurveMatching",
                                                        38) {}
