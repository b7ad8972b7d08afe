// The classic sections over host scenes: section kinds, sections of a sphere, a box and a mesh
// checked against their closed forms, cap regions, the implementation's entries, display, caps,
// suggested scale and merged curves, and the definition's plane families, settings and the full and
// incremental calculations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/sections/host_plane_intersections.h"
#include "analysis/sections/section_analysis_classic_definition.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

using Impl = KAM_SectionAnalysisClassicDefinitionImpl;
using Def = KAM_SectionAnalysisClassicDefinition;

constexpr double kRadius = 2.0;

struct OwnedCurves {
    ON_SimpleArray<ON_Curve*> list;
    ~OwnedCurves() {
        for (int i = 0; i < list.Count(); ++i) delete list[i];
    }
};

KAM_Plane PlaneAt(const KAM_Point3d& origin, const KAM_Point3d& normal) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(origin, normal));
    return p;
}

ON_PolylineCurve Loop(const ON_3dPoint& centre, double r, int n = 64) {
    ON_3dPointArray points;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * ON_PI * (i % n) / n;
        points.Append(ON_3dPoint(centre.x + r * std::cos(a), centre.y + r * std::sin(a), centre.z));
    }
    return ON_PolylineCurve(points);
}

// The points of every section polyline.
std::vector<ON_3dPoint> AllPoints(const ON_SimpleArray<ON_Curve*>& curves) {
    std::vector<ON_3dPoint> out;
    for (int i = 0; i < curves.Count(); ++i) {
        ON_3dPointArray points;
        EXPECT_TRUE(GetSectionPolyline(curves[i], points)) << i;
        for (int k = 0; k < points.Count(); ++k) out.push_back(points[k]);
    }
    return out;
}

// Every point on the sphere, on z = h within the host sections' crossing precision and at the
// circle's radius from the z axis.
void ExpectSphereCircle(const std::vector<ON_3dPoint>& points, double h, double radiusBound) {
    ASSERT_GE(points.size(), 4u);
    const double r = std::sqrt(kRadius * kRadius - h * h);
    for (const ON_3dPoint& p : points) {
        EXPECT_NEAR(p.DistanceTo(ON_3dPoint(0, 0, 0)), kRadius, 1e-9);
        EXPECT_NEAR(p.z, h, 1e-4);
        EXPECT_NEAR(std::hypot(p.x, p.y), r, radiusBound) << p.x << " " << p.y;
    }
}

class ClassicSectionsTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
    }
    void TearDown() override {
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    CRhinoObject* AddSphereSurface() { return doc->AddSurfaceObject(*on_test::Sphere(kRadius)); }
    CRhinoObject* AddSphereBrep() {
        const auto sphere = on_test::Sphere(kRadius);
        std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*sphere));
        return doc->AddBrepObject(*b);
    }
    // The capped box [-1, 1] x [-1, 1] x [0, 3].
    CRhinoObject* AddBox() { return AddPolysurface(); }
    // A host extrusion: a polysurface whose geometry is no brep.
    CRhinoObject* AddOpenBox() { return doc->AddExtrusionObject(wrapper_test::Extrusion(true)); }
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
    KAM_FeatureList Features(std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list(10);
        for (CRhinoObject* o : objects) list.Append(Feature(o));
        return list;
    }
    static KAM_ObjectArray<KAM_Plane> Planes(std::initializer_list<KAM_Plane> planes) {
        KAM_ObjectArray<KAM_Plane> out(10);
        for (const KAM_Plane& p : planes) out.Append(p);
        return out;
    }
};

// ---- section objects and host plane sections ----------------------------------------------------

TEST_F(ClassicSectionsTest, SectionKindsFollowTheFeatureKindAndSolidity) {
    const ON_Mesh mesh = wrapper_test::QuadMesh();
    const ON_NurbsCurve cubic = wrapper_test::Cubic();
    struct Case {
        const char* name;
        CRhinoObject* object;
        int kind;
    };
    const Case cases[] = {
        {"a closed box", AddBox(), kSectionClosedPolysurface},
        {"a single-face brep is a surface", AddSingleFaceBrep(), kSectionSurface},
        {"a capped extrusion, solid through its brep form", AddOpenBox(), kSectionClosedPolysurface},
        {"a surface", AddDome(), kSectionSurface},
        {"a mesh", doc->AddMeshObject(mesh), kSectionMesh},
        {"a curve", doc->AddCurveObject(cubic), kSectionNone},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        const KAM_Rhino_Object_ptr w = Wrap(c.object);
        EXPECT_EQ(GetSectionKind(w.Get()), c.kind) << c.name;
    }
    // Two faces without shared edges: a polysurface that is not solid.
    auto* open = new ON_Brep;
    for (const double z : {0.0, 1.0}) {
        auto face = on_test::Plane(ON_3dPoint(0, 0, z), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
        (void)open->NewFace(open->AddSurface(face.release()));
    }
    const KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(open);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetFeatureKind(), KAM_FeatureObj::kFeaturePolysurface);
    EXPECT_EQ(GetSectionKind(w.Get()), kSectionOpenPolysurface);
    EXPECT_EQ(GetSectionKind(nullptr), kSectionNone);
}

