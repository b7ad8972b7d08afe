// Displayables: every kind's validity, box, drawing operation and channel masks; shared parameters,
// labels, clones, brep-edge trim points and the display materials.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_tables.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/host_face_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"
#include "tests/support/recording_display_context.h"

namespace {

using display_fixtures::Polyline;

template <class P>
KAM_DisplayParameter_ptr Make() {
    return KAM_DisplayParameter_ptr::Adopt(new P);
}

// The box of points taken one by one, as the test's own reference.
ON_BoundingBox BoxOf(std::initializer_list<ON_3dPoint> points) {
    ON_BoundingBox box;
    for (const ON_3dPoint& p : points) box.Union(p);
    return box;
}

// Inside the box up to rounding.
bool Holds(const ON_BoundingBox& box, const ON_3dPoint& p) {
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= box.m_min[k] - 1e-12 && p[k] <= box.m_max[k] + 1e-12)) return false;
    return true;
}

// Every sample of the curve lies in the box, and the box is no larger than the control hull's.
void ExpectBoxHoldsCurve(const ON_BoundingBox& box, const ON_NurbsCurve& curve) {
    ASSERT_TRUE(box.IsValid());
    const ON_Interval d = curve.Domain();
    for (int i = 0; i <= 200; ++i) {
        const ON_3dPoint p = curve.PointAt(d.ParameterAt(i / 200.0));
        EXPECT_TRUE(Holds(box, p)) << i;
    }
    ON_BoundingBox hull;
    for (int i = 0; i < curve.CVCount(); ++i) {
        ON_3dPoint cv;
        ASSERT_TRUE(curve.GetCV(i, cv));
        hull.Union(cv);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(box.m_min[k], hull.m_min[k] - 1e-12);
        EXPECT_LE(box.m_max[k], hull.m_max[k] + 1e-12);
    }
}

// The geometry every kind is built from in the table below.
struct Scene {
    std::unique_ptr<ON_NurbsCurve> cubic = display_fixtures::Cubic(4);
    std::unique_ptr<ON_NurbsSurface> dome = on_mesh_fixtures::Dome(2, 2);
    std::unique_ptr<ON_Brep> brep = host_face_fixtures::Tolerant(
        on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0.5, 0.5, 3.5, 2.5)}));
    std::unique_ptr<ON_Mesh> mesh = display_fixtures::SmallMesh();
    ON_Polyline polyline = Polyline({{0, 0, 0}, {1, 2, 0}, {3, 2, -1}});
};

struct Kind {
    const char* name;
    const char* operation;
    int maskBits;  // the SetChannelMask bits the kind writes
    std::function<KAM_Displayable_ptr(const Scene&, const KAM_DisplayParameter_ptr&)> make;
    std::function<KAM_DisplayParameter_ptr()> parameter;
    // The masks of a parameter of the kind, by bit: geometry, label, control points, shading.
    std::function<std::array<int, 4>(const KAM_DisplayParameter&)> masks;
};

template <class P>
std::array<int, 4> MasksOf(const KAM_DisplayParameter& p) {
    const P& q = static_cast<const P&>(p);
    int cp = -1, sh = -1;
    if constexpr (requires { q.m_controlPointMask; }) cp = q.m_controlPointMask;
    if constexpr (requires { q.m_shadingMask; }) sh = q.m_shadingMask;
    return {q.m_geometryMask, q.m_labelMask, cp, sh};
}

