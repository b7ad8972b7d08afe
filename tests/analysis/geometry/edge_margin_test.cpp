// The edge margin's normalisation.
#include <gtest/gtest.h>

#include "analysis/geometry/edge_margin.h"

TEST(EdgeMargin, NormalisesAsEveryRoutineExpects) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{0.0, 1e-4},    {-3.0, 1e-4}, {1e-9, 1e-6}, {1e-6, 1e-6},
                          {0.003, 0.003}, {0.1, 0.1},   {7.0, 0.1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NormalizeEdgeMargin(c.in), c.out) << c.in;
}
