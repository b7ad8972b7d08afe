// The result commit: adding results inside one undo record that the host undoes and redoes, the
// replacement rules for features and for kernel geometries, and what is never deleted or lost.
#include "document/conversions/surface_conversions.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/sum_surface.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

namespace {

KAM_FeatureList Features(std::initializer_list<KAM_Rhino_Object_ptr> wrappers) {
    KAM_FeatureList list;
    for (const auto& w : wrappers) list.Append(KAM_FeatureObj_ptr(w));
    return list;
}

KAM_Rhino_Object_ptr FreeCurve(double z) { return CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic(z))); }

KAM_Geometry_ptr KernelSurface(const ON_NurbsSurface& s) {
    auto k = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface);
    EXPECT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(s, *k));
    return KAM_Geometry_ptr(k);
}

KAM_Geometry_ptr KernelCurve(double z) {
    KAM_Geometry_ptr g = GetRhinoObjectKernelGeometry(*FreeCurve(z));
    EXPECT_TRUE(g);
    return g;
}

}  // namespace

TEST_F(WrapperTest, AddResultsIsOneUndoRecordOnTheReferenceLayerUngroupedAndVisible) {
    ON_Layer layer;
    layer.SetLayerName(L"rails");
    const int rails = doc->m_layer_table.AddLayer(layer);
    ASSERT_GT(rails, 0);
    ON_3dmObjectAttributes attributes;
    attributes.m_layer_index = rails;
    attributes.AddToGroup(3);
    attributes.SetVisible(false);
    CRhinoObject* reference = doc->AddCurveObject(Cubic(), &attributes);
    ASSERT_NE(reference, nullptr);
    const std::string before = TableFingerprint(*doc);

    const KAM_FeatureList results = Features({FreeCurve(1), FreeCurve(2), MakePointWrapper(ON_3dPoint(0, 0, 9))});
    KAM_FeatureList out;
    AddResultFeaturesToDocument(results, out, Wrap(reference), true, L"Fillet", true, true);
    ASSERT_EQ(out.GetCount(), 3);
    for (const KAM_FeatureObj_ptr& f : out) {
        CRhinoObject* o = KAM_Rhino_Object_ptr(f)->GetHostObject();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Attributes().m_layer_index, rails);
        EXPECT_EQ(o->Attributes().GroupCount(), 0);
        EXPECT_TRUE(o->Attributes().IsVisible());
        EXPECT_EQ(o->IsSelected(), 2);
        EXPECT_NE(o->ModelObjectId(), reference->ModelObjectId());
    }
    const std::string after = TableFingerprint(*doc);
    EXPECT_FALSE(doc->IsUndoRecordOpen());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(TableFingerprint(*doc), before) << "one record held all three";
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(TableFingerprint(*doc), after);
}

