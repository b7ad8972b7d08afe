// Which displayable draws each feature kind of the document and which display-parameter class that
// displayable takes, in one table: the command control's result looks, the selection feedback's looks
// and the host control's displayable factory all go by it.
#pragma once

#include "display/displayables/display_parameter.h"

// The displayable a feature kind is drawn with.
enum class KAM_FeatureDrawing { kNone, kPoint, kCurve, kPolyline, kEdge, kMesh, kSurface, kBrep };

// The display-parameter classes a feature's displayable can take (a brep-edge parameter counts as a
// curve one).
enum class KAM_DisplayParameterClass { kNone, kPoint, kPolyline, kCurve, kMesh, kSurface, kBrep };

struct KAM_FeatureDisplay {
    int featureKind;  // KAM_FeatureObj::kFeaturePoint ...
    KAM_FeatureDrawing drawing;
    KAM_DisplayParameterClass parameter;    // the class the displayable takes as it is
    KAM_DisplayParameterClass convertible;  // a class turned into that one; kNone when there is none
};

// The entry of a feature kind; everything kNone for a kind that nothing draws.
const KAM_FeatureDisplay& KAM_FeatureDisplayOf(int featureKind);
// The class of the parameter; kNone for an empty one and for a class no feature takes (a line).
KAM_DisplayParameterClass KAM_DisplayParameterClassOf(const KAM_DisplayParameter* parameter);
// The given parameter in the class the kind's displayable takes: itself when it is of that class,
// a converted copy when it is of the convertible class, else empty.
KAM_DisplayParameter_ptr KAM_DisplayParameterForKind(int featureKind, const KAM_DisplayParameter_ptr& given);
