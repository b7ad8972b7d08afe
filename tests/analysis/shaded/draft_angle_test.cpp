// The draft angle computation and display: thresholds, the classes of cone frusta against sin of the
// half-angle, the sphere's area shares against their closed forms, entries of polysurfaces and
// dropped meshes, the class colours at known pixels, and the named construction plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_object.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

TEST(DraftAngleThresholds, ByAngleAndFlags) {
    const double s3 = std::sin(3 * kDeg);
    const struct {
        double angle;
        bool both, invert;
        double lower, upper;
    } cases[] = {{3 * kDeg, false, false, 0, s3},  {3 * kDeg, false, true, -s3, 0}, {3 * kDeg, true, false, -s3, s3},
                 {3 * kDeg, true, true, -s3, s3},  {0.0005, false, false, 0, 0},    {0.0005, true, false, 0, 0},
                 {-3 * kDeg, false, false, 0, -s3}};
    for (const auto& c : cases) {
        double lower = 7, upper = 7;
        KAM_DraftAngleAnalysisDefinitionImpl::GetThresholds(c.angle, c.both, c.invert, lower, upper);
        EXPECT_NEAR(lower, c.lower, 1e-15) << c.angle << c.both << c.invert;
        EXPECT_NEAR(upper, c.upper, 1e-15) << c.angle << c.both << c.invert;
    }
    EXPECT_NEAR(s3, 0.05234, 1e-5);
}

class DraftAngle : public HostDisplayTest {
protected:
    void SetUp() override {
        HostDisplayTest::SetUp();
        ON_MeshParameters mp;
        mp.m_grid_min_count = 64;
        mp.m_refine_angle = 5 * kDeg;
        Doc().Properties().SetRenderMeshParameters(mp);
    }
    static KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
        if (CRhinoSurfaceObject::Cast(o)) return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o));
        if (CRhinoBrepObject::Cast(o)) return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(o));
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Mesh_Object(o));
    }
    static KAM_FeatureList Features(std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list = NewFeatureList(10);
        for (CRhinoObject* o : objects) list.Append(Wrap(o));
        return list;
    }
    static void SetDraft(KAM_DraftAngleAnalysisDefinitionImpl& impl, double x, double y, double z) {
        impl.m_draft[0] = x;
        impl.m_draft[1] = y;
        impl.m_draft[2] = z;
    }
    // A frustum about z of half-angle alpha widening upward, from radius 2 at z = 0 to z = 1.
    static std::unique_ptr<ON_RevSurface> Frustum(double alpha, bool flip) {
        ON_3dPoint a(2, 0, 0), b(2 + std::tan(alpha), 0, 1);
        if (flip) std::swap(a, b);
        return on_mesh_fixtures::Revolve(ON_LineCurve(a, b));
    }
    // +1 when the surface normal points into the cone's axis side, -1 outward.
    static double Inwardness(const ON_Surface& s) {
        ON_3dPoint p;
        ON_3dVector n;
        const double u = s.Domain(0).Mid(), v = s.Domain(1).Mid();
        EXPECT_TRUE(s.EvNormal(u, v, p, n));
        return (n.x * p.x + n.y * p.y) < 0 ? 1.0 : -1.0;
    }
    static double Total(const KAM_DraftAngleAnalysisDefinitionImpl& impl) {
        return impl.m_areas[0] + impl.m_areas[1] + impl.m_areas[2];
    }
};

