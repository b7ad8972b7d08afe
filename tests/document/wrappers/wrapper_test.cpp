// The wrapper base and kinds: identity (edges by side), visibility and selection in the host,
// the binary form and snapshots, render data from the host's cached meshes, mesh topology.
#include <cstdlib>
#include <cstring>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "display/render/render_data.h"
#include "document/model/on_memory_archive.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/archive_streams.h"

using namespace wrapper_test;

namespace {

const ON_COMPONENT_INDEX Edge(int i) { return ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, i); }

KAM_Serializable_ptr ReadBack(const std::string& bytes) {
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr read;
    EXPECT_GT(reader.ReadElement(read), 0);
    return read;
}

}  // namespace

TEST_F(WrapperTest, EdgeIdentityBySideSurvivesRenumberingReplacement) {
    CRhinoObject* surface = AddDome();
    const ON_Brep* form = surface->Brep();
    const int east = EdgeOnSide(*form, ON_Surface::E_iso);
    ASSERT_GE(east, 0);
    const ON_COMPONENT_INDEX ci = Edge(east);
    const KAM_Rhino_Curve_Object_ptr edge(Wrap(surface, ON::edge_filter, &ci));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->GetStoredComponentIndex().m_index, kSideEast) << "recorded by its side";
    unsigned int type = 0;
    ON_COMPONENT_INDEX shown;
    edge->GetComponentIndex(type, shown);
    EXPECT_EQ(shown.m_index, east) << "callers see the true index";
    bool reversed = true;
    EXPECT_EQ(edge->GetEdgeSide(reversed), kSideEast);
    const ON_BrepEdge* oldEdge = form->Edge(east);
    const ON_3dPoint a = oldEdge->PointAtStart(), b = oldEdge->PointAtEnd();

    // The surface replaced by a face over the same surface whose edges are numbered otherwise.
    std::unique_ptr<ON_Brep> renumbered = RenumberedFace(*Dome(2, 2));
    const int newEast = EdgeOnSide(*renumbered, ON_Surface::E_iso);
    ASSERT_NE(newEast, east);
    CRhinoObject* replaced = doc->ReplaceObject(CRhinoObjRef(surface), *renumbered);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(edge->EdgeIndexOfSide(replaced, nullptr, false), newEast);
    const KAM_Rhino_Object_ptr whole = Wrap(replaced);
    KAM_FeatureObj_ptr out;
    ASSERT_TRUE(whole->UpdateReferenceFrom(KAM_FeatureObj_ptr(edge), out, false));
    const KAM_Rhino_Curve_Object_ptr moved(out);
    ASSERT_TRUE(moved);
    moved->GetComponentIndex(type, shown);
    EXPECT_EQ(type, ON::edge_filter);
    EXPECT_EQ(shown.m_index, newEast);
    const ON_BrepEdge* e = moved->GetONBrepEdge();
    ASSERT_NE(e, nullptr);
    // The same side of the surface: the same end points, in either direction.
    const double d = std::min(Distance(e->PointAtStart(), a) + Distance(e->PointAtEnd(), b),
                              Distance(e->PointAtStart(), b) + Distance(e->PointAtEnd(), a));
    EXPECT_LE(d, 1e-9);
    EXPECT_TRUE(edge->IsSameHostObject(*edge));
    EXPECT_FALSE(moved->IsSameHostObject(*edge)) << "another host object";

    // An edge of a trimmed face keeps its index: no side.
    std::unique_ptr<ON_Brep> holed = HoledFace(*Dome(2, 2));
    CRhinoObject* trimmed = doc->AddBrepObject(*holed);
    ASSERT_NE(trimmed, nullptr);
    const ON_COMPONENT_INDEX hole = Edge(4);
    const KAM_Rhino_Object_ptr holeEdge = Wrap(trimmed, ON::edge_filter, &hole);
    ASSERT_TRUE(holeEdge);
    EXPECT_EQ(holeEdge->GetStoredComponentIndex().m_index, 4);
}

