// kamhost::Session: start-up, the script loop and its directives, dumps, expectations, shutdown.
#include "platform/rhino/host/session.h"

#include "platform/mfc/afx_file_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/mfc/afx_dialog.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/document_directives.h"
#include "platform/rhino/host/document_objects.h"
#include "platform/rhino/host/export_directives.h"
#include "platform/rhino/host/geometry_dump.h"
#include "platform/rhino/host/dialog_directives.h"
#include "platform/rhino/host/display_directives.h"
#include "platform/rhino/host/input_directives.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/host/line_failure.h"
#include "platform/rhino/host/plugin_loader.h"
#include "platform/rhino/host/run_files.h"
#include "platform/rhino/host/scene_reader.h"
#include "platform/rhino/host/script_parser.h"
#include "platform/rhino/host/shell_directives.h"
#include "platform/windows/win_system_info.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_color_dialog.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_dialog_double.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_view_input.h"
#include "tests/support/continuity_checker.h"
#include "platform/windows/win_keyboard.h"
#include "platform/windows/gdi/win_font.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/user/win_cursor.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/user/win_user_input.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_sockets.h"
#include "platform/windows/win_temp_folder.h"
#include "platform/windows/win_time.h"
#include "platform/windows/win_uuid.h"

extern char** environ;

namespace kamhost {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Texts cross between the host's wide strings and the UTF-8 of scripts, scenes and outputs here.
std::string Narrow(const wchar_t* w) { return Utf8FromWide(w ? w : L""); }
ON_wString Wide(const std::string& s) { return ON_wString(WideFromUtf8(s).c_str()); }

// The host's own commands, so that their undo records name the command that made them.
class BuiltinCommand : public CRhinoCommand {
public:
    BuiltinCommand(const char* id, const wchar_t* name) : CRhinoCommand(unlisted_t()), m_name(name) {
        (void)ON_UuidFromString(id, m_id);
    }  // ids below are well formed
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }

private:
    ON_UUID m_id;
    const wchar_t* m_name;
};

// A number typed for the host's own commands; any number is taken, the command judges it.
class HostNumberGet : public CRhinoGet {
public:
    double value = 0.0;
    result Get() { return Run(); }

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override {
        if (tokens.size() == 1 && ON_wString(L"enter").CompareNoCase(tokens[0].c_str()) == 0) {
            r = nothing;
            return true;
        }
        wchar_t* end = nullptr;
        const double v = tokens.size() == 1 ? std::wcstod(tokens[0].c_str(), &end) : 0.0;
        if (tokens.size() != 1 || tokens[0].empty() || *end != L'\0') {
            refusal = L"Type a number.";
            return false;
        }
        value = v;
        r = number;
        return true;
    }
};

// The host's Zoom, run by name as a command (`Zoom _Factor F`): the active view's frustum scaled by 1/F
// about its centre, so that F above 1 zooms in. A factor that is not finite and positive fails the
// command and leaves the view as it was.
class ZoomCommand : public CRhinoCommand {
public:
    ZoomCommand() : CRhinoCommand(unlisted_t()) {
        (void)ON_UuidFromString("0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e08", m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return L"Zoom"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetOption option;
        option.SetCommandPrompt(L"Zoom");
        (void)option.AddCommandOption(ON_wString(L"Factor"));
        const CRhinoGet::result chosen = option.GetOption();
        if (chosen != CRhinoGet::option) return chosen == CRhinoGet::nothing ? nothing : cancel;
        HostNumberGet factor;
        factor.SetCommandPrompt(L"Zoom factor");
        const CRhinoGet::result typed = factor.Get();
        if (typed != CRhinoGet::number) return typed == CRhinoGet::nothing ? nothing : cancel;
        if (!std::isfinite(factor.value) || !(factor.value > 0.0)) {
            RhinoApp().Print(L"The zoom factor must be a positive number.\n");
            return failure;
        }
        CRhinoView* view = RhinoApp().ActiveView();
        if (!view) return failure;
        ON_Viewport vp = view->ActiveViewport().VP();
        double l, r, b, t, n, f;
        if (!vp.GetFrustum(&l, &r, &b, &t, &n, &f)) return failure;
        const double cx = 0.5 * (l + r), cy = 0.5 * (b + t), s = 1.0 / factor.value;
        if (!vp.SetFrustum(cx + (l - cx) * s, cx + (r - cx) * s, cy + (b - cy) * s, cy + (t - cy) * s, n, f) ||
            !view->ActiveViewport().SetVP(vp))
            return failure;
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
        return success;
    }

private:
    ON_UUID m_id;
};

// The host's FullScreen, run by name as a command: toggles the main window's full-screen flag, which
// `@dump doc` shows; nothing else changes.
bool g_full_screen = false;

class FullScreenCommand : public CRhinoCommand {
public:
    FullScreenCommand() : CRhinoCommand(unlisted_t()) {
        (void)ON_UuidFromString("0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e09", m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return L"FullScreen"; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_full_screen = !g_full_screen;
        return success;
    }

private:
    ON_UUID m_id;
};

bool SeededOnUuid(ON_UUID& uuid) {
    UUID u;
    if (UuidCreate(&u) != RPC_S_OK) return false;
    uuid.Data1 = u.Data1;
    uuid.Data2 = u.Data2;
    uuid.Data3 = u.Data3;
    std::memcpy(uuid.Data4, u.Data4, sizeof uuid.Data4);
    return true;
}

// Every event as a JSON record, for @dump events, while recording: nothing else reads them.
class SessionWatcher : public CRhinoEventWatcher {
public:
    json log = json::array();
    bool recording = false;
    std::function<void(CRhinoObject&)> added;  // every object the document gains, for its script name
    static json Obj(const char* event, const CRhinoObject& o) {
        return json{{"event", event}, {"serial", o.RuntimeSerialNumber()}, {"name", Narrow(o.Attributes().m_name)}};
    }
    void OnCloseDocument(CRhinoDoc&) override {
        if (recording) log.push_back({{"event", "close"}});
    }
    void OnBeginOpenDocument(CRhinoDoc&, const wchar_t* f, bool merge, bool) override {
        if (!recording) return;
        log.push_back({{"event", "begin_open"}, {"file", Narrow(f)}, {"merge", merge}});
    }
    void OnEndOpenDocument(CRhinoDoc&, const wchar_t* f, bool merge, bool) override {
        if (!recording) return;
        log.push_back({{"event", "end_open"}, {"file", Narrow(f)}, {"merge", merge}});
    }
    void OnBeginSaveDocument(CRhinoDoc&, const wchar_t* f, bool selected) override {
        if (!recording) return;
        log.push_back({{"event", "begin_save"}, {"file", Narrow(f)}, {"export", selected}});
    }
    void OnEndSaveDocument(CRhinoDoc&, const wchar_t* f, bool selected) override {
        if (!recording) return;
        log.push_back({{"event", "end_save"}, {"file", Narrow(f)}, {"export", selected}});
    }
    void OnBeginCommand(const CRhinoCommand& c, const CRhinoCommandContext&) override {
        if (!recording) return;
        log.push_back(
            {{"event", "begin_command"}, {"name", Narrow(const_cast<CRhinoCommand&>(c).EnglishCommandName())}});
    }
    void OnEndCommand(const CRhinoCommand& c, const CRhinoCommandContext&, CRhinoCommand::result r) override {
        if (!recording) return;
        log.push_back({{"event", "end_command"},
                       {"name", Narrow(const_cast<CRhinoCommand&>(c).EnglishCommandName())},
                       {"result", int(r)}});
    }
    void OnAddObject(CRhinoDoc&, CRhinoObject& o) override {
        if (recording) log.push_back(Obj("add", o));
        if (added) added(o);
    }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& o) override {
        if (recording) log.push_back(Obj("delete", o));
    }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& o) override {
        if (recording) log.push_back(Obj("undelete", o));
    }
    void OnPurgeObject(CRhinoDoc&, CRhinoObject& o) override {
        if (recording) log.push_back(Obj("purge", o));
    }
    void OnReplaceObject(CRhinoDoc&, CRhinoObject& a, CRhinoObject& b) override {
        if (!recording) return;
        log.push_back({{"event", "replace"},
                       {"old", a.RuntimeSerialNumber()},
                       {"new", b.RuntimeSerialNumber()},
                       {"name", Narrow(b.Attributes().m_name)}});
    }
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject& o, const CRhinoObjectAttributes& old) override {
        if (!recording) return;
        json e = Obj("attributes", o);
        e["old_visible"] = old.IsVisible();
        e["visible"] = o.Attributes().IsVisible();
        log.push_back(e);
    }
    void LayerTableEvent(layer_event kind, const CRhinoLayerTable& table, int index, const ON_Layer* old) override {
        if (!recording) return;
        json e{{"event", "layer"}, {"kind", int(kind)}, {"index", index}, {"visible", table[index].IsVisible()}};
        if (old) e["old_visible"] = old->IsVisible();
        log.push_back(e);
    }
    void UndoEvent(undo_event code, unsigned int record, const CRhinoCommand* command) override {
        if (!recording) return;
        json e{{"event", "undo"}, {"code", int(code)}, {"record", record}};
        e["command"] =
            command ? json(Narrow(const_cast<CRhinoCommand*>(command)->EnglishCommandName())) : json(nullptr);
        log.push_back(e);
    }
};

// RunScript inside RunScript deeper than this is refused: a command that runs itself without end.
constexpr int kMaxRunScriptDepth = 32;

const char* const kNotYet[] = {"waitfor"};

// A command's result by CRhinoCommand::result's names, as @expect result takes them.
const char* const kResultNames[] = {"success", "cancel", "nothing", "failure"};
std::string ResultName(int r) { return r >= 0 && r < 4 ? kResultNames[r] : "result " + std::to_string(r); }

// The running command for a scope, and the one before it again afterwards: a command run inside a
// get hands back to the command that opened the get.
class RunningAs {
public:
    explicit RunningAs(const CRhinoCommand* command) : m_outer(RhinoApp().RunningCommand()) {
        RhinoApp().SetRunningCommand(command);
    }
    ~RunningAs() { RhinoApp().SetRunningCommand(m_outer); }
    RunningAs(const RunningAs&) = delete;
    RunningAs& operator=(const RunningAs&) = delete;

private:
    const CRhinoCommand* m_outer;
};

}  // namespace