std::vector<Kind> Kinds() {
    return {
        {"point", "DrawPoint", 3,
         [](const Scene&, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePoint({1, 2, 3}, p));
         },
         Make<KAM_DisplayParameterPoint>, MasksOf<KAM_DisplayParameterPoint>},
        {"line", "DrawLine", 3,
         [](const Scene&, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableLine({1, 2, 3}, {-1, 4, 0}, p));
         },
         Make<KAM_DisplayParameterLine>, MasksOf<KAM_DisplayParameterLine>},
        {"polyline", "DrawPolyline", 3,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolyline(s.polyline, p));
         },
         Make<KAM_DisplayParameterPolyline>, MasksOf<KAM_DisplayParameterPolyline>},
        {"polygon array", "DrawPolygonArray", 3,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             ON_Polyline copy = s.polyline;
             ON_SimpleArray<ON_Polyline*> array;
             array.Append(&copy);
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolygonArray(array, p));
         },
         Make<KAM_DisplayParameterPolyline>, MasksOf<KAM_DisplayParameterPolyline>},
        {"curve", "DrawCurve", 7,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableCurve(*s.cubic, p));
         },
         Make<KAM_DisplayParameterCurve>, MasksOf<KAM_DisplayParameterCurve>},
        {"brep edge", "DrawBrepEdge", 7,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableBrepEdge(s.brep->m_E[0], p));
         },
         Make<KAM_DisplayParameterBrepEdge>, MasksOf<KAM_DisplayParameterBrepEdge>},
        {"surface", "DrawSurface", 15,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableSurface(s.dome.get(), p));
         },
         Make<KAM_DisplayParameterSurface>, MasksOf<KAM_DisplayParameterSurface>},
        {"brep", "DrawBrep", 11,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableBrep(s.brep.get(), p));
         },
         Make<KAM_DisplayParameterBrep>, MasksOf<KAM_DisplayParameterBrep>},
        {"mesh", "DrawMesh", 11,
         [](const Scene& s, const KAM_DisplayParameter_ptr& p) {
             return KAM_Displayable_ptr::Adopt(new KAM_DisplayableMesh(*s.mesh, p));
         },
         Make<KAM_DisplayParameterMesh>, MasksOf<KAM_DisplayParameterMesh>},
    };
}

TEST(Displayable, EveryKindIsValidBoxedAndReachesItsOwnOperation) {
    const Scene scene;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const KAM_DisplayParameter_ptr parameter = kind.parameter();
        const KAM_Displayable_ptr d = kind.make(scene, parameter);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->IsValid());
        EXPECT_TRUE(d->IsVisible());
        EXPECT_EQ(d->GetContainerId().GetId(), 0);
        EXPECT_TRUE(d->GetBoundingBox().IsValid());
        EXPECT_EQ(KAM_KindCast<KAM_DisplayablePrimitive>(d.Get())->GetParameter().Get(), parameter.Get());
        RecordingDisplayContext context;
        d->Draw(context);
        EXPECT_EQ(context.calls, (std::vector<RecordingDisplayContext::Call>{{kind.operation, d.Get()}}));
    }
}

TEST(Displayable, BoxesHoldTheirGeometry) {
    const Scene scene;
    const auto param = Make<KAM_DisplayParameterLine>();
    EXPECT_EQ(KAM_DisplayablePoint({1, 2, 3}, param).GetBoundingBox(), BoxOf({{1, 2, 3}}));
    EXPECT_EQ(KAM_DisplayableLine({1, 2, 3}, {-1, 4, 0}, param).GetBoundingBox(), BoxOf({{1, 2, 3}, {-1, 4, 0}}));
    EXPECT_EQ(KAM_DisplayablePolyline(scene.polyline, param).GetBoundingBox(),
              BoxOf({{0, 0, 0}, {1, 2, 0}, {3, 2, -1}}));
    for (const bool rational : {false, true}) {
        const auto curve = display_fixtures::Cubic(5, rational);
        ExpectBoxHoldsCurve(KAM_DisplayableCurve(*curve, param).GetBoundingBox(), *curve);
    }
    // Surface and brep: the dome's samples inside, and the face's box inside the surface's.
    const ON_BoundingBox surfaceBox = KAM_DisplayableSurface(scene.dome.get(), param).GetBoundingBox();
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) EXPECT_TRUE(Holds(surfaceBox, scene.dome->PointAt(0.2 * i, 0.15 * j)));
    const ON_BoundingBox brepBox = KAM_DisplayableBrep(scene.brep.get(), param).GetBoundingBox();
    ASSERT_TRUE(brepBox.IsValid());
    EXPECT_TRUE(Holds(surfaceBox, brepBox.m_min) && Holds(surfaceBox, brepBox.m_max));
    const ON_BoundingBox meshBox = KAM_DisplayableMesh(*scene.mesh, param).GetBoundingBox();
    EXPECT_EQ(meshBox, BoxOf({{0, 0, 0}, {2, 2, 2}}));
}