TEST_F(WrapperTest, IdentityRules) {
    CRhinoObject* surface = AddDome();
    const ON_COMPONENT_INDEX e2 = Edge(2), face0(ON_COMPONENT_INDEX::brep_face, 0);
    const KAM_Rhino_Object_ptr a = Wrap(surface, ON::edge_filter, &e2), b = Wrap(surface, ON::edge_filter, &e2);
    const KAM_Rhino_Object_ptr face = Wrap(surface, ON::surface_object, &face0), whole = Wrap(surface);
    EXPECT_TRUE(a->IsSameHostObject(*b));
    EXPECT_TRUE(a->IsSameObject(*b));
    EXPECT_FALSE(face->IsSameHostObject(*whole));
    EXPECT_FALSE(a->IsSameObject(*whole));
    // Free geometry: the same only with the same geometry pointer and stored serial.
    const KAM_Rhino_Object_ptr f1 = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic()));
    const KAM_Rhino_Object_ptr f2 = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic()));
    EXPECT_TRUE(f1->IsSameObject(*f1));
    EXPECT_FALSE(f1->IsSameObject(*f2));
    EXPECT_FALSE(f1->IsSameHostObject(*f1)) << "serial 0 is nobody";
    // Sub-indices are a set in insertion order.
    EXPECT_TRUE(f1->AddSubIndex(5));
    EXPECT_TRUE(f1->AddSubIndex(7));
    EXPECT_TRUE(f1->AddSubIndex(9));
    EXPECT_FALSE(f1->AddSubIndex(7));
    EXPECT_TRUE(f1->RemoveSubIndex(7));
    EXPECT_FALSE(f1->RemoveSubIndex(7));
    ASSERT_EQ(f1->GetSubIndexCount(), 2);
    EXPECT_EQ(f1->GetSubIndex(0), 5);
    EXPECT_EQ(f1->GetSubIndex(1), 9);
    // Feature kinds by geometry.
    const ON_PolylineCurve polyline = Polyline();
    EXPECT_EQ(Wrap(doc->AddCurveObject(polyline))->GetFeatureKind(), KAM_FeatureObj::kFeaturePolylineCurve);
    EXPECT_EQ(Wrap(doc->AddCurveObject(Arc()))->GetFeatureKind(), KAM_FeatureObj::kFeatureCurve);
}

TEST_F(WrapperTest, VisibilityMarksAndSelectionReachTheHost) {
    const ON_NurbsCurve cubic = Cubic();
    CRhinoObject* curve = doc->AddCurveObject(cubic);
    const KAM_Rhino_Object_ptr w = Wrap(curve);
    EXPECT_TRUE(w->IsVisible(true));
    w->SetVisible(false);  // properties say hidden
    w->UpdateVisibility();
    EXPECT_FALSE(curve->IsVisible());
    w->SetVisible(true);
    w->UpdateVisibility();
    EXPECT_TRUE(curve->IsVisible());
    // A selected mark selects the object; removing the last transient mark deselects it.
    EXPECT_TRUE(w->AddMark(KAM_DocElementMark::kSelected, 1, KAM_String("pick"), 0, -1));
    EXPECT_NE(curve->IsSelected(), 0);
    EXPECT_TRUE(w->AddMark(4, 2, KAM_String("kept"), 3, 1));  // persistent
    EXPECT_TRUE(w->RemoveMark(1, true));
    EXPECT_EQ(curve->IsSelected(), 0);
    EXPECT_TRUE(w->Select(true));
    EXPECT_EQ(curve->IsSelected(), 2);
    // A face component selects as a sub-object.
    CRhinoObject* poly = AddPolysurface();
    const ON_COMPONENT_INDEX face1(ON_COMPONENT_INDEX::brep_face, 1);
    const KAM_Rhino_Object_ptr face = Wrap(poly, ON::surface_object, &face1);
    EXPECT_TRUE(face->Select(true));
    EXPECT_TRUE(poly->IsSubObjectSelected(face1));
    EXPECT_EQ(poly->IsSelected(), 0);
    // Attributes from the properties; commit leaves state 1 whatever the host said.
    w->SetName(KAM_WString(L"rail"));
    w->SetState(KAM_DocElement::kStateAttributesChanged);
    EXPECT_TRUE(w->CommitToHost());
    EXPECT_EQ(w->GetState(), KAM_DocElement::kStateCommitted);
    EXPECT_TRUE(curve->Attributes().m_name == ON_wString(L"rail"));
    // A deleted host object: the host refuses the edits.
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(curve), true, true));
    w->SetState(KAM_DocElement::kStateAttributesChanged);
    w->SetName(KAM_WString(L"gone"));
    EXPECT_FALSE(w->CommitToHost());
    EXPECT_EQ(w->GetState(), KAM_DocElement::kStateCommitted);
    EXPECT_FALSE(w->Select(true));
}

