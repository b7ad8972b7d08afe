// Kernel geometry of wrappers through the feature converter, wrappers of kernel geometry, free
// copies, typed host geometry of features and strips.
#include "kernel/base/mesh_adapter.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/face.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

TEST_F(WrapperTest, KernelGeometryByKind) {
    const ON_NurbsCurve cubic = Cubic();
    const ON_ArcCurve arc = Arc();
    struct Row {
        const char* name;
        CRhinoObject* host;
        const char* exact;   // GetFeatureGeometry3d
        const char* kernel;  // GetKernelGeometry, "" for none
    };
    const Row rows[] = {
        {"nurbs curve", doc->AddCurveObject(cubic), "KAM_NurbsCurve3d", "KAM_NurbsCurve3d"},
        {"arc", doc->AddCurveObject(arc), "KAM_Ellipse3d", "KAM_NurbsCurve3d"},
        {"surface", AddDome(), "KAM_NurbsSurface", "KAM_NurbsSurface"},
        {"untrimmed single face", AddSingleFaceBrep(), "KAM_NurbsSurface", "KAM_NurbsSurface"},
        // A trimmed face waits for the face conversion: none rather than a surface without trims.
        {"trimmed face", doc->AddBrepObject(*HoledFace(*Dome(2, 2))), "", ""},
        {"mesh", doc->AddMeshObject(QuadMesh()), "KAM_ON_MeshAdapter", ""},
        {"point", doc->AddPointObject(ON_3dPoint(1, 2, 3)), "KAM_Vertex3d", "KAM_Vertex3d"},
        {"polysurface", AddPolysurface(), "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const KAM_FeatureObj_ptr f(Wrap(r.host));
        ASSERT_TRUE(f);
        EXPECT_EQ(ClassOf(GetFeatureGeometry3d(f)), r.exact);
        EXPECT_EQ(ClassOf(f->GetKernelGeometry()), r.kernel);
    }
    // The exact ellipse and the NURBS form both lie on the arc, at the host's parameters.
    const KAM_FeatureObj_ptr a(Wrap(doc->AddCurveObject(arc)));
    const KAM_Ellipse3d_ptr e = GetFeatureEllipse(a);
    const KAM_NurbsCurve3d_ptr n = GetFeatureNurbsCurve3d(a);
    ASSERT_TRUE(e);
    ASSERT_TRUE(n);
    const ON_Interval d = arc.Domain();
    for (int i = 0; i <= 8; ++i) {
        const double t = d.ParameterAt(i / 8.0);
        const KAM_Point3d p = e->PointAt(t, 0);
        EXPECT_LE(Distance(ON_3dPoint(p.x, p.y, p.z), arc.PointAt(t)), 1e-12);
        const KAM_Point3d q = n->PointAt(n->Domain().Min() + (n->Domain().Max() - n->Domain().Min()) * i / 8.0, 0);
        EXPECT_LE(std::fabs(Distance(ON_3dPoint(q.x, q.y, q.z), ON_3dPoint(1, 2, 0)) - 2.0), 1e-12) << "on the circle";
    }
    // A surface's kernel form agrees with the host surface.
    const KAM_NurbsSurface_ptr s = GetFeatureNurbsSurface(KAM_FeatureObj_ptr(Wrap(AddDome())));
    ASSERT_TRUE(s);
    const std::unique_ptr<ON_NurbsSurface> dome = Dome(2, 2);
    for (double u : {0.0, 0.7, 2.9, 4.0})
        for (double v : {0.0, 1.1, 3.0}) {
            const KAM_Point3d p = s->PointAt(u, v, 0, 0);
            EXPECT_LE(Distance(ON_3dPoint(p.x, p.y, p.z), dome->PointAt(u, v)), 1e-12);
        }
    // Converter answers by kind.
    EXPECT_EQ(GetFeatureConverter()->GetPoint(a), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(GetFeatureConverter()->GetPoint(KAM_FeatureObj_ptr(MakePointWrapper(ON_3dPoint(4, 5, 6)))),
              ON_3dPoint(4, 5, 6));
    const KAM_MeshAdapter_ptr adapter = GetFeatureMeshAdapter(KAM_FeatureObj_ptr(Wrap(doc->AddMeshObject(QuadMesh()))));
    EXPECT_TRUE(adapter);
}

TEST_F(WrapperTest, StripsAndCollections) {
    const KAM_FeatureList features = [&] {
        KAM_FeatureList l;
        l.Append(KAM_FeatureObj_ptr(MakePointWrapper(ON_3dPoint(0, 0, 0))));
        l.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic()))));
        l.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Arc()))));
        l.Append(KAM_FeatureObj_ptr(Wrap(doc->AddMeshObject(QuadMesh()))));
        return l;
    }();
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(features, strips);
    ASSERT_EQ(strips.GetCount(), 2);
    for (const KAM_Strip_ptr& s : strips) {
        EXPECT_TRUE(s->IsKindOf("KAM_CurveStrip"));
        EXPECT_EQ(s->Order(), 0);
    }
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    CollectFeatureCurves(features, curves);
    EXPECT_EQ(curves.GetCount(), 2);
    KAM_Geometry3dList all;
    CollectFeatureGeometries(features, all, false);
    EXPECT_EQ(all.GetCount(), 3) << "point and two curves; the mesh has no kernel geometry";
    CollectFeatureExactGeometries(features, all);
    ASSERT_EQ(all.GetCount(), 4);
    EXPECT_STREQ(all[2]->GetClassName(), "KAM_Ellipse3d");
    EXPECT_STREQ(all[3]->GetClassName(), "KAM_ON_MeshAdapter");
}

