// Modal answers of the headless host: a message box or a popup takes the next line when that line is
// its directive, else its default without consuming the line; answers a person could not give are
// script errors; the idle step after a line fires due timers.
#include <gtest/gtest.h>

#include <string>

#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/user/win_window.h"
#include "tests/support/temp_folder.h"

namespace {

// Asks one Yes/No/Cancel box and prints the answer; then shows a popup and prints what it answered.
class ModalProbeCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() const override {
        ON_UUID id;
        (void)ON_UuidFromString("6c1f0d52-1b2e-4c61-9d3a-7e5f0a1b2c3d", id);
        return id;
    }
    const wchar_t* EnglishCommandName() override { return L"TestModal"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const int box = MessageBoxW(nullptr, L"Keep the blend?", L"Plyra", MB_YESNOCANCEL | MB_DEFBUTTON2);
        const HMENU shape = CreatePopupMenu();
        AppendMenuW(shape, MF_STRING, 21, L"Angle");
        AppendMenuW(shape, MF_STRING | MF_GRAYED, 22, L"Length");
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(shape), L"Shape");
        const BOOL picked = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, 0, nullptr, nullptr);
        DestroyMenu(menu);
        RhinoApp().Print(L"box %d popup %d\n", box, static_cast<int>(picked));
        return success;
    }
};

struct RunResult {
    int code;
    std::string window;
};

RunResult RunText(const std::string& script) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    EXPECT_EQ(session.Start(), kamhost::kExitOk);
    const int code = session.RunScriptText(script, "t.kam", folder.Sub(""));
    (void)session.Finish();
    return {code, session.CommandWindow()};
}

}  // namespace

TEST(ModalAnswers, TheNextLineAnswersOrTheDefaultStands) {
    ModalProbeCommand command;
    struct Case {
        const char* name;
        const char* script;
        int code;
        const char* printed;
    };
    const Case cases[] = {
        {"defaults: the box's second button, a dismissed popup", "TestModal\n", kamhost::kExitOk, "box 7 popup 0"},
        {"both answered, blank and comment lines passed over",
         "TestModal\n\n# the box\n@msgbox yes\n@popup \"Shape > Angle\"\n", kamhost::kExitOk, "box 6 popup 21"},
        {"a greyed item answers 0", "TestModal\n@msgbox IDCANCEL\n@popup \"Shape > Length\"\n", kamhost::kExitOk,
         "box 2 popup 0"},
        {"the popup's line is not the box's: the box takes its default", "TestModal\n@popup \"Shape > Angle\"\n",
         kamhost::kExitOk, "box 7 popup 21"},
        {"explicitly dismissed", "TestModal\n@msgbox 6\n@popup dismiss\n", kamhost::kExitOk, "box 6 popup 0"},
        {"a button the box has not", "TestModal\n@msgbox ok\n", kamhost::kExitScriptError, "has no button"},
        {"a popup answer of the wrong form", "TestModal\n@msgbox no\n@popup Shape\n", kamhost::kExitScriptError,
         "@popup takes"},
        {"an answer with nothing open", "@msgbox yes\n", kamhost::kExitScriptError, "answers no open message box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = RunText(c.script);
        EXPECT_EQ(r.code, c.code) << r.window;
        EXPECT_NE(r.window.find(c.printed), std::string::npos) << r.window;
    }
}

TEST(ModalAnswers, TimersFireAtTheIdleStepAfterAWait) {
    static int fired = 0;
    fired = 0;
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    const UINT_PTR id = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { ++fired; });
    EXPECT_EQ(session.RunScriptText("@wait 150\n", "t.kam", folder.Sub("")), kamhost::kExitOk);
    EXPECT_EQ(fired, 0) << "lines take no time";
    EXPECT_EQ(session.RunScriptText("@wait 50\n@wait 1000\n", "t.kam", folder.Sub("")), kamhost::kExitOk);
    EXPECT_EQ(fired, 2) << "once per idle step that finds it due";
    KillTimer(nullptr, id);
    (void)session.Finish();
}