TEST_F(WrapperTest, CommitOfANewElementAddsItWithDefaultAttributes) {
    const KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic()));
    w->SetState(KAM_DocElement::kStateToAdd);
    EXPECT_TRUE(w->CommitToHost());
    EXPECT_EQ(w->GetState(), KAM_DocElement::kStateCommitted);
    ASSERT_NE(w->GetHostObject(), nullptr);
    EXPECT_EQ(w->GetHostObject()->Attributes().m_layer_index, 0);
    EXPECT_EQ(w->GetSerialNumber(), w->GetHostObject()->RuntimeSerialNumber());
    // An invalid geometry is not added, and the state is 1 all the same.
    ON_NurbsCurve broken;
    const KAM_Rhino_Object_ptr bad = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(broken));
    bad->SetState(KAM_DocElement::kStateToAdd);
    EXPECT_FALSE(bad->CommitToHost());
    EXPECT_EQ(bad->GetState(), KAM_DocElement::kStateCommitted);
    // Deleting: a component is never deleted, a whole object is.
    const ON_COMPONENT_INDEX e0 = Edge(0);
    CRhinoObject* surface = AddDome();
    const KAM_Rhino_Object_ptr edge = Wrap(surface, ON::edge_filter, &e0);
    edge->SetState(KAM_DocElement::kStateToDelete);
    EXPECT_FALSE(edge->CommitToHost());
    EXPECT_FALSE(surface->IsDeleted());
    w->SetState(KAM_DocElement::kStateToDelete);
    CRhinoObject* host = w->GetHostObject();
    EXPECT_TRUE(w->CommitToHost());
    EXPECT_TRUE(host->IsDeleted());
}

TEST_F(WrapperTest, BinaryFormRoundTripsWithAndWithoutOwnGeometry) {
    const ON_NurbsCurve cubic = Cubic();
    struct Row {
        const char* name;
        KAM_Rhino_Object_ptr wrapper;
    };
    const Row rows[] = {
        {"free curve", CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(cubic))},
        {"host curve", Wrap(doc->AddCurveObject(cubic))},
        {"free polysurface", CreateRhinoObjectFromONGeometry(Extrusion(true).BrepForm())},
        {"free mesh", CreateRhinoObjectFromONGeometry(new ON_Mesh(QuadMesh()))},
        {"free point", MakePointWrapper(ON_3dPoint(1, 2, 3))},
        {"free surface", CreateRhinoObjectFromONGeometry(Dome(2, 1).release())},
        {"empty curve", KAM_Rhino_Object_ptr::Adopt(new KAM_Rhino_Curve_Object)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.wrapper);
        r.wrapper->SetName(KAM_WString(L"named"));
        const std::string bytes = WrittenElement(*r.wrapper);
        const KAM_Rhino_Object_ptr read(ReadBack(bytes));
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), r.wrapper->GetClassName());
        EXPECT_EQ(read->GetState(), KAM_DocElement::kStateToAdd);
        // The mesh kind holds a copy with normals once read: equal from the first reading on.
        const std::string again = WrittenElement(*read);
        if (std::string(r.name) != "free mesh") EXPECT_EQ(again, bytes) << "reads back equal";
        EXPECT_EQ(WrittenElement(*KAM_Rhino_Object_ptr(ReadBack(again))), again);
        const ON_Geometry* g = r.wrapper->GetOwnGeometry();
        ASSERT_EQ(read->GetOwnGeometry() != nullptr, g != nullptr);
        if (!g) {
            // The body ends with '0' after the element body.
            EXPECT_EQ(Written(*r.wrapper).back(), '0');
            continue;
        }
        const ON_BoundingBox a = g->BoundingBox(), b = read->GetOwnGeometry()->BoundingBox();
        EXPECT_LE(Distance(a.m_min, b.m_min) + Distance(a.m_max, b.m_max), 0.0);
    }
    // The snapshot of a curve is a kernel curve on the same points.
    KAM_Serializable_ptr self;
    rows[1].wrapper->GetSelfPointer(self);
    const KAM_GeoFeatureObj_ptr snapshot(self);
    ASSERT_TRUE(snapshot);
    const KAM_NurbsCurve3d_ptr k(snapshot->GetKernelGeometry());
    ASSERT_TRUE(k);
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        const KAM_Point3d p = k->PointAt(t, 0);
        EXPECT_LE(Distance(ON_3dPoint(p.x, p.y, p.z), cubic.PointAt(t)), 1e-12);
    }
    // A polysurface has no kernel form: it travels as host bytes that read back to an equal brep.
    rows[2].wrapper->GetSelfPointer(self);
    const KAM_GeoFeatureObj_ptr brepShot(self);
    ASSERT_TRUE(brepShot);
    EXPECT_FALSE(brepShot->GetKernelGeometry());
    ASSERT_GT(brepShot->GetHostByteCount(), 0);
    int count = 0;
    unsigned char* bytes = nullptr;
    SerializeONObject(*rows[2].wrapper->GetOwnGeometry(), count, bytes);
    ASSERT_EQ(count, brepShot->GetHostByteCount());
    EXPECT_EQ(std::memcmp(bytes, brepShot->GetHostBytes(), static_cast<size_t>(count)), 0);
    std::free(bytes);
}

