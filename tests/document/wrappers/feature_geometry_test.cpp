// Kernel geometry of wrappers through the feature converter, wrappers of kernel geometry, free
// copies, typed host geometry of features and strips.
#include "kernel/base/mesh_adapter.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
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
        {"trimmed face", doc->AddBrepObject(*HoledFace(*Dome(2, 2))), "KAM_Face", "KAM_Face"},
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
    const KAM_Rhino_Object_ptr p =
        CreateRhinoObjectFromGeometry(KAM_Geometry_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 2, 3))));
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

TEST_F(WrapperTest, TrimmedFacesRoundTripThroughKernelFaces) {
    const std::unique_ptr<ON_NurbsSurface> dome = Dome(2, 2);
    unsigned seed = 41;
    for (TrimmedFaceCase& c : TrimmedFaces(*dome)) {
        SCOPED_TRACE(c.name);
        CRhinoObject* host = doc->AddBrepObject(*c.brep);
        ASSERT_NE(host, nullptr);
        const ON_BrepFace& reference = ON_Brep::Cast(host->Geometry())->m_F[0];
        const KAM_Geometry_ptr g = Wrap(host)->GetKernelGeometry();
        const KAM_Face* face = KAM_KindCast<KAM_Face>(g);
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(face->IsValid());
        EXPECT_EQ(face->LoopCount(), 2);
        int checked = 0;
        const auto kernelInside = [&](const ON_2dPoint& p) { return face->IsPointInside(KAM_Point2d(p.x, p.y), 1e-6); };
        EXPECT_EQ(ClassificationMismatches(reference, kernelInside, 3000, seed, checked), 0);
        EXPECT_GT(checked, 2500);
        // Back to the host: a one-face brep that bounds the same region on the same surface.
        const KAM_Rhino_Object_ptr back = CreateRhinoObjectFromGeometry(g);
        ASSERT_TRUE(back);
        const ON_Brep* brep = ON_Brep::Cast(back->GetONGeometry());
        ASSERT_NE(brep, nullptr);
        ASSERT_EQ(brep->m_F.Count(), 1);
        EXPECT_TRUE(brep->IsValid());
        EXPECT_EQ(brep->m_L.Count(), 2);
        const ON_BrepFace& again = brep->m_F[0];
        const auto hostInside = [&](const ON_2dPoint& p) { return IsPointInFace(again, p, 1e-6); };
        EXPECT_EQ(ClassificationMismatches(reference, hostInside, 3000, seed + 1, checked), 0);
        for (double u : {0.3, 2.0, 3.7})
            for (double v : {0.2, 1.5, 2.8}) EXPECT_LE(Distance(again.PointAt(u, v), reference.PointAt(u, v)), 1e-12);
        seed += 2;
    }
    // A brep of several faces has no single kernel geometry but lists one kernel face per face.
    const KAM_FeatureObj_ptr poly(Wrap(AddPolysurface()));
    KAM_Geometry3dList faces;
    poly->CollectKernelGeometries(faces);
    ASSERT_EQ(faces.GetCount(), 3);
    for (const KAM_Geometry3d_ptr& f : faces) {
        EXPECT_STREQ(f->GetClassName(), "KAM_Face");
        EXPECT_TRUE(f->IsValid());
    }
    KAM_FeatureList list;
    list.Append(poly);
    KAM_Geometry3dList all;
    CollectFeatureGeometries(list, all, false);
    EXPECT_EQ(all.GetCount(), 3);
}

namespace {

// The strip of an edge wrapper, as a curve-on-surface strip.
const KAM_CurveOnSurfaceStrip* EdgeStrip(const KAM_Strip_ptr& strip) {
    EXPECT_EQ(ClassOf(strip), "KAM_CurveOnSurfaceStrip");
    return KAM_KindCast<KAM_CurveOnSurfaceStrip>(strip);
}

}  // namespace

