// Tessellation settings of the curve tessellation tests, built from their six values in one call.
#pragma once

#include "kernel/base/tessellation_settings.h"

inline KAM_TessellationSettings Settings(int n, int k, double minimum, double maximum, double chord, double angle) {
    KAM_TessellationSettings s;
    s.initialSegmentCount = n;
    s.insertCount = k;
    s.minimumLength = minimum;
    s.maximumLength = maximum;
    s.chordTolerance = chord;
    s.angleTolerance = angle;
    return s;
}