TEST_F(WrapperTest, RenderDataComesFromTheHostsCachedMeshes) {
    CRhinoObject* poly = AddPolysurface();
    const KAM_Rhino_Brep_Object_ptr brep(Wrap(poly));
    ASSERT_TRUE(brep);
    KAM_ObjectRenderData_ptr holder;
    ASSERT_TRUE(brep->BuildRenderData(holder));
    const KAM_SurfaceRenderData_ptr data(holder);
    ASSERT_TRUE(data);
    ON_SimpleArray<const ON_Mesh*> hostMeshes;
    ASSERT_EQ(poly->GetMeshes(1, hostMeshes), 3);
    ASSERT_EQ(data->GetRenderMeshes().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const ON_SimpleArray<const ON_Mesh*> mine = brep->GetRenderMeshes();
        EXPECT_EQ(mine[i], hostMeshes[i]) << "the host's meshes, not copies";
        EXPECT_EQ(data->GetRenderMesh(i)->GetOwningMesh()->GetVertexCount(), hostMeshes[i]->VertexCount());
    }
    // 100 requests, on the same wrapper and on fresh ones, run the mesher no more.
    const int before = CRhinoObject::RenderMeshBuildCount();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(brep->GetRenderMeshes().Count(), 3);
        const KAM_Rhino_Brep_Object_ptr fresh(Wrap(poly));
        EXPECT_EQ(fresh->GetRenderMeshes().Count(), 3);
    }
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), before);
    // A free brep meshes itself with the document's parameters and owns what it made.
    const KAM_Rhino_Brep_Object_ptr free(CreateRhinoObjectFromONGeometry(ON_BrepFromSurface(*Dome(2, 2))));
    EXPECT_EQ(free->GetRenderMeshes().Count(), 1);
    EXPECT_TRUE(free->CreateRenderMeshes());
    // Linked faces and edges of the polysurface.
    EXPECT_EQ(brep->GetLinkedElementCount(KAM_DocElement::kMaskSurface), 3);
    EXPECT_EQ(brep->GetLinkedElementCount(KAM_DocElement::kMaskEdge), poly->Brep()->m_E.Count());
    EXPECT_FALSE(brep->GetLinkedElement(KAM_DocElement::kMaskSurface, 5));
    EXPECT_EQ(ClassOf(brep->GetLinkedElement(KAM_DocElement::kMaskSurface, 2)), "KAM_Rhino_Surface_Object");
    EXPECT_EQ(ClassOf(brep->GetLinkedElement(KAM_DocElement::kMaskEdge, 1)), "KAM_Rhino_Curve_Object");
    KAM_Rhino_Curve_ObjectList trims;
    brep->GetTrimEdgeCurves(trims);
    EXPECT_EQ(trims.GetCount(), poly->Brep()->m_T.Count()) << "a shared edge once per trim";

    // A surface's render data: its mesh and one curve render data per edge, which stays readable
    // even when the edge gives no points.
    CRhinoObject* dome = AddDome();
    const KAM_Rhino_Surface_Object_ptr surface(Wrap(dome));
    KAM_ObjectRenderData_ptr sholder;
    ASSERT_TRUE(surface->BuildRenderData(sholder));
    const KAM_SurfaceRenderData_ptr sdata(sholder);
    ASSERT_TRUE(sdata);
    EXPECT_EQ(sdata->GetRenderMeshes().GetCount(), 1);
    EXPECT_EQ(sdata->GetObjectRenderData().GetCount(), 4);
    EXPECT_EQ(surface->GetLinkedElementCount(KAM_DocElement::kMaskEdge), 4);
    EXPECT_EQ(ClassOf(surface->GetLinkedElement(KAM_DocElement::kMaskEdge, 3)), "KAM_Rhino_Curve_Object");
    const KAM_SurfaceRenderData_ptr reread(ReadBack(WrittenElement(*sdata)));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetObjectRenderData().GetCount(), 4);
    for (int j = 0; j < 4; ++j) {
        const KAM_CurveRenderData_ptr cd = sdata->GetCurveRenderData(j);
        ASSERT_TRUE(cd);
        EXPECT_GE(cd->GetPointCount(), 30u);
        const ON_BrepEdge* e = dome->Brep()->Edge(j);
        for (unsigned int i = 0; i < cd->GetPointCount(); ++i) {
            const float* q = cd->GetPoints() + 3 * i;
            double t = 0.0;
            ASSERT_TRUE(e->GetClosestPoint(ON_3dPoint(q[0], q[1], q[2]), &t));
            EXPECT_LE(Distance(e->PointAt(t), ON_3dPoint(q[0], q[1], q[2])), 1e-5) << "on edge " << j;
        }
    }
    // The edge polylines of a polysurface: on their edges, thinned to a hundredth of the length.
    for (int j = 0; j < poly->Brep()->m_E.Count(); ++j) {
        const KAM_CurveRenderData_ptr cd = data->GetCurveRenderData(j);
        ASSERT_TRUE(cd) << j;
        const ON_BrepEdge* e = poly->Brep()->Edge(j);
        double length = 0.0;
        ASSERT_TRUE(e->GetLength(&length));
        const double minimum = length > 1.0 ? 0.01 * length : 0.01;
        ASSERT_GE(cd->GetPointCount(), 2u);
        for (unsigned int i = 0; i + 1 < cd->GetPointCount(); ++i) {
            const float* q = cd->GetPoints() + 3 * i;
            const float* r = q + 3;
            double t = 0.0;
            ASSERT_TRUE(e->GetClosestPoint(ON_3dPoint(q[0], q[1], q[2]), &t));
            EXPECT_LE(Distance(e->PointAt(t), ON_3dPoint(q[0], q[1], q[2])), 1e-5);
            if (i + 2 < cd->GetPointCount())
                EXPECT_GE(Distance(ON_3dPoint(q[0], q[1], q[2]), ON_3dPoint(r[0], r[1], r[2])), minimum * (1 - 1e-6));
        }
    }
    // A circle's curve render data: 30 points on it.
    const ON_ArcCurve arc = Arc();
    KAM_ObjectRenderData_ptr aholder;
    ASSERT_TRUE(Wrap(doc->AddCurveObject(arc))->BuildRenderData(aholder));
    const KAM_CurveRenderData_ptr adata(aholder);
    ASSERT_EQ(adata->GetPointCount(), 30u);
    for (unsigned int i = 0; i < 30; ++i) {
        const float* q = adata->GetPoints() + 3 * i;
        EXPECT_NEAR(Distance(ON_3dPoint(q[0], q[1], q[2]), ON_3dPoint(1, 2, 0)), 2.0, 1e-5);
    }
    // A polyline's curve render data holds exactly its vertices.
    const ON_PolylineCurve polyline = Polyline();
    const KAM_Rhino_Object_ptr line = Wrap(doc->AddCurveObject(polyline));
    KAM_ObjectRenderData_ptr cholder;
    ASSERT_TRUE(line->BuildRenderData(cholder));
    const KAM_CurveRenderData_ptr cdata(cholder);
    ASSERT_EQ(cdata->GetPointCount(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cdata->GetPoints()[3 * i + 1], static_cast<float>(polyline.m_pline[i].y));
}