TEST(Displayable, InvalidGeometryIsReportedAndLeavesAnEmptyBox) {
    const auto param = Make<KAM_DisplayParameterPoint>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_DisplayablePoint point({nan, 0, 0}, param);
    EXPECT_FALSE(point.IsValid());
    EXPECT_FALSE(point.GetBoundingBox().IsValid());
    EXPECT_FALSE(KAM_DisplayableLine({0, 0, 0}, {0, nan, 0}, param).IsValid());
    EXPECT_FALSE(KAM_DisplayablePolyline(Polyline({{0, 0, 0}, {0, 0, 0}}), param).IsValid());
    EXPECT_FALSE(KAM_DisplayablePolyline(Polyline({{0, 0, 0}}), param).IsValid());
    EXPECT_FALSE(KAM_DisplayableCurve().IsValid());
    EXPECT_FALSE(KAM_DisplayableCurve().GetParameter());
    EXPECT_FALSE(KAM_DisplayableSurface(nullptr, param).IsValid());
    EXPECT_FALSE(KAM_DisplayableBrep(nullptr, param).IsValid());
    EXPECT_FALSE(KAM_DisplayableMesh(ON_Mesh(), param).IsValid());
}

TEST(Displayable, ChannelMasksPerKindCutTo17Bits) {
    const Scene scene;
    for (const Kind& kind : Kinds()) {
        for (const int bit : {1, 2, 4, 8}) {
            SCOPED_TRACE(std::string(kind.name) + " bit " + std::to_string(bit));
            const KAM_DisplayParameter_ptr parameter = kind.parameter();
            const KAM_Displayable_ptr d = kind.make(scene, parameter);
            const std::array<int, 4> before = kind.masks(*parameter);
            d->SetChannelMask(bit, 0x3FFFF);
            const std::array<int, 4> after = kind.masks(*parameter);
            for (int k = 0; k < 4; ++k) {
                const bool written = (1 << k) == bit && (kind.maskBits & bit);
                EXPECT_EQ(after[k], written ? 0x1FFFF : before[k]) << k;
            }
        }
    }
}

TEST(Displayable, ParameterOfAnotherKindIsHeldButNeverMasked) {
    const Scene scene;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // A mesh parameter for every kind but the mesh, which gets a point parameter.
        const bool isMesh = std::string(kind.name) == "mesh";
        const KAM_DisplayParameter_ptr other =
            isMesh ? Make<KAM_DisplayParameterPoint>() : Make<KAM_DisplayParameterMesh>();
        const KAM_Displayable_ptr d = kind.make(scene, other);
        d->SetChannelMask(15, 0x1);
        EXPECT_EQ(other->m_geometryMask, 0x200);
        EXPECT_EQ(other->m_labelMask, 0x400);
        if (!isMesh) EXPECT_EQ(static_cast<KAM_DisplayParameterMesh&>(*other).m_shadingMask, 0x200);
    }
    // What is not a display parameter is not taken at all.
    const KAM_DisplayLabel_ptr label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"x"));
    KAM_DisplayablePoint point({0, 0, 0}, label);
    EXPECT_TRUE(point.GetParameter().IsEmpty());
    EXPECT_EQ(label->RefCount(), 1);
    point.SetChannelMask(3, 0);  // nothing to write, nothing breaks
}

TEST(Displayable, SharedParameterChangesForEveryHolder) {
    const auto parameter = Make<KAM_DisplayParameterCurve>();
    const auto curve = display_fixtures::Cubic(2);
    KAM_DisplayableCurve a(*curve, parameter);
    KAM_DisplayableCurve b(*curve, parameter);
    EXPECT_EQ(parameter->RefCount(), 3);
    b.SetChannelMask(KAM_MaskControlPoints, 0x1000);
    EXPECT_EQ(static_cast<KAM_DisplayParameterCurve*>(a.GetParameter().Get())->m_controlPointMask, 0x1000);
}

TEST(Displayable, LabelsAreIndexedAndRangeChecked) {
    auto d = KAM_DisplayablePoint_ptr::Adopt(new KAM_DisplayablePoint({0, 0, 0}, Make<KAM_DisplayParameterPoint>()));
    EXPECT_EQ(d->GetLabelCount(), 0);
    EXPECT_TRUE(d->GetLabel(0).IsEmpty());
    std::vector<KAM_DisplayLabel_ptr> labels;
    for (int i = 0; i < 25; ++i) {  // beyond two growths
        labels.push_back(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"p")));
        EXPECT_EQ(d->AddLabel(labels.back()), i);
    }
    EXPECT_EQ(d->AddLabel(KAM_DisplayLabel_ptr()), -1);
    ASSERT_EQ(d->GetLabelCount(), 25);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(d->GetLabel(i).Get(), labels[static_cast<size_t>(i)].Get());
    EXPECT_TRUE(d->GetLabel(-1).IsEmpty());
    EXPECT_TRUE(d->GetLabel(25).IsEmpty());
    EXPECT_EQ(labels[0]->RefCount(), 2);
    d.Reset();
    EXPECT_EQ(labels[0]->RefCount(), 1);  // released with the displayable
}

