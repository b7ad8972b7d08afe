// Brep and extrusion objects in the document, and references to their faces and edges.
#include <memory>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "rhino_test_fixture.h"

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
    EXPECT_EQ(doc->AddSurfaceObject(Can()), nullptr);   // extrusions make objects of their own
    CRhinoObject* object = doc->AddExtrusionObject(Can());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ObjectType(), ON::extrusion_object);
    EXPECT_TRUE(CRhinoExtrusionObject::Cast(object));
    const CRhinoObjRef ref(object);
    const ON_Brep* form = ref.Brep();
    ASSERT_TRUE(form);
    EXPECT_EQ(form, CRhinoObjRef(object).Brep());   // the cached one, each time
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
    const std::string a = std::to_string(patch->RuntimeSerialNumber()), b = std::to_string(fresh->RuntimeSerialNumber());
    EXPECT_EQ(watcher.Take(), (std::vector<std::string>{"undo 1 #1", "replace " + a + " " + b, "delete " + a, "add " + b,
                                                         "undo 2 #1"}));
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->LookupObject(id), patch);
    // A brep that is not valid is refused.
    ON_Brep broken(*solid);
    broken.m_F[0].m_si = 7;
    EXPECT_EQ(doc->ReplaceObject(CRhinoObjRef(patch), broken), nullptr);
    EXPECT_EQ(doc->AddBrepObject(broken), nullptr);
}

}  // namespace
