// Brep and extrusion objects in the document, and references to their faces and edges.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_project_points.h"
#include "platform/rhino/rhino_render_meshes.h"
#include "rhino_test_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {
using rhino_test::DocTest;
using rhino_test::Patch;

ON_Extrusion Can() {
    ON_Extrusion e;
    (void)e.Create(ON_ArcCurve(ON_Circle(ON_Plane(), 1.0)), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2)));
    (void)e.SetCapped(true);
    return e;
}

class RhinoBrep : public DocTest {};

TEST_F(RhinoBrep, ReferencesAnswerFacesEdgesAndBrepForms) {
    const ON_NurbsSurface patch = Patch(0);
    std::unique_ptr<ON_Brep> single(patch.BrepForm());
    ASSERT_TRUE(single);
    CRhinoBrepObject* brep_object = doc->AddBrepObject(*single);
    ASSERT_TRUE(brep_object);
    EXPECT_EQ(brep_object->ObjectType(), ON::brep_object);
    const CRhinoObjRef whole(brep_object);
    const ON_Brep* brep = whole.Brep();
    ASSERT_TRUE(brep);
    // A single-face brep answers its face as its surface.
    EXPECT_EQ(whole.Surface(), brep->Face(0));
    EXPECT_EQ(whole.Edge(), nullptr);
    // An edge reference: edge type, the edge as edge and as curve.
    const CRhinoObjRef edge_ref(brep_object, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 2));
    EXPECT_EQ(edge_ref.GeometryType(), ON::edge_filter);
    EXPECT_EQ(edge_ref.Edge(), brep->Edge(2));
    EXPECT_EQ(edge_ref.Curve(), brep->Edge(2));
    EXPECT_EQ(edge_ref.Geometry(), brep->Edge(2));
    const CRhinoObjRef face_ref(brep_object, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 0));
    EXPECT_EQ(face_ref.GeometryType(), ON::surface_object);
    EXPECT_EQ(face_ref.Surface(), brep->Face(0));
    const CRhinoObjRef beyond(brep_object, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 9));
    EXPECT_EQ(beyond.Edge(), nullptr);
    // A surface object answers a brep form of one face over the same surface.
    CRhinoSurfaceObject* surface_object = doc->AddSurfaceObject(patch);
    ASSERT_TRUE(surface_object);
    const CRhinoObjRef surface_ref(surface_object);
    ASSERT_TRUE(surface_ref.Brep());
    EXPECT_EQ(surface_ref.Brep()->m_F.Count(), 1);
    EXPECT_TRUE(surface_ref.Brep()->IsValid());
    EXPECT_EQ(surface_ref.Surface(), surface_object->Geometry());
    // A brep of several faces is no surface.
    std::unique_ptr<ON_Brep> solid(Can().BrepForm());
    CRhinoBrepObject* solid_object = doc->AddBrepObject(*solid);
    ASSERT_TRUE(solid_object);
    EXPECT_EQ(CRhinoObjRef(solid_object).Surface(), nullptr);
}

TEST_F(RhinoBrep, ExtrusionObjectsCacheTheirBrepForm) {
    EXPECT_EQ(doc->AddSurfaceObject(Can()), nullptr);  // extrusions make objects of their own
    CRhinoObject* object = doc->AddExtrusionObject(Can());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ObjectType(), ON::extrusion_object);
    EXPECT_TRUE(CRhinoExtrusionObject::Cast(object));
    const CRhinoObjRef ref(object);
    const ON_Brep* form = ref.Brep();
    ASSERT_TRUE(form);
    EXPECT_EQ(form, CRhinoObjRef(object).Brep());  // the cached one, each time
    EXPECT_EQ(form->m_F.Count(), 3);
    EXPECT_TRUE(form->IsSolid());
    const CRhinoObjRef edge_ref(object, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 0));
    EXPECT_EQ(edge_ref.Edge(), form->Edge(0));
    EXPECT_EQ(edge_ref.GeometryType(), ON::edge_filter);
}

