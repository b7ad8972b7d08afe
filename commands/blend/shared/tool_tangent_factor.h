// How long the blend commands draw an end's tangent tool for the continuity it meets (0 to 4) and
// the degree q of the blend across it.
#pragma once

inline double BlendToolTangentFactor(int continuity, int q) {
    switch (continuity) {
        case 0: return q == 1 ? 0.45 : 0.9;
        case 1: return 1.0;
        case 2: return 1.5;
        case 3: return 2.0;
        default: return 2.5;
    }
}
