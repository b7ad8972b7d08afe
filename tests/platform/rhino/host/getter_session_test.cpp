// The object and point getters inside the headless host: picks and point answers read from the
// script, nested gets and `!`, preselection, refused picks, constraints, strokes on the virtual
// clock, Escape, the pre-translation hook, bad input and the transcript's determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_get_object.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_view_input.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/user/win_cursor.h"
#include "platform/windows/win_keyboard.h"
#include "platform/windows/win_time.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Examples() {
    std::string folder = KAM_SOURCE_DIR;
    folder += "/examples";
    return folder;
}

// A test command whose body is a function; registered while it lives.
class BodyCommand : public CRhinoTestCommand {
public:
    BodyCommand(const wchar_t* name, const char* id, std::function<result()> body)
        : m_name(name), m_body(std::move(body)) {
        (void)ON_UuidFromString(id, m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override { return m_body(); }

private:
    const wchar_t* m_name;
    ON_UUID m_id;
    std::function<result()> m_body;
};

const CRhinoObject* Named(const char* name) {
    CRhinoObjectIterator it(*RhinoApp().ActiveDoc(), CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next())
        if (o->Attributes().m_name == ON_wString(ON_String(name).Array())) return o;
    return nullptr;
}

// A session on the examples, started; each test runs lines in it.
class HostGet : public ::testing::Test {
protected:
    void SetUp() override {
        options.run_dir = folder.Sub("run");
        session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(session->Start(), kamhost::kExitOk);
    }
    int Run(const std::string& lines) { return session->RunScriptText(lines, "t.kam", Examples()); }
    const std::string& Window() const { return session->CommandWindow(); }
    KAM_TestFolder folder;
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
};

// The mouse's record of a point get: the world points and the clock of each OnMouseMove.
class TracingGetPoint : public CRhinoGetPoint {
public:
    std::vector<ON_3dPoint> moves, drawn;
    void DynamicDraw(CRhinoDisplayPipeline&, const ON_3dPoint& p) override { drawn.push_back(p); }
    std::vector<LONG> clocks;
    size_t post_at = 0;  // post the custom message at this move (1-based); 0 never
    void OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint& p, const ON_2dPoint*) override {
        moves.push_back(p);
        clocks.push_back(WinClock());
        if (moves.size() == post_at) {
            EXPECT_TRUE(CRhinoGet::PostCustomWindowsMessage(kCustomGetMessage));
        }
    }
};

// The Top view's window point of a world point (HOST.md: 20 pixels a unit, the origin at the centre).
ON_3dPoint TopWorld(double x, double y) { return ON_3dPoint((x - 400.0) / 20.0, (300.0 - y) / 20.0, 0.0); }

TEST_F(HostGet, AnInnerGetCancelledByBangLeavesTheOuterOpen) {
    // The outer pick is open while @hide runs; the watcher's inner point get takes the `!`.
    class InnerOnHide : public CRhinoEventWatcher {
    public:
        CRhinoGet::result inner = CRhinoGet::no_result;
        void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes&) override {
            CRhinoGetPoint get;
            inner = get.GetPoint();
        }
    } watcher;
    CRhinoGet::result outer = CRhinoGet::no_result;
    const CRhinoObject* picked = nullptr;
    {
        BodyCommand command(L"TestOuterPick", "7d0c1a2e-0b1f-4c55-9a61-000000000001", [&] {
            CRhinoGetObject get;
            get.SetGeometryFilter(ON::surface_object);
            outer = get.GetObjects(1, 1);
            picked = get.Object(0).Object();
            return get.CommandResult();
        });
        watcher.Register();
        EXPECT_EQ(Run("@open scene.json\nTestOuterPick\n@hide arc\n!\n@pick dome\n"), kamhost::kExitOk) << Window();
        watcher.UnRegister();
        EXPECT_EQ(watcher.inner, CRhinoGet::cancel);
        EXPECT_EQ(outer, CRhinoGet::object) << "the outer get took the pick after the inner one was cancelled";
        EXPECT_EQ(picked, Named("dome"));
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk) << Window();
}

