// The wrapper factories: which wrapper kind stands for which host object, object type and component,
// extrusions and block instances, free geometry, and the brep forms that components live in.
#include <functional>

#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

namespace {

constexpr unsigned kEdge = ON::edge_filter;
constexpr unsigned kPoly = ON::polysrf_filter;
const ON_COMPONENT_INDEX kEdge0(ON_COMPONENT_INDEX::brep_edge, 0);
const ON_COMPONENT_INDEX kFace1(ON_COMPONENT_INDEX::brep_face, 1);
const ON_COMPONENT_INDEX kFace99(ON_COMPONENT_INDEX::brep_face, 99);

struct Cell {
    const char* object;
    unsigned type;
    const ON_COMPONENT_INDEX* component;
    const char* wrapper;  // "" for none
    int kind;
};

}  // namespace

TEST_F(WrapperTest, FactoryTableOfObjectKindsAndTypes) {
    const ON_NurbsCurve cubic = Cubic();
    const ON_Mesh mesh = QuadMesh();
    std::map<std::string, CRhinoObject*> objects = {
        {"curve", doc->AddCurveObject(cubic)},
        {"single-face brep", AddSingleFaceBrep()},
        {"polysurface", AddPolysurface()},
        {"mesh", doc->AddMeshObject(mesh)},
        {"uncapped extrusion", doc->AddExtrusionObject(Extrusion(false))},
        {"capped extrusion", doc->AddExtrusionObject(Extrusion(true))},
        {"point", doc->AddPointObject(ON_3dPoint(1, 2, 3))},
    };
    for (const auto& [name, o] : objects) ASSERT_NE(o, nullptr) << name;
    const char* C = "KAM_Rhino_Curve_Object";
    const char* S = "KAM_Rhino_Surface_Object";
    const char* B = "KAM_Rhino_Brep_Object";
    const char* M = "KAM_Rhino_Mesh_Object";
    const char* P = "KAM_Rhino_Point_Object";
    const Cell table[] = {
        {"curve", 0, nullptr, C, 2},
        {"curve", 1, nullptr, "", 0},
        {"curve", 4, nullptr, C, 2},
        {"curve", 8, nullptr, "", 0},
        {"curve", 16, nullptr, "", 0},
        {"curve", kPoly, nullptr, "", 0},
        {"curve", kEdge, &kEdge0, "", 0},
        {"curve", 2, nullptr, "", 0},
        {"single-face brep", 0, nullptr, S, 6},
        {"single-face brep", 1, nullptr, "", 0},
        {"single-face brep", 4, nullptr, "", 0},
        {"single-face brep", 8, nullptr, S, 6},
        {"single-face brep", 16, nullptr, B, 7},
        {"single-face brep", kPoly, nullptr, B, 7},
        {"single-face brep", kEdge, &kEdge0, C, 4},
        {"polysurface", 0, nullptr, B, 7},
        {"polysurface", 8, nullptr, "", 0},
        {"polysurface", 8, &kFace1, S, 6},
        {"polysurface", 8, &kFace99, "", 0},
        {"polysurface", 16, nullptr, B, 7},
        {"polysurface", kPoly, nullptr, B, 7},
        {"polysurface", kEdge, &kEdge0, C, 4},
        {"polysurface", 2, nullptr, "", 0},
        {"mesh", 0, nullptr, M, 5},
        {"mesh", 32, nullptr, M, 5},
        {"mesh", 8, nullptr, "", 0},
        {"mesh", 4, nullptr, "", 0},
        {"uncapped extrusion", 0, nullptr, S, 6},
        {"uncapped extrusion", kEdge, &kEdge0, C, 4},
        {"uncapped extrusion", 32, &kEdge0, "", 0},
        {"capped extrusion", 0, nullptr, B, 7},
        {"capped extrusion", 8, &kFace1, S, 6},
        {"capped extrusion", kEdge, &kEdge0, C, 4},
        {"capped extrusion", 32, &kEdge0, "", 0},
        {"point", 0, nullptr, P, 1},
        {"point", 1, nullptr, P, 1},
        {"point", 4, nullptr, "", 0},
    };
    for (const Cell& c : table) {
        SCOPED_TRACE(std::string(c.object) + " type " + std::to_string(c.type) +
                     (c.component ? " with component" : ""));
        CRhinoObject* host = objects[c.object];
        const KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapper(host, nullptr, nullptr, c.type, c.component, false);
        EXPECT_EQ(ClassOf(w), c.wrapper);
        if (!w) continue;
        EXPECT_EQ(w->GetFeatureKind(), c.kind);
        EXPECT_EQ(w->GetSerialNumber(), host->RuntimeSerialNumber());
        ASSERT_NE(w->GetONGeometry(), nullptr);
        // What the wrapper reads lies where the host object is (caps lie on planes larger than they are).
        if (std::string(c.object) == "capped extrusion") continue;
        ON_BoundingBox box = w->GetONGeometry()->BoundingBox();
        const ON_BoundingBox hostBox = host->BoundingBox();
        EXPECT_TRUE(hostBox.IsValid());
        box.Union(hostBox);
        EXPECT_LE(Distance(box.m_min, hostBox.m_min) + Distance(box.m_max, hostBox.m_max), 1e-9);
        if (c.component) {
            unsigned int type = 0;
            ON_COMPONENT_INDEX ci;
            w->GetComponentIndex(type, ci);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(ci, *c.component);
        }
    }
}