TEST_F(WrapperTest, WrappersOfKernelGeometry) {
    // Kinds with a host counterpart make free wrappers of new host geometry.
    const KAM_Geometry_ptr curve = GetRhinoObjectKernelGeometry(*Wrap(doc->AddCurveObject(Cubic(3))));
    const KAM_Rhino_Object_ptr c = CreateRhinoObjectFromGeometry(curve);
    ASSERT_EQ(ClassOf(c), "KAM_Rhino_Curve_Object");
    EXPECT_EQ(c->GetHostObject(), nullptr);
    EXPECT_EQ(c->GetONCurve()->PointAtStart(), ON_3dPoint(0, 0, 3));
    const KAM_Rhino_Object_ptr p = CreateRhinoObjectFromGeometry(KAM_Geometry_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 2, 3))));
    ASSERT_EQ(ClassOf(p), "KAM_Rhino_Point_Object");
    EXPECT_EQ(KAM_Rhino_Point_Object_ptr(p)->GetLocation(), ON_3dPoint(1, 2, 3));
    // No host counterpart, or an invalid geometry: empty.
    EXPECT_FALSE(CreateRhinoObjectFromGeometry(KAM_Geometry_ptr::Adopt(new KAM_Face)));
    EXPECT_FALSE(CreateRhinoObjectFromGeometry(KAM_Geometry_ptr::Adopt(new KAM_NurbsCurve3d)));
    EXPECT_FALSE(CreateRhinoObjectFromGeometry(KAM_Geometry_ptr()));

    // A NURBS surface modelled on a trimmed single-face reference keeps the reference's trims.
    const std::unique_ptr<ON_NurbsSurface> dome = Dome(2, 2);
    std::unique_ptr<ON_Brep> holed = HoledFace(*dome);
    CRhinoObject* reference = doc->AddBrepObject(*holed);
    ASSERT_NE(reference, nullptr);
    const std::unique_ptr<ON_NurbsSurface> higher = Dome(2, 2, 4.0, 3.0, 2.0);
    const KAM_Geometry_ptr k = GetRhinoObjectKernelGeometry(*CreateRhinoObjectFromONGeometry(higher->Duplicate()));
    ASSERT_TRUE(k);
    for (bool free : {false, true}) {
        SCOPED_TRACE(free ? "free" : "bound to the reference");
        const KAM_Rhino_Object_ptr w = CreateRhinoObjectFromGeometryLike(Wrap(reference, ON::surface_object), k, free);
        ASSERT_TRUE(w);
        const ON_BrepFace* face = w->GetONBrepFace();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->Brep()->m_L.Count(), 2) << "outer loop and hole";
        EXPECT_LE(Distance(face->SurfaceOf()->PointAt(1, 1), higher->PointAt(1, 1)), 1e-12);
        EXPECT_EQ(w->GetHostObject(), free ? nullptr : reference);
        EXPECT_NE(face->Brep(), CRhinoObjRef(reference).Brep());
    }
    // Modelled on an edge: the edge of the new surface with the reference's index, on free geometry.
    CRhinoObject* surface = AddDome();
    const ON_COMPONENT_INDEX e2(ON_COMPONENT_INDEX::brep_edge, 2);
    const KAM_Rhino_Object_ptr edge = CreateRhinoObjectFromGeometryLike(Wrap(surface, ON::edge_filter, &e2), k, false);
    ASSERT_EQ(ClassOf(edge), "KAM_Rhino_Curve_Object");
    EXPECT_EQ(edge->GetHostObject(), nullptr);
    unsigned int type = 0;
    ON_COMPONENT_INDEX ci;
    edge->GetComponentIndex(type, ci);
    EXPECT_EQ(type, ON::edge_filter);
    EXPECT_EQ(ci, e2);
    const ON_BrepEdge* ne = edge->GetONBrepEdge();
    ASSERT_NE(ne, nullptr);
    const ON_BrepEdge* oe = surface->Brep()->Edge(2);
    // The same side of the new surface: its ends where the old edge's trim ends lie, in either order.
    const ON_3dPoint t0 = oe->Trim(0)->PointAtStart(), t1 = oe->Trim(0)->PointAtEnd();
    const ON_3dPoint a = higher->PointAt(t0.x, t0.y), b = higher->PointAt(t1.x, t1.y);
    EXPECT_LE(std::min(Distance(ne->PointAtStart(), a) + Distance(ne->PointAtEnd(), b),
                       Distance(ne->PointAtStart(), b) + Distance(ne->PointAtEnd(), a)),
              1e-9);
}