TEST_F(WrapperTest, ReplaceResultFeaturesTable) {
    // 2 old curves -> 1 new: the first replaced in place, the second deleted and removed.
    {
        CRhinoObject* a = doc->AddCurveObject(Cubic(0));
        CRhinoObject* b = doc->AddCurveObject(Cubic(1));
        const ON_UUID aid = a->ModelObjectId(), bid = b->ModelObjectId();
        KAM_FeatureList old = Features({Wrap(a), Wrap(b)}), out;
        ReplaceResultFeaturesInDocument(old, Features({FreeCurve(5)}), out, false, L"Edit", true, true);
        EXPECT_EQ(out.GetCount(), 1);
        EXPECT_EQ(old.GetCount(), 1);
        CRhinoObject* now = doc->LookupObject(aid);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, a) << "replaced: same id, new object";
        EXPECT_EQ(ON_Curve::Cast(now->Geometry())->PointAtStart(), ON_3dPoint(0, 0, 5));
        EXPECT_EQ(KAM_Rhino_Object_ptr(old[0])->GetHostObject(), now) << "the old wrapper follows";
        EXPECT_EQ(doc->LookupObject(bid), nullptr);
    }
    // 1 old curve -> 2 new: the old replaced, the second added.
    {
        CRhinoObject* a = doc->AddCurveObject(Cubic(0));
        KAM_FeatureList old = Features({Wrap(a)}), out;
        ReplaceResultFeaturesInDocument(old, Features({FreeCurve(6), FreeCurve(7)}), out, true, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 2);
        EXPECT_EQ(KAM_Rhino_Object_ptr(out[0])->GetHostObject()->ModelObjectId(), a->ModelObjectId());
        for (const KAM_FeatureObj_ptr& f : out) EXPECT_EQ(KAM_Rhino_Object_ptr(f)->GetHostObject()->IsSelected(), 2);
    }
    // An old surface result and a new curve: the curve added, the surface deleted.
    {
        CRhinoObject* s = AddDome();
        KAM_FeatureList old = Features({Wrap(s)}), out;
        ReplaceResultFeaturesInDocument(old, Features({FreeCurve(8)}), out, false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_TRUE(s->IsDeleted());
        EXPECT_EQ(KAM_Rhino_Object_ptr(out[0])->GetFeatureKind(), KAM_FeatureObj::kFeatureCurve);
    }
    // An old curve and a new mesh: the mesh added, the curve stays.
    {
        CRhinoObject* a = doc->AddCurveObject(Cubic(0));
        KAM_FeatureList old = Features({Wrap(a)}), out;
        ReplaceResultFeaturesInDocument(old, Features({CreateRhinoObjectFromONGeometry(new ON_Mesh(QuadMesh()))}), out,
                                        false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_FALSE(a->IsDeleted());
        EXPECT_EQ(KAM_Rhino_Object_ptr(out[0])->GetFeatureKind(), KAM_FeatureObj::kFeatureMesh);
    }
    // An edge of another object as an old result is never deleted.
    {
        CRhinoObject* s = AddDome();
        const ON_COMPONENT_INDEX e1(ON_COMPONENT_INDEX::brep_edge, 1);
        KAM_FeatureList old = Features({Wrap(s, ON::edge_filter, &e1)}), out;
        ReplaceResultFeaturesInDocument(old, KAM_FeatureList(), out, false, L"Edit", true, true);
        EXPECT_EQ(old.GetCount(), 0);
        EXPECT_FALSE(s->IsDeleted());
        EXPECT_FALSE(DeleteRhinoObjectFromDocument(Wrap(s, ON::edge_filter, &e1)));
    }
    EXPECT_FALSE(doc->IsUndoRecordOpen());
}

TEST_F(WrapperTest, ReplaceResultGeometriesKeepsReversedFacesAndLosesNothing) {
    const std::unique_ptr<ON_NurbsSurface> dome = Dome(2, 2);
    const std::unique_ptr<ON_NurbsSurface> higher = Dome(2, 2, 4.0, 3.0, 2.0);
    // A reversed single face: the brep stays, only its surface changes, and the face stays reversed.
    {
        std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*dome));
        b->m_F[0].m_bRev = true;
        CRhinoObject* old = doc->AddBrepObject(*b);
        ASSERT_NE(old, nullptr);
        KAM_FeatureList olds = Features({Wrap(old, ON::surface_object)}), out;
        ASSERT_EQ(KAM_Rhino_Object_ptr(olds[0])->GetFeatureKind(), KAM_FeatureObj::kFeatureSurface);
        KAM_GeometryList fresh;
        fresh.Append(KernelSurface(*higher));
        ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1);
        CRhinoObject* now = doc->LookupObject(old->ModelObjectId());
        ASSERT_NE(now, nullptr);
        const ON_Brep* nb = ON_Brep::Cast(now->Geometry());
        ASSERT_NE(nb, nullptr) << "still a brep";
        EXPECT_TRUE(nb->m_F[0].m_bRev);
        for (double u : {0.0, 1.3, 4.0})
            for (double v : {0.0, 2.2, 3.0})
                EXPECT_LE(Distance(nb->m_F[0].SurfaceOf()->PointAt(u, v), higher->PointAt(u, v)), 1e-12);
    }
    // A face that is not reversed: replaced by the plain surface.
    {
        CRhinoObject* old = AddDome();
        KAM_FeatureList olds = Features({Wrap(old)}), out;
        KAM_GeometryList fresh;
        fresh.Append(KernelSurface(*higher));
        ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1);
        CRhinoObject* now = doc->LookupObject(old->ModelObjectId());
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->ObjectType(), ON::surface_object);
    }
    // A surface for an old curve fits no rule: added beside it, the curve left as it was.
    {
        CRhinoObject* curve = doc->AddCurveObject(Cubic());
        const unsigned int serial = curve->RuntimeSerialNumber();
        KAM_FeatureList olds = Features({Wrap(curve)}), out;
        KAM_GeometryList fresh;
        fresh.Append(KernelSurface(*higher));
        ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1) << "the result is not dropped";
        EXPECT_FALSE(curve->IsDeleted());
        EXPECT_EQ(doc->LookupObject(curve->ModelObjectId())->RuntimeSerialNumber(), serial);
        EXPECT_EQ(KAM_Rhino_Object_ptr(out[0])->GetHostObject()->ObjectType(), ON::surface_object);
    }
    // A curve for an old curve is replaced in place; a kernel kind with no host counterpart and an
    // invalid curve add nothing and replace nothing.
    {
        CRhinoObject* a = doc->AddCurveObject(Cubic());
        CRhinoObject* b = doc->AddCurveObject(Cubic(1));
        CRhinoObject* c = doc->AddCurveObject(Cubic(2));
        KAM_FeatureList olds = Features({Wrap(a), Wrap(b), Wrap(c)}), out;
        KAM_GeometryList fresh;
        fresh.Append(KernelCurve(4));
        fresh.Append(KAM_Geometry_ptr::Adopt(new KAM_SumSurface));
        fresh.Append(KAM_Geometry_ptr::Adopt(new KAM_NurbsCurve3d));
        const int objectsBefore = doc->ObjectSlotCount();
        ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
        EXPECT_EQ(out.GetCount(), 1);
        EXPECT_EQ(ON_Curve::Cast(doc->LookupObject(a->ModelObjectId())->Geometry())->PointAtStart(),
                  ON_3dPoint(0, 0, 4));
        EXPECT_FALSE(b->IsDeleted());
        EXPECT_FALSE(c->IsDeleted());
        EXPECT_EQ(doc->ObjectSlotCount(), objectsBefore + 1) << "only the replacement";
    }
    EXPECT_FALSE(doc->IsUndoRecordOpen());
}