struct Session::Impl : public CRhinoScriptSource {
    // A script being run: its lines and the next one to read; gets read from the innermost.
    struct Script {
        std::vector<std::string> lines;
        size_t next = 0;
        std::deque<std::wstring> pending;  // tokens of the line read last that no get has taken yet
        std::string file;
        std::string base;
        int result = kExitOk;
        bool stopped = false;         // a script error ends it, also from inside a get
        size_t last_draw_dump = 0;    // the line number of its last `@dump draw`, 0 for none
        size_t last_events_dump = 0;  // of its last `@dump events`
    };
    // The draw log and the events are kept while a line of a running script from the one being run
    // on (after it once it has run) dumps them; the events also while a script the run has still to
    // run does, or always under --event-log. What is not kept is dropped.
    void FollowDumps(bool line_to_run) {
        bool draw = false, events = options.event_log || events_later;
        for (const Script* s : scripts) {
            const size_t from = s->next - (line_to_run ? 1 : 0);
            draw = draw || s->last_draw_dump > from;
            events = events || s->last_events_dump > from;
        }
        RhinoSetDrawLogWanted(draw);
        // A dump without a whole log writes the views' last passes: they keep their calls while a
        // script may still dump, which in-process drivers may always do.
        RhinoSetLastPassCallsKept(!scripts_known || draw || draw_later);
        watcher.recording = events;
        if (!events && !watcher.log.empty()) watcher.log = json::array();
    }
    bool events_later = false;   // a script Run has still to run dumps the events
    bool draw_later = false;     // or the draw log
    bool scripts_known = false;  // Run knows every script the session will run
    std::vector<Script*> scripts;
    Options options;
    std::string run;  // absolute, without a trailing slash
    std::string window;
    int transcript = -1;             // written a record a call, so that a killed run keeps every whole one
    bool transcript_failed = false;  // reported once, at close
    size_t window_before_line = 0;   // the window's length before the running line's echo
    SessionWatcher watcher;
    std::map<std::string, ON_UUID> names;
    int results_named = 0;  // new1, new2, ... are never given twice in a run
    bool loading = false;   // a scene's objects are named by their ids once added
    // An object the document gains without a script name (a command's result) is called newN; a
    // replacement keeps its id, so it keeps the name of what it replaced.
    void NameResult(CRhinoObject& o) {
        if (loading || documents.Opening()) return;
        for (const auto& [name, id] : names)
            if (id == o.ModelObjectId()) return;
        std::string name;
        do name = "new" + std::to_string(++results_named);
        while (names.count(name));
        names[name] = o.ModelObjectId();
        Transcript({{"kind", "name"}, {"name", name}, {"serial", o.RuntimeSerialNumber()}, {"class", o.ClassName()}});
    }
    int code = kExitOk;
    bool started = false, finished = false;
    int last_result = -1;    // of the command that ended last; none yet
    bool run_ended = false;  // --strict stopped on a command's result: Run runs no later script
    // Runs that outlive their RunCommand report their end (CRhinoApp::EndCommandRun): inside the
    // RunCommand of the command that started them their result becomes the command's; later, the
    // line that ended them (an OK or Cancel of the dialog) is checked by --strict as a command line is.
    std::vector<const CRhinoCommand*> in_run_command;  // RunCommands running, innermost last
    std::vector<int> ended_inside;                     // the run's result for each of them, else -1
    int line_run_end = -1;                             // the worst run's result of the line, else -1
    std::string line_run_name;
    static void OnRunEnd(void* self, const CRhinoCommand* command, int result) {
        static_cast<Impl*>(self)->RunEnded(command, result);
    }
    void RunEnded(const CRhinoCommand* command, int result) {
        CRhinoCommand* found = nullptr;
        for (int i = 0; i < CRhinoCommandTable::Count() && !found; ++i)
            if (CRhinoCommandTable::At(i) == command) found = CRhinoCommandTable::At(i);
        if (!found) return;  // a command no longer registered names nothing
        const std::string name = Narrow(found->EnglishCommandName());
        Transcript({{"kind", "run_end"}, {"name", name}, {"result", result}});
        for (size_t i = in_run_command.size(); i-- > 0;)
            if (in_run_command[i] == command) {
                ended_inside[i] = result;
                return;
            }
        last_result = result;
        Window(name + " run ended: " + ResultName(result) + "\n");
        if (result == CRhinoCommand::failure || line_run_end != CRhinoCommand::failure) {
            line_run_end = result;
            line_run_name = name;
        }
    }
    PlugInLoader plugins;
    InputDirectives input;  // view input queued for the idle step
    // RunScript texts being run, innermost last: gets take their tokens before the script's.
    std::vector<std::deque<std::wstring>*> sources;
    ShellDirectives shell{plugins, [this](json entry) { Transcript(std::move(entry)); },
                          [this](const std::string& s) { Window(s); }};
    ExportDirectives exports{[this](json entry) { Transcript(std::move(entry)); }};
    DocumentDirectives documents{names, [this](const std::wstring& s) { (void)RunScript(s.c_str(), 1); }};
    BuiltinCommand undo_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e01", L"Undo"};
    BuiltinCommand redo_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e02", L"Redo"};
    BuiltinCommand delete_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e03", L"Delete"};
    BuiltinCommand hide_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e04", L"Hide"};
    BuiltinCommand show_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e05", L"Show"};
    BuiltinCommand move_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e06", L"Move"};
    BuiltinCommand layer_command{"0f6b2a3c-5d41-4e8a-9c7b-1a2b3c4d5e07", L"Layer"};
    ZoomCommand zoom_command;  // the built-ins a command line names
    FullScreenCommand full_screen_command;

