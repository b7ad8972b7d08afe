#include "kernel/base/curve_contact.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

// A first derivative this short gives no direction (as the derivative records take it).
bool Degenerate(double squaredLength) { return !(squaredLength >= KAM_ZERO_TOLERANCE); }

}  // namespace

int GeometricOrderMet(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b, int order, double gap, double angle,
                      double relative, double floor, double* tangentAngle) {
    if (tangentAngle) *tangentAngle = KAM_PI;
    if (a.order < 0 || b.order < 0 || (a.point - b.point).Length() > gap) return -1;
    const int top = std::min({order, 4, a.order, b.order});
    if (top < 1) return 0;
    const double la = a.d1.Length(), lb = b.d1.Length();
    if (Degenerate(la * la) || Degenerate(lb * lb)) return 0;
    const double cosine = std::clamp(DotProduct3d(a.d1, b.d1) / (la * lb), -1.0, 1.0);
    const double between = std::acos(cosine);
    if (tangentAngle) *tangentAngle = between;
    if (between > angle) return 0;
    KAM_CurveDerivatives A = a, B = b;
    A.ToArcLength();
    B.ToArcLength();
    const KAM_Point3d* da[4] = {&A.d1, &A.d2, &A.d3, &A.d4};
    const KAM_Point3d* db[4] = {&B.d1, &B.d2, &B.d3, &B.d4};
    for (int k = 2; k <= top; ++k) {
        const double size = std::max({da[k - 1]->Length(), db[k - 1]->Length(), std::pow(floor, k - 1)});
        if ((*da[k - 1] - *db[k - 1]).Length() > relative * size) return k - 1;
    }
    return top;
}
