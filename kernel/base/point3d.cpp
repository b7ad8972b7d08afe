// KAM_Point3d: length, unitizing, angles, orthogonality, triple product and text form.
#include "kernel/base/point3d.h"

#include <cmath>

#include "core/string.h"

#include "kernel/base/kernel_constants.h"
#include "kernel/base/vector_length.h"

namespace {

// Cosines this close to +-1 (1 - 2^-52) count as exactly parallel, this close to 0 (2^-52) as orthogonal.
constexpr double kParallelCosine = 1.0 - KAM_DOUBLE_EPSILON;
constexpr double kOrthogonalCosine = KAM_DOUBLE_EPSILON;
constexpr double kHalfPi = KAM_HALF_PI;

// Cosine of the angle between a and b; false when either has length 0.
bool CosineBetween(const KAM_Point3d& a, const KAM_Point3d& b, double& k) {
    const double la = a.Length();
    const double lb = b.Length();
    // Each length on its own: their product may underflow for tiny vectors that still have a direction.
    if (!(la > 0.0 && lb > 0.0)) return false;
    k = DotProduct3d(a, b) / (la * lb);
    if (!std::isfinite(k) && std::isfinite(la) && std::isfinite(lb)) {
        // The product or the dot product over- or underflowed: compare the unit vectors instead.
        KAM_Point3d ua(a.x / la, a.y / la, a.z / la), ub(b.x / lb, b.y / lb, b.z / lb);
        k = DotProduct3d(ua, ub);
    }
    return true;
}

}  // namespace

double KAM_Point3d::Length() const {
    const double c[3] = {x, y, z};
    return kam_detail::VectorLength<3>(c);
}

double KAM_Point3d::UnitizeAndGetLength() {
    double c[3] = {x, y, z};
    const double len = kam_detail::UnitizeVector<3>(c);
    x = c[0], y = c[1], z = c[2];
    return len;
}

double Distance3d(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

double AngleBetween3d(const KAM_Point3d& a, const KAM_Point3d& b) {
    double k = 0.0;
    if (!CosineBetween(a, b, k)) return 0.0;
    if (k <= -kParallelCosine) return KAM_PI;
    if (k >= kParallelCosine) return 0.0;
    if (std::fabs(k) <= kOrthogonalCosine) return kHalfPi;
    return std::acos(k);
}

bool AreOrthogonal3d(const KAM_Point3d& a, const KAM_Point3d& b, double angleTolerance) {
    double k = 0.0;
    if (!CosineBetween(a, b, k)) return false;
    // No clamping: a cosine pushed past 1 by rounding gives NaN and the angle test fails.
    return std::fabs(k) <= kOrthogonalCosine || std::fabs(std::acos(k) - kHalfPi) <= angleTolerance;
}

bool AreParallel3d(const KAM_Point3d& a, const KAM_Point3d& b, double angleTolerance) {
    double k = 0.0;
    if (!CosineBetween(a, b, k)) return false;
    return k <= -kParallelCosine || k >= kParallelCosine ||
           std::fabs(std::acos(k) - kHalfPi) >= kHalfPi - angleTolerance;
}

double TripleProduct3d(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& w) {
    return a.x * (b.y * w.z - b.z * w.y) + a.y * (b.z * w.x - b.x * w.z) + a.z * (b.x * w.y - b.y * w.x);
}

KAM_Point3d PerpendicularVector3d(const KAM_Point3d& v) {
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ay >= ax && ax <= az) return {0.0, v.z, -v.y};
    if (ay < ax && ay <= az) return {v.z, 0.0, -v.x};
    return {v.y, -v.x, 0.0};
}

void AppendPoint3dText(const KAM_Point3d& point, KAM_String& text) {
    text += "( ";
    text += KAM_String(point.x);
    text += ", ";
    text += KAM_String(point.y);
    text += ", ";
    text += KAM_String(point.z);
    text += " )";
}