TEST_F(WrapperTest, EdgeStripsCarryTheFaceAcrossTheEdge) {
    const std::unique_ptr<ON_NurbsSurface> dome = Dome(2, 2);
    // Every side of an untrimmed patch: order 4, cross derivatives the surface's own partials across
    // the side, and no end samples since the neighbouring sides are straight iso lines.
    CRhinoObject* patch = AddSingleFaceBrep();
    const ON_Brep* brep = ON_Brep::Cast(patch->Geometry());
    ASSERT_NE(brep, nullptr);
    const ON_Surface::ISO sides[] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    for (ON_Surface::ISO iso : sides) {
        SCOPED_TRACE(static_cast<int>(iso));
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, EdgeOnSide(*brep, iso));
        const KAM_Strip_ptr strip = GetFeatureStrip(KAM_FeatureObj_ptr(Wrap(patch, ON::edge_filter, &ci)));
        const KAM_CurveOnSurfaceStrip* s = EdgeStrip(strip);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Order(), 4);
        EXPECT_EQ(s->ActiveOrder(), 4);
        EXPECT_EQ(s->SampleCount(), 0);
        const bool acrossU = iso == ON_Surface::E_iso || iso == ON_Surface::W_iso;
        const KAM_Interval domain = s->Domain();
        for (int i = 0; i <= 10; ++i) {
            const double t = domain.ParameterAt(i / 10.0);
            const KAM_Point2d uv = s->CurveOnSurface()->Curve2d()->PointAt(t, 0);
            ON_3dPoint p;
            ON_3dVector su, sv, suu, suv, svv;
            ASSERT_TRUE(dome->Ev2Der(uv.x, uv.y, p, su, sv, suu, suv, svv));
            const ON_3dVector a = acrossU ? su : sv, aa = acrossU ? suu : svv;
            const KAM_CurveDerivatives cross = s->CrossDerivatives(t, 2, 0);
            ASSERT_GE(cross.order, 2);
            const ON_3dPoint q(cross.point.x, cross.point.y, cross.point.z);
            const ON_3dVector d1(cross.d1.x, cross.d1.y, cross.d1.z), d2(cross.d2.x, cross.d2.y, cross.d2.z);
            EXPECT_LE(Distance(q, p), 1e-12);
            const double scale = a.Length() + 1.0;
            EXPECT_LE(std::min((d1 - a).Length(), (d1 + a).Length()), 1e-9 * scale) << t;
            EXPECT_LE((d2 - aa).Length(), 1e-9 * (aa.Length() + 1.0)) << t;
        }
    }

    // The south edge of a face whose east side is slanted: one end sample, at the slanted corner, whose
    // cross direction runs along the slanted trim.
    CRhinoObject* skewed = doc->AddBrepObject(*SkewedFace(*dome));
    ASSERT_NE(skewed, nullptr);
    const ON_Brep* sb = ON_Brep::Cast(skewed->Geometry());
    const ON_COMPONENT_INDEX south(ON_COMPONENT_INDEX::brep_edge, sb->m_T[0].m_ei);
    const KAM_Strip_ptr strip = GetFeatureStrip(KAM_FeatureObj_ptr(Wrap(skewed, ON::edge_filter, &south)));
    const KAM_CurveOnSurfaceStrip* s = EdgeStrip(strip);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Order(), 4);
    ASSERT_EQ(s->SampleCount(), 1);
    const double end = s->SampleParameters()[0];
    const KAM_Point2d corner = s->CurveOnSurface()->Curve2d()->PointAt(end, 0);
    EXPECT_LE(std::hypot(corner.x - 4.0, corner.y), 1e-9) << "at the slanted corner";
    ON_3dPoint p;
    ON_3dVector su, sv;
    ASSERT_TRUE(dome->Ev1Der(4.0, 0.0, p, su, sv));
    const ON_3dVector w = sv * 3.0 - su;
    const KAM_Point3d d = s->Samples()[0].d1;
    const ON_3dVector n(d.y * w.z - d.z * w.y, d.z * w.x - d.x * w.z, d.x * w.y - d.y * w.x);
    EXPECT_LE(n.Length(), 1e-9 * ON_3dVector(d.x, d.y, d.z).Length() * w.Length());
}
