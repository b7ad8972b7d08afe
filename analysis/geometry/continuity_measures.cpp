// The continuity measures G0 to G4 between two curve derivative records; see continuity_measures.h.
#include "analysis/geometry/continuity_measures.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kStraightCurvature = 1e-4;
constexpr double kAngleFloor = 1e-5;

KAM_Point3d ToKam(const ON_3dPoint& p) { return {p.x, p.y, p.z}; }
KAM_Point3d ToKam(const ON_3dVector& p) { return {p.x, p.y, p.z}; }

bool IsUnsetPoint(const KAM_Point3d& p) {
    return p.x == KAM_UNSET_VALUE || p.y == KAM_UNSET_VALUE || p.z == KAM_UNSET_VALUE;
}

double CurvatureRatio(const KAM_Point3d& ka, const KAM_Point3d& kb) {
    // A vanishing first derivative leaves its curvature vector unset: no comparison there.
    if (IsUnsetPoint(ka) || IsUnsetPoint(kb)) return KAM_UNSET_VALUE;
    const double la = ka.Length(), lb = kb.Length();
    const bool bentA = la > kStraightCurvature, bentB = lb > kStraightCurvature;
    if (bentA && bentB) return (ka - kb).Length() / (la + lb);
    if (bentA || bentB) {
        const double k = bentA ? la : lb;
        return (k - kStraightCurvature) / (k + kStraightCurvature);
    }
    return 0.0;
}

}  // namespace

double ComputeG0Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) {
    if (a.order < 0 || b.order < 0) return KAM_UNSET_VALUE;
    return Distance3d(a.point, b.point);
}

double ComputeG1Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) {
    if (a.order < 1 || b.order < 1) return KAM_UNSET_VALUE;
    double x = AngleBetween3d(a.d1, b.d1);
    if (x > KAM_HALF_PI) x = KAM_PI - x;
    return x < kAngleFloor ? 0.0 : x;
}

double ComputeG2Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) {
    if (a.order < 2 || b.order < 2) return KAM_UNSET_VALUE;
    return CurvatureRatio(a.CurvatureVector(), b.CurvatureVector());
}

double ComputeG3Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) {
    if (a.order < 3 || b.order < 3) return KAM_UNSET_VALUE;
    const KAM_Point3d fa = a.FirstDerivativePlusCurvatureVectorDerivative();
    const KAM_Point3d fb = b.FirstDerivativePlusCurvatureVectorDerivative();
    if (IsUnsetPoint(fa) || IsUnsetPoint(fb)) return KAM_UNSET_VALUE;
    double x = AngleBetween3d(fa, fb);
    if (AngleBetween3d(a.d1, b.d1) > KAM_HALF_PI) x = KAM_PI - x;
    return x < kAngleFloor ? 0.0 : x;
}

double ComputeG4Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b) {
    if (a.order < 4 || b.order < 4) return KAM_UNSET_VALUE;
    return ComputeG2Deviation(a.CurvatureDerivatives(), b.CurvatureDerivatives());
}

bool EvaluateCurveDerivatives(const ON_Curve& curve, double t, int order, KAM_CurveDerivatives& record) {
    if (order < 0 || order > 4) return false;
    if (record.order >= order) return true;
    if (t == KAM_UNSET_VALUE || !std::isfinite(t)) return false;
    if (order <= 2) {
        ON_3dPoint p;
        ON_3dVector d1, d2;
        if (order == 0) {
            if (!curve.EvPoint(t, p)) return false;
            record = KAM_CurveDerivatives(ToKam(p));
        } else if (order == 1) {
            if (!curve.Ev1Der(t, p, d1)) return false;
            record = KAM_CurveDerivatives(ToKam(p), ToKam(d1));
        } else {
            if (!curve.Ev2Der(t, p, d1, d2)) return false;
            record = KAM_CurveDerivatives(ToKam(p), ToKam(d1), ToKam(d2));
        }
        return true;
    }
    double v[15] = {};
    if (!curve.Evaluate(t, order, 3, v)) return false;
    KAM_CurveDerivatives fresh;
    fresh.Set(order, v);
    record = fresh;
    return true;
}

bool EvaluateSurfaceAtUV(const ON_Surface& surface, const ON_2dPoint& uv, int depth, KAM_SurfaceDerivatives& out) {
    if (depth < 0 || depth > 4) return false;
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || uv.x == KAM_UNSET_VALUE || uv.y == KAM_UNSET_VALUE)
        return false;
    if (depth == 0) {
        out = KAM_SurfaceDerivatives(ToKam(surface.PointAt(uv.x, uv.y)));
        return true;
    }
    if (depth == 1) {
        ON_3dPoint p;
        ON_3dVector su, sv;
        if (!surface.Ev1Der(uv.x, uv.y, p, su, sv)) return false;
        out = KAM_SurfaceDerivatives(ToKam(p), ToKam(su), ToKam(sv));
        return true;
    }
    if (depth == 2) {
        ON_3dPoint p;
        ON_3dVector su, sv, suu, suv, svv;
        if (!surface.Ev2Der(uv.x, uv.y, p, su, sv, suu, suv, svv)) return false;
        out = KAM_SurfaceDerivatives(ToKam(p), ToKam(su), ToKam(sv), ToKam(suu), ToKam(suv), ToKam(svv));
        return true;
    }
    double v[45] = {};  // 15 vectors up to the fourth total order
    if (!surface.Evaluate(uv.x, uv.y, depth, 3, v)) return false;
    KAM_SurfaceDerivatives fresh(depth);
    fresh.Set(v);
    out = fresh;
    return true;
}
