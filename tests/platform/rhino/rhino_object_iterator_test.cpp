// The iterator's state, category, visibility and layer filters, and the object references.
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/platform/rhino/rhino_test_fixture.h"

namespace {

using rhino_test::DocTest;
using rhino_test::Line;
using rhino_test::Patch;

class IteratorTest : public DocTest {
protected:
    // A normal, B hidden, C locked (layer 0); D on layer 1 (on); E on layer 2 (off); F a reference
    // object; G deleted.
    void SetUp() override {
        DocTest::SetUp();
        for (const wchar_t* name : {L"One", L"Two"}) {
            ON_Layer layer;
            layer.SetLayerName(name);
            ASSERT_GE(doc->m_layer_table.AddLayer(layer), 0);
        }
        ON_Layer off = doc->m_layer_table[2];
        off.SetVisible(false);
        ASSERT_TRUE(doc->m_layer_table.ModifyLayer(off, 2));
        Add(L"A", 0, ON_3dmObjectAttributes::normal_object, true, false);
        Add(L"B", 0, ON_3dmObjectAttributes::normal_object, false, false);
        Add(L"C", 0, ON_3dmObjectAttributes::locked_object, true, false);
        Add(L"D", 1, ON_3dmObjectAttributes::normal_object, true, false);
        Add(L"E", 2, ON_3dmObjectAttributes::normal_object, true, false);
        Add(L"F", 0, ON_3dmObjectAttributes::normal_object, true, true);
        CRhinoObject* g = Add(L"G", 0, ON_3dmObjectAttributes::normal_object, true, false);
        ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(g)));
    }
    CRhinoObject* Add(const wchar_t* name, int layer, ON_3dmObjectAttributes::object_mode mode, bool visible, bool reference) {
        ON_3dmObjectAttributes a;
        a.m_name = ON_wString(name);
        a.m_layer_index = layer;
        a.SetMode(mode);
        a.SetVisible(visible);
        CRhinoObject* o = doc->AddCurveObject(Line(0), &a, nullptr, reference);
        EXPECT_NE(o, nullptr);
        return o;
    }
    static std::string Walk(CRhinoObjectIterator& it) {
        std::string out;
        for (CRhinoObject* o = it.First(); o; o = it.Next()) out += ON_String(o->Attributes().m_name.Array()).Array();
        return out;
    }
};

TEST_F(IteratorTest, FiltersSelectByStateCategoryVisibilityAndLayer) {
    struct Case {
        const char* name;
        int state, category;
        bool visible_only;
        int layer;
        const char* expected;
    };
    const Case cases[] = {
        {"everything but the deleted", 7, 3, false, -1, "ABCDEF"},
        {"normal", 1, 3, false, -1, "ADEF"},
        {"normal or locked", 3, 3, false, -1, "ACDEF"},
        {"hidden", 4, 3, false, -1, "B"},
        {"active", 7, 1, false, -1, "ABCDE"},
        {"reference", 7, 2, false, -1, "F"},
        {"visible: hidden objects and layers off drop out", 7, 3, true, -1, "ACDF"},
        {"a layer that is off, filter off", 7, 3, false, 2, "E"},
        {"a layer that is off, filter on", 7, 3, true, 2, ""},
        {"layer 0", 7, 3, false, 0, "ABCF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoObjectIterator it(*doc, c.state, c.category);
        it.EnableVisibleFilter(c.visible_only);
        it.SetLayerFilter(c.layer);
        EXPECT_EQ(Walk(it), c.expected);
        EXPECT_EQ(it.Next(), nullptr) << "stays at the end";
    }
}

TEST_F(IteratorTest, ReplacementTakesTheSlotAfterTheReplacedObject) {
    CRhinoObjectIterator it(*doc, 7, 3);
    CRhinoObject* b = doc->LookupObject(it.First() ? it.Next()->ModelObjectId() : ON_nil_uuid);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(doc->ReplaceObject(CRhinoObjRef(b), Line(9)), nullptr);
    EXPECT_EQ(Walk(it), "ABCDEF");
    CRhinoObjectIterator mid(*doc, 7, 3);
    ASSERT_NE(mid.First(), nullptr);
    CRhinoObject* second = mid.Next();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(doc->ReplaceObject(CRhinoObjRef(second), Line(8)), nullptr);
    // The walk goes on after the replaced object: its replacement comes next, nothing repeats.
    std::string rest;
    for (CRhinoObject* o = mid.Next(); o; o = mid.Next()) rest += ON_String(o->Attributes().m_name.Array()).Array();
    EXPECT_EQ(rest, "BCDEF");
}

TEST_F(DocTest, ObjectReferencesAnswerByKind) {
    CRhinoObject* curve = doc->AddCurveObject(Line(0));
    CRhinoObject* surface = doc->AddSurfaceObject(Patch(0));
    CRhinoObject* point = doc->AddPointObject(ON_3dPoint(1, 2, 3));
    ASSERT_TRUE(curve && surface && point);
    const CRhinoObjRef c(curve), s(surface), p(point);
    EXPECT_TRUE(c.Curve() && !c.Surface() && !c.Point() && !c.Mesh());
    EXPECT_TRUE(s.Surface() && !s.Curve());
    EXPECT_TRUE(p.Point() && p.Point()->point == ON_3dPoint(1, 2, 3));
    EXPECT_EQ(c.GeometryType(), ON::curve_object);
    EXPECT_EQ(s.GeometryType(), ON::surface_object);
    EXPECT_EQ(p.GeometryType(), ON::point_object);
    double t = -1;
    EXPECT_EQ(c.CurveParameter(&t), nullptr) << "no pick, no parameter";
    EXPECT_EQ(t, -1);
    CRhinoObjRef picked(curve);
    picked.SetCurvePick(0.25, ON_3dPoint(0, 0.25, 0));
    EXPECT_EQ(picked.CurveParameter(&t), c.Curve());
    EXPECT_EQ(t, 0.25);
    CRhinoObjRef edge(surface);
    edge.SetComponent(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 2), ON::edge_filter);
    EXPECT_EQ(edge.GeometryType(), ON::edge_filter);
    EXPECT_EQ(edge.GeometryComponentIndex(), ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 2));
}

TEST_F(DocTest, InstancePartsAreTransformedCopiesOutsideTheTable) {
    ON_LineCurve a = Line(0), b = Line(1);
    ON_SimpleArray<const ON_Geometry*> parts;
    parts.Append(&a);
    parts.Append(&b);
    const ON_Xform shift = ON_Xform::Translation(ON_3dVector(0, 0, 5));
    CRhinoInstanceObject* instance = doc->AddInstanceObject(parts, shift);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->ObjectType(), ON::instance_reference);
    ASSERT_EQ(instance->SubObjectCount(), 2);
    const ON_Curve* moved = ON_Curve::Cast(instance->SubObject(1)->Geometry());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->PointAtStart(), ON_3dPoint(1, 0, 5));
    EXPECT_EQ(instance->BoundingBox().m_min.z, 5.0);
    EXPECT_NE(CRhinoInstanceObject::Cast(static_cast<const CRhinoObject*>(instance)), nullptr);
    EXPECT_EQ(CRhinoCurveObject::Cast(static_cast<const CRhinoObject*>(instance)), nullptr);
    CRhinoObjectIterator it(*doc, 7, 3);
    EXPECT_EQ(it.First(), instance);
    EXPECT_EQ(it.Next(), nullptr) << "parts are not document objects";
}

}  // namespace