TEST_F(WrapperTest, ComponentGeometryOfEdgesAndFacesIsTheHostBrepsOwn) {
    CRhinoObject* poly = AddPolysurface();
    const ON_Brep* brep = CRhinoObjRef(poly).Brep();
    ASSERT_NE(brep, nullptr);
    for (int e = 0; e < brep->m_E.Count(); ++e) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, e);
        const KAM_Rhino_Object_ptr w = Wrap(poly, kEdge, &ci);
        ASSERT_TRUE(w) << e;
        EXPECT_EQ(w->GetONBrepEdge(), brep->Edge(e));
        EXPECT_EQ(w->GetKindMask(), KAM_DocElement::kMaskEdge);
    }
    KAM_FeatureList faces;
    const KAM_Rhino_Object_ptr whole = Wrap(poly);
    GetFaceFeatures(*whole, faces);
    ASSERT_EQ(faces.GetCount(), 3);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(KAM_Rhino_Object_ptr(faces[f])->GetONBrepFace(), brep->Face(f));
}

TEST_F(WrapperTest, FreeGeometryWrappersByClass) {
    struct Row {
        std::function<ON_Geometry*()> make;
        const char* wrapper;
    };
    const Row rows[] = {
        {[] { return new ON_NurbsCurve(Cubic()); }, "KAM_Rhino_Curve_Object"},
        {[] { return Dome(1, 1).release(); }, "KAM_Rhino_Surface_Object"},
        {[] { return ON_BrepFromSurface(*Dome(1, 1)); }, "KAM_Rhino_Brep_Object"},
        {[] { return new ON_Mesh(QuadMesh()); }, "KAM_Rhino_Mesh_Object"},
        {[] { return new ON_Point(ON_3dPoint(4, 5, 6)); }, "KAM_Rhino_Point_Object"},
    };
    for (const Row& r : rows) {
        ON_Geometry* g = r.make();
        const ON_BoundingBox box = g->BoundingBox();
        const KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(g);
        ASSERT_EQ(ClassOf(w), r.wrapper);
        EXPECT_EQ(w->GetHostObject(), nullptr);
        ON_BoundingBox b;
        w->GetHostBoundingBox(b);
        EXPECT_LE(Distance(b.m_min, box.m_min) + Distance(b.m_max, box.m_max), 1e-12) << r.wrapper;
    }
    // A class with no wrapper leaves the geometry with the caller.
    ON_BrepLoop loop;
    EXPECT_FALSE(CreateRhinoObjectFromONGeometry(&loop));
    EXPECT_FALSE(CreateRhinoObjectFromONGeometry(nullptr));
}

