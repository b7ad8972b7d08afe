// Point nearness checks that name the coordinates on failure (EXPECT_NEAR3D, EXPECT_NEAR2D).
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

// Coordinate-wise nearness with the coordinates named in the failure message.
inline ::testing::AssertionResult Near3d(const char* ea, const char* eb, const char*, const KAM_Point3d& a,
                                         const KAM_Point3d& b, double tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ea << " = (" << a.x << ", " << a.y << ", " << a.z << ") but " << eb
                                         << " = (" << b.x << ", " << b.y << ", " << b.z << "), tolerance " << tol;
}
inline ::testing::AssertionResult Near2d(const char* ea, const char* eb, const char*, const KAM_Point2d& a,
                                         const KAM_Point2d& b, double tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ea << " = (" << a.x << ", " << a.y << ") but " << eb << " = (" << b.x
                                         << ", " << b.y << "), tolerance " << tol;
}
#define EXPECT_NEAR3D(a, b, tol) EXPECT_PRED_FORMAT3(Near3d, a, b, tol)
#define EXPECT_NEAR2D(a, b, tol) EXPECT_PRED_FORMAT3(Near2d, a, b, tol)