TEST(Displayable, CloneIsInNoContainerAndSharesParameterAndLabels) {
    const Scene scene;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const KAM_DisplayParameter_ptr parameter = kind.parameter();
        const KAM_Displayable_ptr d = kind.make(scene, parameter);
        auto* primitive = KAM_KindCast<KAM_DisplayablePrimitive>(d.Get());
        const auto label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabel(L"L"));
        primitive->AddLabel(label);
        d->GetContainerId().SetId(42);
        d->m_name = "Res_7";
        d->SetVisible(false);
        // The clone's box is the copied one, not recomputed.
        d->m_boundingBox = BoxOf({{-9, -9, -9}, {9, 9, 9}});

        const KAM_Displayable_ptr c = d->Clone();
        ASSERT_TRUE(c);
        EXPECT_NE(c.Get(), d.Get());
        EXPECT_STREQ(c->GetClassName(), d->GetClassName());
        EXPECT_EQ(c->GetContainerId().GetId(), 0);
        EXPECT_EQ(c->m_name, "Res_7");
        EXPECT_FALSE(c->IsVisible());
        EXPECT_EQ(c->GetBoundingBox(), d->GetBoundingBox());
        const auto* cp = KAM_KindCast<KAM_DisplayablePrimitive>(c.Get());
        EXPECT_EQ(cp->GetParameter().Get(), parameter.Get());
        ASSERT_EQ(cp->GetLabelCount(), 1);
        EXPECT_EQ(cp->GetLabel(0).Get(), label.Get());
        // A label added later belongs to the original's list only.
        primitive->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabel(L"M")));
        EXPECT_EQ(cp->GetLabelCount(), 1);
        EXPECT_TRUE(c->IsValid());
    }
}

TEST(Displayable, CloneCopiesOwnedGeometryAndSharesReferencedGeometry) {
    const Scene scene;
    const auto param = Make<KAM_DisplayParameterPoint>();
    KAM_DisplayablePoint point({1, 1, 1}, param);
    const KAM_DisplayablePoint_ptr pointClone(point.Clone());
    point.m_point = ON_3dPoint(5, 5, 5);
    EXPECT_EQ(pointClone->m_point, ON_3dPoint(1, 1, 1));

    ON_Polyline a = scene.polyline, bad = Polyline({{0, 0, 0}, {0, 0, 0}}), b = Polyline({{4, 4, 4}, {5, 5, 6}});
    ON_SimpleArray<ON_Polyline*> array;
    array.Append(&a);
    array.Append(&bad);
    array.Append(&b);
    KAM_DisplayablePolygonArray polygons(array, Make<KAM_DisplayParameterPolyline>());
    ASSERT_EQ(polygons.GetPolylineCount(), 2);  // the invalid one dropped
    EXPECT_EQ(polygons.GetBoundingBox(), BoxOf({{0, 0, 0}, {3, 2, -1}, {5, 5, 6}}));
    const KAM_DisplayablePolygonArray_ptr polygonsClone(polygons.Clone());
    ASSERT_EQ(polygonsClone->GetPolylineCount(), 2);
    EXPECT_NE(polygonsClone->GetPolyline(0), polygons.GetPolyline(0));
    EXPECT_EQ((*polygonsClone->GetPolyline(1))[1], ON_3dPoint(5, 5, 6));
    EXPECT_EQ(polygons.GetPolyline(2), nullptr);

    KAM_DisplayableSurface surface(scene.dome.get(), Make<KAM_DisplayParameterSurface>());
    surface.m_renderMesh = scene.mesh.get();
    surface.SetDefaultMaterial();
    const KAM_DisplayableSurface_ptr surfaceClone(surface.Clone());
    EXPECT_EQ(surfaceClone->m_surface, scene.dome.get());
    EXPECT_EQ(surfaceClone->m_renderMesh, scene.mesh.get());
    ASSERT_TRUE(surfaceClone->m_material);
    EXPECT_NE(surfaceClone->m_material.get(), surface.m_material.get());
    EXPECT_EQ(surfaceClone->m_material->m_FrontMaterial.Diffuse(), ON_Color(0xFF0000u));

    KAM_DisplayableBrep brep(scene.brep.get(), Make<KAM_DisplayParameterBrep>());
    brep.m_renderMeshes = {scene.mesh.get(), scene.mesh.get()};
    const KAM_DisplayableBrep_ptr brepClone(brep.Clone());
    EXPECT_EQ(brepClone->m_brep, scene.brep.get());
    EXPECT_EQ(brepClone->m_renderMeshes, brep.m_renderMeshes);
    EXPECT_FALSE(brepClone->m_material);

    KAM_DisplayableMesh mesh(*scene.mesh, Make<KAM_DisplayParameterMesh>());
    const KAM_DisplayableMesh_ptr meshClone(mesh.Clone());
    EXPECT_NE(&meshClone->m_mesh, scene.mesh.get());
    EXPECT_EQ(meshClone->m_mesh.VertexCount(), scene.mesh->VertexCount());
}