// N . D = +-sin alpha at every vertex; the class follows the sign and alpha against a.
TEST_F(DraftAngle, FrustumClassesFollowSinAlpha) {
    const struct {
        double alpha, a;
        bool flip;
    } cases[] = {{10 * kDeg, 3 * kDeg, false},
                 {10 * kDeg, 3 * kDeg, true},
                 {2 * kDeg, 3 * kDeg, false},
                 {2 * kDeg, 3 * kDeg, true},
                 {25 * kDeg, 30 * kDeg, false}};
    for (const auto& c : cases) {
        const auto surface = Frustum(c.alpha, c.flip);
        CRhinoObject* object = Doc().AddSurfaceObject(*surface);
        KAM_DraftAngleAnalysisDefinitionImpl impl;
        SetDraft(impl, 0, 0, 1);
        impl.m_angle = c.a;
        ASSERT_TRUE(impl.Calculate(Features({object})));
        ASSERT_EQ(impl.m_entryCount, 1);
        const double expected = Inwardness(*surface) * std::sin(c.alpha);
        const KAM_ON_ValueMesh& vm = *impl.m_valueMeshes[0];
        for (int j = 0; j < vm.m_count; ++j) ASSERT_NEAR(vm.m_values[j], expected, 2e-6) << j;
        int kind = expected < 0 ? 0 : expected > std::sin(c.a) ? 2 : 1;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(impl.m_areas[k] / Total(impl), k == kind ? 1.0 : 0.0, 1e-12)
                << "alpha " << c.alpha / kDeg << " flip " << c.flip << " class " << k;
        // Every face one colour: the display's class of the face means.
        const double tex = kind == 2 ? 0.1 : kind == 1 ? 0.5 : 0.9;
        EXPECT_EQ(impl.m_display->ClassTexCoord(expected, 0.0001), tex);
        // The mean normal of a frustum is along the axis.
        EXPECT_NEAR(std::fabs(impl.m_suggested[2]), 1.0, 1e-9);
        EXPECT_TRUE(impl.m_analysisMode->m_objects.Count() == 1);
    }
}

// D = z on a sphere: good (1 - sin a) / 2, critical sin a / 2, bad 1/2 of the area, whichever way
// its normals point (the split is symmetric), within the mesh's chord error.
TEST_F(DraftAngle, SphereAreaShares) {
    CRhinoObject* sphere = Doc().AddSurfaceObject(*on_mesh_fixtures::Sphere(2.0));
    for (double a : {3.0, 10.0, 30.0, 40.0, 60.0}) {
        KAM_DraftAngleAnalysisDefinitionImpl impl;
        SetDraft(impl, 0, 0, 1);
        impl.m_angle = a * kDeg;
        ASSERT_TRUE(impl.Calculate(Features({sphere})));
        const double total = Total(impl), s = std::sin(a * kDeg);
        // The faces count at the area of the sphere over them.
        EXPECT_NEAR(total / 2.0, 4 * 3.141592653589793 * 4.0, 1e-4 * 16 * 3.141592653589793) << "twice the area";
        EXPECT_NEAR(impl.m_areas[2] / total, (1 - s) / 2, 0.005) << a;
        EXPECT_NEAR(impl.m_areas[1] / total, s / 2, 0.005) << a;
        EXPECT_NEAR(impl.m_areas[0] / total, 0.5, 0.005) << a;
        // The refinement divided the faces across both thresholds.
        EXPECT_FALSE(impl.m_refinements[0]->m_refinedFaces.empty());
        EXPECT_NEAR(impl.m_suggested[0] * impl.m_suggested[0] + impl.m_suggested[1] * impl.m_suggested[1] +
                        impl.m_suggested[2] * impl.m_suggested[2],
                    1.0, 1e-9);
    }
}

// Six faces give six entries of one input; the reversed face keeps its flag and its values change
// sign. A mesh without vertex normals is dropped and leaves the mode; with only it, nothing is kept.
TEST_F(DraftAngle, EntriesOfPolysurfacesAndDroppedMeshes) {
    ON_Brep brep;
    const auto patch = Patch(0, 0);
    for (int f = 0; f < 6; ++f)
        (void)on_mesh_fixtures::AddFaceWithLoops(&brep, *patch, {on_mesh_fixtures::Rectangle2d(0, 0, 2, 2)}, f == 4);
    CRhinoObject* poly = Doc().AddBrepObject(brep);
    ASSERT_NE(poly, nullptr);
    ON_Mesh bare = shaded_fixtures::Grid(2, true);
    bare.m_N.SetCount(0);
    CRhinoObject* mesh = Doc().AddMeshObject(bare);
    ASSERT_NE(mesh, nullptr);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    SetDraft(impl, 0, 0, 1);
    impl.m_angle = 3 * kDeg;
    ASSERT_TRUE(impl.Calculate(Features({mesh, poly})));
    ASSERT_EQ(impl.m_entryCount, 6);
    ASSERT_EQ(impl.m_valueMeshes.GetCount(), 6);
    ASSERT_EQ(impl.m_dropped.GetCount(), 1);
    EXPECT_EQ(impl.m_dropped[0], 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(impl.m_inputIndices[i], 1);
        EXPECT_EQ(impl.m_reversed[static_cast<size_t>(i)], i == 4) << i;
        EXPECT_NE(impl.m_surfaces[static_cast<size_t>(i)], nullptr);
        // The patch's centre value turns sign with the face.
        const KAM_ON_ValueMesh& vm = *impl.m_valueMeshes[i];
        EXPECT_EQ(vm.m_maximum > 0.5, i != 4) << i;
    }
    EXPECT_EQ(impl.m_analysisMode->m_objects.Count(), 1);
    EXPECT_EQ(impl.m_analysisMode->m_objects[0], poly);

    // Only the bare mesh: false, the areas stay unset rather than 0/0, nothing drawn.
    EXPECT_FALSE(impl.Calculate(Features({mesh})));
    EXPECT_EQ(impl.m_valueMeshes.GetCount(), 0);
    for (double area : impl.m_areas) EXPECT_EQ(area, KAM_UNSET_VALUE);
    EXPECT_EQ(impl.m_analysisMode->m_objects.Count(), 0);
    EXPECT_FALSE(impl.Calculate(NewFeatureList(1)));

    // A draft vector without three components reads as (0, 0, 0): every value 0, all critical.
    impl.m_draft[2] = KAM_UNSET_VALUE;
    ASSERT_TRUE(impl.Calculate(Features({poly})));
    for (const KAM_ON_ValueMesh_ptr& vm : impl.m_valueMeshes) {
        EXPECT_EQ(vm->m_minimum, 0.0);
        EXPECT_EQ(vm->m_maximum, 0.0);
    }
    EXPECT_EQ(impl.m_areas[1], Total(impl));
}

