// Tests of KAM_Vertex3d: kind, box, transformation and the binary form.
#include "kernel/base/vertex3d.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/xform.h"
#include "tests/support/test_util.h"

namespace {

TEST(Vertex3d, IdentityAndKind) {
    KAM_Geometry_ptr g = KAM_Geometry_ptr::Adopt(new KAM_Vertex3d({1, 2, 3}));
    ASSERT_FALSE(g.IsEmpty());
    EXPECT_STREQ(g->GetClassName(), "KAM_Vertex3d");
    EXPECT_EQ(g->GetClassId(), 51);
    EXPECT_EQ(g->GetVersion(), 1);
    EXPECT_EQ(g->Dimension(), 3);
    EXPECT_TRUE(g->IsValid());
    for (const char* name : {"KAM_Vertex3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable", "KAM_BaseUnknown"})
        EXPECT_TRUE(g->IsKindOf(name)) << name;
    for (const char* name : {"KAM_Curve3d", "KAM_Polyline3d", "KAM_vertex3d", "KAM_Geometry2d"})
        EXPECT_FALSE(g->IsKindOf(name)) << name;
    EXPECT_EQ(KAM_Vertex3d().Point(), KAM_Point3d(0, 0, 0));
}

TEST(Vertex3d, BoxTransformAndDuplicate) {
    KAM_Vertex3d v({1, 2, 3});
    KAM_BoundingBox box;
    ASSERT_TRUE(v.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point3d(1, 2, 3));
    EXPECT_EQ(box.m_max, KAM_Point3d(1, 2, 3));

    KAM_Vertex3d_ptr copy(v.Duplicate());
    ASSERT_FALSE(copy.IsEmpty());
    KAM_Xform rotation;
    rotation.Rotation({0, 0, 0}, {0, 0, 1}, KAM_PI / 2);
    ASSERT_TRUE(copy->Transform(rotation));
    EXPECT_NEAR3D(copy->Point(), KAM_Point3d(-2, 1, 3), 1e-15);
    EXPECT_EQ(v.Point(), KAM_Point3d(1, 2, 3)) << "the copy shares nothing";
}

TEST(Vertex3d, ElementRoundTrip) {
    const KAM_Vertex3d v({-1.5, 1e-300, 7e12});
    std::stringstream stream;
    KAM_BinaryWriter writer(stream);
    ASSERT_EQ(v.WriteElement(writer), 16 + 24);
    KAM_BinaryReader reader(stream);
    KAM_Geometry3d_ptr back;
    ASSERT_EQ(reader.ReadElement(back), 40);
    KAM_Vertex3d_ptr vertex(back);
    ASSERT_FALSE(vertex.IsEmpty());
    EXPECT_EQ(vertex->Point(), v.Point());
}

TEST(Vertex3d, ShortBodyNamesTheFailingCoordinate) {
    std::stringstream full;
    KAM_BinaryWriter writer(full);
    ASSERT_EQ(KAM_Vertex3d({4, 5, 6}).Write(writer), 24);
    const std::string bytes = full.str();
    struct Case {
        std::size_t keep;
        int result;
    };
    for (const Case& c : {Case{0, -1}, Case{8, -2}, Case{20, -3}}) {
        SCOPED_TRACE(c.keep);
        std::stringstream cut(bytes.substr(0, c.keep));
        KAM_BinaryReader reader(cut);
        KAM_Vertex3d target({9, 9, 9});
        EXPECT_EQ(target.Read(reader), c.result);
        EXPECT_EQ(target.Point(), KAM_Point3d(9, 9, 9)) << "a failed read changes nothing";
    }
}

}  // namespace