TEST(Displayable, PolygonArrayOfNothingIsValid) {
    const KAM_DisplayablePolygonArray empty(ON_SimpleArray<ON_Polyline*>(), Make<KAM_DisplayParameterPolyline>());
    EXPECT_TRUE(empty.IsValid());
    EXPECT_FALSE(empty.GetBoundingBox().IsValid());
}

TEST(DisplayableBrepEdge, TrimPointsLieOnTheSurfaceAtTheTrimsControlPointsAndKnots) {
    const Scene scene;
    for (int e = 0; e < scene.brep->m_E.Count(); ++e) {
        SCOPED_TRACE(e);
        const ON_BrepEdge& edge = scene.brep->m_E[e];
        const KAM_DisplayableBrepEdge d(edge, Make<KAM_DisplayParameterCurve>());
        ASSERT_TRUE(d.IsValid());
        ExpectBoxHoldsCurve(d.GetBoundingBox(), d.m_curve);
        // The NURBS form runs along the edge.
        for (int i = 0; i <= 10; ++i) {
            const double t = edge.Domain().ParameterAt(i / 10.0);
            EXPECT_LT(d.m_curve.PointAt(d.m_curve.Domain().ParameterAt(i / 10.0)).DistanceTo(edge.PointAt(t)), 1e-9);
        }
        const ON_BrepTrim& trim = *edge.Trim(0);
        const ON_Surface& surface = *trim.Face()->SurfaceOf();
        std::unique_ptr<ON_NurbsCurve> nurbs(trim.NurbsCurve());
        ASSERT_TRUE(nurbs);
        ASSERT_EQ(d.m_controlPoints.Count(), nurbs->CVCount());
        for (int i = 0; i < nurbs->CVCount(); ++i) {
            ON_3dPoint uv;
            ASSERT_TRUE(nurbs->GetCV(i, uv));
            EXPECT_LT(d.m_controlPoints[i].DistanceTo(surface.PointAt(uv.x, uv.y)), 1e-12);
        }
        std::vector<double> knots(static_cast<size_t>(trim.SpanCount() + 1));
        ASSERT_TRUE(trim.GetSpanVector(knots.data()));
        ASSERT_EQ(d.m_knotPoints.Count(), static_cast<int>(knots.size()));
        for (size_t k = 0; k < knots.size(); ++k) {
            const ON_3dPoint uv = trim.PointAt(knots[k]);
            EXPECT_LT(d.m_knotPoints[static_cast<int>(k)].DistanceTo(surface.PointAt(uv.x, uv.y)), 1e-12);
        }
        // The clone keeps both lists and the same edge.
        const KAM_DisplayableBrepEdge_ptr c(d.Clone());
        EXPECT_EQ(c->m_edge, &edge);
        EXPECT_EQ(c->m_controlPoints.Count(), d.m_controlPoints.Count());
        EXPECT_EQ(c->m_knotPoints.Count(), d.m_knotPoints.Count());
    }
}

TEST(DisplayableBrepEdge, EdgeWithoutTrimsStillDrawsItsCurve) {
    ON_Brep brep;
    const auto curve = display_fixtures::Cubic(3);
    const int c3 = brep.AddEdgeCurve(curve->DuplicateCurve());
    const int v0 = brep.NewVertex(curve->PointAtStart(), 1e-6).m_vertex_index;
    const int v1 = brep.NewVertex(curve->PointAtEnd(), 1e-6).m_vertex_index;
    ON_BrepEdge& edge = brep.NewEdge(brep.m_V[v0], brep.m_V[v1], c3, nullptr, 1e-6);
    ASSERT_EQ(edge.TrimCount(), 0);
    const KAM_DisplayableBrepEdge d(edge, Make<KAM_DisplayParameterBrepEdge>());
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.m_controlPoints.Count(), 0);
    EXPECT_EQ(d.m_knotPoints.Count(), 0);
    ExpectBoxHoldsCurve(d.GetBoundingBox(), *curve);
    RecordingDisplayContext context;
    d.Draw(context);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].operation, "DrawBrepEdge");
}

