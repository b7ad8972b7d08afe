// The submesh selection operator on a parameter list of its own: the tolerance window, the stored
// reference point, the modes' use of the previous region and what each computation writes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "commands/selection/submesh_selection_operator.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/commands/selection/mesh_fixtures.h"

namespace {

using namespace region_fixtures;
constexpr double kDegree = kPi / 180.0;

// A roof: flat for x <= 6 (48 faces), then rising at 30 degrees (32 faces).
ON_Mesh Roof() {
    return Grid(10, 4, [](double x, double) { return x <= 6 ? 0.0 : (x - 6) * std::tan(30 * kDegree); });
}
const ON_3dPoint kLeft(2.3, 1.6, 0.0);
const ON_3dPoint kRight(8.6, 2.3, 2.6 * std::tan(30 * kDegree));

struct SubmeshList {
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList("Test", 1);
    SubmeshList() {
        KAM_SubmeshSelectionOperator::AddParameters(list);
        KAM_FeatureObj_ptr mesh;
        mesh = CreateRhinoObjectFromONGeometry(new ON_Mesh(Roof()));
        Objects("SubmeshCreation_SelectedRefMesh")->SetObject(mesh, false);
    }
    // The tree's children hold their father: the list lets go of them only when invalidated.
    ~SubmeshList() { list->Invalidate(); }
    KAM_ObjListParameter_ptr Objects(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)list->FindParameter(key, p, true);
        return KAM_ObjListParameter_ptr(p);
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)list->FindParameter(key, p, true);
        return KAM_ValueParameter_ptr(p);
    }
    void Pick(const ON_3dPoint& p) const {
        KAM_FeatureObj_ptr f;
        f = MakePointWrapper(p);
        Objects("SubmeshCreation_SelectedPoint")->SetObject(f, false);
    }
    std::vector<int> Region() const {
        const KAM_Array<int>& a = Value("SubmeshCreation_PreviousSubmeshes")->GetIntListValue();
        return std::vector<int>(a.begin(), a.end());
    }
    int RegionMeshFaces() const {
        const ON_Mesh* m = GetFeatureONMesh(Objects("SubmeshCreation_ResultSubmesh")->GetObject(0));
        return m ? m->FaceCount() : -1;
    }
};

TEST(SubmeshSelectionOperator, TolerancesOutsideTheWindowGrowWithoutLimit) {
    const struct {
        double tolerance;
        int faces;
    } cases[] = {{5 * kDegree, 48}, {0.0, 48}, {89 * kDegree, 80}, {kPi / 2, 80}, {2.0, 80}, {-0.01, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        SubmeshList s;
        s.list->SetIntValue("SubmeshCreation_SubmeshMode", KAM_SubmeshSelectionOperator::kModeNew);
        s.list->SetDoubleValue("SubmeshCreation_AddAngleTol", c.tolerance, false);
        s.Pick(kLeft);
        ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
        EXPECT_EQ(static_cast<int>(s.Region().size()), c.faces);
        EXPECT_EQ(s.RegionMeshFaces(), c.faces);
    }
}

TEST(SubmeshSelectionOperator, ModesUseThePreviousRegionAsTheirTableSays) {
    SubmeshList s;
    s.Pick(kLeft);  // Add is the initial mode
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    const std::vector<int> left = s.Region();
    ASSERT_EQ(left.size(), 48u);
    s.Pick(kRight);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_EQ(s.Region().size(), 80u);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), s.Region().end() - 48)) << "the previous faces follow the grown";

    // A repeated Add at the same point: the same faces in a new region object.
    const KAM_FeatureObj_ptr before = s.Objects("SubmeshCreation_ResultSubmesh")->GetObject(0);
    const std::vector<int> faces = s.Region();
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_EQ(s.Region(), faces);
    EXPECT_FALSE(s.Objects("SubmeshCreation_ResultSubmesh")->GetObject(0) == before);

    // Reduce (2, and 3 where Reduce wins) by the left half at 1 degree.
    for (int mode : {2, 3}) {
        SubmeshList r;
        r.Pick(kRight);
        ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(r.list));
        r.Pick(kLeft);
        ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(r.list));
        r.list->SetIntValue("SubmeshCreation_SubmeshMode", mode);
        r.Pick(kLeft);
        ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(r.list));
        EXPECT_EQ(r.Region().size(), 32u);
        // Reducing the rest away as well fails and writes nothing.
        r.Pick(kRight);
        const std::vector<int> kept = r.Region();
        EXPECT_FALSE(KAM_SubmeshSelectionOperator::ComputeSubmesh(r.list));
        EXPECT_EQ(r.Region(), kept);
        EXPECT_EQ(r.RegionMeshFaces(), 32);
    }

    // New after Add discards the previous region.
    s.list->SetIntValue("SubmeshCreation_SubmeshMode", KAM_SubmeshSelectionOperator::kModeNew);
    s.Pick(kRight);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_EQ(s.Region().size(), 32u);
}

