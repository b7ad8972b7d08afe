// The activity-flag keys of the embedded analyses.
#include "framework/parameters/activity_flag_keys.h"

KAM_String KAM_CurvatureActivityFlagKey(const KAM_String& suffix) {
    return KAM_String("CurvatureActivityFlag") + suffix;
}

KAM_String KAM_DeviationActivityFlagKey(const KAM_String& suffix) {
    return KAM_String("DeviationActivityFlag") + suffix;
}

KAM_String KAM_SurfaceMatchingActivityFlagKey(const KAM_String& suffix) {
    return KAM_String("SurfaceMatchingAnalysisActivityFlag") + suffix;
}

KAM_String KAM_CurveMatchingActivityFlagKey(const KAM_String& suffix) {
    return KAM_String("CurveMatchingAnalysisActivityFlag") + suffix;
}

KAM_String MakeShadedDistanceActivityFlagName() { return KAM_String("ShadedDistanceActivityFlag"); }
