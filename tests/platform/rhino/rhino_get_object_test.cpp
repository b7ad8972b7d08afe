// The object getter without the host: the filters in their order over object kinds and components,
// picks that keep the get open until its count, Enter, and preselection that reads nothing.
#include "platform/rhino/rhino_get_object.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_object.h"
#include "platform/windows/win_keyboard.h"
#include "tests/platform/rhino/rhino_test_fixture.h"

namespace {

// Answers from a list (picks or tokens); counts what was read.
class AnswerList : public CRhinoScriptSource {
public:
    std::deque<CRhinoScriptAnswer> answers;
    int read = 0;
    bool NextAnswer(CRhinoScriptAnswer& answer) override {
        if (answers.empty()) return false;
        answer = answers.front();
        answers.pop_front();
        ++read;
        return true;
    }
    void Pick(const CRhinoObject* o, ON_COMPONENT_INDEX ci = ON_COMPONENT_INDEX()) {
        CRhinoScriptAnswer a;
        a.pick_object = o;
        a.pick_component = ci;
        answers.push_back(a);
    }
    void Type(const wchar_t* token) {
        CRhinoScriptAnswer a;
        a.tokens.push_back(token);
        answers.push_back(a);
    }
};

// Records whether the custom filter was reached, and refuses curves when asked to.
class RecordingGet : public CRhinoGetObject {
public:
    bool refuse_curves = false;
    mutable int custom_calls = 0;
    bool CustomGeometryFilter(const CRhinoObject* candidate, const ON_Geometry* geometry,
                              ON_COMPONENT_INDEX ci) const override {
        ++custom_calls;
        EXPECT_NE(candidate, nullptr);
        EXPECT_NE(geometry, nullptr);
        (void)ci;
        return !(refuse_curves && ON_Curve::Cast(geometry));
    }
};

struct Printed {
    std::wstring text;
    static void Put(void* self, const wchar_t* t) { static_cast<Printed*>(self)->text += t; }
};

class GetObjectTest : public rhino_test::DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        RhinoApp().SetPrintHandler(&Printed::Put, &printed);
        CRhinoGet::SetScriptSource(&source);
        point = doc->AddPointObject(ON_3dPoint(1, 2, 3));
        line = doc->AddCurveObject(rhino_test::Line(0));
        ON_3dPointArray square;
        for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 0, 0)})
            square.Append(p);
        loop = doc->AddCurveObject(ON_PolylineCurve(square));
        surface = doc->AddSurfaceObject(rhino_test::Patch(0));
        std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(rhino_test::Patch(2), nullptr));
        brep = doc->AddBrepObject(*b);
        ON_Mesh m;
        for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 5), ON_3dPoint(1, 0, 5), ON_3dPoint(1, 1, 5), ON_3dPoint(0, 1, 5)})
            m.m_V.Append(ON_3fPoint(p));
        (void)m.SetQuad(0, 0, 1, 2, 3);
        mesh = doc->AddMeshObject(m);
        ASSERT_TRUE(point && line && loop && surface && brep && mesh);
    }
    void TearDown() override {
        CRhinoGet::SetScriptSource(nullptr);
        RhinoApp().SetPrintHandler(nullptr, nullptr);
        DocTest::TearDown();
    }

public:
    Printed printed;
    AnswerList source;
    const CRhinoObject *point = nullptr, *line = nullptr, *loop = nullptr, *surface = nullptr, *brep = nullptr,
                       *mesh = nullptr;
};