TEST_F(ClassicSectionsTest, SphereSectionsAreCirclesOfTheClosedFormRadius) {
    const KAM_Rhino_Object_ptr surface = Wrap(AddSphereSurface());
    const KAM_Rhino_Object_ptr brep = Wrap(AddSphereBrep());
    for (const double h : {0.0, 0.7, -1.3, 1.9}) {
        const ON_Plane plane(ON_3dPoint(0.3, -0.2, h), ON_3dVector(0, 0, 1));
        for (const KAM_Rhino_Object_ptr& object : {surface, brep}) {
            OwnedCurves out;
            IntersectObjectWithPlane(object.Get(), &plane, out.list);
            ASSERT_GT(out.list.Count(), 0) << h;
            ExpectSphereCircle(AllPoints(out.list), h, 1e-4);
            // The contour runs seam to seam: together the pieces close the circle.
            ON_3dPointArray first, last;
            ASSERT_TRUE(GetSectionPolyline(out.list[0], first));
            ASSERT_TRUE(GetSectionPolyline(out.list[out.list.Count() - 1], last));
            EXPECT_LE(first[0].DistanceTo(last[last.Count() - 1]), 1e-6) << h;
        }
    }
    // A plane above the sphere meets nothing.
    const ON_Plane above(ON_3dPoint(0, 0, 2.5), ON_3dVector(0, 0, 1));
    OwnedCurves none;
    IntersectObjectWithPlane(surface.Get(), &above, none.list);
    EXPECT_EQ(none.list.Count(), 0);
}

TEST_F(ClassicSectionsTest, BoxSectionsLieOnTheSquareAndMeshSectionsOnTheirPlane) {
    const KAM_Rhino_Object_ptr box = Wrap(AddBox());
    const ON_Plane level(ON_3dPoint(0, 0, 1.2), ON_3dVector(0, 0, 1));
    OwnedCurves faces;
    IntersectObjectWithPlane(box.Get(), &level, faces.list);
    const std::vector<ON_3dPoint> square = AllPoints(faces.list);
    ASSERT_FALSE(square.empty());
    for (const ON_3dPoint& p : square) {
        EXPECT_NEAR(p.z, 1.2, 1e-9);
        // On the boundary of [-1, 1]^2: the larger coordinate magnitude is 1.
        EXPECT_NEAR(std::fmax(std::fabs(p.x), std::fabs(p.y)), 1.0, 1e-9) << p.x << " " << p.y;
    }

    // The sphere's render mesh cut by a plane mesh: chords of the circle, inside it and near it.
    const KAM_Rhino_Object_ptr sphere = Wrap(AddSphereSurface());
    const ON_Plane plane(ON_3dPoint(0, 0, 0.5), ON_3dVector(0, 0, 1));
    OwnedCurves cut;
    ASSERT_TRUE(IntersectObjectMeshesWithPlane(sphere.Get(), &plane, cut.list));
    const std::vector<ON_3dPoint> chords = AllPoints(cut.list);
    ASSERT_FALSE(chords.empty());
    const double r = std::sqrt(kRadius * kRadius - 0.25);
    for (const ON_3dPoint& p : chords) {
        EXPECT_NEAR(p.z, 0.5, 1e-9);
        EXPECT_LE(std::hypot(p.x, p.y), r + 1e-9);
        EXPECT_GE(std::hypot(p.x, p.y), 0.9 * r);
    }
    // No object, no plane, and an object without section give false and nothing.
    OwnedCurves refused;
    EXPECT_FALSE(IntersectObjectMeshesWithPlane(nullptr, &plane, refused.list));
    EXPECT_FALSE(IntersectObjectMeshesWithPlane(sphere.Get(), nullptr, refused.list));
    const ON_NurbsCurve cubic = wrapper_test::Cubic();
    const KAM_Rhino_Object_ptr curve = Wrap(doc->AddCurveObject(cubic));
    EXPECT_FALSE(IntersectObjectMeshesWithPlane(curve.Get(), &plane, refused.list));
    IntersectObjectWithPlane(curve.Get(), &plane, refused.list);
    EXPECT_EQ(refused.list.Count(), 0);
}

