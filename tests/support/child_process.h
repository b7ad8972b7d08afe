// Child processes for tests of what survives a killed or limited writer: run a function in a forked
// child, optionally under a file-size limit, or kill it after a delay.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

namespace kam_test {

// What became of a child: its exit code, or the signal that ended it.
struct ChildEnd {
    bool exited = false;
    int code = -1;
    int signal = 0;
};

inline ChildEnd WaitChild(pid_t pid) {
    ChildEnd end;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return end;
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// Runs body in a forked child, which exits with body's answer (0..255) without running exit handlers.
// With a limit, files the child writes may not grow past limit_bytes, and a write past it fails (EFBIG)
// instead of ending the child, as a full disk fails it.
inline ChildEnd RunInChild(const std::function<int()>& body, rlim_t limit_bytes = RLIM_INFINITY) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limit_bytes != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limit_bytes, limit_bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        ::_exit(body() & 0xFF);
    }
    if (pid < 0) return ChildEnd{};
    return WaitChild(pid);
}

// Starts body in a forked child and kills it (SIGKILL) after the delay, or reaps it if it ended first.
inline ChildEnd KillChildAfter(const std::function<int()>& body, std::chrono::microseconds delay) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() & 0xFF);
    if (pid < 0) return ChildEnd{};
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    return WaitChild(pid);
}

}  // namespace kam_test
