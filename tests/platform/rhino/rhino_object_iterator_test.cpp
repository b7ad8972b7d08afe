// The iterator's state, category, visibility and layer filters, its walk across edits, and the object
// references.
#include "platform/rhino/rhino_object_iterator.h"

#include <functional>
#include <string>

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
        AddObjects();
    }
    void AddObjects() {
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
    CRhinoObject* Add(const wchar_t* name, int layer, ON_3dmObjectAttributes::object_mode mode, bool visible,
                      bool reference) {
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
    EXPECT_EQ(Walk(it), "ABCDEF") << "a new walk finds the replacement in the old object's place";
    EXPECT_NE(doc->LookupObject(b->ModelObjectId()), b);
}

// Edits made at each visit of a walk: the walk visits what is in the table when it gets there and
// was made before the walk began, each once, and ends; a new walk afterwards sees the table as left.
TEST_F(IteratorTest, AWalkSkipsWhatItsOwnVisitsMake) {
    struct Case {
        const char* name;
        std::function<void(CRhinoDoc&)> before;
        std::function<void(CRhinoDoc&, CRhinoObject&)> visit;
        const char* walked;
        const char* afterwards;
    };
    auto name_of = [](const CRhinoObject& o) { return std::string(ON_String(o.Attributes().m_name.Array()).Array()); };
    auto find = [&](CRhinoDoc& d, const char* name) {
        CRhinoObjectIterator it(d, 7, 3);
        for (CRhinoObject* o = it.First(); o; o = it.Next())
            if (name_of(*o) == name) return o;
        return static_cast<CRhinoObject*>(nullptr);
    };
    const Case cases[] = {
        {"replace each visited object", nullptr,
         [](CRhinoDoc& d, CRhinoObject& o) { ASSERT_NE(d.ReplaceObject(CRhinoObjRef(&o), Line(4)), nullptr); },
         "ABCDEF", "ABCDEF"},
        {"add an object at each visit", nullptr,
         [&](CRhinoDoc& d, CRhinoObject&) {
             ASSERT_NE(Add(L"+", 0, ON_3dmObjectAttributes::normal_object, true, false), nullptr);
             (void)d;
         },
         "ABCDEF", "ABCDEF++++++"},
        {"delete the object after the one visited", nullptr,
         [&](CRhinoDoc& d, CRhinoObject& o) {
             if (name_of(o) == "A") {
                 ASSERT_TRUE(d.DeleteObject(CRhinoObjRef(find(d, "B"))));
             }
         },
         "ACDEF", "ACDEF"},
        {"undo brings back an object ahead of the walk",
         [&](CRhinoDoc& d) {
             ASSERT_NE(d.BeginUndoRecord(L"delete"), 0u);
             ASSERT_TRUE(d.DeleteObject(CRhinoObjRef(find(d, "D"))));
             ASSERT_TRUE(d.EndUndoRecord());
         },
         [](CRhinoDoc& d, CRhinoObject& o) {
             if (o.Attributes().m_name == ON_wString(L"A")) {
                 ASSERT_TRUE(d.Undo());
             }
         },
         "ABCDEF", "ABCDEF"},
        {"the visited object is purged",
         [&](CRhinoDoc& d) {
             ASSERT_NE(d.BeginUndoRecord(L"replace"), 0u);
             ASSERT_NE(d.ReplaceObject(CRhinoObjRef(find(d, "C")), Line(3)), nullptr);
             ASSERT_TRUE(d.EndUndoRecord());
         },
         [](CRhinoDoc& d, CRhinoObject& o) {
             if (o.Attributes().m_name != ON_wString(L"C")) return;
             ASSERT_TRUE(d.Undo());  // the visited replacement goes; the record that could bring it back is dropped
             ASSERT_NE(d.BeginUndoRecord(L"new branch"), 0u);
             ASSERT_TRUE(d.EndUndoRecord());
         },
         "ABCDEF", "ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = RhinoApp().NewDocument();
        AddObjects();
        if (c.before) c.before(*doc);
        std::string walked;
        CRhinoObjectIterator it(*doc, 7, 3);
        for (CRhinoObject* o = it.First(); o && walked.size() < 100; o = it.Next()) {
            walked += name_of(*o);
            c.visit(*doc, *o);
        }
        EXPECT_EQ(walked, c.walked);
        CRhinoObjectIterator again(*doc, 7, 3);
        EXPECT_EQ(Walk(again), c.afterwards);
    }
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