TEST_F(WrapperTest, MeshWrapperCopiesWithNormalsAndAnswersTopology) {
    ON_Mesh mesh = QuadMesh();
    ASSERT_FALSE(mesh.HasVertexNormals());
    CRhinoObject* host = doc->AddMeshObject(mesh);
    const KAM_Rhino_Mesh_Object_ptr w(Wrap(host));
    ASSERT_TRUE(w);
    ASSERT_NE(w->GetMesh(), nullptr);
    EXPECT_NE(w->GetMesh(), CRhinoObjRef(host).Mesh()) << "a copy";
    EXPECT_TRUE(w->GetMesh()->HasVertexNormals());
    EXPECT_TRUE(w->GetMesh()->HasFaceNormals());
    ON_3dPoint corners[4];
    EXPECT_EQ(w->GetMeshTopologyEdges(0, 4, corners), 4);
    EXPECT_EQ(w->GetMeshTopologyEdges(4, 4, corners), -1);
    ON_3dPoint centre;
    ASSERT_TRUE(GetMeshBoundary(*w->GetMesh(), 3, 4, centre));
    EXPECT_LE(Distance(centre, ON_3dPoint(1.5, 1.5, 0.1 * (1 + 2 + 2 + 4) / 4.0)), 1e-6);
    KAM_Array<int> neighbours;
    EXPECT_EQ(w->GetMeshVertexNeighbours(0, neighbours, 4), 2);
    EXPECT_EQ(w->GetMeshVertexNeighbours(3, neighbours, 4), 2);
    EXPECT_EQ(neighbours.GetCount(), 4);
    // A curve given falls back to the host's mesh.
    ON_NurbsCurve* curve = new ON_NurbsCurve(Cubic());
    EXPECT_TRUE(w->GiveONGeometry(curve));
    EXPECT_NE(w->GetMesh(), nullptr);
    KAM_ObjectRenderData_ptr holder;
    EXPECT_TRUE(w->BuildRenderData(holder));
    EXPECT_EQ(KAM_SurfaceRenderData_ptr(holder)->GetRenderMeshes().GetCount(), 1);
}

