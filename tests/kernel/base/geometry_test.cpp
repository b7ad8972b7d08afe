// Tests of CopyGeometry3dArray.
#include "kernel/base/geometry.h"

#include <gtest/gtest.h>

#include "kernel/base/polyline3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/base/xform.h"

namespace {

TEST(Geometry, CopyGeometry3dArrayDuplicatesEveryEntry) {
    KAM_ArrayHolder<KAM_Geometry3d_ptr> source, target;
    KAM_Polyline3d* polyline = new KAM_Polyline3d;
    polyline->AppendPoint({0, 0, 0});
    polyline->AppendPoint({1, 0, 0});
    source.Append(KAM_Geometry3d_ptr::Adopt(polyline));
    source.Append(KAM_Geometry3d_ptr());
    source.Append(KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d({1, 2, 3})));

    const KAM_Geometry3d_ptr kept = KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d({9, 9, 9}));
    target.SetCount(2);
    (*target)[1] = kept;

    CopyGeometry3dArray(source, target);
    ASSERT_EQ(target.GetCount(), 3);
    EXPECT_EQ((*target)[1].Get(), kept.Get()) << "an empty source entry leaves the target's entry";
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        ASSERT_FALSE((*target)[i].IsEmpty());
        EXPECT_NE((*target)[i].Get(), (*source)[i].Get());
        EXPECT_STREQ((*target)[i]->GetClassName(), (*source)[i]->GetClassName());
        EXPECT_EQ((*target)[i]->RefCount(), 1) << "the copy's creation reference is the list's";
    }

    // Transforming a copy leaves the source unchanged.
    KAM_Xform move;
    move.m[2][3] = 5;
    ASSERT_TRUE((*target)[2]->Transform(move));
    EXPECT_EQ(KAM_Vertex3d_ptr((*target)[2])->Point(), KAM_Point3d(1, 2, 8));
    EXPECT_EQ(KAM_Vertex3d_ptr((*source)[2])->Point(), KAM_Point3d(1, 2, 3));

    KAM_ArrayHolder<KAM_Geometry3d_ptr> shorter;
    shorter.Append(KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d));
    CopyGeometry3dArray(shorter, target);
    EXPECT_EQ(target.GetCount(), 1);
}

}  // namespace
