// Sockets start-up and the host name over the probe table.
#include "platform/windows/win_sockets.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/windows/win_system_info.h"

namespace {
thread_local int t_last_error = 0;
std::atomic<int> g_startups{0};

int Fail(int error) {
    t_last_error = error;
    return error;
}
}  // namespace

int WSAStartup(WORD version, LPWSADATA data) {
    const unsigned major = version & 0xFF, minor = version >> 8;
    if (!data) return Fail(WSAEFAULT);
    if (major < 1 || (major == 1 && minor < 1)) return Fail(WSAVERNOTSUPPORTED);
    if (!WinProbedNetwork().startup) return Fail(WSASYSNOTREADY);
    std::memset(data, 0, sizeof *data);
    data->wVersion = major > 2 || (major == 2 && minor >= 2) ? MAKEWORD(2, 2) : version;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    ++g_startups;
    t_last_error = 0;
    return 0;
}

int WSACleanup() {
    int n = g_startups.load();
    while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {}
    if (n <= 0) {
        t_last_error = WSANOTINITIALISED;
        return SOCKET_ERROR;
    }
    return 0;
}

int WSAGetLastError() { return t_last_error; }

int WinGetHostName(char* name, int length) {
    if (g_startups.load() <= 0) {
        t_last_error = WSANOTINITIALISED;
        return SOCKET_ERROR;
    }
    const std::string host = WinProbedNetwork().host;
    if (host.empty()) {
        t_last_error = WSAENETDOWN;
        return SOCKET_ERROR;
    }
    if (!name || length <= 0 || static_cast<size_t>(length) < host.size() + 1) {
        t_last_error = WSAEFAULT;
        return SOCKET_ERROR;
    }
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
}

void WinResetSockets() { g_startups = 0; }
