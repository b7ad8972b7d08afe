// Tests of KAM_TriangularPointNet: row layout and deep copies.
#include <gtest/gtest.h>

#include "kernel/base/triangular_point_net.h"

namespace {

TEST(TriangularPointNet, RowsTileTheStorageAndCopiesAreDeep) {
    KAM_TriangularPointNet net(4);
    ASSERT_EQ(net.PointCount(), 10);
    for (int i = 0; i < net.PointCount(); ++i) EXPECT_EQ(net.Points()[i], KAM_Point3d());
    // Row r ends where row r + 1 starts: the last point of the last row is the last stored point.
    for (int r = 0; r + 1 < net.RowCount(); ++r)
        EXPECT_EQ(KAM_TriangularPointNet::Index(r, r) + 1, KAM_TriangularPointNet::Index(r + 1, 0));
    EXPECT_EQ(KAM_TriangularPointNet::Index(3, 3), net.PointCount() - 1);

    net.Point(2, 1) = KAM_Point3d(1, 2, 3);
    KAM_TriangularPointNet copy = net;
    copy.Point(2, 1).x = -1.0;
    EXPECT_EQ(net.Point(2, 1), KAM_Point3d(1, 2, 3));
    net = copy;
    EXPECT_EQ(net.Point(2, 1).x, -1.0);

    for (int rows : {0, -3, 70000}) {
        const KAM_TriangularPointNet none(rows);
        EXPECT_EQ(none.RowCount(), 0);
        EXPECT_EQ(none.PointCount(), 0);
        EXPECT_EQ(none.Points(), nullptr);
    }
}

}  // namespace