TEST_F(WrapperTest, RebuiltEdgesMakeATemporaryFeature) {
    ResetTemporarySerialNumbers();
    const KAM_Rhino_Brep_Object_ptr free(CreateRhinoObjectFromONGeometry(ON_BrepFromSurface(*Dome(2, 2))));
    KAM_FeatureObj_ptr rebuilt;
    ASSERT_TRUE(free->RebuildEdges(rebuilt, 0.01));
    EXPECT_EQ(rebuilt->GetSerialNumber(), kFirstTemporarySerialNumber + 1);
    ASSERT_TRUE(free->RebuildEdges(rebuilt, 0.01));
    EXPECT_EQ(rebuilt->GetSerialNumber(), kFirstTemporarySerialNumber + 2);
    EXPECT_NE(KAM_Rhino_Object_ptr(rebuilt)->GetOwnGeometry(), free->GetOwnGeometry());
    CRhinoObject* poly = AddPolysurface();
    ASSERT_TRUE(KAM_Rhino_Brep_Object_ptr(Wrap(poly))->RebuildEdges(rebuilt, 0.01));
    EXPECT_EQ(KAM_Rhino_Object_ptr(rebuilt)->GetHostObject(), poly);
    EXPECT_FALSE(Wrap(doc->AddCurveObject(Cubic()))->RebuildEdges(rebuilt, 0.01));
}

