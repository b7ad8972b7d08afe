// The construction-plane list: views first, then the document's named planes; a collect twice gives no
// repeats; an added plane is the last entry with its origin and normal; the user's name is printed as
// an argument, never read as a format.
#include "document/wrappers/construction_plane_list.h"

#include <gtest/gtest.h>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/script_answers.h"

namespace {

using test_support::ScriptScope;

class PlaneListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RhinoApp().NewDocument();
        RhinoAddStandardViews(RhinoApp());
    }
    void TearDown() override {
        RhinoApp().RemoveAllViews();
        RhinoApp().CloseDocument();
    }
};

KAM_Plane TiltedPlane(double x) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(KAM_Point3d(x, 2, 3), KAM_Point3d(0, 0.6, 0.8)));
    return p;
}

TEST_F(PlaneListTest, CollectAddAndRead) {
    KAM_ConstructionPlaneList list;
    list.Collect();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetName(0), RhinoApp().View(0)->Viewport().Name());
    list.Collect();
    ASSERT_EQ(list.Count(), 4);

    ScriptScope script({});
    // A name that holds format directives prints as itself.
    ASSERT_TRUE(list.AddNamedConstructionPlane(TiltedPlane(1), L"Tilt %s%n"));
    EXPECT_EQ(script.printed, L"CPlane 'Tilt %s%n' has ben successfully created.\n");
    ASSERT_TRUE(list.AddNamedConstructionPlane(TiltedPlane(5), L"Second"));
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.GetName(4), ON_wString(L"Tilt %s%n"));
    EXPECT_EQ(list.GetName(5), ON_wString(L"Second"));
    EXPECT_TRUE(list.GetEntry(5) == "Second");
    EXPECT_TRUE(list.GetLabel(4) == KAM_WString(L"Tilt %s%n"));
    list.Collect();
    EXPECT_EQ(list.Count(), 6);

    // The plane read back has the added origin and normal; its grid settings are the view's.
    const KAM_Plane back = list.GetPlane(5);
    EXPECT_TRUE(back.IsValid());
    EXPECT_NEAR(back.origin.x, 5, 1e-12);
    EXPECT_NEAR(back.zAxis.y, 0.6, 1e-12);
    EXPECT_NEAR(back.zAxis.z, 0.8, 1e-12);
    const ON_3dmConstructionPlane* stored = RhinoApp().ActiveDoc()->Properties().NamedConstructionPlane(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_grid_line_count,
              RhinoApp().ActiveView()->ActiveViewport().ConstructionPlane().m_grid_line_count);

    for (int bad : {-1, 6}) {
        EXPECT_TRUE(list.GetName(bad).IsEmpty());
        EXPECT_TRUE(list.GetEntry(bad).IsEmpty());
        EXPECT_TRUE(list.GetLabel(bad).IsEmpty());
        EXPECT_TRUE(list.GetPlane(bad) == KAM_Plane());
    }
}

TEST_F(PlaneListTest, NarrowedEntriesKeepTheLowByte) {
    KAM_ConstructionPlaneList list;
    ASSERT_TRUE(list.AddNamedConstructionPlane(TiltedPlane(0), L"\u00e9t\u0141"));
    const KAM_String entry = list.GetEntry(list.Count() - 1);
    ASSERT_EQ(entry.GetLength(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(entry[0]), 0xe9);
    EXPECT_EQ(static_cast<unsigned char>(entry[2]), 0x41);
}

TEST(PlaneList, FailsWithoutDocumentOrView) {
    KAM_ConstructionPlaneList list;
    ScriptScope script({});
    EXPECT_FALSE(list.AddNamedConstructionPlane(KAM_Plane(), L"x"));
    EXPECT_EQ(script.printed, L"Failed to create CPlane.\n");
    EXPECT_EQ(list.Count(), 0);
    RhinoApp().NewDocument();
    script.printed.clear();
    EXPECT_FALSE(list.AddNamedConstructionPlane(KAM_Plane(), L"x"));
    EXPECT_EQ(script.printed, L"Failed to create CPlane.\n");
    RhinoApp().CloseDocument();
}

}  // namespace