TEST(GroupCapLoops, OuterLoopsFirstWithTheLoopsInsideTheirBox) {
    const ON_PolylineCurve big = Loop(ON_3dPoint(0, 0, 0), 3.0), small = Loop(ON_3dPoint(0.5, 0, 0), 1.0),
                           apart = Loop(ON_3dPoint(10, 0, 0), 2.0);
    ON_3dPointArray arc;
    for (int i = 0; i <= 8; ++i) arc.Append(ON_3dPoint(std::cos(i * 0.2), std::sin(i * 0.2), 0));
    const ON_PolylineCurve open(arc);
    struct Case {
        const char* name;
        std::vector<const ON_Curve*> input;
        std::vector<int> sizes;
        std::vector<double> firstRadius;  // the span in x / 2 of each group's first loop
    };
    const Case cases[] = {
        {"concentric loops make one group, the larger first", {&small, &big}, {2}, {3.0}},
        {"separate loops make a group each, the larger box first", {&big, &apart}, {1, 1}, {3.0, 2.0}},
        {"a single open curve caps nothing", {&open}, {}, {}},
    };
    for (const Case& c : cases) {
        ON_SimpleArray<const ON_Curve*> input;
        for (const ON_Curve* k : c.input) input.Append(k);
        ON_SimpleArray<int> sizes;
        ON_SimpleArray<ON_PolylineCurve*> curves;
        GroupCapLoops(input, sizes, curves);
        ASSERT_EQ(sizes.Count(), static_cast<int>(c.sizes.size())) << c.name;
        int next = 0;
        for (int g = 0; g < sizes.Count(); ++g) {
            EXPECT_EQ(sizes[g], c.sizes[g]) << c.name;
            const ON_BoundingBox box = curves[next]->BoundingBox();
            EXPECT_NEAR(0.5 * (box.m_max.x - box.m_min.x), c.firstRadius[g], 1e-9) << c.name;
            next += sizes[g];
        }
        EXPECT_EQ(curves.Count(), next) << c.name;
        for (int i = 0; i < curves.Count(); ++i) delete curves[i];
    }

    // A loop cut into two halves is joined into one closed loop first.
    ON_3dPointArray upper, lower;
    for (int i = 0; i <= 16; ++i) {
        upper.Append(ON_3dPoint(std::cos(ON_PI * i / 16), std::sin(ON_PI * i / 16), 0));
        lower.Append(ON_3dPoint(std::cos(ON_PI + ON_PI * i / 16), std::sin(ON_PI + ON_PI * i / 16), 0));
    }
    const ON_PolylineCurve a(upper), b(lower);
    ON_SimpleArray<const ON_Curve*> halves;
    halves.Append(&a);
    halves.Append(&b);
    ON_SimpleArray<int> sizes;
    ON_SimpleArray<ON_PolylineCurve*> curves;
    GroupCapLoops(halves, sizes, curves);
    ASSERT_EQ(sizes.Count(), 1);
    EXPECT_EQ(sizes[0], 1);
    EXPECT_LE(curves[0]->PointAtStart().DistanceTo(curves[0]->PointAtEnd()), 1e-9);
    for (int i = 0; i < curves.Count(); ++i) delete curves[i];
}

// ---- implementation -----------------------------------------------------------------------------

int CountPrimitives(const KAM_DisplayContainer& container, const char* kind) {
    int n = 0;
    for (const auto& [id, d] : container.GetDisplayables())
        if (const auto* c = KAM_KindCast<KAM_DisplayableComposite>(d.Get()))
            for (int i = 0; i < c->GetChildCount(); ++i)
                if (c->GetChild(i) && c->GetChild(i)->IsKindOf(kind)) ++n;
    return n;
}

