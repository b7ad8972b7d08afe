// The per-sample measures shared by the surface-edge diagnoses: one edge-side and one reference-side
// surface record, the edge tangent, and the requested orders.
#pragma once

#include "kernel/base/surface_derivatives.h"
#include "platform/opennurbs/on_point.h"

// One sample's values; KAM_UNSET_VALUE where a record is too low or a measure undefined.
struct KAM_SurfaceMatchingSample {
    double tangency;
    double gaussian;
    double curvature;
    double flow;
    double g4;
    ON_2dVector edgeCross;       // with bit 8: N x T in the edge surface's parameter plane
    ON_2dVector referenceCross;  // the same on the reference surface
};

// T is the edge tangent Su u' + Sv v' (used by bits 8, 16, 32). The records' caches are written.
KAM_SurfaceMatchingSample ComputeSurfaceMatchingSample(KAM_SurfaceDerivatives& edge, KAM_SurfaceDerivatives& reference,
                                                       const KAM_Point3d& T, int bits);