    // The run folder written $RUN, for the files a run leaves, so that two runs compare byte for byte.
    std::string Masked(std::string s) const {
        for (size_t at = s.find(run); !run.empty() && at != std::string::npos; at = s.find(run, at + 4))
            s.replace(at, run.size(), "$RUN");
        return s;
    }
    // Texts that came from outside (paths, lines) may hold bytes that are not UTF-8: they are
    // escaped, never thrown on.
    void Transcript(json entry) {
        if (transcript < 0) return;
        for (auto& item : entry.items())  // masked first: the run folder's own name may not be UTF-8
            if (item.value().is_string()) item.value() = EscapeInvalidUtf8(Masked(item.value().get<std::string>()));
        const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
        // One call a record, the rest only after a short write (a full disk): no buffer for a kill to lose.
        for (size_t done = 0; done < line.size() && !transcript_failed;) {
            const ssize_t n = ::write(transcript, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                transcript_failed = true;
            else
                done += static_cast<size_t>(n);
        }
    }
    void Window(const std::string& text) {
        const std::string shown = EscapeInvalidUtf8(text);
        window += shown;
        if (!options.echo) return;
        // Flushed as printed, so that a killed run's window shows what it printed; the transcript is the record.
        (void)std::fwrite(shown.data(), 1, shown.size(), stdout);
        (void)std::fflush(stdout);
    }
    void PrintError(const std::string& text) const {
        const std::string shown = EscapeInvalidUtf8(text) + "\n";
        if (options.echo) (void)std::fwrite(shown.data(), 1, shown.size(), stderr);  // nothing to do when stderr fails
    }
    static void OnPrint(void* self, const wchar_t* text) {
        Impl& m = *static_cast<Impl*>(self);
        const std::string narrow = Narrow(text);
        m.Window(narrow);
        m.Transcript({{"kind", "print"}, {"text", narrow}});
    }
    void Raise(int exit_code) { code = std::max(code, exit_code); }
    // Display faults logged since the last report, each a fault of the line (0 at shutdown).
    void ReportDisplayFaults(int line, int* result) {
        for (const std::string& f : NewDisplayFaults()) {
            PrintError("kamhost: fault: " + f);
            Window("fault: " + f + "\n");
            Transcript({{"kind", "fault"}, {"line", line}, {"text", f}});
            Raise(kExitFault);
            if (result) *result = std::max(*result, int(kExitFault));
        }
    }
    [[noreturn]] static void Error(const std::string& what) { throw LineFailure{kExitScriptError, what}; }

    CRhinoDoc& Doc() {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (!doc) Error("there is no document");
        return *doc;
    }
    CRhinoObject* Named(const std::string& name) {
        auto it = names.find(name);
        if (it == names.end()) Error("no object is called \"" + name + "\"");
        return Doc().LookupObject(it->second);
    }
    CRhinoObject& Live(const std::string& name) {
        CRhinoObject* o = Named(name);
        if (!o) Error("\"" + name + "\" is deleted");
        return *o;
    }
    // The objects a host command acts on: the named ones, else the selected ones.
    std::vector<CRhinoObject*> Targets(const std::vector<ScriptToken>& tokens, size_t count) {
        std::vector<CRhinoObject*> out;
        for (size_t i = 0; i < count; ++i) {
            if (tokens[i].kind != ScriptToken::Kind::word) Error("\"" + tokens[i].text + "\" is not an object name");
            out.push_back(&Live(tokens[i].text));
        }
        if (count == 0) {
            CRhinoObjectIterator it(Doc(), CRhinoObjectIterator::undeleted_objects);
            for (CRhinoObject* o = it.First(); o; o = it.Next())
                if (o->IsSelected()) out.push_back(o);
            if (out.empty()) Error("no object is named and none is selected");
        }
        return out;
    }
    // Runs edit inside an undo record of the command; the record ends even when an edit fails.
    template <class Edit>
    void AsCommand(BuiltinCommand& command, Edit edit) {
        CRhinoDoc& doc = Doc();
        std::string failure;
        {
            RunningAs running(&command);
            const unsigned int record = doc.BeginUndoRecord(command.EnglishCommandName());
            try {
                edit(doc);
            } catch (const LineFailure& f) {
                failure = f.what;
            }
            (void)doc.EndUndoRecord(record);  // ours, and open
        }
        doc.DeferredRedraw();  // as every command ends
        if (!failure.empty()) Error(failure);
    }

    // Reads and runs one line of the script; false at its end or after a script error.
    bool Step(Script& script, bool in_get, CRhinoScriptAnswer* answer);
    bool NextAnswer(CRhinoScriptAnswer& answer) override;
    // The idle step: queued view input delivered, then deferred redraws and regenerations taken.
    void IdleStep(int line, int* result);
    // @pick O[.edge N|.face N] [at x,y,z] as an answer: the object, the component and the point.
    void Pick(const std::vector<ScriptToken>& t, CRhinoScriptAnswer& answer);
    // Commands by name: OnBeginCommand, RunCommand, OnEndCommand; an unknown name is a script error.
    CRhinoCommand::result RunNamedCommand(const std::wstring& name);
    void RunCommandLine(Script& script, const ScriptLine& line);
    // Whether the script's next line that is not blank or a comment is @expect result.
    static bool NextLineChecksResult(const Script& script);
    // CRhinoApp::RunScript: its text is the innermost token source while it runs.
    bool RunScript(const wchar_t* text, int echo);
    static bool OnRunScript(void* self, const wchar_t* text, int echo) {
        return static_cast<Impl*>(self)->RunScript(text, echo);
    }
    // A failure of a line (numbered) or of a RunScript text: printed, recorded, raised; a script error
    // stops the script.
    void Report(const std::string& where, const LineFailure& f, int line = 0);
    void Open(const std::vector<ScriptToken>& t, const std::string& base);
    // The absolute script folder, without a trailing /; a scene's path from what the script says; and
    // the path recorded for it, from the script folder, so that outputs do not depend on where the
    // host runs.
    static fs::path ScriptFolder(const std::string& base);
    fs::path ScenePath(const std::string& typed, const std::string& base) const;
    static std::string RecordedPath(const fs::path& path, const std::string& base);
    void Dump(const std::vector<ScriptToken>& t);
    void DeleteCPlane(const std::vector<ScriptToken>& t) {
        if (t.size() != 2 || t[0].text != "delete" ||
            (t[1].kind != ScriptToken::Kind::word && t[1].kind != ScriptToken::Kind::text))
            Error("@cplane delete NAME");
        if (!Doc().Properties().DeleteNamedConstructionPlane(Wide(t[1].text)))
            Error("@cplane delete: the document has no construction plane called \"" + t[1].text + "\"");
    }
    void DumpGeometry(const std::vector<ScriptToken>& t);
    void Expect(const std::vector<ScriptToken>& t);
    // @expect continuity A[.edge i|.start|.end] B[...] G0..G4 [gap g] [angle a] [curv c].
    void ExpectContinuity(const std::vector<ScriptToken>& t);
    void Execute(const ScriptLine& line, const std::string& base);
    // The directives, one row each: its name, what it takes and does (a line of --help), and what runs
    // it. The dispatch and the help read this table alone.
    using DirectiveRun = void (*)(Impl& host, const std::string& name, const std::vector<ScriptToken>& t,
                                  const std::string& base);
    struct Directive {
        const char* name;
        const char* form;
        const char* what;
        DirectiveRun run;
    };
    static const std::vector<Directive>& Directives();
    static const Directive* FindDirective(const std::string& name);
    static void Documents(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    static void Shell(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    static void Input(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    static void Display(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    static void Export(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    static void Edit(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string& base);
    void UndoRedo(const std::string& d, const std::vector<ScriptToken>& t);
    void Select(const std::vector<ScriptToken>& t);
    void Move(const std::vector<ScriptToken>& t);
    void Layer(const std::vector<ScriptToken>& t);
    static void Wait(const std::vector<ScriptToken>& t);
    void ListCommands(const std::vector<ScriptToken>& t);
    json DocJson();

    // Modal answers: a message box or a popup takes the next line when that line is its directive
    // (blank and comment lines passed over), else its default, leaving the line.
    bool TakeModalLine(const char* directive, ScriptLine& line, const char* also = nullptr);
    static int OnMessageBox(const std::wstring& text, const std::wstring& caption, UINT type, void* self);
    static bool OnFileDialog(CFileDialog& dialog, void* self);
    static std::vector<std::wstring> OnPopup(const std::vector<WinMenuItem>& menu, void* self);
    static void OnHtmlHelp(const WinHtmlHelpCall& call, void* self) {
        Impl& m = *static_cast<Impl*>(self);
        m.Transcript({{"kind", "html_help"},
                      {"file", Narrow(call.file.c_str())},
                      {"command", call.command},
                      {"data", call.data}});
    }
    // Every cursor the UI thread sets, by name where it has one (other threads' are not recorded: the
    // transcript is written by the UI thread alone).
    static void OnCursor(HCURSOR cursor, void* self) {
        Impl& m = *static_cast<Impl*>(self);
        if (std::this_thread::get_id() != m.ui_thread) return;
        static const std::pair<UINT, const char*> kSystem[] = {{32512, "arrow"}, {32513, "ibeam"},   {32514, "wait"},
                                                               {32515, "cross"}, {32646, "sizeall"}, {32649, "hand"}};
        std::string name;
        const UINT id = WinSystemCursorId(cursor);
        for (const auto& [system, text] : kSystem)
            if (id == system) name = text;
        if (!cursor) name = "none";
        if (cursor == RhinoGetPointCursorHandle(RhinoCursorKind::point)) name = "point";
        if (cursor == RhinoGetPointCursorHandle(RhinoCursorKind::stroke)) name = "stroke";
        if (name.empty()) {
            char hex[32];
            (void)std::snprintf(hex, sizeof hex, "0x%llx",
                                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(cursor)));
            name = hex;
        }
        m.Transcript({{"kind", "cursor"}, {"cursor", name}});
    }
    std::thread::id ui_thread = std::this_thread::get_id();
    // The class library's side: input through every plug-in's pre-translation, and a modal dialog's
    // loop, which runs the script's next line (false at the end of the script or after an error).
    static bool OnColour(ON_Color& color, const wchar_t* title, void* self);
    static bool OnInput(MSG& msg, void* self);
    static bool ModalStep(void* self);
    HWND main_window = nullptr;
    HWND other_window = nullptr;  // another application's window, made at the first `@focus other`
    void Focus(const std::vector<ScriptToken>& t);
    static void Setting(const std::vector<ScriptToken>& t);
};

bool Session::Impl::OnColour(ON_Color& color, const wchar_t* title, void* self) {
    Impl& m = *static_cast<Impl*>(self);
    ScriptLine line;
    std::string answer = "cancel";
    bool picked = false;
    if (m.TakeModalLine("colour", line)) {
        const auto channel = [](double v) { return v >= 0 && v <= 255 && v == std::floor(v); };
        const bool cancel = line.tokens.size() == 1 && line.tokens[0].kind == ScriptToken::Kind::word &&
                            line.tokens[0].text == "cancel";
        const ScriptToken* t = line.tokens.size() == 1 ? &line.tokens[0] : nullptr;
        if (!cancel && t && t->kind == ScriptToken::Kind::point && channel(t->point.x) && channel(t->point.y) &&
            channel(t->point.z) && t->text.find(',') != t->text.rfind(',')) {
            color = ON_Color(static_cast<int>(t->point.x), static_cast<int>(t->point.y), static_cast<int>(t->point.z));
            picked = true;
            answer = t->text;
        } else if (!cancel) {
            const std::string where = m.scripts.back()->file + ":" + std::to_string(line.line) + ": ";
            m.Report(where, LineFailure{kExitScriptError, "@colour takes R,G,B (each 0 to 255) or cancel"}, line.line);
        }
    }
    m.Transcript({{"kind", "colour"}, {"title", Utf8FromWide(title ? title : L"")}, {"answer", answer}});
    return picked;
}

bool Session::Impl::OnInput(MSG& msg, void* self) {
    const bool input = (msg.message >= WM_KEYDOWN && msg.message <= WM_CHAR) ||
                       (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONUP);
    return input && AfxPreTranslateAll(static_cast<Impl*>(self)->plugins.Apps(), msg);
}

bool Session::Impl::ModalStep(void* self) {
    Impl& m = *static_cast<Impl*>(self);
    if (m.scripts.empty()) return false;
    Script& script = *m.scripts.back();
    m.IdleStep(static_cast<int>(script.next), &script.result);  // a modal loop runs an idle step before it reads
    return m.Step(script, false, nullptr);
}

bool Session::Impl::TakeModalLine(const char* directive, ScriptLine& line, const char* also) {
    (void)WinRunIdleStep();  // a modal loop runs an idle step before it reads
    if (scripts.empty() || scripts.back()->stopped) return false;
    Script& script = *scripts.back();
    for (size_t k = script.next; k < script.lines.size(); ++k) {
        std::string error;
        if (!ParseScriptLine(script.lines[k], static_cast<int>(k + 1), line, error)) return false;
        if (line.kind == ScriptLine::nothing) continue;
        if (line.kind != ScriptLine::directive || (line.name != directive && !(also && line.name == also)) ||
            line.cancel)
            return false;
        script.next = k + 1;
        Window(script.lines[k] + "\n");
        Transcript({{"kind", "answer"}, {"line", static_cast<int>(k + 1)}, {"text", script.lines[k]}});
        return true;
    }
    return false;
}

int Session::Impl::OnMessageBox(const std::wstring& text, const std::wstring& caption, UINT type, void* self) {
    Impl& m = *static_cast<Impl*>(self);
    static const std::pair<const char*, int> kNames[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                         {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                         {"no", IDNO}};
    int answer = WinMessageBoxDefault(type);
    ScriptLine line;
    if (m.TakeModalLine("msgbox", line)) {
        int picked = 0;
        if (line.tokens.size() == 1 && line.tokens[0].kind == ScriptToken::Kind::number)
            picked = static_cast<int>(line.tokens[0].number);
        if (line.tokens.size() == 1 && line.tokens[0].kind == ScriptToken::Kind::word) {
            std::string word = line.tokens[0].text;
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (word.rfind("id", 0) == 0 && word.size() > 2) word = word.substr(2);
            for (const auto& [name, id] : kNames)
                if (word == name) picked = id;
        }
        int buttons[3];
        const int n = WinMessageBoxButtons(type, buttons);
        bool offered = false;
        for (int k = 0; k < n; ++k) offered = offered || buttons[k] == picked;
        if (offered) {
            answer = picked;
        } else {
            const std::string where = m.scripts.back()->file + ":" + std::to_string(line.line) + ": ";
            m.Report(
                where,
                LineFailure{kExitScriptError, "@msgbox: the message box has no button \"" +
                                                  (line.tokens.empty() ? std::string() : line.tokens[0].text) + "\""},
                line.line);
        }
    }
    m.Window(Utf8FromWide(caption) + ": " + Utf8FromWide(text) + "\n");
    m.Transcript({{"kind", "message_box"},
                  {"caption", Utf8FromWide(caption)},
                  {"text", Utf8FromWide(text)},
                  {"type", static_cast<int>(type)},
                  {"answer", answer}});
    return answer;
}

// A file dialog takes the `@file` lines that follow, one act each, and the `@dump` lines between them
// (so that its pane can be looked at); any other line cancels it, and stays.
bool Session::Impl::OnFileDialog(CFileDialog& dialog, void* self) {
    Impl& m = *static_cast<Impl*>(self);
    ScriptLine line;
    if (!m.TakeModalLine("file", line, "dump")) return false;
    const std::string where = m.scripts.back()->file + ":" + std::to_string(line.line) + ": ";
    try {
        if (line.name == "dump") {
            m.Dump(line.tokens);
            return true;
        }
        std::string error;
        (void)m.exports.AnswerFileDialog(dialog, line.tokens, error);
        if (!error.empty()) throw LineFailure{kExitScriptError, error};
    } catch (const LineFailure& f) {
        m.Report(where, f, line.line);
    }
    return true;
}

std::vector<std::wstring> Session::Impl::OnPopup(const std::vector<WinMenuItem>& menu, void* self) {
    Impl& m = *static_cast<Impl*>(self);
    std::vector<std::wstring> path;
    ScriptLine line;
    std::string answer = "dismiss";
    if (m.TakeModalLine("popup", line)) {
        const bool dismiss = line.tokens.size() == 1 && line.tokens[0].kind == ScriptToken::Kind::word &&
                             line.tokens[0].text == "dismiss";
        if (!dismiss && (line.tokens.size() != 1 || line.tokens[0].kind != ScriptToken::Kind::text)) {
            const std::string where = m.scripts.back()->file + ":" + std::to_string(line.line) + ": ";
            m.Report(where, LineFailure{kExitScriptError, "@popup takes \"ITEM > ITEM\" or dismiss"}, line.line);
        } else if (!dismiss) {
            answer = line.tokens[0].text;
            const std::wstring text = WideFromUtf8(answer);
            for (size_t from = 0;;) {
                const size_t to = text.find(L'>', from);
                path.push_back(text.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from));
                if (to == std::wstring::npos) break;
                from = to + 1;
            }
        }
    }
    json items = json::array();
    for (const WinMenuItem& i : menu) items.push_back(Utf8FromWide(i.text));
    m.Transcript({{"kind", "popup"}, {"items", items}, {"answer", answer}});
    return path;
}

void Session::Impl::Open(const std::vector<ScriptToken>& t, const std::string& base) {
    if (t.size() != 1 || (t[0].kind != ScriptToken::Kind::word && t[0].kind != ScriptToken::Kind::text))
        Error("@open takes one file");
    const std::string& typed = t[0].text;
    const fs::path path = ScenePath(typed, base);
    std::string bytes, why = ReadRefusal(path.string());
    if (!why.empty() || !ReadInputFile(path.string(), bytes, why)) Error("cannot read the scene " + typed + ": " + why);
    Scene scene;
    std::string error;
    if (!ReadScene(bytes, typed, scene, error)) Error(error);
    // The reader refuses what the document's tables would, so a scene read loads whole: only now
    // does the old document close.
    CRhinoDoc& doc = *RhinoApp().NewDocument();
    doc.SetDocumentFileName(fs::absolute(path).lexically_normal().string());
    const ON_wString file = Wide(RecordedPath(path, base));
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnBeginOpenDocument(doc, file, false, false); });
    ON_3dmSettings settings = doc.Properties().GetCurrentSettings();
    settings.m_ModelAbsoluteTolerance = scene.has_tolerance ? scene.tolerance : ON_UNSET_VALUE;
    doc.Properties().SetCurrentSettings(settings);
    ON_3dmNotes notes;
    notes.m_notes = Wide(scene.notes);
    notes.m_bVisible = scene.notes_visible;
    doc.Properties().SetNotes(notes);
    ON_3dmRevisionHistory history;
    history.m_sCreatedBy = Wide(scene.created_by);
    doc.Properties().SetRevisionHistory(history);
    std::map<std::string, int> layers;
    std::string refused;  // the member the document refused, should the reader have missed a rule
    for (size_t i = 0; i < scene.layers.size() && refused.empty(); ++i) {
        const SceneLayer& l = scene.layers[i];
        ON_Layer layer;
        layer.SetLayerName(Wide(l.name));
        layer.SetVisible(l.visible);
        if (l.has_colour) layer.m_color = l.colour;
        layers[l.name] = doc.m_layer_table.AddLayer(layer);
        if (layers[l.name] < 0) refused = std::to_string(l.line) + ": layers[" + std::to_string(i) + "]";
    }
    for (const ON_Material& material : scene.materials) (void)doc.m_material_table.AddMaterial(material);
    names.clear();
    loading = true;
    for (size_t i = 0; i < scene.objects.size() && refused.empty(); ++i) {
        const SceneObject& o = scene.objects[i];
        ON_3dmObjectAttributes a;
        a.m_name = Wide(o.id);
        a.m_layer_index = o.layer.empty() ? 0 : layers[o.layer];
        a.SetVisible(o.visible);
        if (o.has_colour) {
            a.m_color_source = ON_3dmObjectAttributes::color_from_object;
            a.m_color = o.colour;
        }
        a.m_material_index = o.material;
        const CRhinoObject* added = nullptr;
        if (!o.geometry) {
            ON_SimpleArray<const ON_Geometry*> parts;
            for (const auto& p : o.parts) parts.Append(p.get());
            added = doc.AddInstanceObject(parts, ON_Xform::Translation(o.translate), &a);
        } else {
            added = AddGeometryObject(doc, *o.geometry, a);
        }
        if (!added) {
            refused = std::to_string(o.line) + ": objects[" + std::to_string(i) + "]";
            break;
        }
        names[o.id] = added->ModelObjectId();
    }
    loading = false;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnEndOpenDocument(doc, file, false, false); });
    if (!refused.empty()) {
        // A rule the reader missed: nothing half-loaded, the document is emptied again.
        names.clear();
        (void)RhinoApp().NewDocument();
        throw LineFailure{kExitFault,
                          typed + ":" + refused + ": the document refused it, though the scene reader passed it"};
    }
}

fs::path Session::Impl::ScriptFolder(const std::string& base) { return fs::path(AbsoluteFolder(base)); }

fs::path Session::Impl::ScenePath(const std::string& typed, const std::string& base) const {
    return fs::path(ResolvePath(PathRole::input, typed, run, AbsoluteFolder(base)));
}

std::string Session::Impl::RecordedPath(const fs::path& path, const std::string& base) {
    const fs::path relative = path.lexically_relative(ScriptFolder(base));
    return (relative.empty() ? path : relative).generic_string();
}

json Session::Impl::DocJson() {
    CRhinoDoc& doc = Doc();
    json d;
    const double tolerance = doc.Properties().GetCurrentSettings().m_ModelAbsoluteTolerance;
    d["tolerance"] = tolerance == ON_UNSET_VALUE ? json(nullptr) : json(tolerance);  // unset is exact
    d["layers"] = json::array();
    for (int i = 0; i < doc.m_layer_table.LayerCount(); ++i)
        d["layers"].push_back(
            {{"name", Narrow(doc.m_layer_table[i].LayerName())}, {"visible", doc.m_layer_table[i].IsVisible()}});
    d["objects"] = json::array();
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        const ON_BoundingBox box = o->BoundingBox();
        d["objects"].push_back(
            {{"name", Narrow(o->Attributes().m_name)},
             {"id", ON_UuidToString(o->ModelObjectId()).Std()},
             {"serial", o->RuntimeSerialNumber()},
             {"class", o->ClassName()},
             {"layer", o->Attributes().m_layer_index},
             {"visible", o->IsVisible()},
             {"selected", o->IsSelected()},
             {"box", {{box.m_min.x, box.m_min.y, box.m_min.z}, {box.m_max.x, box.m_max.y, box.m_max.z}}}});
        // Breps, and the brep forms that extrusion objects keep, by their counts.
        const ON_Brep* brep = ON_Brep::Cast(o->Geometry());
        if (!brep && o->ObjectType() == ON::extrusion_object) brep = o->Brep();
        if (brep)
            d["objects"].back()["brep"] = {{"faces", brep->m_F.Count()},
                                           {"edges", brep->m_E.Count()},
                                           {"trims", brep->m_T.Count()},
                                           {"loops", brep->m_L.Count()},
                                           {"valid", brep->IsValid()}};
    }
    d["can_undo"] = doc.CanUndo();
    d["full_screen"] = g_full_screen;
    d["can_redo"] = doc.CanRedo();
    // The names of the records undo and redo would take next.
    d["undo_record"] = doc.CanUndo() ? json(Narrow(doc.UndoRecordDescription().c_str())) : json(nullptr);
    d["redo_record"] = doc.CanRedo() ? json(Narrow(doc.RedoRecordDescription().c_str())) : json(nullptr);
    return d;
}