TEST_F(ClassicSectionsTest, CalculateMakesAnEntryPerInputWithCirclesAndDisplays) {
    CRhinoObject* sphere = AddSphereBrep();
    const ON_NurbsCurve cubic = wrapper_test::Cubic();
    CRhinoObject* curve = doc->AddCurveObject(cubic);
    auto impl = KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new Impl);
    impl->SetPlanes(Planes({PlaneAt({0, 0, 0.5}, {0, 0, 1}), PlaneAt({0, 0, -1}, {0, 0, 1})}));
    impl->Calculate(Features({sphere, curve}));
    const KAM_AnalysisObj_SectionsArray& entries = impl->GetSectionObjects();
    ASSERT_EQ(entries.GetCount(), 2);
    // The sphere: one closed circle per plane, in plane order.
    const ON_SimpleArray<ON_Curve*>& curves = entries[0]->GetCurves();
    ASSERT_GE(curves.Count(), 2);
    std::vector<ON_3dPoint> upper, lower;
    for (const ON_3dPoint& p : AllPoints(curves)) (p.z > 0 ? upper : lower).push_back(p);
    ExpectSphereCircle(upper, 0.5, 1e-4);
    ExpectSphereCircle(lower, -1.0, 1e-4);
    EXPECT_NE(entries[0]->m_displayId, 0);
    // The curve gets an entry without curves or display.
    EXPECT_EQ(entries[1]->GetCurves().Count(), 0);
    EXPECT_EQ(entries[1]->m_displayId, 0);
    EXPECT_EQ(impl->FindObjectSections(Feature(curve)), 1);
    EXPECT_EQ(impl->FindObjectSections(Feature(AddDome())), -1);
    // The inputs' box holds the sphere's and the curve's.
    ON_BoundingBox both(ON_3dPoint(-kRadius, -kRadius, -kRadius), ON_3dPoint(kRadius, kRadius, kRadius));
    both.Union(cubic.BoundingBox());
    EXPECT_LE(impl->GetBoxMin().DistanceTo(both.m_min), 1e-6);
    EXPECT_LE(impl->GetBoxMax().DistanceTo(both.m_max), 1e-6);
    EXPECT_EQ(CountPrimitives(impl->GetContainer(), "KAM_DisplayablePolygonArray"), 0);

    // Adding an object that has an entry changes nothing; a new one gets its entry and display.
    impl->AddObjectSections(Feature(sphere));
    EXPECT_EQ(entries.GetCount(), 2);
    impl->AddObjectSections(Feature(AddBox()));
    ASSERT_EQ(entries.GetCount(), 3);
    EXPECT_NE(entries[2]->m_displayId, 0);
    // Without inputs or without planes set, nothing happens.
    impl->m_planesSet = false;
    impl->Calculate(Features({AddDome()}));
    EXPECT_EQ(entries.GetCount(), 3);
}

TEST_F(ClassicSectionsTest, CapsOnlyForOnePlaneWithClippingAndCapsOn) {
    CRhinoObject* box = AddBox();
    CRhinoObject* dome = AddDome();  // open: its sections are arcs, never capped
    struct Case {
        const char* name;
        int planes;
        bool clipping, caps;
        int polygonArrays;
    };
    const Case cases[] = {
        {"one plane, clipping and caps", 1, true, true, 1},
        {"two planes", 2, true, true, 0},
        {"clipping off", 1, false, true, 0},
        {"caps off", 1, true, false, 0},
    };
    for (const Case& c : cases) {
        auto impl = KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new Impl);
        impl->m_clipping = c.clipping;
        impl->m_caps = c.caps;
        KAM_ObjectArray<KAM_Plane> planes(10);
        planes.Append(PlaneAt({0, 0, 0.2}, {0, 0, 1}));
        if (c.planes == 2) planes.Append(PlaneAt({0, 0, 1.5}, {0, 0, 1}));
        impl->SetPlanes(planes);
        impl->Calculate(Features({box, dome}));
        EXPECT_EQ(CountPrimitives(impl->GetContainer(), "KAM_DisplayablePolygonArray"), c.polygonArrays) << c.name;
        if (c.polygonArrays == 0) continue;
        // The cap of the box is its square section at the plane's height.
        for (const auto& [id, d] : impl->GetContainer().GetDisplayables()) {
            const auto* comp = KAM_KindCast<KAM_DisplayableComposite>(d.Get());
            for (int i = 0; comp && i < comp->GetChildCount(); ++i)
                if (const auto* polygons = KAM_KindCast<KAM_DisplayablePolygonArray>(comp->GetChild(i).Get())) {
                    ASSERT_EQ(polygons->GetPolylineCount(), 1);
                    const ON_Polyline& loop = *polygons->GetPolyline(0);
                    for (int k = 0; k < loop.Count(); ++k) {
                        EXPECT_NEAR(loop[k].z, 0.2, 1e-9);
                        EXPECT_NEAR(std::fmax(std::fabs(loop[k].x), std::fabs(loop[k].y)), 1.0, 1e-9);
                    }
                }
        }
    }
}

