// KAM_Matrix3x3: transformation of a vector, determinant, inverse; ApplyAffineMap.
#include "kernel/base/matrix3x3.h"

#include <cmath>

void KAM_Matrix3x3::Transform(const KAM_Point3d& v, KAM_Point3d& result) const {
    const KAM_Point3d r(a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z, a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
                        a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z);
    result = r;
}

double KAM_Matrix3x3::Determinant() const {
    return a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) + a[0][1] * (a[1][2] * a[2][0] - a[1][0] * a[2][2]) +
           a[0][2] * (a[2][1] * a[1][0] - a[1][1] * a[2][0]);
}

bool KAM_Matrix3x3::Invert(KAM_Matrix3x3& result) const {
    const double det = Determinant();
    // Written so that a NaN determinant also refuses.
    if (!(std::fabs(det) > KAM_ZERO_TOLERANCE)) return false;
    KAM_Matrix3x3 r;
    r.a[0][0] = (a[1][1] * a[2][2] - a[2][1] * a[1][2]) / det;
    r.a[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.a[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.a[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    r.a[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.a[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.a[2][0] = (a[2][1] * a[1][0] - a[1][1] * a[2][0]) / det;
    r.a[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.a[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    result = r;
    return true;
}

void SetIdentity3x3(KAM_Matrix3x3& matrix) { matrix = KAM_Matrix3x3(); }

void ApplyAffineMap(const KAM_Matrix3x3& m, int n, const double* values, double* result) {
    const auto& a = m.a;
    if (n == 2) {
        const double x = values[0], y = values[1];
        result[0] = a[0][0] * x + a[0][1] * y + a[0][2];
        result[1] = a[1][0] * x + a[1][1] * y + a[1][2];
    } else if (n == 3) {
        const double x = values[0], y = values[1], w = values[2];
        for (int i = 0; i < 3; ++i) result[i] = a[i][0] * x + a[i][1] * y + a[i][2] * w;
    }
}