TEST_F(RhinoBrep, ReplacingWithABrepKeepsTheIdAndUndoes) {
    CRhinoObject* patch = doc->AddSurfaceObject(Patch(0));
    ASSERT_TRUE(patch);
    const ON_UUID id = patch->ModelObjectId();
    (void)watcher.Take();
    std::unique_ptr<ON_Brep> solid(Can().BrepForm());
    const unsigned int record = doc->BeginUndoRecord(L"edit");
    CRhinoObject* fresh = doc->ReplaceObject(CRhinoObjRef(patch), *solid);
    ASSERT_TRUE(doc->EndUndoRecord(record));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ModelObjectId(), id);
    EXPECT_NE(fresh->RuntimeSerialNumber(), patch->RuntimeSerialNumber());
    EXPECT_TRUE(CRhinoBrepObject::Cast(fresh));
    const std::string a = std::to_string(patch->RuntimeSerialNumber()),
                      b = std::to_string(fresh->RuntimeSerialNumber());
    EXPECT_EQ(watcher.Take(), (std::vector<std::string>{"undo 1 #1", "replace " + a + " " + b, "delete " + a,
                                                        "add " + b, "undo 2 #1"}));
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->LookupObject(id), patch);
    // A brep that is not valid is refused.
    ON_Brep broken(*solid);
    broken.m_F[0].m_si = 7;
    EXPECT_EQ(doc->ReplaceObject(CRhinoObjRef(patch), broken), nullptr);
    EXPECT_EQ(doc->AddBrepObject(broken), nullptr);
}

}  // namespace

// Render meshes: made once per object and parameter set, one per face, none of the analysis kind.
TEST_F(RhinoBrep, RenderMeshesAreCachedAndRemadeOnChange) {
    std::unique_ptr<ON_Brep> can(Can().BrepForm());
    ASSERT_TRUE(can);
    CRhinoObject* objects[] = {doc->AddSurfaceObject(Patch(0)), doc->AddBrepObject(*can),
                               doc->AddExtrusionObject(Can())};
    const int faces[] = {1, 3, 3};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(objects[k]);
        const int before = CRhinoObject::RenderMeshBuildCount();
        ON_SimpleArray<const ON_Mesh*> first;
        ASSERT_EQ(objects[k]->GetMeshes(1, first), faces[k]);
        for (int i = 0; i < first.Count(); ++i) {
            EXPECT_TRUE(first[i]->IsValid());
            EXPECT_TRUE(first[i]->HasSurfaceParameters());
        }
        for (int call = 0; call < 100; ++call) {
            ON_SimpleArray<const ON_Mesh*> again;
            ASSERT_EQ(objects[k]->GetMeshes(1, again), faces[k]);
            for (int i = 0; i < again.Count(); ++i) EXPECT_EQ(again[i], first[i]);
        }
        EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 1);
        ON_SimpleArray<const ON_Mesh*> analysis;
        EXPECT_EQ(objects[k]->GetMeshes(2, analysis), 0);
        EXPECT_EQ(analysis.Count(), 0);
    }
    // New document parameters: made again, finer, at the next request only.
    const int before = CRhinoObject::RenderMeshBuildCount();
    ON_SimpleArray<const ON_Mesh*> coarse;
    ASSERT_EQ(objects[1]->GetMeshes(1, coarse), 3);
    const int coarse_faces = coarse[0]->FaceCount();
    doc->Properties().SetRenderMeshParameters(ON_MeshParameters::QualityRenderMesh);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before);
    ON_SimpleArray<const ON_Mesh*> fine;
    ASSERT_EQ(objects[1]->GetMeshes(1, fine), 3);
    ASSERT_EQ(objects[1]->GetMeshes(1, fine), 3);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 1);
    EXPECT_GT(fine[0]->FaceCount(), coarse_faces);
    // A replacement is a new object with meshes of its own.
    CRhinoObject* replaced = doc->ReplaceObject(CRhinoObjRef(objects[0]), Patch(2));
    ASSERT_TRUE(replaced);
    ON_SimpleArray<const ON_Mesh*> moved;
    ASSERT_EQ(replaced->GetMeshes(1, moved), 1);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 2);
    EXPECT_NEAR(moved[0]->m_V[0].z, 2.0f, 1e-6);
    // A mesh object answers itself and runs no mesher; curves have none.
    CRhinoObject* mesh_object = doc->AddMeshObject(*moved[0]);
    ON_SimpleArray<const ON_Mesh*> itself;
    ASSERT_EQ(mesh_object->GetMeshes(1, itself), 1);
    EXPECT_EQ(itself[0], mesh_object->Geometry());
    ON_SimpleArray<const ON_Mesh*> none;
    EXPECT_EQ(doc->AddCurveObject(rhino_test::Line(0))->GetMeshes(1, none), 0);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 2);
}

