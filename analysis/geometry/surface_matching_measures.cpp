// The per-sample measures shared by the surface-edge diagnoses; see surface_matching_measures.h.
#include "analysis/geometry/surface_matching_measures.h"

#include <cmath>

#include "analysis/geometry/continuity_measures.h"
#include "analysis/geometry/surface_matching_diag_base.h"
#include "kernel/base/kernel_constants.h"

namespace {

bool IsSetPoint(const KAM_Point3d& p) {
    return p.x != KAM_UNSET_VALUE && p.y != KAM_UNSET_VALUE && p.z != KAM_UNSET_VALUE;
}

double NormalAngle(KAM_SurfaceDerivatives& a, KAM_SurfaceDerivatives& b) {
    a.ComputeNormal();
    b.ComputeNormal();
    if (!IsSetPoint(a.normal) || !IsSetPoint(b.normal)) return KAM_UNSET_VALUE;
    double x = AngleBetween3d(b.normal, a.normal);
    if (x > KAM_HALF_PI) x = KAM_PI - x;
    return x < 1e-5 ? 0.0 : x;
}

ON_2dVector CrossDirection(KAM_SurfaceDerivatives& s, const KAM_Point3d& T) {
    s.ComputeNormal();
    s.ComputeDualBasis();
    if (!IsSetPoint(s.normal)) return ON_2dVector(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    const KAM_Point3d c = CrossProduct3d(s.normal, T);
    return ON_2dVector(DotProduct3d(s.dualU, c), DotProduct3d(s.dualV, c));
}

double Gaussian(KAM_SurfaceDerivatives& s) {
    if (s.order <= 1) return KAM_UNSET_VALUE;
    const double k = s.GaussianCurvature();
    return std::isfinite(k) ? k : KAM_UNSET_VALUE;
}

}  // namespace

KAM_SurfaceMatchingSample ComputeSurfaceMatchingSample(KAM_SurfaceDerivatives& edge, KAM_SurfaceDerivatives& reference,
                                                       const KAM_Point3d& T, int bits) {
    KAM_SurfaceMatchingSample out{KAM_UNSET_VALUE, KAM_UNSET_VALUE,   KAM_UNSET_VALUE,  KAM_UNSET_VALUE,
                                  KAM_UNSET_VALUE, ON_2dVector(0, 0), ON_2dVector(0, 0)};
    const int low = edge.order < reference.order ? edge.order : reference.order;
    if ((bits & kMatchingTangency) && low >= 1) out.tangency = NormalAngle(edge, reference);
    KAM_CurveDerivatives ce, cn;
    if ((bits & (kMatchingCurvature | kMatchingFlow | kMatchingG4)) && low >= 2) {
        ce = edge.CurveDerivativesInDirection(T);
        cn = reference.CurveDerivativesInDirection(T);
    }
    if (bits & kMatchingCurvature) {
        if (low >= 2) out.curvature = ComputeG2Deviation(ce, cn);
        out.edgeCross = CrossDirection(edge, T);
        out.referenceCross = CrossDirection(reference, T);
    }
    if ((bits & kMatchingFlow) && low >= 3) out.flow = ComputeG3Deviation(ce, cn);
    if ((bits & kMatchingG4) && low >= 4) out.g4 = ComputeG4Deviation(ce, cn);
    if (bits & kMatchingGaussian) {
        // A degenerate metric (a pole) leaves one curvature unset: the sample then has no value,
        // rather than a ratio made of the unset value.
        const double ke = Gaussian(edge), kn = Gaussian(reference);
        if (ke != KAM_UNSET_VALUE && kn != KAM_UNSET_VALUE) {
            const double s = std::fabs(ke) + std::fabs(kn);
            out.gaussian = s <= 1e-4 ? 0.0 : std::fabs(ke - kn) / s;
        }
    }
    return out;
}

void KAM_SurfaceMatchingSeries::Clear(int bits) {
    if (bits & kMatchingTangency) {
        tangency.Empty();
        tangencyExtrema.Reset();
    }
    if (bits & kMatchingGaussian) {
        gaussian.Empty();
        gaussianExtrema.Reset();
    }
    if (bits & kMatchingCurvature) {
        curvature.Empty();
        edgeCross.Empty();
        referenceCross.Empty();
        curvatureExtrema.Reset();
    }
    if (bits & kMatchingFlow) {
        flow.Empty();
        flowExtrema.Reset();
    }
    if (bits & kMatchingG4) {
        g4.Empty();
        g4Extrema.Reset();
    }
}

void KAM_SurfaceMatchingSeries::Append(const KAM_SurfaceMatchingSample& v, int k, int bits) {
    if (bits & kMatchingTangency) {
        tangency.Append(v.tangency);
        tangencyExtrema.Update(v.tangency, k);
    }
    if (bits & kMatchingCurvature) {
        curvature.Append(v.curvature);
        curvatureExtrema.Update(v.curvature, k);
        edgeCross.Append(v.edgeCross);
        referenceCross.Append(v.referenceCross);
    }
    if (bits & kMatchingFlow) {
        flow.Append(v.flow);
        flowExtrema.Update(v.flow, k);
    }
    if (bits & kMatchingG4) {
        g4.Append(v.g4);
        g4Extrema.Update(v.g4, k);
    }
    if (bits & kMatchingGaussian) {
        gaussian.Append(v.gaussian);
        gaussianExtrema.Update(v.gaussian, k);
    }
}