TEST_F(DraftAngle, ClassColoursAndRamp) {
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    KAM_DraftAngleAnalysisDisplay& d = *impl.m_display;
    int count = 0;
    const unsigned char* ramp = d.GetColorRamp(count);
    ASSERT_EQ(count, 12);
    for (int t = 0; t < 12; ++t) {
        const int want[3][3] = {{0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ramp[3 * t + k], want[t / 4][k]) << t;
    }
    impl.m_lower = -0.05;
    impl.m_upper = 0.05;
    const double tau = 0.0001;
    const struct {
        double value, tex;
    } split[] = {{0.05005, 0.5}, {0.0502, 0.1}, {0.0, 0.5}, {-0.04995, 0.5}, {-0.0502, 0.9}, {KAM_UNSET_VALUE, 0.5}};
    for (const auto& c : split) EXPECT_EQ(d.ClassTexCoord(c.value, tau), c.tex) << c.value;
    impl.m_lower = impl.m_upper = 0.0;
    const struct { double value, tex; } none[] = {{0.0001, 0.1}, {0.00005, 0.9}, {0.0, 0.9}, {-0.3, 0.9}};
    for (const auto& c : none) EXPECT_EQ(d.ClassTexCoord(c.value, tau), c.tex) << c.value;
}

// Three flat patches seen from the top with D = x: tilted toward +x good, level critical, away bad.
TEST_F(DraftAngle, ClassesAtKnownPixels) {
    auto tilted = [](double x0, double slope) {
        ON_NurbsSurface s(3, false, 2, 2, 2, 2);
        (void)s.MakeClampedUniformKnotVector(0, 1.0);
        (void)s.MakeClampedUniformKnotVector(1, 1.0);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(x0 + 3 * i, -1.5 + 3 * j, slope * 3 * i));
        return s;
    };
    // Su x Sv = (-slope, 0, 1): N . x = -slope / |.|.
    const double t = std::tan(10 * kDeg);
    CRhinoObject* good = Doc().AddSurfaceObject(tilted(-8, -t));
    CRhinoObject* level = Doc().AddSurfaceObject(tilted(-1.5, 0));
    CRhinoObject* bad = Doc().AddSurfaceObject(tilted(5, t));
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    SetDraft(impl, 1, 0, 0);
    impl.m_angle = 3 * kDeg;
    ASSERT_TRUE(impl.Calculate(Features({good, level, bad})));
    Redraw();
    const struct {
        double x;
        std::array<int, 3> rgb;
    } pixels[] = {{-6.5, {0, 251, 0}}, {0, {255, 255, 0}}, {6.5, {251, 0, 0}}};
    for (const auto& p : pixels) {
        const std::array<int, 3> got = Pixel(Top(), static_cast<int>(Column(p.x)), static_cast<int>(Row(0)));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], p.rgb[k], 6) << "x " << p.x << " channel " << k;
    }
    // Everything off again: the conduit draws nothing more.
    impl.ClearDisplay();
    EXPECT_EQ(impl.m_analysisMode->m_objects.Count(), 0);
    int triangles = -1;
    float *positions = nullptr, *normals = nullptr, *tex = nullptr;
    impl.m_display->GetMeshBuffers(triangles, positions, normals, tex);
    EXPECT_EQ(triangles, 0);
}

