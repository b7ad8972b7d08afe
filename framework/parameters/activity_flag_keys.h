// The keys of the bool parameters that switch a command's embedded analyses on and off. The analysis
// definitions live above the widgets that bind these keys, so the rules are kept here once and the
// definitions' own key members answer through them.
#pragma once

#include "core/string.h"

// Each stem followed by the instance suffix ("" for a command's only instance of the analysis).
KAM_String KAM_CurvatureActivityFlagKey(const KAM_String& suffix);
KAM_String KAM_DeviationActivityFlagKey(const KAM_String& suffix);
KAM_String KAM_SurfaceMatchingActivityFlagKey(const KAM_String& suffix);
KAM_String KAM_CurveMatchingActivityFlagKey(const KAM_String& suffix);
// The shaded distance analysis has one instance per command: "ShadedDistanceActivityFlag".
KAM_String MakeShadedDistanceActivityFlagName();