void Session::Impl::DumpGeometry(const std::vector<ScriptToken>& t) {
    if (t.size() < 3) Error("@dump geometry O... F");
    std::vector<DumpedObject> objects;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i].kind != ScriptToken::Kind::word) Error("\"" + t[i].text + "\" is not an object name");
        const CRhinoObject& o = Live(t[i].text);
        if (!o.Geometry()) Error("\"" + t[i].text + "\" is a block instance: scenes list its parts, not its geometry");
        objects.push_back({t[i].text, o.Geometry()});
    }
    const ScriptToken& file = t.back();
    if (file.kind != ScriptToken::Kind::word && file.kind != ScriptToken::Kind::text) Error("@dump geometry O... F");
    std::string text, why;
    if (!GeometrySceneText(objects, Doc().Properties().GetCurrentSettings().m_ModelAbsoluteTolerance, text, why))
        Error("@dump geometry: " + why);
    const std::string path = ResolvePath(PathRole::run_file, file.text, run, "");
    if (!WriteRunFile(path, text.data(), text.size(), why)) Error("cannot write " + path + ": " + why);
}

void Session::Impl::Dump(const std::vector<ScriptToken>& t) {
    if (!t.empty() && t[0].kind == ScriptToken::Kind::word && t[0].text == "geometry") return DumpGeometry(t);
    const bool dialog = !t.empty() && t[0].kind == ScriptToken::Kind::word && t[0].text == "dialog";
    if (dialog && (t.size() != 3 || t[1].kind != ScriptToken::Kind::text)) Error("@dump dialog \"TITLE\" FILE");
    const ScriptToken& file = t.empty() ? ScriptToken() : t.back();
    if (t.size() != (dialog ? 3u : 2u) || t[0].kind != ScriptToken::Kind::word ||
        (file.kind != ScriptToken::Kind::word && file.kind != ScriptToken::Kind::text))
        Error("@dump takes doc|events|draw and a file, or dialog \"TITLE\" and a file");
    json out;
    if (dialog)
        out = DialogJson(t[1].text);
    else if (t[0].text == "doc")
        out = DocJson();
    else if (t[0].text == "events")
        out = watcher.log;
    else if (t[0].text == "draw")
        out = TakeDrawLogJson();
    else if (!shell.Dump(t[0].text, out))
        Error("@dump knows doc, events, draw, geometry, menus, toolbars, displaymodes, dockbars and dialog, not \"" +
              t[0].text + "\"");
    const std::string path = ResolvePath(PathRole::run_file, file.text, run, "");
    // Every text dumped is UTF-8 by construction; replacing guards what a rule missed.
    const std::string text = Masked(out.dump(1, ' ', false, json::error_handler_t::replace)) + "\n";
    if (std::string why; !WriteRunFile(path, text.data(), text.size(), why)) Error("cannot write " + path + ": " + why);
}

void Session::Impl::Expect(const std::vector<ScriptToken>& t) {
    if (t.empty() || t[0].kind != ScriptToken::Kind::word) Error("@expect needs a subject");
    const std::string& what = t[0].text;
    auto need = [&](size_t n) {
        if (t.size() != n) Error("@expect " + what + " takes " + std::to_string(n - 1) + " value(s)");
    };
    auto number = [&](size_t i) {
        if (t[i].kind != ScriptToken::Kind::number)
            Error("@expect " + what + ": \"" + t[i].text + "\" is not a number");
        return t[i].number;
    };
    bool ok = false;
    std::string seen;
    if (what == "objects") {
        need(2);
        int count = 0;
        CRhinoObjectIterator it(Doc(), CRhinoObjectIterator::undeleted_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) ++count;
        ok = count == number(1);
        seen = std::to_string(count);
    } else if (what == "serial") {
        need(3);
        const unsigned int serial = Live(t[1].text).RuntimeSerialNumber();
        ok = serial == number(2);
        seen = std::to_string(serial);
    } else if (what == "visible" || what == "hidden" || what == "missing" || what == "selected") {
        need(2);
        const CRhinoObject* o = Named(t[1].text);
        const bool visible = o && o->IsVisible();
        ok = what == "missing"   ? !o
             : what == "visible" ? visible
             : what == "hidden"  ? (o && !visible)
                                 : (o && o->IsSelected());
        seen = !o ? "missing" : visible ? "visible" : "hidden";
    } else if (what == "box") {
        need(4);
        if (t[2].kind != ScriptToken::Kind::point || t[3].kind != ScriptToken::Kind::point)
            Error("@expect box O x,y,z x,y,z");
        const ON_BoundingBox box = Live(t[1].text).BoundingBox();
        // A thousandth of the default tolerance: boxes of moved fixtures are exact up to rounding.
        constexpr double kBoxTolerance = 1e-5;
        ok = box.m_min.DistanceTo(t[2].point) <= kBoxTolerance && box.m_max.DistanceTo(t[3].point) <= kBoxTolerance;
        char text[200];
        std::snprintf(text, sizeof text, "%g,%g,%g %g,%g,%g", box.m_min.x, box.m_min.y, box.m_min.z, box.m_max.x,
                      box.m_max.y, box.m_max.z);
        seen = text;
    } else if (what == "undo" || what == "redo") {
        need(2);
        const bool can = what == "undo" ? Doc().CanUndo() : Doc().CanRedo();
        if (t[1].kind == ScriptToken::Kind::text) {
            // The record on top, by its name.
            const std::string name =
                Narrow((what == "undo" ? Doc().UndoRecordDescription() : Doc().RedoRecordDescription()).c_str());
            ok = can && name == t[1].text;
            seen = can ? "\"" + name + "\"" : "no record";
        } else {
            if (t[1].text != "yes" && t[1].text != "no") Error("@expect " + what + " yes|no|\"NAME\"");
            ok = can == (t[1].text == "yes");
            seen = can ? "yes" : "no";
        }
    } else if (what == "printed") {
        need(2);
        if (t[1].kind != ScriptToken::Kind::text) Error("@expect printed \"text\"");
        // The line's own echo holds the text: only what was printed before it counts.
        ok = window.find(t[1].text) < window_before_line;
        seen = "not printed";
    } else if (what == "result") {
        need(2);
        int wanted = -1;
        for (int i = 0; i < 4; ++i)
            if (t[1].kind == ScriptToken::Kind::word && t[1].text == kResultNames[i]) wanted = i;
        if (wanted < 0) Error("@expect result success|cancel|nothing|failure");
        if (last_result < 0) Error("@expect result: no command has run");
        ok = last_result == wanted;
        seen = ResultName(last_result);
    } else if (what == "cplane") {
        need(2);
        if (t[1].kind != ScriptToken::Kind::word && t[1].kind != ScriptToken::Kind::text) Error("@expect cplane NAME");
        ok = Doc().Properties().FindNamedConstructionPlane(Wide(t[1].text)) >= 0;
        seen = "no plane of that name";
    } else if (what == "continuity") {
        return ExpectContinuity(t);
    } else {
        Error(
            "@expect knows objects, serial, visible, hidden, missing, selected, box, undo, redo, printed, result, "
            "continuity and cplane, not \"" +
            what + "\"");
    }
    if (!ok) throw LineFailure{kExitFault, "expectation failed: " + what + " (found " + seen + ")"};
}

namespace {

// One side of @expect continuity: an edge of an object's brep, or an end of a curve object.
struct SeamSide {
    std::string name;
    const CRhinoObject* object = nullptr;
    int edge = -1;  // a brep edge, else a curve end
    continuity::End end = continuity::End::start;
};

}  // namespace

void Session::Impl::ExpectContinuity(const std::vector<ScriptToken>& t) {
    const char* usage = "@expect continuity A[.edge i|.start|.end] B[...] G0|G1|G2|G3|G4 [gap g] [angle a] [curv c]";
    size_t at = 1;
    const auto side = [&]() {
        if (at >= t.size() || t[at].kind != ScriptToken::Kind::word) Error(usage);
        SeamSide s;
        s.name = t[at++].text;
        const auto strip = [&](const std::string& suffix) {
            if (s.name.size() <= suffix.size() ||
                s.name.compare(s.name.size() - suffix.size(), suffix.size(), suffix) != 0)
                return false;
            s.name.resize(s.name.size() - suffix.size());
            return true;
        };
        if (strip(".edge")) {
            if (at >= t.size() || t[at].kind != ScriptToken::Kind::number) Error(usage);
            const double n = t[at++].number;
            s.object = &Live(s.name);
            const ON_Brep* brep = s.object->Brep();
            const int count = brep ? brep->m_E.Count() : 0;
            if (n != std::floor(n) || n < 0 || n >= count)
                Error("@expect continuity: " + s.name + " has " + std::to_string(count) + " edge(s), no edge " +
                      t[at - 1].text);
            s.edge = static_cast<int>(n);
            if (brep->m_E[s.edge].TrimCount() == 0)
                Error("@expect continuity: edge " + t[at - 1].text + " of " + s.name + " has no face");
        } else if (strip(".start") || strip(".end")) {
            s.end = t[at - 1].text.size() > 4 && t[at - 1].text.compare(t[at - 1].text.size() - 4, 4, ".end") == 0
                        ? continuity::End::end
                        : continuity::End::start;
            s.object = &Live(s.name);
            if (!ON_Curve::Cast(s.object->Geometry()))
                Error("@expect continuity: " + s.name + " is not a curve, so it has no ends");
        } else {
            Live(s.name);
            Error("@expect continuity: name an edge or an end of " + s.name + " (" + s.name +
                  ".edge i, .start or .end)");
        }
        return s;
    };
    const SeamSide a = side(), b = side();
    if ((a.edge < 0) != (b.edge < 0)) Error("@expect continuity compares two edges or two curve ends, not one of each");
    if (at >= t.size() || t[at].kind != ScriptToken::Kind::word || t[at].text.size() != 2 || t[at].text[0] != 'G' ||
        t[at].text[1] < '0' || t[at].text[1] > '4')
        Error(usage);
    const int order = t[at++].text[1] - '0';
    if (a.edge >= 0 && order > 3) Error("@expect continuity: surfaces are checked to G3");
    const double absolute = Doc().Properties().GetCurrentSettings().m_ModelAbsoluteTolerance;
    continuity::Tolerances tol =
        continuity::DefaultTolerances(ON_IsValid(absolute) && absolute > 0.0 ? absolute : 0.01);
    while (at < t.size()) {
        const std::string key = t[at].text;
        double* value = key == "gap" ? &tol.gap : key == "angle" ? &tol.angle : key == "curv" ? &tol.relative : nullptr;
        if (!value || t[at].kind != ScriptToken::Kind::word || at + 1 >= t.size() ||
            t[at + 1].kind != ScriptToken::Kind::number || !(t[at + 1].number >= 0.0))
            Error(usage);
        *value = t[at + 1].number;
        at += 2;
    }
    std::string verdict;
    json record{{"kind", "continuity"}, {"order", order}};
    if (a.edge >= 0) {
        const ON_Brep& ba = *a.object->Brep();
        const ON_Brep& bb = *b.object->Brep();
        const ON_BrepEdge& ea = ba.m_E[a.edge];
        const ON_BrepEdge& eb = bb.m_E[b.edge];
        // An edge of one brep against itself: its two faces.
        const bool same = a.object == b.object && a.edge == b.edge;
        if (same && eb.TrimCount() < 2)
            Error("@expect continuity: edge " + std::to_string(a.edge) + " of " + a.name + " has one face");
        const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam(
            continuity::SideOfTrim(*ea.Trim(0)), continuity::SideOfTrim(*eb.Trim(same ? 1 : 0)));
        verdict = continuity::Verdict(r, order, tol);
        if (r.valid)
            record.update(
                {{"gap", r.gap.value}, {"angle", r.angle.value}, {"curvature", r.curvature.value}, {"g3", r.g3.value}});
    } else {
        const continuity::CurveSeamReport r = continuity::CheckCurveSeam(*ON_Curve::Cast(a.object->Geometry()), a.end,
                                                                         *ON_Curve::Cast(b.object->Geometry()), b.end);
        verdict = continuity::Verdict(r, order, tol);
        if (r.valid)
            record.update({{"gap", r.gap},
                           {"angle", r.angle},
                           {"curvature", r.curvature},
                           {"third", r.third},
                           {"fourth", r.fourth}});
    }
    Transcript(record);
    if (!verdict.empty())
        throw LineFailure{kExitFault,
                          "expectation failed: continuity G" + std::to_string(order) + " (found " + verdict + ")"};
}

