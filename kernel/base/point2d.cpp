// KAM_Point2d: length, unitizing, angles, parallelism and text form.
#include "kernel/base/point2d.h"

#include <cmath>

#include "core/string.h"

#include "kernel/base/kernel_constants.h"
#include "kernel/base/vector_length.h"

namespace {

constexpr double kParallelCosine = 1.0 - KAM_DOUBLE_EPSILON;
constexpr double kHalfPi = KAM_HALF_PI;

bool LengthProduct(const KAM_Point2d& a, const KAM_Point2d& b, double& la, double& lb) {
    la = a.Length();
    lb = b.Length();
    return la > 0.0 && lb > 0.0;
}

// (a . b) / (|a| |b|) or the normalised cross product, robust against an over- or underflowing product.
double Normalised(double value, const KAM_Point2d& a, const KAM_Point2d& b, double la, double lb, bool cross) {
    const double k = value / (la * lb);
    if (std::isfinite(k) || !std::isfinite(la) || !std::isfinite(lb)) return k;
    const KAM_Point2d ua(a.x / la, a.y / la), ub(b.x / lb, b.y / lb);
    return cross ? CrossProduct2d(ua, ub) : DotProduct2d(ua, ub);
}

}  // namespace

double KAM_Point2d::Length() const {
    const double c[2] = {x, y};
    return kam_detail::VectorLength<2>(c);
}

double KAM_Point2d::UnitizeAndGetLength() {
    double c[2] = {x, y};
    const double len = kam_detail::UnitizeVector<2>(c);
    x = c[0], y = c[1];
    return len;
}

double Distance2d(const KAM_Point2d& a, const KAM_Point2d& b) { return (a - b).Length(); }

double AngleBetween2d(const KAM_Point2d& a, const KAM_Point2d& b) {
    double la, lb;
    if (!LengthProduct(a, b, la, lb)) return 0.0;
    const double k = Normalised(DotProduct2d(a, b), a, b, la, lb, false);
    if (k <= -1.0) return KAM_PI;
    if (k >= 1.0) return 0.0;
    return std::acos(k);
}

bool AreParallel2d(const KAM_Point2d& a, const KAM_Point2d& b, double angleTolerance) {
    double la, lb;
    if (!LengthProduct(a, b, la, lb)) return false;
    const double k = Normalised(DotProduct2d(a, b), a, b, la, lb, false);
    return k <= -kParallelCosine || k >= kParallelCosine ||
           std::fabs(std::acos(k) - kHalfPi) >= kHalfPi - angleTolerance;
}

double SignedAngle2d(const KAM_Point2d& a, const KAM_Point2d& b) {
    double la, lb;
    if (!LengthProduct(a, b, la, lb)) return 0.0;
    const double s = Normalised(CrossProduct2d(a, b), a, b, la, lb, true);
    if (s <= -1.0) return -kHalfPi;
    if (s >= 1.0) return kHalfPi;
    return std::asin(s);
}

void AppendPoint2dText(const KAM_Point2d& point, KAM_String& text) {
    text += "( ";
    text += KAM_String(point.x);
    text += ", ";
    text += KAM_String(point.y);
    text += " )";
}