TEST_F(WrapperTest, ReplaceResultGeometriesFaceToBrep) {
    const std::unique_ptr<ON_NurbsSurface> higher = Dome(2, 2, 4.0, 3.0, 2.0);
    std::vector<TrimmedFaceCase> sources = TrimmedFaces(*higher);
    CRhinoObject* sourceObject = doc->AddBrepObject(*sources[1].brep);
    ASSERT_NE(sourceObject, nullptr);
    const ON_BrepFace& source = ON_Brep::Cast(sourceObject->Geometry())->m_F[0];
    const KAM_Geometry_ptr face = GetRhinoObjectKernelGeometry(*Wrap(sourceObject));
    ASSERT_EQ(ClassOf(face), "KAM_Face");
    struct Row {
        const char* name;
        CRhinoObject* old;
        unsigned int type;
        int kind;
    };
    const Row rows[] = {
        {"polysurface", AddPolysurface(), 0, KAM_FeatureObj::kFeaturePolysurface},
        {"trimmed single face", doc->AddBrepObject(*HoledFace(*Dome(2, 2))), ON::surface_object,
         KAM_FeatureObj::kFeatureSurface},
    };
    unsigned seed = 7;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.old, nullptr);
        const ON_UUID id = r.old->ModelObjectId();
        KAM_FeatureList olds = Features({Wrap(r.old, r.type)}), out;
        ASSERT_EQ(KAM_Rhino_Object_ptr(olds[0])->GetFeatureKind(), r.kind);
        KAM_GeometryList fresh;
        fresh.Append(face);
        const int slots = doc->ObjectSlotCount();
        ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
        ASSERT_EQ(out.GetCount(), 1);
        CRhinoObject* now = doc->LookupObject(id);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, r.old) << "replaced in place: same id, new object";
        EXPECT_TRUE(r.old->IsDeleted());
        EXPECT_EQ(doc->ObjectSlotCount(), slots + 1) << "only the replacement";
        EXPECT_EQ(KAM_Rhino_Object_ptr(out[0])->GetHostObject(), now);
        const ON_Brep* brep = ON_Brep::Cast(now->Geometry());
        ASSERT_NE(brep, nullptr);
        ASSERT_EQ(brep->m_F.Count(), 1);
        EXPECT_EQ(brep->m_L.Count(), 2);
        const ON_BrepFace& made = brep->m_F[0];
        int checked = 0;
        const auto inside = [&](const ON_2dPoint& p) { return IsPointInFace(made, p, 1e-6); };
        EXPECT_EQ(ClassificationMismatches(source, inside, 2000, seed++, checked), 0);
        EXPECT_GT(checked, 1500);
        EXPECT_LE(Distance(made.PointAt(1.0, 1.0), higher->PointAt(1.0, 1.0)), 1e-12);
    }
    // A face for an old curve fits no rule: added beside it, the curve left as it was.
    CRhinoObject* curve = doc->AddCurveObject(Cubic());
    const unsigned int serial = curve->RuntimeSerialNumber();
    KAM_FeatureList olds = Features({Wrap(curve)}), out;
    KAM_GeometryList fresh;
    fresh.Append(face);
    ReplaceResultGeometriesInDocument(olds, fresh, out, false, L"Edit", true, true);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(doc->LookupObject(curve->ModelObjectId())->RuntimeSerialNumber(), serial);
    EXPECT_NE(ON_Brep::Cast(KAM_Rhino_Object_ptr(out[0])->GetHostObject()->Geometry()), nullptr);
    EXPECT_FALSE(doc->IsUndoRecordOpen());
}