TEST_F(DraftAngle, MeshBuffersCountWholeAndRefinedTriangles) {
    // One quad mesh of 2 x 2 faces with values along x: whole quads give two triangles each.
    const ON_Mesh grid = shaded_fixtures::Grid(2, true);
    CRhinoObject* object = Doc().AddMeshObject(grid);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    SetDraft(impl, 0, 0, 1);
    impl.m_angle = 3 * kDeg;
    ASSERT_TRUE(impl.Calculate(Features({object})));
    int triangles = 0;
    float *positions = nullptr, *normals = nullptr, *tex = nullptr;
    impl.m_display->GetMeshBuffers(triangles, positions, normals, tex);
    EXPECT_EQ(triangles, 8);
    for (int k = 0; k < 3 * triangles; ++k) EXPECT_EQ(tex[k], 0.1f) << "N . D = 1 is good";
    delete[] positions;
    delete[] normals;
    delete[] tex;
}

struct PrintSink {
    std::wstring text;
    static void Put(void* self, const wchar_t* t) { static_cast<PrintSink*>(self)->text += t; }
};

TEST_F(DraftAngle, NamedConstructionPlaneNormalToTheDraft) {
    PrintSink sink;
    RhinoApp().SetPrintHandler(&PrintSink::Put, &sink);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    const double n = 1.0 / std::sqrt(2.0);
    SetDraft(impl, 0, n, n);
    for (int i = 1; i <= 3; ++i) {
        ON_3dmConstructionPlane cp;
        cp.m_name = ON_wString((L"DAA-CPlane 0" + std::to_wstring(i)).c_str());
        ASSERT_GE(Doc().Properties().AddNamedConstructionPlane(cp), 0);
    }
    RhinoApp().SetActiveView(&Top());
    CRhinoViewport& vp = Top().ActiveViewport();
    const int pushed = vp.PushedConstructionPlaneCount();
    ASSERT_TRUE(impl.CreateConstructionPlane());
    EXPECT_EQ(sink.text, L"CPlane 'DAA-CPlane 04' has been successfully created.\n");
    const int index = Doc().Properties().FindNamedConstructionPlane(L"DAA-CPlane 04");
    ASSERT_GE(index, 0);
    const ON_Plane& plane = Doc().Properties().NamedConstructionPlane(index)->m_plane;
    EXPECT_NEAR(plane.zaxis.x, 0, 1e-12);
    EXPECT_NEAR(plane.zaxis.y, n, 1e-12);
    EXPECT_NEAR(plane.zaxis.z, n, 1e-12);
    EXPECT_EQ(vp.PushedConstructionPlaneCount(), pushed + 1);
    EXPECT_EQ(vp.ConstructionPlane().m_name, ON_wString(L"DAA-CPlane 04"));

    // All nine taken, or no view: the message and nothing else.
    for (int i = 5; i <= 9; ++i) ASSERT_TRUE(impl.CreateConstructionPlane());
    const int planes = Doc().Properties().NamedConstructionPlaneCount();
    sink.text.clear();
    EXPECT_FALSE(impl.CreateConstructionPlane());
    EXPECT_EQ(sink.text, L"Failed to create CPlane.\n");
    EXPECT_EQ(Doc().Properties().NamedConstructionPlaneCount(), planes);
    ASSERT_TRUE(Doc().Properties().DeleteNamedConstructionPlane(L"DAA-CPlane 07"));
    RhinoApp().SetActiveView(nullptr);
    sink.text.clear();
    const int depth = vp.PushedConstructionPlaneCount();
    EXPECT_FALSE(impl.CreateConstructionPlane());
    EXPECT_EQ(sink.text, L"Failed to create CPlane.\n");
    EXPECT_EQ(vp.PushedConstructionPlaneCount(), depth);
    EXPECT_EQ(Doc().Properties().FindNamedConstructionPlane(L"DAA-CPlane 07"), -1);
    RhinoApp().SetPrintHandler(nullptr, nullptr);
}

}  // namespace