TEST_F(WrapperTest, FreeCopiesAndTypedGeometry) {
    CRhinoObject* poly = AddPolysurface();
    const ON_COMPONENT_INDEX face1(ON_COMPONENT_INDEX::brep_face, 1);
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic()))));
    list.Append(KAM_FeatureObj_ptr(Wrap(AddSingleFaceBrep())));
    list.Append(KAM_FeatureObj_ptr(Wrap(poly, ON::surface_object, &face1)));
    list.Append(KAM_FeatureObj_ptr(KAM_Rhino_Object_ptr::Adopt(new KAM_Rhino_Object)));
    const KAM_FeatureList copies = CopyFeaturesAsFreeGeometry(list);
    ASSERT_EQ(copies.GetCount(), 4);
    EXPECT_EQ(ClassOf(copies[0]), "KAM_Rhino_Curve_Object");
    EXPECT_EQ(ClassOf(copies[1]), "KAM_Rhino_Surface_Object");
    EXPECT_EQ(ClassOf(copies[2]), "KAM_Rhino_Surface_Object");
    EXPECT_FALSE(copies[3]) << "nothing to copy";
    for (int i = 0; i < 3; ++i) {
        const KAM_Rhino_Object_ptr c(copies[i]);
        EXPECT_EQ(c->GetHostObject(), nullptr);
        const ON_BoundingBox a = KAM_Rhino_Object_ptr(list[i])->GetONGeometry()->BoundingBox();
        const ON_BoundingBox b = c->GetONGeometry()->BoundingBox();
        EXPECT_LE(Distance(a.m_min, b.m_min) + Distance(a.m_max, b.m_max), 1e-9) << i;
    }
    // The face of the polysurface copy is face 1 of a free copy of the whole brep.
    EXPECT_EQ(KAM_Rhino_Object_ptr(copies[2])->GetONBrepFace()->Brep()->m_F.Count(), 3);
    // Typed geometry.
    EXPECT_NE(GetFeatureONCurve(list[0]), nullptr);
    EXPECT_EQ(GetFeatureONCurve(list[1]), nullptr);
    EXPECT_NE(GetFeatureONBrepFace(list[2]), nullptr);
    EXPECT_EQ(GetFeatureONBrep(list[2]), poly->Brep());
    EXPECT_EQ(GetFeatureONBrep(KAM_FeatureObj_ptr(Wrap(poly))), poly->Brep());
    // The owner of an edge, twice for two edges of one surface.
    CRhinoObject* dome = AddDome();
    const ON_COMPONENT_INDEX e0(ON_COMPONENT_INDEX::brep_edge, 0), e1(ON_COMPONENT_INDEX::brep_edge, 1);
    KAM_FeatureList edges, owners;
    edges.Append(KAM_FeatureObj_ptr(Wrap(dome, ON::edge_filter, &e0)));
    edges.Append(KAM_FeatureObj_ptr(Wrap(dome, ON::edge_filter, &e1)));
    GetFeatureConverter()->GetEdgeOwnerFeatures(edges, owners);
    ASSERT_EQ(owners.GetCount(), 2);
    for (const KAM_FeatureObj_ptr& o : owners) EXPECT_EQ(KAM_Rhino_Object_ptr(o)->GetHostObject(), dome);
    int side = 7;
    bool reversed = true;
    const KAM_Surface_ptr s = GetEdgeSurface(edges[0], side, reversed);
    EXPECT_TRUE(s);
    EXPECT_EQ(side, kSideSouth);
    EXPECT_FALSE(reversed);
    // Boxes.
    ON_3dPoint min, max, centre;
    GetFeaturesBoundingBox(KAM_FeatureList(), min, max, centre);
    EXPECT_EQ(min, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(centre, ON_3dPoint(0, 0, 0));
    GetFeaturesBoundingBox(list, min, max, centre);
    EXPECT_EQ(centre, ON_3dPoint(0.5 * (min.x + max.x), 0.5 * (min.y + max.y), 0.5 * (min.z + max.z)));
    EXPECT_LE(min.x, -1.0);
}