TEST_F(WrapperTest, ComponentOfFreeGeometryOutlivesItsSource) {
    // The face and the edge of a surface the caller frees at once: the brep form they live in stays
    // with the wrapper (AddressSanitizer would see a read of freed memory otherwise).
    const ON_COMPONENT_INDEX face(ON_COMPONENT_INDEX::brep_face, 0);
    const ON_COMPONENT_INDEX edge(ON_COMPONENT_INDEX::brep_edge, 2);
    KAM_Rhino_Object_ptr faceWrapper, edgeWrapper;
    ON_3dPoint expectedMid;
    {
        std::unique_ptr<ON_NurbsSurface> surface = Dome(2, 2);
        faceWrapper = CreateRhinoObjectWrapper(nullptr, nullptr, surface.get(), ON::surface_object, &face, false);
        edgeWrapper = CreateRhinoObjectWrapper(nullptr, nullptr, surface.get(), kEdge, &edge, false);
        std::unique_ptr<ON_Brep> form(surface->BrepForm());
        const ON_BrepEdge* e = form->Edge(2);
        expectedMid = e->PointAt(e->Domain().ParameterAt(0.5));
    }
    ASSERT_TRUE(faceWrapper);
    ASSERT_TRUE(edgeWrapper);
    const ON_BrepFace* f = faceWrapper->GetONBrepFace();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Brep(), faceWrapper->GetComponentSource());
    const ON_3dPoint p = f->PointAt(1.0, 1.0);
    EXPECT_LE(Distance(p, Dome(2, 2)->PointAt(1.0, 1.0)), 1e-12);
    const ON_BrepEdge* e = edgeWrapper->GetONBrepEdge();
    ASSERT_NE(e, nullptr);
    EXPECT_LE(Distance(e->PointAt(e->Domain().ParameterAt(0.5)), expectedMid), 1e-12);
    // Edge wrappers of a free surface keep the surface wrapper, whose brep their edges live in, and
    // stay valid across later requests.
    KAM_Rhino_Curve_ObjectList edges;
    {
        const KAM_Rhino_Surface_Object_ptr free(CreateRhinoObjectFromONGeometry(Dome(2, 2).release()));
        free->GetCurveObjects(edges);
        free->GetCurveObjects(edges);
    }
    ASSERT_EQ(edges.GetCount(), 8);
    const std::unique_ptr<ON_Brep> reference(Dome(2, 2)->BrepForm());
    for (int i = 0; i < 4; ++i) {
        const ON_BrepEdge* a = edges[i]->GetONBrepEdge();
        const ON_BrepEdge* b = edges[i + 4]->GetONBrepEdge();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a, b) << "the same brep serves both requests";
        EXPECT_LE(Distance(a->PointAtStart(), reference->Edge(i)->PointAtStart()), 1e-12);
    }
    // Geometry without a brep form is its own component; an edge of it is none.
    ON_Point point(ON_3dPoint(1, 1, 1));
    ON_Brep* made = nullptr;
    EXPECT_EQ(GetComponentOfGeometry(&point, ON::surface_object, face, made), &point);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(GetComponentOfGeometry(&point, kEdge, edge, made), nullptr);
}