void Session::Impl::Execute(const ScriptLine& line, const std::string& base) {
    if (line.kind == ScriptLine::answer) Error("no get is open to answer");
    if (line.kind == ScriptLine::command) {
        if (scripts.empty()) return;
        return RunCommandLine(*scripts.back(), line);
    }
    const Directive* directive = FindDirective(line.name);
    if (!directive) {
        for (const char* later : kNotYet)
            if (line.name == later) Error("@" + line.name + " is not available yet");
        Error("unknown directive @" + line.name);
    }
    directive->run(*this, line.name, line.tokens, base);
}

const std::vector<Session::Impl::Directive>& Session::Impl::Directives() {
    using Tokens = std::vector<ScriptToken>;
    using Name = std::string;
    static const std::vector<Directive> table = {
        {"open", "F",
         "a scene (F from the script's folder) or, for F.k3dm, a document (from the run folder) replaces the document",
         [](Impl& host, const Name& d, const Tokens& t, const std::string& base) {
             // A new document under a running command would leave its gets holding objects that are gone.
             if (RhinoApp().RunningCommand()) Error("@open cannot replace the document while a command runs");
             if (!host.documents.Run(d, t, host.run)) host.Open(t, base);
         }},
        {"merge", "F.k3dm", "adds a document's objects and layers to the document", &Impl::Documents},
        {"save", "F.k3dm [selected|template|geometry]", "writes the document (F from the run folder)",
         &Impl::Documents},
        {"autosave", "", "saves as the application's automatic save does", &Impl::Documents},
        {"undo", "", "undoes the last undo record",
         [](Impl& host, const Name& d, const Tokens& t, const std::string&) { host.UndoRedo(d, t); }},
        {"redo", "", "redoes the last undone record",
         [](Impl& host, const Name& d, const Tokens& t, const std::string&) { host.UndoRedo(d, t); }},
        {"select", "O...", "selects the named objects, none else",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Select(t); }},
        {"delete", "[O...]", "the host command Delete on the named objects, else the selected ones", &Impl::Edit},
        {"hide", "[O...]", "the host command Hide on the named objects, else the selected ones", &Impl::Edit},
        {"show", "[O...]", "the host command Show on the named objects, else the selected ones", &Impl::Edit},
        {"move", "[O...] dx,dy,dz", "the host command Move on the named objects, else the selected ones",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Move(t); }},
        {"layer", "NAME on|off", "the host command Layer shows or hides a layer",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Layer(t); }},
        {"expect", "SUBJECT ...",
         "checks objects N | serial O N | visible O | hidden O | missing O | selected O | box O MIN MAX | continuity A "
         "B Gn | undo \"NAME\" | cplane NAME | "
         "undo yes|no | redo yes|no | printed \"TEXT\" | result success|cancel|nothing|failure",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Expect(t); }},
        {"dump", "doc|events|draw|menus|toolbars|displaymodes|dockbars F | dialog \"TITLE\" F | geometry O... F",
         "writes the document, the host events, the draw log, the menu bar, the toolbars, the display modes, the dock "
         "bars or a "
         "dialog as JSON, or objects' geometry as a scene",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Dump(t); }},
        {"cplane", "delete NAME", "deletes the document's named construction plane NAME",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.DeleteCPlane(t); }},
        {"commands", "", "lists the registered commands with their plug-ins",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.ListCommands(t); }},
        {"dlg", "\"TITLE\" ACTION [TARGET] [VALUE]",
         "acts on an open dialog: click, check, type, set, select, hold, release, close; row \"LABEL\" "
         "check|press|type|choose "
         "on an options list's row",
         &Impl::Documents},
        {"menu", "\"TITLE > ITEM\"", "chooses an item of the menu bar", &Impl::Shell},
        {"help", "NAME", "asks a command for its help URL", &Impl::Shell},
        {"toolbar", "\"TOOLBAR\" \"TOOLTIP\"", "presses a button of a shown toolbar", &Impl::Shell},
        {"displaymode", "rename \"OLD\" \"NEW\"", "renames a display mode", &Impl::Shell},
        {"dock", "\"BAR\" show|hide", "shows or hides a dock bar by its name", &Impl::Shell},
        {"options", "[ok|cancel]",
         "opens the Options dialog with the plug-ins' pages; ok applies and closes it, cancel closes it", &Impl::Shell},
        {"view", "V", "activates a view (Top, Front, Right, Perspective)", &Impl::Display},
        {"snapshot", "V F.png", "writes a view's pixels (F from the run folder)", &Impl::Display},
        {"gl", "on|off", "offers GL to the program or withdraws it", &Impl::Display},
        {"redraw", "", "redraws every view now", &Impl::Display},
        {"zoom", "V extents", "fits a view to the visible objects' box", &Impl::Display},
        {"mouse", "down|up|move X Y", "a left press, release or move at a pixel of the active view", &Impl::Input},
        {"drag", "[VIEW] T:X,Y...",
         "a press at the first point, moves, a release at the last (in VIEW, else the active view)", &Impl::Input},
        {"stroke", "T:X,Y...", "moves through the points, no button", &Impl::Input},
        {"key", "down|up|press K | hold K MS",
         "a key of the keyboard; hold: pressed now, let go when the virtual clock has moved MS on", &Impl::Input},
        {"focus", "other|main", "puts another application's window, or the main window, in the foreground",
         [](Impl& host, const Name&, const Tokens& t, const std::string&) { host.Focus(t); }},
        {"setting", "nudge STEP SHIFT CTRL | nudge-alt on|off | osnap on|off", "sets a modelling aid of the host",
         [](Impl&, const Name&, const Tokens& t, const std::string&) { Setting(t); }},
        {"probe", "KEY VALUE", "overrides a system-report probe (keys in HOST.md)",
         [](Impl&, const Name&, const Tokens& t, const std::string&) {
             if (t.size() != 2) Error("@probe KEY VALUE");
             if (t[0].text == "gl.acceleration") {  // the host's own setting, not a system call's
                 if (t[1].text != "0" && t[1].text != "1")
                     Error("@probe gl.acceleration takes 0 or 1, not \"" + t[1].text + "\"");
                 RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration = t[1].text == "1";
                 return;
             }
             if (std::string why; !WinSetSystemProbe(t[0].text, t[1].text, why)) Error(why);
         }},
        {"wait", "MS", "moves the virtual clock on",
         [](Impl&, const Name&, const Tokens& t, const std::string&) { Wait(t); }},
        {"enter", "", "inside a get: Enter",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("no get is open to answer"); }},
        {"pick", "O[.edge N|.face N|.part N] [at x,y,z]", "inside a get: picks an object or a part of it",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("no get is open to answer"); }},
        {"msgbox", "ok|cancel|yes|no|abort|retry|ignore|N", "answers the message box open when it is read",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("@msgbox answers no open message box"); }},
        {"popup", "\"ITEM > ITEM\"|dismiss", "answers the popup menu open when it is read",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("@popup answers no open popup menu"); }},
        {"file", "select NAME|P|cancel",
         "answers the file dialog open when it is read: selects an item of its folder, confirms a path, or cancels",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("@file answers no open file dialog"); }},
        {"mapi", "result N|absent", "sets the mail client's next answer, or makes MAPI32.DLL fail to load",
         &Impl::Export},
        {"zip", "stall|fail", "keeps the zip folder's item count at 0, or makes NameSpace answer none", &Impl::Export},
        {"colour", "R,G,B|cancel", "answers the colour dialog open when it is read",
         [](Impl&, const Name&, const Tokens&, const std::string&) { Error("@colour answers no open colour dialog"); }},
    };
    return table;
}

const Session::Impl::Directive* Session::Impl::FindDirective(const std::string& name) {
    for (const Directive& d : Directives())
        if (name == d.name) return &d;
    return nullptr;
}

void Session::Impl::Documents(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    if (!host.documents.Run(d, t, host.run)) Error("@" + d + " is not a document directive");
}

void Session::Impl::Shell(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    std::string failure;
    if (!host.shell.Run(d, t, failure)) Error("@" + d + " is not a shell directive");
    if (!failure.empty()) Error(failure);
}

void Session::Impl::Input(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    std::string failure;
    if (!host.input.Run(d, t, failure)) Error("@" + d + " is not an input directive");
    if (!failure.empty()) Error(failure);
}

void Session::Impl::Display(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    std::string failure;
    if (!RunDisplayDirective(d, t, host.run, failure)) Error("@" + d + " is not a display directive");
    if (!failure.empty()) Error(failure);
}

void Session::Impl::Export(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    std::string failure;
    if (!host.exports.Run(d, t, failure)) Error("@" + d + " is not an export directive");
    if (!failure.empty()) Error(failure);
}

void Session::Impl::Focus(const std::vector<ScriptToken>& t) {
    if (t.size() != 1 || (t[0].text != "other" && t[0].text != "main")) Error("@focus takes other or main");
    if (t[0].text == "main") {
        (void)SetForegroundWindow(main_window);
        return;
    }
    if (!other_window)
        other_window = CreateWindowExW(0, L"Static", L"another application", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480,
                                       nullptr, nullptr, nullptr, nullptr);
    (void)SetForegroundWindow(other_window);
}

void Session::Impl::Setting(const std::vector<ScriptToken>& t) {
    CRhinoAppModelAidSettings& aids = RhinoApp().AppSettings().ModelAidSettings();
    const std::string what = t.empty() ? std::string() : t[0].text;
    auto on_off = [&](bool& flag) {
        if (t.size() != 2 || (t[1].text != "on" && t[1].text != "off")) Error("@setting " + what + " takes on or off");
        flag = t[1].text == "on";
    };
    if (what == "nudge") {
        double steps[3] = {0, 0, 0};
        for (size_t i = 1; i < t.size() && i <= 3; ++i)
            steps[i - 1] = t[i].kind == ScriptToken::Kind::number ? t[i].number : 0;
        if (t.size() != 4 || !(steps[0] > 0) || !(steps[1] > 0) || !(steps[2] > 0) || !std::isfinite(steps[0]) ||
            !std::isfinite(steps[1]) || !std::isfinite(steps[2]))
            Error("@setting nudge takes three steps above 0: STEP SHIFT CTRL");
        aids.m_nudgekey_step = steps[0];
        aids.m_shift_nudgekey_step = steps[1];
        aids.m_ctrl_nudgekey_step = steps[2];
    } else if (what == "nudge-alt") {
        on_off(aids.m_alt_plus_arrow);
    } else if (what == "osnap") {
        on_off(aids.m_osnap);
    } else {
        Error("@setting takes nudge STEP SHIFT CTRL, nudge-alt on|off or osnap on|off");
    }
}