TEST_F(WrapperTest, HostArchiveReferenceFindsTheObjectAgain) {
    CRhinoObject* poly = AddPolysurface();
    const ON_COMPONENT_INDEX e2(ON_COMPONENT_INDEX::brep_edge, 2);
    const ON_NurbsCurve cubic = Cubic();
    CRhinoObject* curve = doc->AddCurveObject(cubic);
    const KAM_Rhino_Object_ptr written[] = {Wrap(poly, ON::edge_filter, &e2), Wrap(curve)};
    KAM_ON_WriteArchive out;
    for (const auto& w : written) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->WriteHostReference(out));
    }
    // A free wrapper writes nothing and succeeds.
    const size_t end = out.GetEnd();
    ASSERT_TRUE(CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(cubic))->WriteHostReference(out));
    EXPECT_EQ(out.GetEnd(), end);
    KAM_ON_ReadArchive in;
    ASSERT_TRUE(in.Fill(out.GetData(), out.GetEnd()));
    for (const auto& w : written) {
        KAM_FeatureObj_ptr read;
        ASSERT_TRUE(ReadHostReference(in, doc, read));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->IsSameHostObject(*w));
        EXPECT_STREQ(read->GetClassName(), w->GetClassName());
    }
    // A deleted object is not found: the feature is left as it was; a cut record fails.
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(curve), true, true));
    KAM_ON_ReadArchive again;
    ASSERT_TRUE(again.Fill(out.GetData(), out.GetEnd()));
    KAM_FeatureObj_ptr first, second;
    ASSERT_TRUE(ReadHostReference(again, doc, first));
    ASSERT_TRUE(ReadHostReference(again, doc, second));
    EXPECT_FALSE(second);
    KAM_FeatureObj_ptr cut;
    EXPECT_FALSE(ReadHostReference(again, doc, cut));
}

namespace {

struct HeldWrapper {
    std::string name;
    KAM_Rhino_Object_ptr wrapper;
    bool ownCopy = false;  // its geometry is a copy of its own, which it keeps
};

// What a wrapper whose host object is gone answers: no host, no geometry, no box, no selection, no
// meshes; nothing read from the freed object (AddressSanitizer would report it).
void ExpectAnswersWithoutItsHost(const HeldWrapper& h) {
    SCOPED_TRACE(h.name);
    const KAM_Rhino_Object_ptr& w = h.wrapper;
    EXPECT_EQ(w->GetHostObject(), nullptr);
    EXPECT_EQ(w->GetObjectReference(), nullptr);
    EXPECT_EQ(w->GetONCurve(), nullptr);
    EXPECT_EQ(w->GetONSurface(), nullptr);
    EXPECT_EQ(w->GetONBrepFace(), nullptr);
    KAM_BoundingBox box;
    std::unique_ptr<ON_Geometry> copy(w->DuplicateONGeometry());
    if (h.ownCopy) {
        EXPECT_NE(w->GetONGeometry(), nullptr);
        EXPECT_TRUE(w->GetBoundingBox(box));
    } else {
        EXPECT_EQ(w->GetONGeometry(), nullptr);
        EXPECT_EQ(w->GetOwnGeometry(), nullptr);
        EXPECT_FALSE(w->HasGeometry());
        EXPECT_FALSE(w->GetBoundingBox(box));
        EXPECT_FALSE(w->GetKernelGeometry());
        EXPECT_EQ(copy, nullptr);
    }
    EXPECT_FALSE(w->IsVisible(true));
    EXPECT_FALSE(w->Select(true));
    EXPECT_FALSE(w->IsSameHostObject(*w));
    w->Hide();
    w->Show();
    (void)w->AddMark(KAM_DocElementMark::kSelected, 1, KAM_String("pick"), 0, -1);
    (void)w->RemoveMark(1, true);
    EXPECT_TRUE(w->CreateGeoFeatureSnapshot());
    std::ostringstream bytes;
    KAM_BinaryWriter writer(bytes);
    EXPECT_GT(w->Write(writer), 0);
    ON_BoundingBox hostBox;
    w->GetHostBoundingBox(hostBox);
    if (!h.ownCopy) {
        EXPECT_FALSE(hostBox.IsValid());
    }
    if (const KAM_Rhino_Surface_Object_ptr s(w); s) {
        EXPECT_EQ(s->GetRenderMeshes().Count(), 0);
    }
    if (const KAM_Rhino_Brep_Object_ptr b(w); b) {
        EXPECT_EQ(b->GetRenderMeshes().Count(), 0);
    }
    KAM_ObjectRenderData_ptr holder;
    (void)w->BuildRenderData(holder);
    KAM_FeatureObj_ptr out;
    (void)w->UpdateReferenceFrom(KAM_FeatureObj_ptr(w), out, false);
}

}  // namespace