TEST_F(GetObjectTest, FiltersRunGeometryThenAttributesThenCustom) {
    const ON_COMPONENT_INDEX edge(ON_COMPONENT_INDEX::brep_edge, 0), face(ON_COMPONENT_INDEX::brep_face, 0);
    enum Stage { accepted, geometry, attribute, custom };
    struct Case {
        const char* name;
        const CRhinoObject* GetObjectTest::*object;
        ON_COMPONENT_INDEX component;
        unsigned int geometry_filter, attribute_filter;
        bool refuse_curves;
        Stage expected;
    };
    const Case cases[] = {
        {"a point is no curve", &GetObjectTest::point, {}, ON::curve_object, 0, false, geometry},
        {"a line is a curve", &GetObjectTest::line, {}, ON::curve_object, 0, false, accepted},
        {"an open line is not closed", &GetObjectTest::line, {}, ON::curve_object, 0x4, false, attribute},
        {"a closed loop is closed", &GetObjectTest::loop, {}, ON::curve_object, 0x4, false, accepted},
        {"the custom filter comes last", &GetObjectTest::line, {}, ON::curve_object, 0x8, true, custom},
        {"a custom refusal after a geometry refusal never runs",
         &GetObjectTest::line,
         {},
         ON::mesh_object,
         0,
         true,
         geometry},
        {"a surface is a surface", &GetObjectTest::surface, {}, ON::surface_object, 0, false, accepted},
        {"a surface is no polysurface", &GetObjectTest::surface, {}, ON::polysrf_filter, 0, false, geometry},
        {"a whole surface is no sub-surface",
         &GetObjectTest::surface,
         {},
         ON::surface_object,
         0x2000,
         false,
         attribute},
        {"a single-face brep passes as a surface", &GetObjectTest::brep, {}, ON::surface_object, 0, false, accepted},
        {"and as a polysurface", &GetObjectTest::brep, {}, ON::polysrf_filter, 0, false, accepted},
        {"an open brep is not closed", &GetObjectTest::brep, {}, ON::polysrf_filter, 0x20000, false, attribute},
        {"a face of a single-face brep is a top surface", &GetObjectTest::brep, face, ON::surface_object, 0x4000, false,
         accepted},
        {"not a sub-surface", &GetObjectTest::brep, face, ON::surface_object, 0x2000, false, attribute},
        {"an edge passes the edge filter", &GetObjectTest::brep, edge, ON::edge_filter, 0, false, accepted},
        {"an edge is no surface", &GetObjectTest::brep, edge, ON::surface_object, 0, false, geometry},
        {"wire curves only refuse edges", &GetObjectTest::brep, edge, ON::curve_object, 0x1, false, attribute},
        {"an edge is a curve for the custom filter too", &GetObjectTest::brep, edge, ON::curve_object, 0x2, true,
         custom},
        {"an open mesh is not closed", &GetObjectTest::mesh, {}, ON::mesh_object, 0x80000, false, attribute},
        {"an open mesh is open", &GetObjectTest::mesh, {}, ON::mesh_object, 0x100000, false, accepted},
        {"no filter takes anything", &GetObjectTest::mesh, {}, 0, 0, false, accepted},
        {"every bit takes anything", &GetObjectTest::point, {}, 0xFFFFFFFFu, 0xFFFFFFFFu, false, accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printed.text.clear();
        RecordingGet get;
        get.SetGeometryFilter(c.geometry_filter);
        get.SetGeometryAttributeFilter(c.attribute_filter);
        get.refuse_curves = c.refuse_curves;
        source.Pick(this->*c.object, c.component);
        const CRhinoGet::result r = get.GetObjects(1, 1);
        EXPECT_EQ(r, c.expected == accepted ? CRhinoGet::object : CRhinoGet::cancel)
            << "a refused pick leaves the get open";
        EXPECT_EQ(get.custom_calls, c.expected == accepted || c.expected == custom ? 1 : 0);
        const wchar_t* reason = c.expected == geometry    ? L"not the kind of object"
                                : c.expected == attribute ? L"does not have the properties"
                                : c.expected == custom    ? L"cannot be picked here"
                                                          : nullptr;
        if (reason) {
            EXPECT_NE(printed.text.find(reason), std::wstring::npos) << ON_String(printed.text.c_str()).Array();
        } else {
            ASSERT_EQ(get.ObjectCount(), 1);
            EXPECT_EQ(get.Object(0).Object(), this->*c.object);
            EXPECT_EQ(get.Object(0).GeometryComponentIndex(), c.component);
            EXPECT_EQ(get.CommandResult(), CRhinoCommand::success);
        }
    }
}

TEST_F(GetObjectTest, CountsEnterAndRefusedRepeats) {
    // Any number: picks stay open until Enter; a second pick of the same object is refused.
    {
        RecordingGet get;
        source.Pick(line);
        source.Pick(line);
        source.Pick(loop);
        source.Type(L"enter");
        EXPECT_EQ(get.GetObjects(1, 0), CRhinoGet::object);
        EXPECT_EQ(get.ObjectCount(), 2);
        EXPECT_NE(printed.text.find(L"picked already"), std::wstring::npos);
        EXPECT_NE(line->IsSelected(), 0) << "picked objects are selected as the get ends";
        EXPECT_NE(loop->IsSelected(), 0);
    }
    // Two at least: Enter after one is refused, the third pick fills a maximum of 2.
    {
        RecordingGet get;
        source.read = 0;
        source.Pick(point);
        source.Type(L"enter");
        source.Pick(surface);
        EXPECT_EQ(get.GetObjects(2, 2), CRhinoGet::object);
        EXPECT_EQ(source.read, 3);
        EXPECT_EQ(get.ObjectCount(), 2);
        EXPECT_NE(printed.text.find(L"Pick 1 more."), std::wstring::npos);
        EXPECT_EQ(line->IsSelected(), 0) << "the selection was cleared before the post-selection";
    }
    // Enter with nothing picked gives nothing; escape cancels.
    {
        RecordingGet get;
        source.Type(L"enter");
        EXPECT_EQ(get.GetObjects(1, 0), CRhinoGet::nothing);
        EXPECT_EQ(get.CommandResult(), CRhinoCommand::nothing);
        source.Type(L"escape");
        EXPECT_EQ(get.GetObjects(1, 0), CRhinoGet::cancel);
        EXPECT_EQ(get.CommandResult(), CRhinoCommand::cancel);
        EXPECT_TRUE(CRhinoGet::TakeEscapeHeld());
        WinSetKeyDown(VK_ESCAPE, false);
    }
}

TEST_F(GetObjectTest, PreselectionReadsNothing) {
    (void)doc->UnselectAll();
    ASSERT_NE(const_cast<CRhinoObject*>(line)->Select(true), 0);
    ASSERT_NE(const_cast<CRhinoObject*>(mesh)->Select(true), 0);
    source.Pick(point);
    source.Type(L"enter");  // no limit: Enter ends the picking
    {
        RecordingGet get;
        get.SetGeometryFilter(ON::curve_object);
        get.EnablePreSelect(true, true);
        EXPECT_EQ(get.GetObjects(1, -1), CRhinoGet::object);
        EXPECT_EQ(source.read, 0) << "no answer was read";
        ASSERT_EQ(get.ObjectCount(), 1) << "only the selected objects that pass the filters";
        EXPECT_EQ(get.Object(0).Object(), line);
    }
    {
        // Without preselection, or when nothing selected passes, the get reads its answer.
        RecordingGet get;
        get.SetGeometryFilter(ON::point_object);
        get.EnablePreSelect(true, true);
        EXPECT_EQ(get.GetObjects(1, -1), CRhinoGet::object);
        EXPECT_EQ(source.read, 2);
        EXPECT_EQ(get.Object(0).Object(), point);
    }
    {
        // Unacceptable objects among the selected ones block preselection unless ignored.
        ASSERT_NE(const_cast<CRhinoObject*>(line)->Select(true), 0);
        ASSERT_NE(const_cast<CRhinoObject*>(mesh)->Select(true), 0);
        RecordingGet get;
        get.SetGeometryFilter(ON::curve_object);
        get.EnablePreSelect(true, false);
        EXPECT_EQ(get.GetObjects(1, -1), CRhinoGet::cancel) << "read the (empty) source";
        EXPECT_EQ(source.read, 2);
    }
}

}  // namespace
