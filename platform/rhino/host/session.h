// kamhost::Session: the headless host's engine. It builds the run folder, the environment, the
// application with its four views and an empty document, then runs scripts line by line; the
// program kamhost is a thin shell around it, and tests drive it in process.
//
// Exit codes: 0 ok; 1 a failed @expect or a fault; 2 a script error (the script stops there);
// 3 a refused plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"

namespace kamhost {

enum ExitCode : int { kExitOk = 0, kExitFault = 1, kExitScriptError = 2, kExitRefusedPlugIn = 3 };

struct Options {
    std::vector<std::string> plugins;
    std::string run_dir = "kamhost-run";
    uint64_t seed = 1;
    uint32_t time_ms = 0;  // where the virtual clock starts
    int processors = 4;
    std::vector<std::pair<std::string, std::string>> env;
    std::string command_line;
    bool gl = true;
    bool draw_log = false;   // every draw call logged, not only while a later line dumps the log
    bool event_log = false;  // every event kept, not only while a later line dumps them
    bool echo = true;  // the command window to stdout and errors to stderr; in-process drivers may keep them in memory
    bool strict = false;  // a failed or cancelled command that the next line does not check ends the run (exit code 1)
    bool help = false;    // --help: the program prints HelpText and runs nothing
    std::vector<std::string> scripts;
};

// False, with a message, for an unknown option, a missing or malformed value, or no script (unless --help).
KAM_PLATFORM_API bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

class KAM_PLATFORM_API Session {
public:
    explicit Session(Options options);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();  // shuts down when Finish was not called, and gives the process its clocks back

    // The steps of a run; each answers an exit code.
    int Start();
    int RunScriptFile(const std::string& path);
    // Lines of text as if read from file_name; paths in it are taken from base_folder.
    int RunScriptText(const std::string& text, const std::string& file_name, const std::string& base_folder);
    int Finish();
    // Every script of the options read (one that cannot be read ends the run before the run folder is
    // made), then Start, the scripts in order (a script error, or a command that --strict stops on,
    // ends the run), Finish.
    int Run();

    // The program's options and directives, one line each, from the tables ParseOptions and the
    // dispatch use; Usage is its first line.
    static std::string Usage();
    static std::string HelpText();

    // What the command window showed (the transcript and dumps write the run folder $RUN).
    const std::string& CommandWindow() const;
    // The absolute run folder.
    const std::string& RunFolder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace kamhost