TEST_F(HostGet, PreselectionConsumesNoLine) {
    std::vector<const CRhinoObject*> objects;
    int number = 0;
    {
        BodyCommand command(L"TestPre", "7d0c1a2e-0b1f-4c55-9a61-000000000002", [&] {
            CRhinoGetObject get;
            get.SetGeometryFilter(ON::surface_object | ON::curve_object);
            get.EnablePreSelect(true, true);
            if (get.GetObjects(1, -1) != CRhinoGet::object) return CRhinoCommand::cancel;
            for (int i = 0; i < get.ObjectCount(); ++i) objects.push_back(get.Object(i).Object());
            CRhinoGetInteger n;
            if (n.GetNumber() != CRhinoGet::number) return CRhinoCommand::cancel;
            number = n.Number();
            return CRhinoCommand::success;
        });
        EXPECT_EQ(Run("@open scene.json\n@select dome marker arc\nTestPre\n7\n"), kamhost::kExitOk) << Window();
    }
    ASSERT_EQ(objects.size(), 2u) << "the point is not a surface or a curve";
    EXPECT_EQ(objects[0], Named("dome"));
    EXPECT_EQ(objects[1], Named("arc"));
    EXPECT_EQ(number, 7) << "the line after the command answered the next get";
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

// Opening a scene or a saved document inside a get would free the objects the get holds: the line
// is refused, the get cancelled, and the document and its objects are the ones picked from. Host
// commands run inside the get before it (@hide, @undo) leave the get's command running.
TEST(HostGetOpen, OpeningADocumentInsideAGetIsRefused) {
    const struct {
        const char* file;
        const char* before;
    } cases[] = {
        {"scene.json", ""}, {"saved.k3dm", ""}, {"saved.k3dm", "@hide dome\n"}, {"scene.json", "@hide dome\n@undo\n"}};
    for (const auto& c : cases) {
        const std::string file = c.file;
        SCOPED_TRACE(file + " after " + c.before);
        KAM_TestFolder folder;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        kamhost::Session s(options);
        ASSERT_EQ(s.Start(), kamhost::kExitOk);
        ASSERT_EQ(s.RunScriptText("@open scene.json\n@save saved.k3dm\n", "t.kam", Examples()), kamhost::kExitOk)
            << s.CommandWindow();
        // By serial number: a new document may take the freed one's address.
        const unsigned int before = RhinoApp().ActiveDoc()->RuntimeSerialNumber();
        const CRhinoObject* arc = Named("arc");
        CRhinoGet::result result = CRhinoGet::no_result;
        {
            BodyCommand command(L"TestPickThenOpen", "7d0c1a2e-0b1f-4c55-9a61-00000000000f", [&] {
                CRhinoGetObject get;
                get.SetGeometryFilter(ON::curve_object | ON::surface_object);
                result = get.GetObjects(1, 0);
                return get.CommandResult();
            });
            EXPECT_EQ(s.RunScriptText(
                          "TestPickThenOpen\n@pick arc\n" + std::string(c.before) + "@open " + file + "\n@enter\n",
                          "t.kam", Examples()),
                      kamhost::kExitScriptError);
        }
        EXPECT_NE(s.CommandWindow().find("@open cannot replace the document while a command runs"), std::string::npos)
            << s.CommandWindow();
        EXPECT_EQ(result, CRhinoGet::cancel);
        EXPECT_EQ(RhinoApp().ActiveDoc()->RuntimeSerialNumber(), before);
        EXPECT_EQ(Named("arc"), arc);
        // Outside a command the same line opens the file.
        EXPECT_EQ(s.RunScriptText("@open " + file + "\n", "t.kam", Examples()), kamhost::kExitOk) << s.CommandWindow();
        EXPECT_NE(RhinoApp().ActiveDoc()->RuntimeSerialNumber(), before);
        (void)s.Finish();
    }
}

TEST_F(HostGet, ARefusedPickKeepsTheGetOpenUntilAnAcceptedOne) {
    CRhinoObjRef ref;
    CRhinoGet::result result = CRhinoGet::no_result;
    class NoCurves : public CRhinoGetObject {
    public:
        bool CustomGeometryFilter(const CRhinoObject*, const ON_Geometry* g, ON_COMPONENT_INDEX) const override {
            return !ON_Curve::Cast(g);
        }
    };
    {
        BodyCommand command(L"TestPickSurface", "7d0c1a2e-0b1f-4c55-9a61-000000000003", [&] {
            NoCurves get;
            result = get.GetObjects(1, 1);
            if (get.ObjectCount() > 0) ref = get.Object(0);
            return get.CommandResult();
        });
        EXPECT_EQ(Run("@open scene.json\n@view Top\nTestPickSurface\n@pick arc\n@pick dome at 1.5,1.5,9\n"),
                  kamhost::kExitOk);
        EXPECT_NE(Window().find("That object cannot be picked here."), std::string::npos) << Window();
        ASSERT_EQ(result, CRhinoGet::object);
        ASSERT_EQ(ref.Object(), Named("dome"));
        // The pick's parameters give its point, on the surface, under the pick point in Top.
        double u = 0, v = 0;
        ASSERT_NE(ref.SurfaceParameter(&u, &v), nullptr);
        ON_3dPoint at;
        ASSERT_TRUE(ref.SelectionPoint(at));
        EXPECT_LT(ref.Surface()->PointAt(u, v).DistanceTo(at), 1e-9);
        EXPECT_NEAR(at.x, 1.5, 1e-6);
        EXPECT_NEAR(at.y, 1.5, 1e-6);
        ON_2dPoint screen;
        ASSERT_TRUE(ref.SelectionScreenPoint(screen));
        EXPECT_NEAR(screen.x, 400 + 20 * 1.5, 1e-6) << "the 2D point is the projection in the active view";
        EXPECT_NEAR(screen.y, 300 - 20 * 1.5, 1e-6);
        // A script that ends after a refused pick cancels the get instead of hanging.
        EXPECT_EQ(Run("TestPickSurface\n@pick rail\n"), kamhost::kExitOk);
        EXPECT_EQ(result, CRhinoGet::cancel);
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

TEST_F(HostGet, ConstraintsProjectTheAnswer) {
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk);
    const double h = std::sqrt(0.5);
    struct Case {
        const char* object;
        const char* answer;
        ON_3dPoint expected;  // the closed form: the arc's circle, the floor's plane, the tile's square
        int parameters;       // 1 curve, 2 surface, 0 none
    };
    const Case cases[] = {
        {"arc", "5,1,3", ON_3dPoint(4 + h, h, 0), 1},      {"arc", "9,0,0", ON_3dPoint(5, 0, 0), 1},
        {"rail", "1.25,7,-2", ON_3dPoint(1.25, -2, 0), 1}, {"floor", "2,3,7", ON_3dPoint(2, 3, -0.5), 2},
        {"floor", "-5,3,0", ON_3dPoint(-1, 3, -0.5), 2},   {"tile", "6.5,0.25,2", ON_3dPoint(6.5, 0.25, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.answer);
        CRhinoGet::result result = CRhinoGet::no_result;
        ON_3dPoint p;
        const CRhinoObjRef* on = nullptr;
        CRhinoObjRef on_copy;
        const CRhinoObject* object = Named(c.object);
        ASSERT_NE(object, nullptr);
        {
            BodyCommand command(L"TestConstrained", "7d0c1a2e-0b1f-4c55-9a61-000000000004", [&] {
                CRhinoGetPoint get;
                const CRhinoObjRef ref(object);
                if (ref.Curve())
                    (void)get.Constrain(*ref.Curve());
                else if (ref.Surface())
                    (void)get.Constrain(*ref.Surface());
                else
                    (void)get.Constrain(*ref.Mesh());
                result = get.GetPoint();
                p = get.Point();
                on = get.PointOnObject();
                if (on) on_copy = *on;
                return get.CommandResult();
            });
            ASSERT_EQ(Run(std::string("TestConstrained\n") + c.answer + "\n"), kamhost::kExitOk) << Window();
        }
        ASSERT_EQ(result, CRhinoGet::point);
        EXPECT_LT(p.DistanceTo(c.expected), 1e-6);
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(on_copy.Object(), object);
        double t = 0, u = 0, v = 0;
        if (c.parameters == 1) {
            ASSERT_NE(on_copy.CurveParameter(&t), nullptr);
            EXPECT_LT(on_copy.Curve()->PointAt(t).DistanceTo(p), 1e-9);
        } else if (c.parameters == 2) {
            ASSERT_NE(on_copy.SurfaceParameter(&u, &v), nullptr);
            EXPECT_LT(on_copy.Surface()->PointAt(u, v).DistanceTo(p), 1e-9);
        }
    }
    // Without a constraint the point stays as typed, on no object; a pick gives the point on the object.
    ON_3dPoint p;
    bool on_object = true;
    {
        BodyCommand command(L"TestFree", "7d0c1a2e-0b1f-4c55-9a61-000000000005", [&] {
            CRhinoGetPoint get;
            (void)get.GetPoint();
            p = get.Point();
            on_object = get.PointOnObject() != nullptr;
            return get.CommandResult();
        });
        ASSERT_EQ(Run("TestFree\n1,2,3\n"), kamhost::kExitOk);
        EXPECT_EQ(p, ON_3dPoint(1, 2, 3));
        EXPECT_FALSE(on_object);
        ASSERT_EQ(Run("TestFree\n@pick arc at 5,1,0\n"), kamhost::kExitOk);
        EXPECT_LT(p.DistanceTo(ON_3dPoint(4 + h, h, 0)), 1e-6);
        EXPECT_TRUE(on_object);
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

TEST_F(HostGet, TheCursorMeetsTheConstructionPlaneOrTheTarget) {
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk);
    const double h = std::sqrt(0.5);
    enum Constraint { none, floor_on_target, floor_on_plane, arc };
    struct Case {
        const char* view;
        int x, y;
        Constraint constraint;
        ON_3dPoint cursor;  // what OnMouseMove and DynamicDraw get
        ON_3dPoint answer;  // what the press answers
    };
    const Case cases[] = {
        {"Top", 100, 50, none, ON_3dPoint(-15, 12.5, 0), ON_3dPoint(-15, 12.5, 0)},
        {"Front", 100, 50, none, ON_3dPoint(-15, 0, 12.5), ON_3dPoint(-15, 0, 12.5)},
        {"Right", 500, 200, none, ON_3dPoint(0, 5, 5), ON_3dPoint(0, 5, 5)},
        {"Perspective", 400, 300, none, ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0)},
        {"Top", 420, 260, floor_on_target, ON_3dPoint(1, 2, -0.5), ON_3dPoint(1, 2, -0.5)},
        {"Top", 420, 260, floor_on_plane, ON_3dPoint(1, 2, 0), ON_3dPoint(1, 2, -0.5)},
        {"Top", 490, 290, arc, ON_3dPoint(4 + h, h, 0), ON_3dPoint(4 + h, h, 0)},
    };
    const CRhinoObjRef floor(Named("floor")), curve(Named("arc"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.x) + "," + std::to_string(c.y) + " constraint " +
                     std::to_string(int(c.constraint)));
        TracingGetPoint get;
        {
            BodyCommand command(L"TestCursor", "7d0c1a2e-0b1f-4c55-9a61-00000000000d", [&] {
                if (c.constraint == arc) (void)get.Constrain(*curve.Curve());
                if (c.constraint == floor_on_target || c.constraint == floor_on_plane)
                    (void)get.Constrain(*floor.Surface());
                if (c.constraint == floor_on_target)
                    (void)get.ConstrainToTargetPlane();
                else
                    (void)get.ConstrainToConstructionPlane(true);
                (void)get.GetPoint();
                return get.CommandResult();
            });
            const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
            ASSERT_EQ(
                Run(std::string("@view ") + c.view + "\nTestCursor\n@mouse move " + at + "\n@mouse down " + at + "\n"),
                kamhost::kExitOk)
                << Window();
        }
        ASSERT_EQ(get.Result(), CRhinoGet::point);
        ASSERT_EQ(get.moves.size(), 1u);
        EXPECT_LT(get.moves[0].DistanceTo(c.cursor), 1e-9);
        EXPECT_LT(get.Point().DistanceTo(c.answer), 1e-9);
        ASSERT_FALSE(get.drawn.empty()) << "the move asked for a pass, which drew the open get";
        EXPECT_LT(get.drawn.back().DistanceTo(c.cursor), 1e-9);
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

TEST_F(HostGet, StrokesMoveTheCursorAndTheClock) {
    TracingGetPoint first, second;
    CRhinoGet::result a = CRhinoGet::no_result, b = CRhinoGet::no_result;
    {
        BodyCommand command(L"TestStroke", "7d0c1a2e-0b1f-4c55-9a61-000000000006", [&] {
            second.SetGetPointCursor(RhinoGetPointCursorHandle(RhinoCursorKind::stroke));
            b = second.GetPoint(nullptr, true);
            return second.CommandResult();
        });
        const LONG before = WinClock();
        ASSERT_EQ(Run("@view Top\nTestStroke\n@stroke 0:100,100 10:110,100 20:120,100 30:130,100 40:140,100\n@enter\n"),
                  kamhost::kExitOk)
            << Window();
        EXPECT_EQ(b, CRhinoGet::nothing);
        ASSERT_EQ(second.moves.size(), 5u);
        EXPECT_EQ(WinClock() - before, 40);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(second.clocks[i] - before, LONG(10 * i));
            EXPECT_LT(second.moves[i].DistanceTo(TopWorld(100 + 10.0 * i, 100)), 1e-9)
                << "on the Top construction plane";
        }
    }
    {
        // A drag: its press answers the first get, its moves and release the second (on mouse up).
        second.moves.clear();
        BodyCommand command(L"TestDrag", "7d0c1a2e-0b1f-4c55-9a61-000000000007", [&] {
            a = first.GetPoint();
            if (a != CRhinoGet::point) return CRhinoCommand::cancel;
            b = second.GetPoint(nullptr, true);
            return second.CommandResult();
        });
        ASSERT_EQ(Run("TestDrag\n@drag 0:200,300 25:220,300 50:240,280\n"), kamhost::kExitOk) << Window();
        ASSERT_EQ(a, CRhinoGet::point);
        EXPECT_LT(first.Point().DistanceTo(TopWorld(200, 300)), 1e-9);
        EXPECT_TRUE(first.moves.empty()) << "the press ended the first get before any move";
        ASSERT_EQ(b, CRhinoGet::point);
        EXPECT_EQ(second.moves.size(), 2u);
        EXPECT_LT(second.Point().DistanceTo(TopWorld(240, 280)), 1e-9) << "the release's point";
    }
    {
        // The custom message ends the get at once; the rest of the stroke reaches no get.
        second.moves.clear();
        second.post_at = 2;
        BodyCommand command(L"TestStroke", "7d0c1a2e-0b1f-4c55-9a61-000000000008", [&] {
            b = second.GetPoint(nullptr, true);
            return second.CommandResult();
        });
        ASSERT_EQ(Run("TestStroke\n@stroke 0:10,10 30:20,10 60:30,10 90:40,10\n"), kamhost::kExitOk) << Window();
        EXPECT_EQ(b, CRhinoGet::custom_message);
        EXPECT_EQ(second.CommandResult(), CRhinoCommand::success);
        EXPECT_EQ(second.moves.size(), 2u);
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

// The cursor's recorded position follows the mouse input as it is delivered; a position the program
// sets is where the next key message is; every cursor the program sets is a transcript line.
TEST_F(HostGet, TheMouseMovesTheRecordedCursorAndEveryCursorSetIsRecorded) {
    struct Seen {
        std::vector<POINT> at;  // the cursor at each move, and where each key message was made
        static bool Hook(void* self, const CRhinoViewInput& input) {
            if (input.m_message == CRhinoViewInput::key_down)
                static_cast<Seen*>(self)->at.push_back({input.m_screen_x, input.m_screen_y});
            return false;
        }
    } seen;
    class CursorGet : public CRhinoGetPoint {
    public:
        explicit CursorGet(Seen& s) : m_seen(s) {}
        void OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint&, const ON_2dPoint*) override {
            POINT p{0, 0};
            EXPECT_TRUE(GetCursorPos(&p));
            m_seen.at.push_back(p);
        }
        Seen& m_seen;
    };
    ASSERT_TRUE(RhinoAddPreTranslateHook(&Seen::Hook, &seen));
    {
        BodyCommand command(L"TestCursor", "7d0c1a2e-0b1f-4c55-9a61-00000000000d", [&] {
            (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            CursorGet get(seen);
            (void)get.GetPoint();
            (void)SetCursorPos(-40, 7);  // left of the screen's origin: a second monitor
            (void)SetCursor(RhinoGetPointCursorHandle(RhinoCursorKind::point));
            return CRhinoCommand::success;
        });
        ASSERT_EQ(Run("@view Top\nTestCursor\n@stroke 0:10,20 5:30,40\n@enter\n@key press a\n"), kamhost::kExitOk)
            << Window();
    }
    EXPECT_TRUE(RhinoRemovePreTranslateHook(&Seen::Hook, &seen));
    int x1 = 10, y1 = 20, x2 = 30, y2 = 40;
    RhinoApp().ActiveView()->ClientToScreen(x1, y1);
    RhinoApp().ActiveView()->ClientToScreen(x2, y2);
    ASSERT_EQ(seen.at.size(), 3u);
    EXPECT_EQ(seen.at[0].x, x1);
    EXPECT_EQ(seen.at[0].y, y1);
    EXPECT_EQ(seen.at[1].x, x2);
    EXPECT_EQ(seen.at[1].y, y2);
    EXPECT_EQ(seen.at[2].x, -40) << "the key message is made where the program put the cursor";
    EXPECT_EQ(seen.at[2].y, 7);
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
    std::ifstream in(options.run_dir + "/transcript.jsonl", std::ios::binary);
    std::string line, cursors;
    while (std::getline(in, line))
        if (line.find("\"cursor\"") != std::string::npos) cursors += line + "\n";
    EXPECT_EQ(cursors,
              "{\"cursor\":\"wait\",\"kind\":\"cursor\"}\n{\"cursor\":\"arrow\",\"kind\":\"cursor\"}\n"
              "{\"cursor\":\"point\",\"kind\":\"cursor\"}\n");
}

TEST_F(HostGet, EscapeStaysDownUntilTheNextLine) {
    std::vector<bool> down;
    auto state = [] { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; };
    {
        BodyCommand get_command(L"TestEscape", "7d0c1a2e-0b1f-4c55-9a61-000000000009", [&] {
            CRhinoGetObject get;
            const CRhinoGet::result r = get.GetObjects(1, 1);
            down.push_back(state());
            return r == CRhinoGet::cancel ? CRhinoCommand::cancel : CRhinoCommand::success;
        });
        BodyCommand probe(L"TestKeyState", "7d0c1a2e-0b1f-4c55-9a61-00000000000a", [&] {
            down.push_back(state());
            return CRhinoCommand::success;
        });
        ASSERT_EQ(Run("TestEscape\nescape\nTestKeyState\n"), kamhost::kExitOk) << Window();
        ASSERT_EQ(down, (std::vector<bool>{true, false}));
        // The Escape key itself cancels too, and stays down until it is let go.
        down.clear();
        ASSERT_EQ(Run("TestEscape\n@key down escape\nTestKeyState\n@key up escape\nTestKeyState\n"), kamhost::kExitOk)
            << Window();
        EXPECT_EQ(down, (std::vector<bool>{true, true, false}));
    }
    EXPECT_EQ(session->Finish(), kamhost::kExitOk);
}

// Sessions of their own, one after the other (a second live session would see the first's watcher).
TEST(HostGetRuns, BadAnswersInsideAGetEndItWithAScriptError) {
    struct Case {
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"@pick nobody", "no object is called \"nobody\""},
        {"@pick dome.face 1", "dome has 1 face(s), no face 1"},
        {"@pick dome.edge -1", "no edge -1"},
        {"@pick arc.edge 0", "arc has 0 edge(s)"},
        {"@pick dome at 1,2", ""},  // x,y is a point: accepted
        {"@pick dome near 1,2,3", "@pick O[.edge N|.face N|.part N] [at x,y,z]"},
        {"@pick dome.part 0", "dome has 0 part(s)"},
        {"1,nan,3", "is not a point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        KAM_TestFolder own;
        kamhost::Options o;
        o.run_dir = own.Sub("run");
        kamhost::Session s(o);
        ASSERT_EQ(s.Start(), kamhost::kExitOk);
        CRhinoGet::result result = CRhinoGet::no_result;
        {
            BodyCommand command(L"TestAnyPick", "7d0c1a2e-0b1f-4c55-9a61-00000000000b", [&] {
                CRhinoGetObject get;
                result = get.GetObjects(1, 1);
                return get.CommandResult();
            });
            const int code =
                s.RunScriptText(std::string("@open scene.json\nTestAnyPick\n") + c.answer + "\n", "t.kam", Examples());
            if (*c.message) {
                EXPECT_EQ(code, kamhost::kExitScriptError);
                EXPECT_NE(s.CommandWindow().find(c.message), std::string::npos) << s.CommandWindow();
                EXPECT_EQ(result, CRhinoGet::cancel);
            } else {
                EXPECT_EQ(code, kamhost::kExitOk) << s.CommandWindow();
                EXPECT_EQ(result, CRhinoGet::object);
            }
        }
        EXPECT_EQ(s.Finish(), *c.message ? kamhost::kExitScriptError : kamhost::kExitOk);
    }
}

TEST(HostGetRuns, AHookLeftRegisteredIsAFaultAndIsDropped) {
    KAM_TestFolder own;
    kamhost::Options o;
    o.run_dir = own.Sub("run");
    kamhost::Session s(o);
    ASSERT_EQ(s.Start(), kamhost::kExitOk);
    struct Seen {
        int presses = 0;
        static bool Hook(void* self, const CRhinoViewInput& in) {
            if (in.m_message == CRhinoViewInput::left_button_down) ++static_cast<Seen*>(self)->presses;
            return false;
        }
    } seen;
    ASSERT_TRUE(RhinoAddPreTranslateHook(&Seen::Hook, &seen));
    EXPECT_FALSE(RhinoAddPreTranslateHook(&Seen::Hook, &seen)) << "the same hook twice";
    EXPECT_EQ(s.RunScriptText("@mouse down 1 1\n@drag 0:1,1 5:2,2\n@mouse up 3 3\n", "t.kam", Examples()),
              kamhost::kExitOk);
    EXPECT_EQ(seen.presses, 2);
    EXPECT_EQ(s.Finish(), kamhost::kExitFault);
    EXPECT_EQ(RhinoPreTranslateHookCount(), 0);
    EXPECT_FALSE(RhinoRemovePreTranslateHook(&Seen::Hook, &seen));
}

TEST(HostGetRuns, TheSameScriptWritesTheSameTranscript) {
    KAM_TestFolder folder;
    const std::string script =
        "@open scene.json\n@view Top\nTestTrace\n@stroke 0:10,10 15:20,12 40:35,20\n@mouse down 50 "
        "60\nTestTrace\n@pick arc at 5,1,0\n";
    auto run = [&](const std::string& where) {
        kamhost::Options o;
        o.run_dir = folder.Sub(where);
        kamhost::Session s(o);
        EXPECT_EQ(s.Start(), kamhost::kExitOk);
        {
            BodyCommand command(L"TestTrace", "7d0c1a2e-0b1f-4c55-9a61-00000000000c", [&] {
                TracingGetPoint get;
                (void)get.GetPoint();
                for (size_t i = 0; i < get.moves.size(); ++i)
                    RhinoApp().Print(L"move %g %g %g at %d\n", get.moves[i].x, get.moves[i].y, get.moves[i].z,
                                     int(get.clocks[i]));
                RhinoApp().Print(L"point %g %g %g\n", get.Point().x, get.Point().y, get.Point().z);
                return get.CommandResult();
            });
            EXPECT_EQ(s.RunScriptText(script, "t.kam", Examples()), kamhost::kExitOk) << s.CommandWindow();
        }
        EXPECT_EQ(s.Finish(), kamhost::kExitOk);
        std::ifstream in(o.run_dir + "/transcript.jsonl", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string one = run("one"), two = run("two");
    EXPECT_NE(one.find("move -19.5 14.5 0 at 0"), std::string::npos) << one;
    EXPECT_NE(one.find("move -18.25 14 0 at 40"), std::string::npos) << one;
    EXPECT_NE(one.find("point -17.5 12 0"), std::string::npos) << one;
    EXPECT_EQ(one, two);
}

}  // namespace

namespace {

// A getter that records what its custom filter was shown.
class RecordingGetObject : public CRhinoGetObject {
public:
    mutable std::vector<bool> definitionGeometry;
    mutable std::vector<ON_COMPONENT_INDEX> components;
    bool CustomGeometryFilter(const CRhinoObject* candidate, const ON_Geometry* geometry,
                              ON_COMPONENT_INDEX component) const override {
        definitionGeometry.push_back(candidate && candidate->IsInstanceDefinitionGeometry());
        components.push_back(component);
        return geometry != nullptr;
    }
};

TEST(HostGetRuns, APartOfABlockIsPickedAsTheInstanceWithThePartsIndex) {
    KAM_TestFolder own;
    const std::string scenes = own.Sub("scenes");
    fs::create_directories(scenes);
    {
        std::ofstream f(scenes + "/blocks.json");
        f << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [
 {"id": "blk", "geometry": {"type": "instance", "translate": [0, 0, 5], "parts": [
   {"type": "line", "points": [[0, 0, 0], [1, 0, 0]]},
   {"type": "line", "points": [[0, 0, 0], [0, 2, 0]]}]}}]})";
    }
    kamhost::Options o;
    o.run_dir = own.Sub("run");
    kamhost::Session s(o);
    ASSERT_EQ(s.Start(), kamhost::kExitOk);
    RecordingGetObject get;
    CRhinoObjRef picked;
    {
        BodyCommand command(L"TestPartPick", "7d0c1a2e-0b1f-4c55-9a61-00000000000e", [&] {
            get.SetGeometryFilter(ON::curve_object);
            (void)get.GetObjects(1, 1);
            picked = get.Object(0);
            return get.CommandResult();
        });
        EXPECT_EQ(s.RunScriptText("@open blocks.json\nTestPartPick\n@pick blk.part 1\n", "t.kam", scenes),
                  kamhost::kExitOk)
            << s.CommandWindow();
        ASSERT_EQ(get.definitionGeometry, std::vector<bool>{true});
        EXPECT_EQ(get.components[0], ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::idef_part, 1));
        const CRhinoInstanceObject* block = CRhinoInstanceObject::Cast(picked.Object());
        ASSERT_TRUE(block);
        EXPECT_EQ(picked.GeometryType(), ON::curve_object);
        const ON_Curve* curve = picked.Curve();
        ASSERT_TRUE(curve);
        EXPECT_NEAR(curve->PointAtEnd().DistanceTo(ON_3dPoint(0, 2, 5)), 0.0, 1e-12);
        EXPECT_EQ(s.RunScriptText("TestPartPick\n@pick blk.part 2\n", "t.kam", scenes), kamhost::kExitScriptError);
        EXPECT_NE(s.CommandWindow().find("blk has 2 part(s), no part 2"), std::string::npos) << s.CommandWindow();
    }
    EXPECT_EQ(s.Finish(), kamhost::kExitScriptError);
}

}  // namespace