TEST_F(ClassicSectionsTest, CurvatureGraphsSuggestedScaleAndScaleChanges) {
    CRhinoObject* sphere = AddSphereBrep();
    auto impl = KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new Impl);
    impl->m_curvature = true;
    impl->SetPlanes(Planes({PlaneAt({0, 0, 1.2}, {0, 0, 1})}));
    impl->Calculate(Features({sphere}));
    const KAM_AnalysisObj_Sections& entry = *impl->GetSectionObjects()[0];
    ASSERT_GT(entry.GetGraphs().Count(), 0);
    // The graphs on the faces show the normal curvature: 1/R everywhere on the sphere.
    EXPECT_NEAR(impl->m_largestCurvature, 1.0 / kRadius, 1e-3);
    const double diagonal = impl->GetBoxMin().DistanceTo(impl->GetBoxMax());
    EXPECT_NEAR(diagonal, std::sqrt(48.0), 1e-6);
    EXPECT_NEAR(impl->GetSuggestedScale(), 0.1 * diagonal / impl->m_largestCurvature, 1e-12);
    // The divisor is capped at 1000; radius mode takes 0.3 of it.
    impl->m_largestCurvature = 5000.0;
    EXPECT_NEAR(impl->GetSuggestedScale(), 0.1 * diagonal / 1000.0, 1e-12);
    impl->m_radiusMode = true;
    EXPECT_NEAR(impl->GetSuggestedScale(), 0.3 * 0.1 * diagonal / 1000.0, 1e-12);
    impl->m_largestCurvature = -1.0;
    EXPECT_EQ(impl->GetSuggestedScale(), impl->m_graphScale);

    impl->SetCurvatureScale(1e-6);
    EXPECT_EQ(impl->m_graphScale, 1.0);
    EXPECT_EQ(entry.GetGraphs()[0]->ScalingFactor, 1.0);
    impl->SetCurvatureScale(4.0);
    for (int i = 0; i < entry.GetGraphs().Count(); ++i) EXPECT_EQ(entry.GetGraphs()[i]->ScalingFactor, 4.0);
}

TEST_F(ClassicSectionsTest, SectionCurvesOfAdjoiningFacesComeOutMergedPerPlane) {
    CRhinoObject* box = AddBox();
    auto impl = KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new Impl);
    // Vertical planes cut the side and both caps: the pieces join into one closed rectangle each.
    impl->SetPlanes(Planes({PlaneAt({0.25, 0, 0}, {1, 0, 0}), PlaneAt({-0.5, 0, 0}, {1, 0, 0})}));
    impl->Calculate(Features({box}));
    ASSERT_GT(impl->GetSectionObjects()[0]->GetCurves().Count(), 2);
    const std::unique_ptr<KAM_FeatureList> curves(impl->GetSectionCurves());
    ASSERT_EQ(curves->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const ON_Curve* c = GetFeatureONCurve((*curves)[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_LE(c->PointAtStart().DistanceTo(c->PointAtEnd()), 1e-6) << i;
        ON_3dPointArray points;
        ASSERT_TRUE(GetSectionPolyline(c, points));
        const double x = points[0].x;
        // Within the plane sections' crossing precision of their plane.
        EXPECT_TRUE(std::fabs(x - 0.25) < 1e-4 || std::fabs(x + 0.5) < 1e-4) << x;
        for (int k = 0; k < points.Count(); ++k) EXPECT_NEAR(points[k].x, x, 2e-4);
    }
    // No sections: an empty list all the same.
    auto empty = KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new Impl);
    const std::unique_ptr<KAM_FeatureList> none(empty->GetSectionCurves());
    EXPECT_EQ(none->GetCount(), 0);
}

// ---- definition ---------------------------------------------------------------------------------

// The keys the section commands and controls add to the definition's list.
void AddCommandKeys(const KAM_ParameterList_ptr& list, bool suggest) {
    list->SetLocked(false);
    KAM_ParFactory::CreateBoolParameter(list, kSectionSuggestScale, suggest, 0);
    KAM_ParFactory::CreateDoubleParameter(list, kSectionScaleFactorCurvature, 0.0, 0);
    KAM_ParFactory::CreateDoubleParameter(list, kSectionScaleFactorRadius, 0.0, 0);
    list->SetLocked(true);
}

KAM_SectionAnalysisClassicDefinition_ptr Built() {
    auto d = KAM_SectionAnalysisClassicDefinition_ptr::Adopt(new Def);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMSectionAnalysisClassicDef");
    source->Invalidate();
    d->ApplySelectAllOption(0);
    return d;
}