// RhinoGetRenderMeshes: the GetMeshes(1) caches under it, made only when allowed, stale ones not
// answered, an instance's part in model coordinates, and place-holders when all objects are asked for.
TEST_F(RhinoBrep, RenderMeshesOfObjectsComeFromTheCachesAndAreMadeOnlyWhenAllowed) {
    const ON_NurbsSurface patch = Patch(0);
    const ON_Xform shift = ON_Xform::Translation(ON_3dVector(3, -1, 5));
    ON_SimpleArray<const ON_Geometry*> parts;
    parts.Append(&patch);
    ON_Mesh triangle;
    triangle.m_V.Append(ON_3fPoint(0, 0, 0));
    triangle.m_V.Append(ON_3fPoint(1, 0, 0));
    triangle.m_V.Append(ON_3fPoint(0, 1, 0));
    ON_MeshFace face;
    face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = face.vi[3] = 2;
    triangle.m_F.Append(face);
    CRhinoObject* gone = doc->AddSurfaceObject(Patch(1));
    ASSERT_TRUE(gone);
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(gone)));
    const CRhinoObject* list[] = {doc->AddSurfaceObject(patch),
                                  doc->AddExtrusionObject(Can()),
                                  doc->AddCurveObject(rhino_test::Line(0)),
                                  doc->AddMeshObject(triangle),
                                  doc->AddInstanceObject(parts, shift),
                                  nullptr,
                                  gone};
    ON_SimpleArray<const CRhinoObject*> objects;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list[i]) << i;
    for (const CRhinoObject* object : list) objects.Append(object);

    // Not allowed to make any: only the mesh object answers, and no mesher runs.
    const int before = CRhinoObject::RenderMeshBuildCount();
    ON_ClassArray<CRhinoObjectMesh> cached;
    EXPECT_EQ(RhinoGetRenderMeshes(objects, cached, false, false), 1);
    ASSERT_EQ(cached.Count(), 1);
    EXPECT_EQ(cached[0].m_parent_object, list[3]);
    EXPECT_EQ(cached[0].m_mesh, list[3]->Geometry());
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before);

    // Allowed, all objects: per object its meshes in order, or one empty entry.
    struct Expect {
        int object;
        bool mesh;
    };
    const Expect expect[] = {{0, true}, {1, true}, {1, true},  {1, true}, {2, false},
                             {3, true}, {4, true}, {5, false}, {6, false}};
    ON_ClassArray<CRhinoObjectMesh> all;
    EXPECT_EQ(RhinoGetRenderMeshes(objects, all, true, true), 6);
    ASSERT_EQ(all.Count(), 9);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 3);  // the patch, the can, the instance's part
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].m_parent_object, list[expect[i].object]);
        EXPECT_EQ(all[i].m_mesh != nullptr, expect[i].mesh);
        EXPECT_TRUE(all[i].m_xform.IsIdentity());
    }
    // The can's meshes lie on the can: radius 1, height 0..2, the side at radius 1.
    for (int i = 1; i <= 3; ++i)
        for (int v = 0; v < all[i].m_mesh->m_V.Count(); ++v) {
            const ON_3fPoint p = all[i].m_mesh->m_V[v];
            EXPECT_LE(std::hypot(p.x, p.y), 1.0 + 1e-5);
            EXPECT_TRUE(p.z > -1e-5 && p.z < 2 + 1e-5) << p.z;
        }
    // The instance's part is the patch meshed alike, moved by the shift.
    const ON_Mesh& plain = *all[0].m_mesh;
    const ON_Mesh& part = *all[6].m_mesh;
    ASSERT_EQ(part.m_V.Count(), plain.m_V.Count());
    for (int v = 0; v < part.m_V.Count(); ++v) {
        const ON_3dPoint placed(part.m_V[v]);
        EXPECT_NEAR((placed - (ON_3dPoint(plain.m_V[v]) + ON_3dVector(3, -1, 5))).Length(), 0.0, 1e-5);
    }

    const int can_faces = all[1].m_mesh->FaceCount();

    // Cached now: the same meshes without the mesher, whether or not making is allowed.
    ON_ClassArray<CRhinoObjectMesh> again;
    EXPECT_EQ(RhinoGetRenderMeshes(objects, again, false, false), 6);
    ASSERT_EQ(again.Count(), 6);
    for (int i = 0, k = 0; i < 9; ++i)
        if (all[i].m_mesh) EXPECT_EQ(again[k++].m_mesh, all[i].m_mesh) << i;
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 3);

    // New parameters make the caches stale: not answered unless making is allowed, then made finer.
    doc->Properties().SetRenderMeshParameters(ON_MeshParameters::QualityRenderMesh);
    ON_ClassArray<CRhinoObjectMesh> stale;
    EXPECT_EQ(RhinoGetRenderMeshes(objects, stale, false, false), 1);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 3);
    ON_ClassArray<CRhinoObjectMesh> remade;
    EXPECT_EQ(RhinoGetRenderMeshes(objects, remade, true, false), 6);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before + 6);
    ASSERT_EQ(remade.Count(), 6);
    EXPECT_EQ(remade[1].m_parent_object, list[1]);
    EXPECT_GT(remade[1].m_mesh->FaceCount(), can_faces);
}