void Session::Impl::UndoRedo(const std::string& d, const std::vector<ScriptToken>& t) {
    if (!t.empty()) Error("@" + d + " takes nothing");
    bool done = false;
    {
        RunningAs running(d == "undo" ? &undo_command : &redo_command);
        done = d == "undo" ? Doc().Undo() : Doc().Redo();
    }
    if (!done) Error(d == "undo" ? "nothing to undo" : "nothing to redo");
    Doc().DeferredRedraw();
}

void Session::Impl::Select(const std::vector<ScriptToken>& t) {
    std::vector<CRhinoObject*> picked;
    for (const ScriptToken& token : t) {
        if (token.kind != ScriptToken::Kind::word) Error("\"" + token.text + "\" is not an object name");
        picked.push_back(&Live(token.text));
    }
    (void)Doc().UnselectAll();  // the count is of no interest
    for (CRhinoObject* o : picked)
        if (o->Select(true, true, true) == 0) Error(Narrow(o->Attributes().m_name) + " cannot be selected");
}

void Session::Impl::Edit(Impl& host, const std::string& d, const std::vector<ScriptToken>& t, const std::string&) {
    const std::vector<CRhinoObject*> objects = host.Targets(t, t.size());
    BuiltinCommand& command = d == "delete" ? host.delete_command : d == "hide" ? host.hide_command : host.show_command;
    host.AsCommand(command, [&](CRhinoDoc& doc) {
        for (CRhinoObject* o : objects) {
            const CRhinoObjRef ref(o);
            const bool done = d == "delete" ? doc.DeleteObject(ref)
                              : d == "hide" ? doc.HideObject(ref)
                                            : doc.ShowObject(ref);
            if (!done) Error("cannot " + d + " " + Narrow(o->Attributes().m_name));
        }
    });
}

void Session::Impl::Move(const std::vector<ScriptToken>& t) {
    if (t.empty() || t.back().kind != ScriptToken::Kind::point) Error("@move [O…] dx,dy,dz");
    const std::vector<CRhinoObject*> objects = Targets(t, t.size() - 1);
    const ON_3dVector delta(t.back().point.x, t.back().point.y, t.back().point.z);
    AsCommand(move_command, [&](CRhinoDoc& doc) {
        for (CRhinoObject* o : objects) {
            const ON_Geometry* g = o->Geometry();
            std::unique_ptr<ON_Geometry> moved(g ? ON_Geometry::Cast(g->Duplicate()) : nullptr);
            if (!moved || !moved->Translate(delta)) Error("cannot move " + Narrow(o->Attributes().m_name));
            const CRhinoObjRef ref(o);
            if (!ReplaceGeometryObject(doc, ref, *moved)) Error("cannot move " + Narrow(o->Attributes().m_name));
        }
    });
}

void Session::Impl::Layer(const std::vector<ScriptToken>& t) {
    if (t.size() != 2 || (t[1].text != "on" && t[1].text != "off")) Error("@layer NAME on|off");
    const int index = Doc().m_layer_table.FindLayer(Wide(t[0].text));
    if (index < 0) Error("no layer is called \"" + t[0].text + "\"");
    AsCommand(layer_command, [&](CRhinoDoc& doc) {
        ON_Layer changed = doc.m_layer_table[index];
        changed.SetVisible(t[1].text == "on");
        if (!doc.m_layer_table.ModifyLayer(changed, index)) Error("cannot change layer " + t[0].text);
    });
}

void Session::Impl::Wait(const std::vector<ScriptToken>& t) {
    if (t.size() != 1 || t[0].kind != ScriptToken::Kind::number || t[0].number < 0 || t[0].number > 86400000.0)
        Error("@wait takes milliseconds, 0 to a day");
    WinAdvanceVirtualClock(static_cast<DWORD>(t[0].number));
}

void Session::Impl::ListCommands(const std::vector<ScriptToken>& t) {
    if (!t.empty()) Error("@commands takes nothing");
    std::string list;
    for (int i = 0; i < CRhinoCommandTable::Count(); ++i) {
        CRhinoCommand* c = CRhinoCommandTable::At(i);
        const std::string english = Narrow(c->EnglishCommandName());
        const std::string local = Narrow(c->LocalCommandName());
        const CRhinoPlugIn* plugin = plugins.PlugInOf(c);
        list += english + (local == english ? "" : " (" + local + ")") + "  " +
                (plugin ? Narrow(plugin->PlugInName()) : "(host)") + "\n";
    }
    Window(list.empty() ? "No commands are registered.\n" : list);
}

Session::Session(Options options) : m(std::make_unique<Impl>()) { m->options = std::move(options); }

Session::~Session() {
    if (m->started && !m->finished) (void)Finish();  // the exit code has no caller left
}

const std::string& Session::CommandWindow() const { return m->window; }
const std::string& Session::RunFolder() const { return m->run; }

int Session::Start() {
    m->started = true;
    std::error_code ec;
    const fs::path run = fs::absolute(fs::path(m->options.run_dir), ec);
    for (const char* sub : {"", "tmp", "appdata", "outbox"}) {
        if (!ec) fs::create_directories(run / sub, ec);
    }
    if (ec) {
        m->PrintError("kamhost: cannot create the run folder " + m->options.run_dir + ": " + ec.message());
        return m->code = kExitFault;
    }
    m->run = run.lexically_normal().string();
    while (m->run.size() > 1 && m->run.back() == '/') m->run.pop_back();
    // The environment: our folders and fixed locale and zone; KAM_ variables only from --env.
    // KAM_SHADER_CACHE, read by the host itself: a folder where Mesa keeps the shaders it compiled
    // for later runs (tests share one a build); unset or empty, none. The pixels are the same.
    // Taken at the first start, before the KAM_ variables go: later sessions of the process use the
    // context that one made.
    static const std::string shader_cache = [] {
        const char* cache = std::getenv("KAM_SHADER_CACHE");
        return std::string(cache ? cache : "");
    }();
    std::vector<std::string> drop;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "KAM_", 4) == 0) drop.push_back(std::string(*e).substr(0, std::string(*e).find('=')));
    for (const std::string& k : drop) unsetenv(k.c_str());
    setenv("TMPDIR", (m->run + "/tmp/").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m->run + "/appdata").c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    // Mesa writes no shader cache outside the run folder unless given one: llvmpipe compiling its
    // shaders anew is most of a short session's time. Read when the first session makes the context.
    if (shader_cache.empty()) {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    } else {
        setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
        std::error_code absolute_failed;
        const std::string folder = fs::absolute(fs::path(shader_cache), absolute_failed).lexically_normal().string();
        setenv("MESA_SHADER_CACHE_DIR", absolute_failed ? shader_cache.c_str() : folder.c_str(), 1);
    }
    for (const auto& [k, v] : m->options.env) setenv(k.c_str(), v.c_str(), 1);
    // Drives ("C:\\temp\\" too) map into the run folder; the private temporary folder is made in
    // its tmp/ at first use.
    WinSetDriveRoot(m->run.c_str());
    WinRemoveTempFolder();
    // Time and ids repeat from run to run.
    WinUseVirtualClock(m->options.time_ms);
    m->input.Reset();                                   // no key down, no input queued
    const SYSTEMTIME fixed{2026, 1, 4, 1, 0, 0, 0, 0};  // a Thursday, midnight UTC
    WinSetFixedLocalTime(&fixed);
    WinSeedUuidGenerator(m->options.seed);
    ON_SetUuidGenerator(&SeededOnUuid);
    m->transcript = ::open((m->run + "/transcript.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    m->transcript_failed = false;
    if (m->transcript < 0) {
        m->PrintError("kamhost: cannot write " + m->run + "/transcript.jsonl");
        return m->code = kExitFault;
    }
    CRhinoApp& app = RhinoApp();
    app.SetUiThread(std::this_thread::get_id());
    app.SetPrintHandler(&Impl::OnPrint, m.get());
    app.SetRunEndHandler(&Impl::OnRunEnd, m.get());
    RhinoAddStandardViews(app);
    if (std::string why; !StartDisplay(m->options.gl, m->options.draw_log, why)) {
        m->PrintError("kamhost: no OpenGL, drawing is recorded without pixels: " + why);
        m->Transcript({{"kind", "fault"}, {"text", "no OpenGL: " + why}});
        m->Raise(kExitFault);
    }
    RhinoSetLastPassCallsKept(!m->scripts_known || m->draw_later);
    CRhinoDoc& doc = *app.NewDocument();
    ON_3dmSettings settings;
    settings.m_ModelAbsoluteTolerance = 0.01;
    doc.Properties().SetCurrentSettings(settings);
    app.AppSettings().FileSettings().m_autosave_file = Wide(m->run + "/appdata/AutoSave.k3dm");
    m->watcher.recording = m->options.event_log || m->events_later;
    m->watcher.added = [impl = m.get()](CRhinoObject& o) { impl->NameResult(o); };
    m->watcher.Register();
    CRhinoGet::SetScriptSource(m.get());
    app.SetScriptRunner(&Impl::OnRunScript, m.get());
    WinSetMessageBoxAnswerer(&Impl::OnMessageBox, m.get());
    WinSetPopupAnswerer(&Impl::OnPopup, m.get());
    // The main window owns the plug-ins' dialogs.
    m->main_window = CreateWindowExW(0, L"Static", L"kamhost", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                     nullptr, nullptr, nullptr);
    AfxSetHostMainWindow(m->main_window);
    (void)SetForegroundWindow(m->main_window);
    app.AppSettings().ModelAidSettings() = CRhinoAppModelAidSettings();
    // Each view a child window of the main window over its screen rectangle (the main window stands at
    // the screen's origin), so that its input messages have a window to be addressed to.
    for (int i = 0; i < app.ViewCount(); ++i) {
        CRhinoView* view = app.View(i);
        int left = 0, top = 0;
        view->ClientToScreen(left, top);
        view->SetSafeHwnd(CreateWindowExW(0, L"Static", view->ActiveViewport().Name().Array(), WS_CHILD | WS_VISIBLE,
                                          left, top, view->ClientWidth(), view->ClientHeight(), m->main_window, nullptr,
                                          nullptr, nullptr));
    }
    WinSetInputFilter(&Impl::OnInput, m.get());
    AfxSetModalStep(&Impl::ModalStep, m.get());
    RhinoSetColorAnswerer(&Impl::OnColour, m.get());
    ShellDirectives::Reset();
    g_full_screen = false;
    WinResetSystemProbes(m->options.processors);
    WinResetSockets();
    app.AppSettings().OpenGLSettings().m_bHardwareAcceleration = true;
    app.SetCommandLine(Wide(m->options.command_line));
    WinFreeAllTableModules();
    WinSetHtmlHelpRecorder(&Impl::OnHtmlHelp, m.get());
    m->ui_thread = std::this_thread::get_id();
    (void)SetCursorPos(0, 0);
    WinSetCursorRecorder(&Impl::OnCursor, m.get());
    m->exports.Start(m->run);
    AfxSetFileDialogAnswerer(&Impl::OnFileDialog, m.get());
    // The plug-ins, in the order given; a refused one stops the start.
    for (const std::string& p : m->options.plugins) {
        std::string why;
        if (m->plugins.Load(p, why)) {
            // A path is recorded from the run folder, so that the transcript does not depend on where
            // the checkout lies; a bare name is one the loader searched for, and stays as typed.
            std::string recorded = p;
            std::error_code unresolved;
            if (p.find('/') != std::string::npos) {
                const fs::path relative = fs::absolute(p, unresolved).lexically_normal().lexically_relative(m->run);
                if (!unresolved && !relative.empty()) recorded = relative.generic_string();
            }
            m->Transcript({{"kind", "plugin"}, {"text", recorded}});
            continue;
        }
        const std::string what = "cannot load the plug-in " + p + ": " + why;
        m->PrintError("kamhost: " + what);
        m->Window(what + "\n");
        m->Transcript({{"kind", "fault"}, {"text", what}});
        return m->code = kExitRefusedPlugIn;
    }
    return kExitOk;
}

int Session::RunScriptFile(const std::string& path) {
    std::string text, why;
    if (!ReadInputFile(path, text, why)) {
        const std::string what = "cannot read the script " + path + ": " + why;
        m->PrintError("kamhost: " + what);
        m->Window(what + "\n");
        m->Transcript({{"kind", "error"}, {"text", what}});
        m->Raise(kExitScriptError);
        return kExitScriptError;
    }
    return RunScriptText(text, path, fs::path(path).parent_path().string());
}

int Session::RunScriptText(const std::string& text, const std::string& file_name, const std::string& base_folder) {
    Impl::Script script;
    script.file = file_name;
    script.base = base_folder;
    script.lines = SplitLines(WithoutByteOrderMark(text));
    for (size_t i = 0; i < script.lines.size(); ++i) {
        ScriptLine line;
        std::string error;
        if (ParseScriptLine(script.lines[i], static_cast<int>(i + 1), line, error) &&
            line.kind == ScriptLine::directive && line.name == "dump" && !line.tokens.empty()) {
            if (line.tokens[0].text == "draw") script.last_draw_dump = i + 1;
            if (line.tokens[0].text == "events") script.last_events_dump = i + 1;
        }
    }
    m->scripts.push_back(&script);
    while (m->Step(script, false, nullptr)) {}
    m->scripts.pop_back();
    m->FollowDumps(false);
    return script.result;
}

bool Session::Impl::NextAnswer(CRhinoScriptAnswer& answer) {
    answer = CRhinoScriptAnswer();
    // One token a call: from the innermost RunScript text that has one left, else from the script's
    // line read last, else the script's next line (a pick line is an answer of its own). Lines that
    // are not answers run here, inside the get, until one answers, input or a line ends the get, or
    // the script ends; each turn begins with an idle step.
    while (true) {
        if (CRhinoGet::InnermostCancelPending() || CRhinoGet::InnermostAnswered()) return false;
        std::deque<std::wstring>* from = nullptr;
        for (auto it = sources.rbegin(); it != sources.rend() && !from; ++it)
            if (!(*it)->empty()) from = *it;
        if (!from && !scripts.empty() && !scripts.back()->pending.empty()) from = &scripts.back()->pending;
        if (from) {
            const std::wstring token = from->front();
            from->pop_front();
            if (token == L"!") {  // a ! among the tokens cancels the get that reads it
                (void)CRhinoGet::CancelInnermostGet();
                return false;
            }
            answer.tokens.push_back(token);
            return true;
        }
        if (scripts.empty()) return false;
        Script& script = *scripts.back();
        IdleStep(static_cast<int>(script.next), &script.result);
        if (CRhinoGet::InnermostCancelPending() || CRhinoGet::InnermostAnswered()) return false;
        CRhinoScriptAnswer line;
        if (!Step(script, true, &line)) return false;
        if (line.IsPick()) {
            answer = line;
            return true;
        }
        script.pending.insert(script.pending.end(), line.tokens.begin(), line.tokens.end());
    }
}

void Session::Impl::IdleStep(int line, int* result) {
    input.Drain(&Impl::OnInput, this);
    // Sends from other threads, posted messages and due timers, then deferred redraws.
    (void)WinRunIdleStep(&Impl::OnInput, this);
    for (AFX_MODULE_STATE* state : AfxAllModuleStates()) state->DeleteTempMap();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc(); doc && doc->TakeDeferredRedraw()) doc->Redraw();
    ReportDisplayFaults(line, result);
}

