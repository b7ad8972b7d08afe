// KAM_TessellationSettings: the limits of a curve tessellation.
#pragma once

// Limits of a curve tessellation; the callers fill it for their purpose, it has no defaults.
struct KAM_TessellationSettings {
    int initialSegmentCount = 0;  // equal parameter steps of the first sampling; at least 1
    int insertCount = 0;          // points inserted into a failing segment; 0 or less: no refinement
    double minimumLength = 0.0;   // 0 or less: off
    double maximumLength = 0.0;   // off when 0 or less or not above the minimum length
    double chordTolerance = 0.0;  // 0 or less: off
    double angleTolerance = 0.0;  // radians; 0 or less: off
};
