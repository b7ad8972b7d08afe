// The sockets library as the system report uses it: start-up, the computer's host name and clean-up,
// answered from the probe table (`net.startup`, `net.host`). No socket is ever opened.
#pragma once

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

constexpr int SOCKET_ERROR = -1;
constexpr int WSAEFAULT = 10014;
constexpr int WSAENETDOWN = 10050;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;

constexpr WORD MAKEWORD(unsigned low, unsigned high) { return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8)); }

// 0 and the record of version 2.2 for a request of 1.1 or later (the lower of the two is used);
// WSAVERNOTSUPPORTED below 1.1, WSAEFAULT for a null record, WSASYSNOTREADY when the table's
// `net.startup` is 0. Each success counts one start-up of the process, which WSACleanup undoes.
KAM_PLATFORM_API int WSAStartup(WORD version, LPWSADATA data);
// 0, or SOCKET_ERROR with WSANOTINITIALISED when no start-up is left to undo.
KAM_PLATFORM_API int WSACleanup();
// The calling thread's last sockets error.
KAM_PLATFORM_API int WSAGetLastError();
// The table's host name (narrowed to ISO-8859-1, '?' outside it) with its terminator: 0, or
// SOCKET_ERROR with WSANOTINITIALISED before a start-up, WSAEFAULT for a null or short buffer and
// WSAENETDOWN when the table's name is empty. Named apart from the POSIX call of the same name.
KAM_PLATFORM_API int WinGetHostName(char* name, int length);
#define gethostname WinGetHostName

// Host side: no start-up outstanding, for a new run.
KAM_PLATFORM_API void WinResetSockets();
