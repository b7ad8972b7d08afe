// KAM_Matrix3x3: a 3 x 3 matrix with determinant and inverse.
#pragma once

#include "kernel/base/point3d.h"

// A 3 x 3 matrix, row-major: the linear part of a frame change and the transform of parameter-plane
// curves. A default matrix is the identity.
struct KAM_Matrix3x3 {
    double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // a . v; v and result may be the same.
    void Transform(const KAM_Point3d& v, KAM_Point3d& result) const;
    // Cofactor inverse; false (result untouched) when |det| does not exceed the zero tolerance.
    [[nodiscard]] bool Invert(KAM_Matrix3x3& result) const;
    double Determinant() const;
};

void SetIdentity3x3(KAM_Matrix3x3& matrix);
// n = 2: the affine map of a plane point (x, y) (row 2 ignored); n = 3: the full matrix times (x, y, w).
// Other n write nothing. values and result may be the same.
void ApplyAffineMap(const KAM_Matrix3x3& matrix, int n, const double* values, double* result);