TEST(BoundedPlaneCount, CapsLargeCountsAndDropsMeaninglessOnes) {
    struct Case {
        double count;
        int expected;
    };
    const Case cases[] = {{4, 4},         {1e6, 1000000},    {1e6 + 1, -1}, {1e10, -1}, {HUGE_VAL, -1},
                          {-HUGE_VAL, 0}, {std::nan(""), 0}, {0.5, 0},      {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(BoundedPlaneCount(c.count), c.expected) << c.count;
}

TEST(SnapToStepGrid, RoundsTowardTheBase) {
    struct Case {
        double step, value, expected;
    };
    const Case cases[] = {{1, 5.5, 5}, {1, -5.5, -5}, {1, 3, 3}, {-2, 5, 4}, {0.5, -0.2, 0}, {0, 7, 0}, {1e-17, 7, 0}};
    for (const Case& c : cases) EXPECT_EQ(SnapToStepGrid(0, c.step, c.value), c.expected) << c.step << " " << c.value;
}

TEST_F(ClassicSectionsTest, PlaneFamiliesFromTheBoxAndTheParameters) {
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    struct Case {
        const char* name;
        int kind, mode, count;
        double step;
        KAM_BoundingBox box;
        std::vector<double> positions;  // along the family's axis
    };
    const Case cases[] = {
        {"x by number", 1, 0, 10, 0, {{0, 2, 4}, {10, 4, 8}}, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}},
        {"x by step from outside the box", 1, 1, 0, 1, {{0.5, 0, 0}, {3.2, 1, 1}}, {0, 1, 2, 3}},
        {"x by step below zero", 1, 1, 0, 1, {{-5.5, 0, 0}, {-0.5, 1, 1}}, {-5, -4, -3, -2, -1, 0}},
        {"y by number", 2, 0, 2, 0, {{0, -1, 0}, {1, 3, 1}}, {0, 2}},
        {"z by step", 3, 1, 0, 0.5, {{0, 0, 0.1}, {1, 1, 1.2}}, {0, 0.5, 1.0}},
        {"a step of zero", 1, 1, 0, 0, {{0, 0, 0}, {1, 1, 1}}, {}},
        {"the step cap", 1, 1, 0, 1e-7, {{0, 0, 0}, {1000, 1, 1}}, {}},
        {"no count", 3, 0, 0, 0, {{0, 0, 0}, {1, 1, 1}}, {}},
        {"a step without inputs", 1, 1, 0, 1, KAM_BoundingBox(), {}},
    };
    for (const Case& c : cases) {
        list.SetIntValue(kSectionPlane, c.kind);
        list.SetIntValue(kSectionOffsetMode, c.mode);
        list.SetIntValue(kSectionNbOfPlanes, c.count);
        list.SetDoubleValue(kSectionOffset, c.step, false);
        d->SetBox(c.box);
        d->ComputePlanes(list);
        const KAM_ObjectArray<KAM_Plane>& planes = d->GetPlanes();
        ASSERT_EQ(planes.GetCount(), static_cast<int>(c.positions.size())) << c.name;
        const int a = c.kind - 1;
        const KAM_Point3d centre = 0.5 * (c.box.m_min + c.box.m_max);
        for (int i = 0; i < planes.GetCount(); ++i) {
            EXPECT_NEAR(planes[i].origin[a], c.positions[i], 1e-12) << c.name << " " << i;
            EXPECT_EQ(planes[i].zAxis[a], 1.0) << c.name;
            for (int other = 0; other < 3; ++other)
                if (other != a) EXPECT_EQ(planes[i].origin[other], centre[other]) << c.name;
        }
        EXPECT_EQ(d->IsStepRefused(), std::string(c.name) == "the step cap") << c.name;
    }
}

TEST_F(ClassicSectionsTest, ConstructionPlaneAndRadialFamilies) {
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    d->SetBox({{-1, -1, -1}, {1, 1, 3}});
    KAM_Plane defined = PlaneAt({5, 0, 0}, {0, 0.6, 0.8});
    auto* planeValue = KAM_KindCast<KAM_ValueParameter>(list.FindChild(kSectionDefinedPlane, true));
    ASSERT_TRUE(planeValue);
    planeValue->SetPlaneValue(defined, false);
    ASSERT_TRUE(planeValue->GetPlaneValue(defined));
    list.SetIntValue(kSectionPlane, kSectionPlaneCPlane);

    // One plane by number: the defined plane itself.
    list.SetIntValue(kSectionOffsetMode, 0);
    list.SetIntValue(kSectionNbOfPlanes, 1);
    d->ComputePlanes(list);
    ASSERT_EQ(d->GetPlanes().GetCount(), 1);
    EXPECT_LE((d->GetPlanes()[0].origin - defined.origin).Length(), 1e-12);
    EXPECT_LE((d->GetPlanes()[0].zAxis - defined.zAxis).Length(), 1e-12);
    // Discrete 3: moved 3 along the normal.
    list.SetIntValue(kSectionOffsetMode, 2);
    list.SetDoubleValue(kSectionDiscrete, 3.0, false);
    d->ComputePlanes(list);
    ASSERT_EQ(d->GetPlanes().GetCount(), 1);
    EXPECT_LE((d->GetPlanes()[0].origin - (defined.origin + 3.0 * defined.zAxis)).Length(), 1e-12);
    // By number through the box: offsets span 0.9 of the box's extent along the normal, about its centre.
    list.SetIntValue(kSectionOffsetMode, 0);
    list.SetIntValue(kSectionNbOfPlanes, 4);
    d->ComputePlanes(list);
    ASSERT_EQ(d->GetPlanes().GetCount(), 4);
    const double h = 0.9 * 2.0 * (0.6 * 1.0 + 0.8 * 2.0);  // the corners' spread along (0, 0.6, 0.8)
    EXPECT_NEAR(d->GetExtentAlongNormal(defined), h, 1e-12);
    const KAM_Point3d centre(0, 0, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(DotProduct3d(d->GetPlanes()[i].origin - centre, defined.zAxis), -h / 2 + h / 8 + i * h / 4, 1e-12);

    // Radial: planes normal to the curve at parameters spread over its domain [0, 2].
    ON_NurbsCurve arc;
    ASSERT_TRUE(ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), 2.0)).GetNurbForm(arc));
    ASSERT_TRUE(arc.SetDomain(0.0, 2.0));
    auto* radial = KAM_KindCast<KAM_ObjListParameter>(list.FindChild(kSectionSelectedRadialObjects, true));
    ASSERT_TRUE(radial);
    list.SetIntValue(kSectionPlane, kSectionPlaneRadial);
    list.SetIntValue(kSectionOffsetMode, 2);
    d->ComputePlanes(list);
    EXPECT_EQ(d->GetPlanes().GetCount(), 0) << "no radial curve";
    ASSERT_TRUE(radial->AddObject(Feature(doc->AddCurveObject(arc)), false));
    for (const int mode : {0, 1}) {
        list.SetIntValue(kSectionOffsetMode, mode);
        list.SetIntValue(kSectionNbOfPlanes, 10);
        d->ComputePlanes(list);
        ASSERT_EQ(d->GetPlanes().GetCount(), 10) << mode;
        for (int i = 0; i < 10; ++i) {
            const double t = 2.0 * i / 9.0;
            const ON_3dPoint p = arc.PointAt(t);
            ON_3dVector tangent = arc.DerivativeAt(t);
            tangent.Unitize();
            const KAM_Plane& plane = d->GetPlanes()[i];
            EXPECT_LE(p.DistanceTo(ON_3dPoint(plane.origin.x, plane.origin.y, plane.origin.z)), 1e-9) << i;
            EXPECT_NEAR(plane.zAxis.x * tangent.x + plane.zAxis.y * tangent.y + plane.zAxis.z * tangent.z, 1.0, 1e-9);
        }
    }
    // A single radial plane sits at the start of the domain.
    list.SetIntValue(kSectionNbOfPlanes, 1);
    d->ComputePlanes(list);
    ASSERT_EQ(d->GetPlanes().GetCount(), 1);
    EXPECT_LE(arc.PointAt(0.0).DistanceTo(
                  ON_3dPoint(d->GetPlanes()[0].origin.x, d->GetPlanes()[0].origin.y, d->GetPlanes()[0].origin.z)),
              1e-9);
}