void Session::Impl::Pick(const std::vector<ScriptToken>& t, CRhinoScriptAnswer& answer) {
    const char* usage = "@pick O[.edge N|.face N|.part N] [at x,y,z]";
    if (t.empty() || (t[0].kind != ScriptToken::Kind::word && t[0].kind != ScriptToken::Kind::text)) Error(usage);
    std::string name = t[0].text;
    size_t next = 1;
    ON_COMPONENT_INDEX component;
    for (const auto& [suffix, type] : {std::make_pair(std::string(".edge"), ON_COMPONENT_INDEX::brep_edge),
                                       std::make_pair(std::string(".face"), ON_COMPONENT_INDEX::brep_face),
                                       std::make_pair(std::string(".part"), ON_COMPONENT_INDEX::idef_part)}) {
        if (t[0].kind == ScriptToken::Kind::word && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && t.size() > 1 &&
            t[1].kind == ScriptToken::Kind::number) {
            name.resize(name.size() - suffix.size());
            component = ON_COMPONENT_INDEX(type, 0);
            break;
        }
    }
    CRhinoObject& object = Live(name);
    if (component.m_type != ON_COMPONENT_INDEX::invalid_type) {
        const double n = t[1].number;
        const ON_Brep* brep = object.Brep();
        const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(&object);
        const bool edge = component.m_type == ON_COMPONENT_INDEX::brep_edge;
        const bool part = component.m_type == ON_COMPONENT_INDEX::idef_part;
        const int count = part    ? (instance ? instance->SubObjectCount() : 0)
                          : !brep ? 0
                          : edge  ? brep->m_E.Count()
                                  : brep->m_F.Count();
        const std::string what = part ? "part" : edge ? "edge" : "face";
        if (n != std::floor(n) || n < 0 || n >= count)
            Error("@pick: " + name + " has " + std::to_string(count) + " " + what + "(s), no " + what + " " +
                  t[1].text);
        component.m_index = static_cast<int>(n);
        next = 2;
    }
    if (next < t.size()) {
        if (t.size() != next + 2 || t[next].kind != ScriptToken::Kind::word || t[next].text != "at" ||
            t[next + 1].kind != ScriptToken::Kind::point)
            Error(usage);
        answer.pick_has_point = true;
        answer.pick_point = t[next + 1].point;
    }
    answer.pick_object = &object;
    answer.pick_component = component;
}

void Session::Impl::Report(const std::string& where, const LineFailure& f, int line) {
    PrintError(where + f.what);
    Window(f.what + "\n");
    json entry{{"kind", f.code == kExitScriptError ? "error" : "fault"}};
    if (line > 0) entry["line"] = line;
    entry["text"] = line > 0 ? f.what : where + f.what;
    Transcript(entry);
    Raise(f.code);
    if (scripts.empty()) return;
    Script& script = *scripts.back();
    script.result = std::max(script.result, f.code);
    if (f.code == kExitScriptError) script.stopped = true;  // a script error stops the script
}

CRhinoCommand::result Session::Impl::RunNamedCommand(const std::wstring& name) {
    CRhinoCommand* command = CRhinoCommandTable::Find(name.c_str());
    const ON_wString bare(name.c_str() + (name.rfind(L'_', 0) == 0 ? 1 : 0));
    for (CRhinoCommand* builtin :
         {static_cast<CRhinoCommand*>(&zoom_command), static_cast<CRhinoCommand*>(&full_screen_command)})
        if (!command && bare.CompareNoCase(builtin->EnglishCommandName()) == 0) command = builtin;
    if (!command) Error("unknown command \"" + Utf8FromWide(name) + "\"");
    const CRhinoCommandContext context(RhinoApp().ActiveDoc(), CRhinoCommandContext::script_ui);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnBeginCommand(*command, context); });
    CRhinoCommand::result r;
    in_run_command.push_back(command);
    ended_inside.push_back(-1);
    {
        RunningAs running(command);
        AFX_MANAGE_STATE(plugins.StateOf(command));
        r = command->RunCommand(context);
    }
    // A run that ended before its RunCommand returned (OK inside its first get) decided the result.
    if (ended_inside.back() >= 0 && r == CRhinoCommand::success) r = CRhinoCommand::result(ended_inside.back());
    in_run_command.pop_back();
    ended_inside.pop_back();
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnEndCommand(*command, context, r); });
    Transcript({{"kind", "command"}, {"name", Narrow(command->EnglishCommandName())}, {"result", int(r)}});
    last_result = int(r);
    Window(Narrow(command->EnglishCommandName()) + " ended: " + ResultName(r) + "\n");
    return r;
}

void Session::Impl::RunCommandLine(Script& script, const ScriptLine& line) {
    if (line.name.empty()) {  // a lone ! with no get open
        RhinoApp().Print(L"Nothing to cancel.\n");
        return;
    }
    // The rest of the line answers the command's getters, token by token, then the following lines.
    script.pending.clear();
    for (const ScriptToken& t : line.tokens) script.pending.push_back(WideFromUtf8(t.text));
    const CRhinoCommand::result r = RunNamedCommand(WideFromUtf8(line.name));
    if (!script.pending.empty()) {
        std::string left;
        for (const std::wstring& w : script.pending) left += " " + Utf8FromWide(w);
        script.pending.clear();
        Error(line.name + " left tokens of its line unanswered:" + left);
    }
    if (options.strict && (r == CRhinoCommand::cancel || r == CRhinoCommand::failure) &&
        !NextLineChecksResult(script)) {
        script.stopped = true;
        run_ended = true;
        throw LineFailure{kExitFault, "--strict: " + line.name + " ended with " + ResultName(r) +
                                          " and the next line does not check it with @expect result"};
    }
}

bool Session::Impl::NextLineChecksResult(const Script& script) {
    for (size_t k = script.next; k < script.lines.size(); ++k) {
        ScriptLine line;
        std::string error;
        if (!ParseScriptLine(script.lines[k], static_cast<int>(k + 1), line, error)) return false;
        if (line.kind == ScriptLine::nothing) continue;
        return line.kind == ScriptLine::directive && line.name == "expect" && !line.cancel && !line.tokens.empty() &&
               line.tokens[0].kind == ScriptToken::Kind::word && line.tokens[0].text == "result";
    }
    return false;
}

bool Session::Impl::RunScript(const wchar_t* text, int echo) {
    const std::string narrow = Narrow(text);
    const std::string where = scripts.empty()
                                  ? std::string("RunScript: ")
                                  : scripts.back()->file + ":" + std::to_string(scripts.back()->next) + ": RunScript: ";
    if (documents.Opening()) {  // from inside the open (ReadDocument, its events): after end-open
        documents.Queue(WideFromUtf8(narrow));
        Transcript({{"kind", "run_script_queued"}, {"text", narrow}});
        return true;
    }
    if (static_cast<int>(sources.size()) >= kMaxRunScriptDepth) {
        Report(where, LineFailure{kExitFault,
                                  "nested deeper than " + std::to_string(kMaxRunScriptDepth) + " levels: refused"});
        return false;
    }
    Transcript({{"kind", "run_script"}, {"text", narrow}, {"echo", echo}});
    if (echo) Window("RunScript: " + narrow + "\n");
    // The text as tokens, line by line: a leading ! is a token of its own; no directives.
    std::deque<std::wstring> tokens;
    const std::vector<std::string> lines = SplitLines(narrow);
    for (size_t i = 0; i < lines.size(); ++i) {
        ScriptLine line;
        std::string error;
        if (!ParseScriptLine(lines[i], static_cast<int>(i + 1), line, error) || line.kind == ScriptLine::directive) {
            Report(where, LineFailure{kExitScriptError,
                                      line.kind == ScriptLine::directive ? "runs commands, not directives" : error});
            return false;
        }
        if (line.cancel) tokens.push_back(L"!");
        if (!line.name.empty()) tokens.push_back(WideFromUtf8(line.name));
        for (const ScriptToken& t : line.tokens) tokens.push_back(WideFromUtf8(t.text));
    }
    sources.push_back(&tokens);
    bool ok = true;
    try {
        // A ! ends the innermost open get at its next loop turn; what follows runs at once, in place.
        // Each other token left when no get takes it names the next command.
        while (!tokens.empty()) {
            const std::wstring token = tokens.front();
            tokens.pop_front();
            if (token == L"!") {
                if (!CRhinoGet::CancelInnermostGet()) RhinoApp().Print(L"Nothing to cancel.\n");
                continue;
            }
            ok = RunNamedCommand(token) == CRhinoCommand::success;
        }
    } catch (const LineFailure& f) {
        Report(where, f);
        ok = false;
    }
    sources.pop_back();
    return ok;
}

