// Two bicubic patches for the matching commands: the matching patch ends at x = 3 (its u-max side),
// the reference patch starts 0.02 beyond it (its u-min side), with the same edge curve shifted along
// x and a crease of 20 degrees between their cross tangents. The rows along the edge have `spans`
// uniform spans; `rows` control rows run across each patch.
#pragma once

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_nurbs_surface.h"

namespace matching_patches {

inline constexpr double kGap = 0.02;
inline constexpr double kCreaseDegrees = 20.0;
inline constexpr double kLength = 4.0;  // along the edge, y from 0

// Of the matching patch's rows across: z rises by 0.04 i^2, so its last cross tangent is (1, 0, 0.2)
// scaled by 3.
inline double MatchingZ(int i, double y) { return 0.15 * std::sin(1.3 * y) + 0.04 * i * i; }

inline std::unique_ptr<ON_NurbsSurface> Patch(bool reference, int spans, int rows = 4, int degreeAcross = 3) {
    const int along = spans + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, degreeAcross + 1, 4, rows, along);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / (rows - degreeAcross));
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / spans);
    const double edgeSlope = 0.04 * ((rows - 1) * (rows - 1) - (rows - 2) * (rows - 2));
    const double tilt = std::atan(edgeSlope) + kCreaseDegrees * 3.14159265358979323846 / 180.0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < along; ++j) {
            const double y = kLength * j / (along - 1);
            if (!reference) {
                (void)s->SetCV(i, j, ON_3dPoint(i * 3.0 / (rows - 1), y, MatchingZ(i, y)));
            } else {
                const double d = i * 3.0 / (rows - 1);
                const double bend = 0.03 * d * d;
                (void)s->SetCV(i, j,
                               ON_3dPoint(3.0 + kGap + d * std::cos(tilt) - bend * std::sin(tilt), y,
                                          MatchingZ(rows - 1, y) + d * std::sin(tilt) + bend * std::cos(tilt)));
            }
        }
    return s;
}

}  // namespace matching_patches
