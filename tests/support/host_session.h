// KAM_TestHostSession: a headless host session over one run folder, for tests that drive plug-ins by script.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

// The number printed right after `text`, the last time a number follows it in the command window (a
// script's echoed `@expect printed` line holds the text too); NaN when none does.
inline double PrintedNumber(const std::string& window, const std::string& text) {
    double found = std::nan("");
    for (size_t at = window.find(text); at != std::string::npos; at = window.find(text, at + 1)) {
        const char* after = window.c_str() + at + text.size();
        char* end = nullptr;
        const double value = std::strtod(after, &end);
        if (end != after) found = value;
    }
    return found;
}

// The session is made but not started, so that a test can add to `options` first (set it in the
// constructor's arguments) or check the start's answer itself.
struct KAM_TestHostSession {
    KAM_TestHostSession(std::string runDir, std::vector<std::string> plugins, bool gl = false, bool drawLog = false)
        : run(std::move(runDir)), session(NewSession(run, std::move(plugins), gl, drawLog)) {}
    // A session over the run folder, made but not started, that keeps its command window in memory:
    // for a test that holds the session itself.
    static std::unique_ptr<kamhost::Session> NewSession(const std::string& runDir, std::vector<std::string> plugins,
                                                        bool gl = false, bool drawLog = false) {
        kamhost::Options options;
        options.run_dir = runDir;
        options.echo = false;
        options.gl = gl;
        options.draw_log = drawLog;
        options.plugins = std::move(plugins);
        return std::make_unique<kamhost::Session>(options);
    }
    // Relative paths of the script resolve in `base`, or in the run folder when it is empty.
    int Run(const std::string& script, const std::string& base = std::string()) {
        return session->RunScriptText(script, "t.kam", base.empty() ? run : base);
    }
    // A script file of `dir`, run under its own name, its relative paths resolved in `dir`.
    int RunFile(const std::string& dir, const std::string& name) {
        return session->RunScriptText(KAM_TestFolder::ReadAll(dir + "/" + name), name, dir);
    }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    // A JSON file the script wrote in the run folder; discarded (not an exception) when it does not parse.
    KAM_TestDump Read(const std::string& name) const {
        return KAM_TestDump::Parse(KAM_TestFolder::ReadAll(run + "/" + name));
    }
    // The conduits' channel calls of one kind in the view's last pass of a `@dump draw` file; channel -1
    // takes every channel.
    std::vector<KAM_TestDump> LastPassCalls(const std::string& dump, const std::string& view, const std::string& call,
                                            int channel = -1) const {
        std::vector<KAM_TestDump> out;
        const KAM_TestDump d = Read(dump);
        int last = 0;
        for (const KAM_TestDump& p : d["passes"])
            if (p["view"] == view) last = std::max(last, p["pass"].get<int>());
        for (const KAM_TestDump& c : d["calls"])
            if (c["stage"] == "channel" && c["view"] == view && c["pass"] == last && c["call"] == call &&
                (channel < 0 || c["channel"] == channel) && c["conduit"] != 0)
                out.push_back(c);
        return out;
    }

    std::string run;
    std::unique_ptr<kamhost::Session> session;
};
