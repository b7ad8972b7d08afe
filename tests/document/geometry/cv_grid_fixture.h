// The control-point editing tests' grid: a bicubic whose CV (i, j) lies at (i, j, 0.1 i j), weights
// 1, 1.1 and 1.2 in turn when rational.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/opennurbs/on_nurbs_surface.h"

namespace cv_fixtures {

inline std::unique_ptr<ON_NurbsSurface> Grid(int nu, int nv, bool rational = false) {
    auto s = std::make_unique<ON_NurbsSurface>(3, rational, 4, 4, nu, nv);
    EXPECT_TRUE(s->MakeClampedUniformKnotVector(0) && s->MakeClampedUniformKnotVector(1));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double w = rational ? 1.0 + 0.1 * ((i + j) % 3) : 1.0;
            EXPECT_TRUE(s->SetCV(i, j, ON_4dPoint(i * w, j * w, 0.1 * i * j * w, w)));
        }
    return s;
}

}  // namespace cv_fixtures
