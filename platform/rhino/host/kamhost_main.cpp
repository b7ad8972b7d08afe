// kamhost: the headless host program; kamhost::Session does the work.
#include <cstdio>
#include <string>

#include "platform/rhino/host/session.h"

int main(int argc, char** argv) {
    kamhost::Options options;
    std::string error;
    if (!kamhost::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kamhost: %s\n%s(kamhost --help lists the options and directives)\n", error.c_str(),
                     kamhost::Session::Usage().c_str());
        return kamhost::kExitScriptError;
    }
    if (options.help) {
        std::fputs(kamhost::Session::HelpText().c_str(), stdout);
        return kamhost::kExitOk;
    }
    kamhost::Session session(options);
    return session.Run();
}
