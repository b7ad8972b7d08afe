// The system-report probes: operating system version, processors, system metrics, the logical
// processor list, the user's name and file associations, each answered from one table of fixed
// values so that a report reads the same on every machine. The host resets the table when a run
// starts (the processor count from `kamhost --processors N`) and `@probe KEY VALUE` overrides an
// entry (WinSetSystemProbe; the keys are listed in platform/rhino/HOST.md).
#pragma once

#include <string>
#include <vector>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_ENTERPRISE = 0x0002;
constexpr WORD VER_SUITE_DATACENTER = 0x0080;
constexpr WORD VER_SUITE_PERSONAL = 0x0200;
constexpr WORD VER_SUITE_BLADE = 0x0400;
constexpr WORD VER_SUITE_STORAGE_SERVER = 0x2000;
constexpr WORD VER_SUITE_COMPUTE_SERVER = 0x4000;
constexpr WORD VER_SUITE_WH_SERVER = 0x8000;

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    void* lpMinimumApplicationAddress;
    void* lpMaximumApplicationAddress;
    uintptr_t dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr int SM_SERVERR2 = 89;

enum LOGICAL_PROCESSOR_RELATIONSHIP : int {
    RelationProcessorCore = 0,
    RelationNumaNode = 1,
    RelationCache = 2,
    RelationProcessorPackage = 3,
};

struct SYSTEM_LOGICAL_PROCESSOR_INFORMATION {
    uintptr_t ProcessorMask;
    LOGICAL_PROCESSOR_RELATIONSHIP Relationship;
    union {
        struct {
            BYTE Flags;
        } ProcessorCore;
        struct {
            DWORD NodeNumber;
        } NumaNode;
        unsigned long long Reserved[2];
    };
};
using PSYSTEM_LOGICAL_PROCESSOR_INFORMATION = SYSTEM_LOGICAL_PROCESSOR_INFORMATION*;

// Association queries (shlwapi): the command that opens a protocol or file type.
using ASSOCF = DWORD;
enum ASSOCSTR : int { ASSOCSTR_COMMAND = 1, ASSOCSTR_EXECUTABLE = 2, ASSOCSTR_FRIENDLYAPPNAME = 4 };
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION)
constexpr HRESULT KAM_HRESULT_NO_ASSOCIATION = static_cast<HRESULT>(0x80070483u);

// The record's size field decides what is filled: OSVERSIONINFOW or OSVERSIONINFOEXW; any other
// size (or null) answers FALSE with ERROR_INSUFFICIENT_BUFFER.
KAM_PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
// The same table on both: this is a native process.
KAM_PLATFORM_API void GetSystemInfo(LPSYSTEM_INFO info);
KAM_PLATFORM_API void GetNativeSystemInfo(LPSYSTEM_INFO info);
// SM_SERVERR2 from the table; every other metric 0.
KAM_PLATFORM_API int GetSystemMetrics(int index);
// One core record per processor of the table (mask 1 << i, flags 0), then one package record with
// the mask of them all. A null or short buffer answers
// FALSE with ERROR_INSUFFICIENT_BUFFER and the bytes needed in *length.
KAM_PLATFORM_API BOOL GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer, DWORD* length);
// The user's name with its terminator; *size in characters, terminator included. A short buffer
// answers FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
KAM_PLATFORM_API BOOL GetUserNameW(LPWSTR buffer, DWORD* size);
// For "mailto", "http" and ".html" (case aside): the table's command (ASSOCSTR_COMMAND), its
// program (ASSOCSTR_EXECUTABLE) or the program's file name without folder and ".exe"
// (ASSOCSTR_FRIENDLYAPPNAME). S_OK; E_POINTER with the length needed for a short or null output
// (S_FALSE is not used); KAM_HRESULT_NO_ASSOCIATION for another name or an empty table entry;
// E_INVALIDARG for another kind of string.
KAM_PLATFORM_API HRESULT AssocQueryStringW(ASSOCF flags, ASSOCSTR what, LPCWSTR assoc, LPCWSTR extra, LPWSTR out,
                                           DWORD* length);

// The processor identification as the compiler's intrinsics give it, from the table: leaf 0 the
// highest leaf (1) and the vendor "KamVirtualCPU" cut in EBX, EDX, ECX; leaf 1 ECX bit 27 (the
// system uses XSAVE) and 28 (AVX) as the table says, SSE3 (ECX bit 0), SSE and SSE2 (EDX bits 25,
// 26) always; leaves 0x80000000 to 0x80000004 the brand text,
// 16 bytes a leaf from 0x80000002; any other leaf zeros. _xgetbv(0) has bits 1 and 2 (SSE and AVX
// state) when the system enables AVX, and is 0 for other registers.
KAM_PLATFORM_API void __cpuid(int info[4], int leaf);
KAM_PLATFORM_API unsigned long long _xgetbv(unsigned int reg);

// Internal to the stand-in: the table's entries other calls answer from. `user.admin` (1, 0 or -1)
// for the tokens; `net.startup` and `net.host` (narrowed, '?' outside ISO-8859-1) for the sockets;
// `driver.name` (empty: no driver module) and `driver.version` (no record when empty) for the module
// list; `gl` for the probe window's context.
int WinProbedAdminAnswer();
struct WinNetworkProbe {
    bool startup = true;
    std::string host;
};
KAM_PLATFORM_API WinNetworkProbe WinProbedNetwork();
struct WinDriverProbe {
    std::wstring name;
    bool has_version = false;
    WORD version[4] = {};  // most significant first
};
KAM_PLATFORM_API WinDriverProbe WinProbedDriver();
KAM_PLATFORM_API bool WinProbedGlAllowed();

// Host side. A new run: the table's defaults, with this processor count (1 to 64).
KAM_PLATFORM_API void WinResetSystemProbes(int processors);
// Overrides one entry; false, with the reason, for an unknown key or a value of the wrong type.
KAM_PLATFORM_API bool WinSetSystemProbe(const std::string& key, const std::string& value, std::string& why);
// The keys with their kinds and default values, one "key kind default" line each, for the docs and
// the host's help.
KAM_PLATFORM_API std::vector<std::string> WinSystemProbeKeys();