TEST(SubmeshSelectionOperator, StoredReferencePointStandsInForAMissingPick) {
    SubmeshList s;
    s.list->SetIntValue("SubmeshCreation_SubmeshMode", KAM_SubmeshSelectionOperator::kModeNew);
    EXPECT_FALSE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list)) << "no point picked, none stored";
    EXPECT_TRUE(s.Region().empty());
    EXPECT_EQ(s.Objects("SubmeshCreation_ResultSubmesh")->GetCount(), 0);

    s.Pick(kRight);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_TRUE(s.list->GetBoolValue("SubmeshCreation_RefPointIsValid"));
    KAM_Point3d stored;
    s.Value("SubmeshCreation_RefPoint")->GetPointValue(stored);
    EXPECT_EQ(ON_3dPoint(stored.x, stored.y, stored.z), kRight);

    s.Objects("SubmeshCreation_SelectedPoint")->Clear(false);
    s.list->SetDoubleValue("SubmeshCreation_AddAngleTol", 1 * kDegree, false);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_EQ(s.Region().size(), 32u);
    EXPECT_EQ(KAM_SubmeshSelectionOperator::ComputeSubmesh(KAM_ParameterList_ptr()), false);
}

TEST(SubmeshSelectionOperator, BoundaryAndComplementFollowTheirSwitches) {
    SubmeshList s;
    s.Pick(kLeft);
    // A complement left over from before: emptied while the switch is off.
    KAM_FeatureObj_ptr stale;
    stale = CreateRhinoObjectFromONGeometry(new ON_Mesh(Grid(1, 1)));
    s.Objects("SubmeshCreation_InverseMesh")->SetObject(stale, false);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    EXPECT_EQ(s.Objects("SubmeshCreation_InverseMesh")->GetCount(), 0);
    const auto* boundary =
        ON_PolylineCurve::Cast(GetFeatureONCurve(s.Objects("SubmeshCreation_ExtractedBoundary")->GetObject(0)));
    ASSERT_NE(boundary, nullptr);
    // The flat part's outline: 6 + 4 + 6 + 4 edges.
    EXPECT_EQ(boundary->PointCount(), 21);

    s.list->SetBoolValue("SubmeshCreation_CreateInverseMesh", true, false);
    ASSERT_TRUE(KAM_SubmeshSelectionOperator::ComputeSubmesh(s.list));
    KAM_FeatureList inverse(10);
    KAM_SubmeshSelectionOperator::GetInverseMesh(s.list, inverse);
    ASSERT_EQ(inverse.GetCount(), 1);
    EXPECT_EQ(GetFeatureONMesh(inverse[0])->FaceCount(), 32);

    KAM_SubmeshSelectionOperator::ClearResults(s.list);
    EXPECT_TRUE(s.Region().empty());
    for (const char* key :
         {"SubmeshCreation_ResultSubmesh", "SubmeshCreation_ExtractedBoundary", "SubmeshCreation_InverseMesh"})
        EXPECT_EQ(s.Objects(key)->GetCount(), 0) << key;
}

}  // namespace