TEST_F(ClassicSectionsTest, FullCalculationSettingsAndIncrementalChanges) {
    CRhinoObject* sphere = AddSphereBrep();
    CRhinoObject* box = AddBox();
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputDocument);
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, Def::kAllSectionKinds);
    list.SetIntValue(kSectionPlane, kSectionPlaneZ);
    list.SetIntValue(kSectionNbOfPlanes, 3);
    list.SetIntValue(kSectionColor, 0x00FF00);
    list.SetBoolValue(kSectionCheckCurvature, true, false);
    AddCommandKeys(d->GetParameterList(), true);

    // Inactive: the display is emptied and nothing is computed.
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->GetImpl().GetSectionObjects().GetCount(), 0);

    d->SetActive(true);
    EXPECT_TRUE(d->Calculate(0));
    const Impl& impl = d->GetImpl();
    ASSERT_EQ(impl.GetSectionObjects().GetCount(), 2);
    EXPECT_EQ(impl.m_color, 0x00FF00);
    EXPECT_FALSE(d->IsCalculationNeeded());
    // The box spans z -2 .. 3: planes at -2 + 5/6, ... .
    ASSERT_EQ(impl.GetPlanes().GetCount(), 3);
    EXPECT_NEAR(impl.GetPlanes()[0].origin.z, -2.0 + 5.0 / 6.0, 1e-9);
    // The suggested scale was applied once and the request cleared.
    EXPECT_FALSE(list.GetBoolValue(kSectionSuggestScale));
    const double scale = list.GetDoubleValue(kSectionCurvatureScalingFactor);
    EXPECT_NEAR(scale, impl.GetSuggestedScale(), 1e-12);
    EXPECT_EQ(list.GetDoubleValue(kSectionScaleFactorCurvature), scale);
    EXPECT_EQ(impl.m_graphScale, scale);

    // Deleting the sphere removes its entry and display; a modified object without entry gets none.
    const int displaysBefore = impl.GetContainer().GetCount(false);
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos(10);
    KAM_FeatureModificationInfo removed;
    removed.m_type = KAM_FeatureModificationInfo::Deleted;
    removed.oldObject = KAM_BaseUnknown_ptr(Feature(sphere));
    infos.Append(removed);
    KAM_FeatureModificationInfo modified;
    modified.m_type = KAM_FeatureModificationInfo::Modified;
    CRhinoObject* dome = AddDome();
    modified.oldObject = KAM_BaseUnknown_ptr(Feature(dome));
    modified.newObject = KAM_BaseUnknown_ptr(Feature(dome));
    infos.Append(modified);
    EXPECT_TRUE(d->CalculateIncremental(0, infos));
    ASSERT_EQ(impl.GetSectionObjects().GetCount(), 1);
    EXPECT_EQ(impl.FindObjectSections(Feature(box)), 0);
    EXPECT_EQ(impl.GetContainer().GetCount(false), displaysBefore - 1);
    // Adding it back sections it again with the current planes.
    KAM_ObjectArray<KAM_FeatureModificationInfo> added(10);
    KAM_FeatureModificationInfo create;
    create.m_type = KAM_FeatureModificationInfo::Created;
    create.newObject = KAM_BaseUnknown_ptr(Feature(sphere));
    added.Append(create);
    EXPECT_TRUE(d->CalculateIncremental(0, added));
    EXPECT_EQ(impl.FindObjectSections(Feature(sphere)), 1);

    // A dynamic plane replaces the family.
    d->GetParameterList()->SetLocked(false);
    auto p = KAM_ParFactory::CreatePlaneParameter(d->GetParameterList(), kDynamicSectionPlane, 0);
    d->GetParameterList()->SetLocked(true);
    ASSERT_TRUE(KAM_KindCast<KAM_ValueParameter>(p.Get()));
    KAM_KindCast<KAM_ValueParameter>(p.Get())->SetPlaneValue(PlaneAt({0, 0, 0.5}, {0, 0, 1}), false);
    d->SetCalculationNeeded(true);
    EXPECT_TRUE(d->Calculate(0));
    ASSERT_EQ(impl.GetPlanes().GetCount(), 1);
    EXPECT_EQ(impl.GetPlanes()[0].origin.z, 0.5);
    std::vector<ON_3dPoint> circle;
    const int s = impl.FindObjectSections(Feature(sphere));
    ASSERT_GE(s, 0);
    ExpectSphereCircle(AllPoints(impl.GetSectionObjects()[s]->GetCurves()), 0.5, 1e-4);
}

