// Access tokens and security identifiers, as far as a system report asks whether the user belongs to
// the built-in Administrators group: the thread has no token of its own (it does not impersonate), and
// the process's token lists Everyone, Users and, when the probe table says so, Administrators. The
// table's `user.admin` (win_system_info.h) is 1 (a member), 0 (not a member) or -1 (the process's
// token cannot be opened: ERROR_ACCESS_DENIED).
#pragma once

#include "platform/windows/win_handle.h"

using PSID = void*;
struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;
#define SECURITY_NT_AUTHORITY \
    { 0, 0, 0, 0, 0, 5 }
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 0x20;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 0x220;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 0x221;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NO_TOKEN = 1008;
constexpr DWORD SE_GROUP_ENABLED = 0x4;

enum TOKEN_INFORMATION_CLASS : int { TokenUser = 1, TokenGroups = 2 };
struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};

// Pseudo handles of the calling thread and process: never closed.
KAM_PLATFORM_API HANDLE GetCurrentThread();
KAM_PLATFORM_API HANDLE GetCurrentProcess();
// FALSE with ERROR_NO_TOKEN: no thread impersonates here.
KAM_PLATFORM_API BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
// The process's token (closed with CloseHandle); FALSE with ERROR_ACCESS_DENIED when the table says
// -1, with ERROR_INVALID_HANDLE for another process.
KAM_PLATFORM_API BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// TokenGroups: the group list with its identifiers in the same buffer. A null or short buffer answers
// FALSE with ERROR_INSUFFICIENT_BUFFER and the bytes needed; another class or handle FALSE with
// ERROR_INVALID_PARAMETER.
KAM_PLATFORM_API BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS what, void* buffer, DWORD length,
                                          DWORD* returned);
// 1 to 8 sub-authorities; FreeSid releases it (and answers null).
KAM_PLATFORM_API BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                                               DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
KAM_PLATFORM_API PSID FreeSid(PSID sid);
KAM_PLATFORM_API BOOL EqualSid(PSID a, PSID b);