namespace {

// The plate z = 0 spanning [0, 4]^2 whose face keeps [0, 2]^2 less the disc of radius 0.5 about
// (1, 1): the trimmed region's planar distance in closed form (the disc lies inside the square, so a
// point outside the square has its nearest point on the square's border).
double PlanarDistanceToHoledSquare(double x, double y) {
    const double r = std::hypot(x - 1.0, y - 1.0);
    const bool inSquare = x >= 0.0 && x <= 2.0 && y >= 0.0 && y <= 2.0;
    if (inSquare) return r < 0.5 ? 0.5 - r : 0.0;
    const double dx = std::max({0.0, -x, x - 2.0}), dy = std::max({0.0, -y, y - 2.0});
    return std::hypot(dx, dy);
}

}  // namespace

TEST(RhinoBrepClosestPoint, TrimmedFaceAgainstTheClosedFormAndUntrimmedFacesAsSurfaces) {
    ON_NurbsSurface plate(3, false, 2, 2, 2, 2);
    (void)plate.MakeClampedUniformKnotVector(0, 1.0);
    (void)plate.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plate.SetCV(i, j, ON_3dPoint(4.0 * i, 4.0 * j, 0.0));
    const std::unique_ptr<ON_Brep> holed = on_mesh_fixtures::FaceWithLoops(
        plate, {on_mesh_fixtures::Rectangle2d(0, 0, 0.5, 0.5), {on_mesh_fixtures::Circle2d(0.25, 0.25, 0.125, true)}});
    ASSERT_TRUE(holed);  // its edges are polylines through the trims, off them by the chord error
    // Seeded points around and above the plate; the hole's border is a 64-gon (chord error 6e-4).
    unsigned seed = 12345u;
    auto next = [&seed](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (seed >> 8) / double(1u << 24);
    };
    for (int k = 0; k < 300; ++k) {
        const ON_3dPoint p(next(-1.5, 5.0), next(-1.5, 5.0), next(-1.0, 1.0));
        ON_3dPoint q;
        int face = -1;
        ASSERT_TRUE(RhinoBrepClosestPoint(*holed, p, q, &face)) << k;
        EXPECT_EQ(face, 0);
        const double exact = std::hypot(p.z, PlanarDistanceToHoledSquare(p.x, p.y));
        EXPECT_NEAR(p.DistanceTo(q), exact, 1e-3) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(q.z, 0.0, 1e-9);
        EXPECT_LE(PlanarDistanceToHoledSquare(q.x, q.y), 1e-3) << "on the kept region";
    }
    // A point over the trimmed-away part of the surface: the square's corner, not the surface below.
    ON_3dPoint q;
    ASSERT_TRUE(RhinoBrepClosestPoint(*holed, ON_3dPoint(3, 3, 1), q));
    EXPECT_NEAR(q.DistanceTo(ON_3dPoint(2, 2, 0)), 0.0, 1e-9);
    // Two untrimmed faces: the nearer face answers, the earlier of two equally near.
    ON_NurbsSurface raised = plate;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)raised.SetCV(i, j, ON_3dPoint(4.0 * i, 4.0 * j, 2.0));
    ON_Brep two;
    (void)on_mesh_fixtures::AddFaceWithLoops(&two, plate, {on_mesh_fixtures::Rectangle2d(0, 0, 1, 1)});
    (void)on_mesh_fixtures::AddFaceWithLoops(&two, raised, {on_mesh_fixtures::Rectangle2d(0, 0, 1, 1)});
    int face = -1;
    ASSERT_TRUE(RhinoBrepClosestPoint(two, ON_3dPoint(1, 1, 1.5), q, &face));
    EXPECT_EQ(face, 1);
    EXPECT_NEAR(q.DistanceTo(ON_3dPoint(1, 1, 2)), 0.0, 1e-9);
    ASSERT_TRUE(RhinoBrepClosestPoint(two, ON_3dPoint(1, 1, 1.0), q, &face));
    EXPECT_EQ(face, 0);
    EXPECT_FALSE(RhinoBrepClosestPoint(ON_Brep(), ON_3dPoint(0, 0, 0), q));
}