bool Session::Impl::Step(Script& script, bool in_get, CRhinoScriptAnswer* answer) {
    if (script.stopped || script.next >= script.lines.size()) return false;
    // The Escape key an "escape" answer pressed is up again when the next line is read.
    if (CRhinoGet::TakeEscapeHeld()) WinSetKeyDown(VK_ESCAPE, false);
    const int number = static_cast<int>(++script.next);
    FollowDumps(true);
    std::string raw = script.lines[script.next - 1];
    ScriptLine line;
    std::string error;
    const std::string where = script.file + ":" + std::to_string(number) + ": ";
    if (!ParseScriptLine(raw, number, line, error)) {
        PrintError(where + error);
        Window(where + error + "\n");
        Transcript({{"kind", "error"}, {"line", number}, {"text", where + error}});
        Raise(kExitScriptError);
        script.result = std::max(script.result, int(kExitScriptError));
        script.stopped = true;
        return false;
    }
    if (line.kind == ScriptLine::nothing) return true;
    window_before_line = window.size();
    Window((in_get ? "" : "Command: ") + raw + "\n");  // inside a get the line follows its prompt
    Transcript({{"kind", in_get ? "answer" : "line"}, {"line", number}, {"text", raw}});
    if (in_get) {
        // Inside a get: a ! cancels the innermost get and the rest of the line runs at once, in place
        // (as RunScript runs it); words and tokens answer it, @enter is Enter.
        if (line.cancel) {
            (void)CRhinoGet::CancelInnermostGet();
            std::wstring rest = line.name.empty() ? L"" : WideFromUtf8(line.name);
            for (const ScriptToken& t : line.tokens)
                rest += L" " + (t.kind == ScriptToken::Kind::text ? L"\"" + WideFromUtf8(t.text) + L"\""
                                                                  : WideFromUtf8(t.text));
            if (!rest.empty()) (void)RunScript(rest.c_str(), 1);
            return true;
        }
        if (line.kind == ScriptLine::command || line.kind == ScriptLine::answer) {
            if (line.kind == ScriptLine::command) answer->tokens.push_back(WideFromUtf8(line.name));
            for (const ScriptToken& t : line.tokens) answer->tokens.push_back(WideFromUtf8(t.text));
            return true;
        }
        if (line.name == "enter" && line.tokens.empty()) {
            answer->tokens.push_back(L"enter");
            return true;
        }
        if (line.name == "pick") {
            try {
                Pick(line.tokens, *answer);
                return true;
            } catch (const LineFailure& f) {
                Report(where, f, number);
                return !script.stopped;
            }
        }
    }
    try {
        line_run_end = -1;
        Execute(line, script.base);
        if (options.strict && line.kind != ScriptLine::command && line_run_end == CRhinoCommand::failure &&
            !NextLineChecksResult(script)) {
            script.stopped = true;
            run_ended = true;
            throw LineFailure{kExitFault, "--strict: " + line_run_name +
                                              " run ended with failure and the next line does not check it with "
                                              "@expect result"};
        }
    } catch (const LineFailure& f) {
        Report(where, f, number);
        if (script.stopped) return false;
    }
    FollowDumps(false);
    IdleStep(number, &script.result);
    return true;
}

int Session::Finish() {
    if (m->finished) return m->code;
    m->finished = true;
    CRhinoApp& app = RhinoApp();
    CRhinoGet::SetScriptSource(nullptr);  // gets still open cancel at their next turn
    m->input.Reset();
    while (CRhinoDialogDouble* open = CRhinoDialogDouble::OpenAt(CRhinoDialogDouble::OpenCount() - 1)) {
        open->Close();
        open->OnHostClose();
    }
    ShellDirectives::CloseOptions();  // its pages belong to the plug-ins
    app.CloseDocument();
    std::vector<std::string> faults;
    m->plugins.UnloadAll(faults);  // newest first: OnUnloadPlugIn, dlclose
    AfxSetModalStep(nullptr, nullptr);
    RhinoSetColorAnswerer(nullptr, nullptr);
    WinSetInputFilter(nullptr, nullptr);
    AfxSetHostMainWindow(nullptr);
    if (m->main_window) (void)DestroyWindow(m->main_window);
    m->main_window = nullptr;
    if (m->other_window) (void)DestroyWindow(m->other_window);
    m->other_window = nullptr;
    app.SetScriptRunner(nullptr, nullptr);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    WinSetPopupAnswerer(nullptr, nullptr);
    WinSetHtmlHelpRecorder(nullptr, nullptr);
    WinSetCursorRecorder(nullptr, nullptr);
    m->exports.Finish();
    AfxSetFileDialogAnswerer(nullptr, nullptr);
    if (CRhinoCommandTable::Count() > 0)
        faults.push_back(std::to_string(CRhinoCommandTable::Count()) + " command(s) left registered at shutdown");
    for (const std::string& f : faults) {
        m->PrintError("kamhost: " + f);
        m->Transcript({{"kind", "fault"}, {"text", f}});
        m->Raise(kExitFault);
    }
    if (RhinoPreTranslateHookCount() > 0) {
        const std::string what =
            std::to_string(RhinoPreTranslateHookCount()) + " pre-translation hook(s) left registered at shutdown";
        m->PrintError("kamhost: " + what);
        m->Transcript({{"kind", "fault"}, {"text", what}});
        m->Raise(kExitFault);
        RhinoClearPreTranslateHooks();
    }
    m->watcher.UnRegister();
    if (CRhinoEventWatcher::RegisteredCount() > 0) {
        m->PrintError("kamhost: " + std::to_string(CRhinoEventWatcher::RegisteredCount()) +
                      " event watcher(s) left registered at shutdown");
        m->Transcript({{"kind", "fault"}, {"text", "event watchers left registered"}});
        m->Raise(kExitFault);
    }
    m->ReportDisplayFaults(0, nullptr);
    if (CRhinoDisplayConduit::LiveCount() > 0 || WinLiveFontCount() > 0) {
        const std::string what = std::to_string(CRhinoDisplayConduit::LiveCount()) + " display conduit(s) and " +
                                 std::to_string(WinLiveFontCount()) + " font(s) left at shutdown";
        m->PrintError("kamhost: " + what);
        m->Transcript({{"kind", "fault"}, {"text", what}});
        m->Raise(kExitFault);
    }
    app.SetPrintHandler(nullptr, nullptr);
    app.SetRunEndHandler(nullptr, nullptr);
    app.RemoveAllViews();
    EndDisplay();
    if (m->transcript >= 0 && (::close(m->transcript) != 0 || m->transcript_failed)) {
        m->PrintError("kamhost: cannot write the transcript");
        m->Raise(kExitFault);
    }
    m->transcript = -1;
    WinRemoveTempFolder();
    WinSetDriveRoot(nullptr);
    ON_SetUuidGenerator(nullptr);
    WinUnseedUuidGenerator();
    WinSetFixedLocalTime(nullptr);
    WinUseWallClock();
    std::fflush(stdout);
    return m->code;
}

int Session::Run() {
    // Every script is read before the run folder is made, so that a mistyped name leaves nothing behind.
    std::vector<std::string> texts;
    for (const std::string& script : m->options.scripts) {
        std::string text, why;
        if (!ReadInputFile(script, text, why)) {
            const std::string what = "cannot read the script " + script + ": " + why;
            m->PrintError("kamhost: " + what);
            m->Window(what + "\n");
            return m->code = kExitScriptError;
        }
        texts.push_back(std::move(text));
    }
    // Whether scripts from the i-th on dump what (events or draw), read as RunScriptText reads them.
    const auto dumps_from = [&texts](size_t first, const char* what) {
        for (size_t i = first; i < texts.size(); ++i)
            for (const std::string& raw : SplitLines(WithoutByteOrderMark(texts[i]))) {
                ScriptLine line;
                std::string error;
                if (ParseScriptLine(raw, 1, line, error) && line.kind == ScriptLine::directive && line.name == "dump" &&
                    !line.tokens.empty() && line.tokens[0].text == what)
                    return true;
            }
        return false;
    };
    m->scripts_known = true;
    m->events_later = dumps_from(0, "events");
    m->draw_later = dumps_from(0, "draw");
    int code = Start();
    if (code != kExitOk) {
        (void)Finish();  // the start-up's code is the answer
        return code;
    }
    for (size_t i = 0; i < texts.size() && !m->run_ended; ++i) {
        const std::string& path = m->options.scripts[i];
        m->events_later = dumps_from(i + 1, "events");
        m->draw_later = dumps_from(i + 1, "draw");
        if (RunScriptText(texts[i], path, fs::path(path).parent_path().string()) == kExitScriptError) break;
    }
    return Finish();
}

namespace {

// The program's options, one row each: the option, its value (null: none), what it does (a line of
// --help), and what takes it; false, with the error, for a value it refuses.
struct OptionRow {
    const char* name;
    const char* value;
    const char* what;
    bool (*take)(Options& options, const char* value, std::string& error);
};

bool WholeNumber(const char* text, unsigned long long max, unsigned long long& out) {
    if (!text || !*text || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return *end == '\0' && errno == 0 && out <= max;
}

const std::vector<OptionRow>& OptionRows() {
    static const std::vector<OptionRow> table = {
        {"--plugin", "P", "loads the plug-in library P after the views and the empty document, in the order given",
         [](Options& o, const char* v, std::string&) { return o.plugins.push_back(v), true; }},
        {"--run-dir", "D",
         "the run folder, where the transcript, dumps, documents and snapshots go (default kamhost-run)",
         [](Options& o, const char* v, std::string&) { return o.run_dir = v, true; }},
        {"--seed", "N", "seeds the ids (default 1)",
         [](Options& o, const char* v, std::string& error) {
             unsigned long long n = 0;
             if (!WholeNumber(v, ~0ull, n)) return error = "--seed needs a whole number", false;
             return o.seed = n, true;
         }},
        {"--time", "MS", "where the virtual clock starts, in milliseconds",
         [](Options& o, const char* v, std::string& error) {
             unsigned long long n = 0;
             if (!WholeNumber(v, 0xFFFFFFFFull, n)) return error = "--time needs milliseconds", false;
             return o.time_ms = static_cast<uint32_t>(n), true;
         }},
        {"--processors", "N", "the processor count the program is told, 1 to 64 (default 4)",
         [](Options& o, const char* v, std::string& error) {
             unsigned long long n = 0;
             if (!WholeNumber(v, 64, n) || n == 0) return error = "--processors needs 1 to 64", false;
             return o.processors = static_cast<int>(n), true;
         }},
        {"--env", "K=V", "sets K for the run; KAM_ variables reach plug-ins only this way (the shell's are dropped)",
         [](Options& o, const char* v, std::string& error) {
             const std::string kv = v;
             const size_t eq = kv.find('=');
             if (eq == 0 || eq == std::string::npos) return error = "--env needs K=V", false;
             return o.env.emplace_back(kv.substr(0, eq), kv.substr(eq + 1)), true;
         }},
        {"--command-line", "TEXT", "the program's command line",
         [](Options& o, const char* v, std::string&) { return o.command_line = v, true; }},
        {"--gl", "on|off", "offers GL to the program or not (default on)",
         [](Options& o, const char* v, std::string& error) {
             if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0) return error = "--gl takes on or off", false;
             return o.gl = std::strcmp(v, "on") == 0, true;
         }},
        {"--draw-log", nullptr, "keeps every draw call of the run for @dump draw, not only each view's last pass",
         [](Options& o, const char*, std::string&) { return o.draw_log = true, true; }},
        {"--event-log", nullptr,
         "keeps every event of the run for @dump events, not only while a later line dumps them",
         [](Options& o, const char*, std::string&) { return o.event_log = true, true; }},
        {"--strict", nullptr,
         "a command that fails or is cancelled ends the run with exit code 1, unless the next line is @expect result",
         [](Options& o, const char*, std::string&) { return o.strict = true, true; }},
        {"--help", nullptr, "prints this and runs nothing",
         [](Options& o, const char*, std::string&) { return o.help = true, true; }},
    };
    return table;
}

std::string Padded(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text + " ";
}

}  // namespace

std::string Session::Usage() {
    std::string usage = "usage: kamhost";
    for (const OptionRow& o : OptionRows())
        usage += std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
    return usage + " SCRIPT...\n";
}

std::string Session::HelpText() {
    std::string text = Usage() + "\nOptions:\n";
    for (const OptionRow& o : OptionRows())
        text += "  " + Padded(std::string(o.name) + (o.value ? std::string(" ") + o.value : ""), 20) + o.what + "\n";
    text += "\nDirectives (lines @NAME ...; other lines name commands or answer their gets):\n";
    for (const Impl::Directive& d : Impl::Directives())
        text +=
            "  " + Padded("@" + std::string(d.name) + (*d.form ? std::string(" ") + d.form : ""), 20) + d.what + "\n";
    std::string later;
    for (const char* name : kNotYet) later += std::string(later.empty() ? "" : " ") + "@" + name;
    return text + "  not available yet: " + later +
           "\n\nExit codes: 0 ok, 1 a failed @expect or a fault, 2 a script error, "
           "3 a refused plug-in.\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    options = Options();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() < 2 || a[0] != '-') {
            options.scripts.push_back(a);
            continue;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& o : OptionRows())
            if (a == o.name) row = &o;
        if (!row) return error = "unknown option " + a, false;
        const char* value = nullptr;
        if (row->value) {
            if (i + 1 >= argc) return error = a + " needs a value", false;
            value = argv[++i];
        }
        if (!row->take(options, value, error)) return false;
    }
    if (options.scripts.empty() && !options.help) return error = "no script given", false;
    return true;
}

}  // namespace kamhost
