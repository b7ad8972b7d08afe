// The application object's view input: which messages become tool and selection events, what a
// consumed event keeps from the host, and the same through the headless host with a plug-in that has
// the application object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ui_event_handler.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_listener.h"
#include "ui/modeling_app.h"

namespace {

using ui_fixture::Listener;

// The host's four views, each with a window, Top active.
struct Views {
    HWND main = CreateWindowExW(0, L"Static", L"main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                nullptr, nullptr);
    Views() {
        CRhinoApp& app = RhinoApp();
        RhinoAddStandardViews(app);
        for (int i = 0; i < app.ViewCount(); ++i)
            app.View(i)->SetSafeHwnd(CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, main,
                                                     nullptr, nullptr, nullptr));
        app.SetActiveView(app.View(0));
    }
    ~Views() {
        RhinoApp().RemoveAllViews();
        (void)DestroyWindow(main);
    }
    MSG Message(int view, UINT message, int x, int y) const {
        return MSG{RhinoApp().View(view)->GetSafeHwnd(), message, 0, 0, 0, {x, y}};
    }
};

TEST(ModelingApp, TurnsActiveViewMessagesIntoEvents) {
    struct Case {
        const char* name;
        int view;
        UINT message;
        bool takeTools, takeSelection;
        std::vector<std::string> heard;
        BOOL consumed;
    };
    const Case cases[] = {
        {"a left press goes to the tools, then the selectors",
         0,
         WM_LBUTTONDOWN,
         false,
         false,
         {"tool 12 140 110", "sel 12 140 110"},
         FALSE},
        {"a press a tool took", 0, WM_LBUTTONDOWN, true, false, {"tool 12 140 110"}, TRUE},
        {"a press the selector took", 0, WM_LBUTTONDOWN, false, true, {"tool 12 140 110", "sel 12 140 110"}, TRUE},
        {"a right press is no selection", 0, WM_RBUTTONDOWN, false, false, {"tool 15 140 110"}, FALSE},
        {"nor a middle press", 0, WM_MBUTTONDOWN, false, true, {"tool 18 140 110"}, FALSE},
        {"a release", 0, WM_LBUTTONUP, false, true, {"tool 13 140 110"}, FALSE},
        {"a double click", 0, WM_LBUTTONDBLCLK, false, true, {"tool 14 140 110"}, FALSE},
        {"the right and middle rest", 0, WM_MBUTTONDBLCLK, false, false, {"tool 20 140 110"}, FALSE},
        {"a key, with the cursor", 0, WM_KEYDOWN, false, false, {"tool 22 140 110"}, FALSE},
        {"a key a tool took", 0, WM_KEYUP, true, false, {"tool 23 140 110"}, TRUE},
        {"a move over another view", 1, WM_MOUSEMOVE, true, true, {}, FALSE},
        {"a press in another view", 2, WM_LBUTTONDOWN, true, true, {}, FALSE},
        {"a character", 0, WM_CHAR, true, true, {}, FALSE},
        {"the wheel", 0, 0x020A, true, true, {}, FALSE},
    };
    Views views;
    CRhino_ModelingApp app;
    ASSERT_TRUE(app.InitInstance());
    const KAM_UIEventHandler_ptr hub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Ptr<Listener> listener = KAM_Ptr<Listener>::Adopt(new Listener);
        listener->takeTools = c.takeTools;
        listener->takeSelection = c.takeSelection;
        hub->Subscribe(listener.Get(), KAM_UIToolEvent(), &Listener::OnTool);
        hub->Subscribe(listener.Get(), KAM_UISelEvent(), &Listener::OnSelection);
        MSG msg = views.Message(c.view, c.message, 140, 110);
        EXPECT_EQ(app.PreTranslateMessage(&msg), c.consumed);
        EXPECT_EQ(listener->heard, c.heard);
        hub->Unsubscribe(listener.Get());
    }
    // Without subscribers nothing is built and the message goes on.
    MSG msg = views.Message(0, WM_LBUTTONDOWN, 1, 1);
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    RhinoApp().SetActiveView(nullptr);
    KAM_Ptr<Listener> listener = KAM_Ptr<Listener>::Adopt(new Listener);
    hub->Subscribe(listener.Get(), KAM_UIToolEvent(), &Listener::OnTool);
    EXPECT_FALSE(app.PreTranslateMessage(&msg));  // no active view
    EXPECT_TRUE(listener->heard.empty());
    hub->Unsubscribe(listener.Get());
}

// In the host: the plug-in's application object sees the view input before the open get does.
TEST(ModelingApp, InTheHostAConsumedEventNeverReachesTheGet) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> shown;  // in this order
        std::vector<std::string> absent;
    };
    // Top's corner is at (40, 60) on the screen; its pixel (100, 50) is the world point (-15, 12.5).
    const Case cases[] = {
        {"nobody listens", "@view Top\nTestUiPoint\n@mouse down 100 50\n", {"point -15 12.5 0"}, {"tool ", "sel "}},
        {"an untaken press answers the get",
         "@view Top\nTestUiListen\nTestUiPoint\n@mouse down 100 50\n",
         {"tool 12 140 110\n", "sel 12 140 110\n", "point -15 12.5 0"},
         {}},
        {"a press a tool takes",
         "@view Top\nTestUiTakeTools\nTestUiPoint\n@mouse down 100 50\n1,2,3\n",
         {"tool 12 140 110 taken", "point 1 2 3"},
         {"sel ", "point -15"}},
        {"a press the selector takes",
         "@view Top\nTestUiTakeSelection\nTestUiPoint\n@mouse down 100 50\n1,2,3\n",
         {"tool 12 140 110\n", "sel 12 140 110 taken", "point 1 2 3"},
         {"point -15"}},
        {"a move and a key",
         "@view Right\nTestUiListen\n@mouse move 0 0\n@key press Shift\n",
         {"tool 11 40 660", "tool 22 40 660", "tool 23 40 660"},
         {"sel "}},
        {"after stopping",
         "@view Top\nTestUiTakeTools\nTestUiStop\nTestUiPoint\n@mouse down 100 50\n",
         {"point -15 12.5 0"},
         {"tool "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_UI_INPUT_PLUGIN};
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
        EXPECT_EQ(session.RunScriptText(c.script, "t.kam", folder.Path()), kamhost::kExitOk) << session.CommandWindow();
        const std::string window = session.CommandWindow();
        size_t at = 0;
        for (const std::string& t : c.shown) {
            at = window.find(t, at);
            ASSERT_NE(at, std::string::npos) << t << "\n" << window;
        }
        for (const std::string& t : c.absent) EXPECT_EQ(window.find(t), std::string::npos) << t << "\n" << window;
        EXPECT_EQ(session.Finish(), kamhost::kExitOk) << session.CommandWindow();
    }
}

}  // namespace