TEST_F(ClassicSectionsTest, SuggestedScaleAboveTheCapIsClamped) {
    // A tiny sphere has a large curvature, a large box makes the diagonal long: with the divisor
    // capped at 1000 the suggestion passes 10^7 only for boxes above 10^11, so the cap is reached
    // through the radius mode's 0.3 on a huge scene.
    const auto d = Built();
    KAM_ParameterList& list = *d->GetParameterList();
    ON_3dPointArray far;
    far.Append(ON_3dPoint(-1e12, 0, 0));
    far.Append(ON_3dPoint(1e12, 0, 0));
    const ON_PolylineCurve line(far);
    CRhinoObject* sphere = AddSphereBrep();
    d->SetActive(true);
    list.SetIntValue(kSectionPlane, kSectionPlaneZ);
    list.SetIntValue(kSectionNbOfPlanes, 1);
    list.SetBoolValue(kSectionCheckCurvature, true, false);
    list.SetBoolValue(kSectionUseAllObjects, false, false);
    d->ApplySelectAllOption(0);
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    auto* selected = KAM_KindCast<KAM_ObjListParameter>(list.FindChild(kSectionSelectedObjects, true));
    ASSERT_TRUE(selected);
    ASSERT_TRUE(selected->AddObject(Feature(sphere), false));
    ASSERT_TRUE(selected->AddObject(Feature(doc->AddCurveObject(line)), false));
    AddCommandKeys(d->GetParameterList(), true);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(list.GetDoubleValue(kSectionCurvatureScalingFactor), Def::kMaxScalingFactor);
    EXPECT_FALSE(list.GetBoolValue(kSectionSuggestScale));
}

}  // namespace