TEST_F(WrapperTest, BlockPartsAreWrappedWithTheirIndices) {
    const ON_NurbsCurve a = Cubic(0), c = Cubic(2);
    const ON_PolylineCurve b = Polyline();
    ON_SimpleArray<const ON_Geometry*> parts;
    parts.Append(&a);
    parts.Append(&b);
    parts.Append(&c);
    CRhinoInstanceObject* block = doc->AddInstanceObject(parts, ON_Xform::Translation(ON_3dVector(0, 0, 5)));
    ASSERT_NE(block, nullptr);
    KAM_FeatureList list;
    ExpandInstanceObject(doc->AddCurveObject(a), list, nullptr);
    EXPECT_EQ(list.GetCount(), 0) << "not a block";
    ExpandInstanceObject(block, list, nullptr);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const KAM_Rhino_Object_ptr w(list[i]);
        EXPECT_EQ(ClassOf(w), "KAM_Rhino_Curve_Object");
        EXPECT_TRUE(w->IsInstancePart());
        EXPECT_EQ(w->GetComponentIndexValue(), i);
        EXPECT_EQ(w->GetHostObject(), block);
        EXPECT_EQ(w->GetONGeometry(), block->SubObject(i)->Geometry()) << "the part's own geometry, not a copy";
    }
    EXPECT_EQ(KAM_Rhino_Object_ptr(list[1])->GetFeatureKind(), KAM_FeatureObj::kFeaturePolylineCurve);
    // A pick of one part; the part wrapper by index and type.
    CRhinoObjRef pick(block);
    pick.SetComponent(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::idef_part, 2), ON::curve_object);
    KAM_FeatureList one;
    ExpandInstanceObject(block, one, &pick);
    ASSERT_EQ(one.GetCount(), 1);
    EXPECT_EQ(one[0]->GetComponentIndexValue(), 2);
    const ON_COMPONENT_INDEX part2(ON_COMPONENT_INDEX::idef_part, 2), part3(ON_COMPONENT_INDEX::idef_part, 3);
    EXPECT_TRUE(CreateInstancePartWrapper(block, ON::curve_object, part2));
    EXPECT_FALSE(CreateInstancePartWrapper(block, ON::surface_object, part2)) << "type differs";
    EXPECT_FALSE(CreateInstancePartWrapper(block, ON::curve_object, part3)) << "beyond the parts";
    EXPECT_EQ(GetInstancePartGeometry(block, part3), nullptr);
    // The parts live with the instance: deleting it keeps them readable while undo may bring it
    // back, and the wrappers are released before the document closes.
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(block), true, true));
    const ON_Curve* part = KAM_Rhino_Object_ptr(list[2])->GetONCurve();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->PointAtStart(), ON_3dPoint(0, 0, 7));
}

TEST_F(WrapperTest, PointsOnObjectsFollowTheirHosts) {
    const ON_NurbsCurve cubic = Cubic();
    CRhinoObject* curve = doc->AddCurveObject(cubic);
    const KAM_Rhino_Point_Object_ptr p = MakePointWrapper(curve, 0.25);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetLocation(), cubic.PointAt(0.25));
    EXPECT_EQ(p->GetObjectType(), ON::point_object);
    // The curve edited: the point follows the new object.
    ON_NurbsCurve moved = Cubic(1.0);
    CRhinoObject* edited = doc->ReplaceObject(CRhinoObjRef(curve), moved);
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(p->SetHostObject(edited));
    EXPECT_EQ(p->GetLocation(), moved.PointAt(0.25));
    // A host without a curve keeps the last location; no point geometry is made.
    const KAM_Rhino_Point_Object_ptr onMesh = MakePointWrapper(doc->AddMeshObject(QuadMesh()), 0.25);
    EXPECT_EQ(ON_Point::Cast(onMesh->GetONGeometry()), nullptr);
    EXPECT_FALSE(onMesh->RefreshGeometry());
    // On a surface by (u, v) and on an edge by t.
    CRhinoObject* dome = AddDome();
    const KAM_Rhino_Point_Object_ptr onSurface = MakePointWrapper(dome, 1.0, 2.0);
    EXPECT_LE(Distance(onSurface->GetLocation(), Dome(2, 2)->PointAt(1.0, 2.0)), 1e-12);
    const ON_Brep* form = dome->Brep();
    const ON_BrepEdge* e1 = form->Edge(1);
    const double t = e1->Domain().ParameterAt(0.3);
    const KAM_Rhino_Point_Object_ptr onEdge =
        MakePointWrapper(dome, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 1), t);
    EXPECT_LE(Distance(onEdge->GetLocation(), e1->PointAt(t)), 1e-12);
    // Re-targeting copies the placement onto another geometry.
    const KAM_Rhino_Point_Object_ptr like = MakePointWrapperLike(edited, &cubic, *p);
    EXPECT_EQ(like->GetLocation(), cubic.PointAt(0.25));
    // Same host point, locations a bit apart: not the same object.
    CRhinoObject* hostPoint = doc->AddPointObject(ON_3dPoint(1, 1, 1));
    KAM_Rhino_Point_Object_ptr a(Wrap(hostPoint)), b(Wrap(hostPoint));
    EXPECT_TRUE(a->IsSameObject(*b));
    b->SetLocation(ON_3dPoint(1, 1, std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(a->IsSameObject(*b));
    EXPECT_TRUE(a->IsSameHostObject(*b));
}
