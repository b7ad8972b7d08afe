// The option and integer getters: answers by name and number, refusals that keep the get open,
// Enter, Escape and the end of the script; and a get inside the headless host's script loop.
#include "platform/rhino/rhino_get.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "tests/support/script_answers.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::ListSource;

struct PrintSink {
    std::wstring text;
    static void Put(void* self, const wchar_t* t) { static_cast<PrintSink*>(self)->text += t; }
};

TEST(Getters, AnswersRefusalsAndEndings) {
    struct Case {
        const char* name;
        bool integer;
        std::deque<std::vector<std::wstring>> answers;
        CRhinoGet::result result;
        int number_or_option;  // the number, or the chosen option's index
        int lines_read;
    };
    const Case cases[] = {
        {"option by English name, any case", false, {{L"vertical"}}, CRhinoGet::option, 2, 1},
        {"option by local name", false, {{L"Hor"}}, CRhinoGet::option, 1, 1},
        {"unknown option keeps the get open", false, {{L"Diagonal"}, {L"Equal"}}, CRhinoGet::option, 3, 2},
        {"enter on an option get", false, {{L"enter"}}, CRhinoGet::nothing, 0, 1},
        {"escape cancels", false, {{L"escape"}, {L"Equal"}}, CRhinoGet::cancel, 0, 1},
        {"the script ends inside the get", false, {{L"nope"}}, CRhinoGet::cancel, 0, 1},
        {"number", true, {{L"6"}}, CRhinoGet::number, 6, 1},
        {"below, above, then inside the limits", true, {{L"0"}, {L"13"}, {L"12"}}, CRhinoGet::number, 12, 3},
        {"not whole, two tokens, then a number", true, {{L"1.5"}, {L"1", L"2"}, {L"-0"}}, CRhinoGet::number, 0, 3},
        {"enter gives the default", true, {{L"enter"}}, CRhinoGet::number, 4, 1},
        {"an option on a number get", true, {{L"Vertical"}}, CRhinoGet::option, 2, 1},
        {"beyond int", true, {{L"99999999999"}, {L"3"}}, CRhinoGet::number, 3, 2},
    };
    PrintSink sink;
    RhinoApp().SetPrintHandler(&PrintSink::Put, &sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListSource source(c.answers);
        CRhinoGet::SetScriptSource(&source);
        CRhinoGetInteger integer;
        CRhinoGetOption choice;
        CRhinoGet& get = c.integer ? static_cast<CRhinoGet&>(integer) : static_cast<CRhinoGet&>(choice);
        get.SetCommandPrompt(L"Scale Mode");
        get.SetCommandPromptDefault(L"Horizontal");
        EXPECT_EQ(get.AddCommandOption(ON_wString(L"Horizontal"), ON_wString(L"Hor")), 1);
        EXPECT_EQ(get.AddCommandOption(ON_wString(L"Vertical")), 2);
        if (!c.integer) {
            EXPECT_EQ(get.AddCommandOption(ON_wString(L"Equal")), 3);
        }
        integer.SetDefaultInteger(4);
        integer.SetLowerLimit(0, true);
        integer.SetUpperLimit(12);
        if (c.name == std::string("not whole, two tokens, then a number")) integer.SetLowerLimit(0);
        const CRhinoGet::result r = c.integer ? integer.GetNumber() : choice.GetOption();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(get.Result(), c.result);
        EXPECT_EQ(source.read, c.lines_read);
        if (r == CRhinoGet::option) {
            ASSERT_NE(get.Option(), nullptr);
            EXPECT_EQ(get.Option()->m_option_index, c.number_or_option);
        } else {
            EXPECT_EQ(get.Option(), nullptr);
        }
        if (r == CRhinoGet::number) {
            EXPECT_EQ(integer.Number(), c.number_or_option);
        }
    }
    CRhinoGet::SetScriptSource(nullptr);
    RhinoApp().SetPrintHandler(nullptr, nullptr);
    EXPECT_NE(sink.text.find(L"Scale Mode ( Hor  Vertical ) <Horizontal>: "), std::wstring::npos);
    EXPECT_NE(sink.text.find(L"The number is out of range."), std::wstring::npos);
}

// Appended: g++ 12 warns falsely on string + chains (array-bounds).
std::string ExamplesFolder() {
    std::string folder = KAM_SOURCE_DIR;
    folder += "/examples";
    return folder;
}

// A get opened by a watcher while the document opens reads the lines that follow @open.
class AskingWatcher : public CRhinoEventWatcher {
public:
    void OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) override {
        CRhinoGetOption get;
        get.SetCommandPrompt(L"Pick");
        (void)get.AddCommandOption(ON_wString(L"Horizontal"));
        (void)get.AddCommandOption(ON_wString(L"Vertical"));
        result = get.GetOption();
        chosen = get.Option() ? get.Option()->m_option_index : 0;
    }
    CRhinoGet::result result = CRhinoGet::no_result;
    int chosen = 0;
};

TEST(Getters, AGetInsideTheScriptLoopRunsDirectivesUntilAnswered) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    AskingWatcher asking;
    asking.Register();
    const std::string script =
        "@open scene.json\n@expect objects 7\nDiagonal\nvertical\n@expect printed \"Unknown command option.\"\n";
    const std::string examples = ExamplesFolder();
    EXPECT_EQ(session.RunScriptText(script, "t.kam", examples), kamhost::kExitOk) << session.CommandWindow();
    EXPECT_EQ(asking.result, CRhinoGet::option);
    EXPECT_EQ(asking.chosen, 2);
    // A get the script leaves open is cancelled when the script ends.
    EXPECT_EQ(session.RunScriptText("@open scene.json\n", "t.kam", examples), kamhost::kExitOk);
    EXPECT_EQ(asking.result, CRhinoGet::cancel);
    asking.UnRegister();
    EXPECT_EQ(session.Finish(), kamhost::kExitOk);
}

// An outer get opened by the document's opening; a hide inside it opens an inner get.
class NestingWatcher : public AskingWatcher {
public:
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes&) override {
        CRhinoGetInteger inner;
        inner.SetCommandPrompt(L"Inner");
        inner_result = inner.GetNumber();
    }
    CRhinoGet::result inner_result = CRhinoGet::no_result;
};

TEST(Getters, ACancelLineEndsOnlyTheInnermostGet) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    NestingWatcher nesting;
    nesting.Register();
    const std::string script = "@open scene.json\n@hide arc\n!\nHorizontal\n@expect hidden arc\n";
    EXPECT_EQ(session.RunScriptText(script, "t.kam", ExamplesFolder()), kamhost::kExitOk) << session.CommandWindow();
    EXPECT_EQ(nesting.inner_result, CRhinoGet::cancel);
    EXPECT_EQ(nesting.result, CRhinoGet::option) << "the outer get went on and took the next answer";
    EXPECT_EQ(nesting.chosen, 1);
    nesting.UnRegister();
    EXPECT_EQ(session.Finish(), kamhost::kExitOk);
}

}  // namespace