// Wrappers of every kind outlive their host objects, which go with the closed document or with a
// dropped redo branch; a deleted object, which undo may bring back, still answers.
TEST_F(WrapperTest, AWrapperWhoseHostObjectIsGoneAnswersAsOneWithoutAHost) {
    const auto wrapEveryKind = [this] {
        std::vector<HeldWrapper> held;
        CRhinoObject* curve = doc->AddCurveObject(Cubic());
        CRhinoObject* surface = AddDome();
        CRhinoObject* poly = AddPolysurface();
        const ON_COMPONENT_INDEX face1(ON_COMPONENT_INDEX::brep_face, 1), edge0 = Edge(0);
        held.push_back({"curve", Wrap(curve)});
        held.push_back({"polyline", Wrap(doc->AddCurveObject(Polyline()))});
        held.push_back({"surface", Wrap(surface)});
        held.push_back({"single-face brep", Wrap(AddSingleFaceBrep())});
        held.push_back({"polysurface", Wrap(poly)});
        held.push_back({"face of a polysurface", Wrap(poly, ON::surface_object, &face1)});
        held.push_back({"edge of a surface", Wrap(surface, ON::edge_filter, &edge0)});
        held.push_back({"mesh", Wrap(doc->AddMeshObject(QuadMesh())), true});
        held.push_back({"extrusion", Wrap(doc->AddExtrusionObject(Extrusion(true)))});
        held.push_back({"point", Wrap(doc->AddPointObject(ON_3dPoint(1, 2, 3)))});
        held.push_back({"point on a curve", MakePointWrapper(curve, 0.5), true});
        held.push_back({"point on a surface", MakePointWrapper(surface, 1.0, 1.0), true});
        for (const HeldWrapper& h : held) {
            SCOPED_TRACE(h.name);
            EXPECT_TRUE(h.wrapper);
            if (!h.wrapper) continue;
            // Everything the wrapper caches is taken from the host now.
            EXPECT_NE(h.wrapper->GetONGeometry(), nullptr);
            KAM_BoundingBox box;
            EXPECT_TRUE(h.wrapper->GetBoundingBox(box));
            if (const KAM_Rhino_Surface_Object_ptr s(h.wrapper); s) {
                EXPECT_GT(s->GetRenderMeshes().Count(), 0);
            }
            if (const KAM_Rhino_Brep_Object_ptr b(h.wrapper); b) {
                EXPECT_GT(b->GetRenderMeshes().Count(), 0);
            }
        }
        return held;
    };
    const KAM_Rhino_Object_ptr free = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic()));

    // The document closed.
    std::vector<HeldWrapper> held = wrapEveryKind();
    RhinoApp().CloseDocument();
    doc = RhinoApp().NewDocument();
    for (const HeldWrapper& h : held)
        if (h.wrapper) ExpectAnswersWithoutItsHost(h);
    EXPECT_NE(free->GetONCurve(), nullptr) << "free geometry is the wrapper's own";

    // Added in a record, undone (deleted, still held), then purged by the next record.
    const unsigned int record = doc->BeginUndoRecord(L"add");
    held = wrapEveryKind();
    ASSERT_TRUE(doc->EndUndoRecord(record));
    ASSERT_TRUE(doc->Undo());
    for (const HeldWrapper& h : held) {
        SCOPED_TRACE(h.name);
        ASSERT_TRUE(h.wrapper);
        EXPECT_NE(h.wrapper->GetHostObject(), nullptr) << "deleted, not gone";
        EXPECT_NE(h.wrapper->GetONGeometry(), nullptr);
    }
    const unsigned int next = doc->BeginUndoRecord(L"next");
    ASSERT_NE(next, 0u);
    (void)doc->EndUndoRecord(next);
    for (const HeldWrapper& h : held) ExpectAnswersWithoutItsHost(h);
}
