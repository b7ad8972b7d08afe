// kamhost: the headless host program; kamhost::Session does the work.
#include <cstdio>
#include <string>

#include "platform/rhino/host/session.h"

int main(int argc, char** argv) {
    kamhost::Options options;
    std::string error;
    if (!kamhost::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr,
                     "kamhost: %s\nusage: kamhost [--plugin P]... [--run-dir D] [--seed N] [--time MS] [--processors N] "
                     "[--env K=V]... [--command-line TEXT] [--gl on|off] SCRIPT...\n",
                     error.c_str());
        return kamhost::kExitScriptError;
    }
    kamhost::Session session(options);
    return session.Run();
}