CRhinoMaterial HostMaterial(int index, bool isDefault) {
    ON_Material m;
    m.SetDiffuse(ON_Color(10, 200, 30));
    m.SetTransparency(0.25);
    return CRhinoMaterial(m, index, isDefault);
}

TEST(DisplayableMaterial, SurfaceAndBrepTakeTheOwnDefaultForTheHostDefault) {
    const Scene scene;
    struct Case {
        const char* name;
        CRhinoMaterial host;
        double transparency;
        ON_Color diffuse;
        double expected;
    };
    const ON_Color own(0xFF0000u), hosts(10, 200, 30);
    const Case cases[] = {
        {"host default, transparent parameter", HostMaterial(0, true), 0.7, own, 0.7},
        {"host default, nearly opaque parameter", HostMaterial(0, true), 1e-6, own, 0.0},
        {"negative index", HostMaterial(-1, false), 0.5, own, 0.5},
        {"a host material", HostMaterial(3, false), 0.7, hosts, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sp = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
        sp->m_transparency = c.transparency;
        KAM_DisplayableSurface surface(scene.dome.get(), sp);
        surface.SetMaterial(c.host);
        ASSERT_TRUE(surface.m_material);
        auto bp = KAM_DisplayParameterBrep_ptr::Adopt(new KAM_DisplayParameterBrep);
        bp->m_transparency = c.transparency;
        KAM_DisplayableBrep brep(scene.brep.get(), bp);
        brep.SetMaterial(c.host);
        ASSERT_TRUE(brep.m_material);
        for (const CDisplayPipelineMaterial* m : {surface.m_material.get(), brep.m_material.get()}) {
            for (const CDisplayAttributeMaterial* side : {&m->m_FrontMaterial, &m->m_BackMaterial}) {
                EXPECT_EQ(side->Diffuse(), c.diffuse);
                EXPECT_DOUBLE_EQ(side->Transparency(), c.expected);
            }
        }
        if (c.diffuse == own) {
            EXPECT_EQ(surface.m_material->m_FrontMaterial.Specular(), ON_Color(0xFFFFFFu));
            EXPECT_EQ(surface.m_material->m_FrontMaterial.Reflectivity(), 5.0);
            EXPECT_EQ(surface.m_material->m_FrontMaterial.Shine(), 60.0);
        }
    }
}

TEST(DisplayableMaterial, DefaultMaterialNeverReplacesASetOne) {
    const Scene scene;
    KAM_DisplayableSurface surface(scene.dome.get(), Make<KAM_DisplayParameterSurface>());
    surface.SetMaterial(HostMaterial(2, false));
    surface.SetDefaultMaterial();
    EXPECT_EQ(surface.m_material->m_FrontMaterial.Diffuse(), ON_Color(10, 200, 30));

    KAM_DisplayableBrep brep(scene.brep.get(), Make<KAM_DisplayParameterBrep>());
    CDisplayAttributeMaterial attributes;
    attributes.SetDiffuse(ON_Color(1, 2, 3));
    brep.SetDisplayMaterial(attributes);
    brep.SetDefaultMaterial();
    EXPECT_EQ(brep.m_material->m_BackMaterial.Diffuse(), ON_Color(1, 2, 3));

    auto mp = KAM_DisplayParameterMesh_ptr::Adopt(new KAM_DisplayParameterMesh);
    mp->m_transparency = 0.4;
    KAM_DisplayableMesh mesh(*scene.mesh, mp);
    mesh.SetDefaultMaterial();
    ASSERT_TRUE(mesh.m_material);
    const CDisplayPipelineMaterial initialised;
    EXPECT_EQ(mesh.m_material->m_FrontMaterial.Diffuse(),
              initialised.m_FrontMaterial.Diffuse());  // no colour of its own
    EXPECT_DOUBLE_EQ(mesh.m_material->m_BackMaterial.Transparency(), 0.4);
    // The mesh takes even the host's default material as it is.
    mesh.SetMaterial(HostMaterial(0, true));
    EXPECT_EQ(mesh.m_material->m_FrontMaterial.Diffuse(), ON_Color(10, 200, 30));
    mesh.SetDefaultMaterial();
    EXPECT_EQ(mesh.m_material->m_FrontMaterial.Diffuse(), ON_Color(10, 200, 30));
}

}  // namespace
