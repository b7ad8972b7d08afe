// The little of COM the shell's zip folder needs: apartment start and end, BSTR and VARIANT, and
// IUnknown's reference counting. There is no COM runtime: CoCreateInstance knows the shell object
// (CLSID_Shell, shell_dispatch.h) only.
#pragma once

#include <cstdint>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"
#include "platform/windows/win_uuid.h"

using BSTR = wchar_t*;
using VARTYPE = uint16_t;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr HRESULT KAM_HRESULT_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
    VARIANT() : lVal(0) {}
};

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Per thread, counted: each successful CoInitialize (S_OK the first time, S_FALSE after) wants one
// CoUninitialize. CoCreateInstance on a thread without it answers CO_E_NOTINITIALIZED.
KAM_PLATFORM_API HRESULT CoInitialize(void* reserved);
KAM_PLATFORM_API void CoUninitialize();
// The shell object for CLSID_Shell with IID_IShellDispatch (or IUnknown), in process; anything else
// REGDB_E_CLASSNOTREG or E_NOINTERFACE, *out null.
KAM_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// A copy of the text (null for null), freed by SysFreeString (null is taken).
KAM_PLATFORM_API BSTR SysAllocString(const wchar_t* text);
KAM_PLATFORM_API void SysFreeString(BSTR text);
KAM_PLATFORM_API ULONG SysStringLen(BSTR text);
KAM_PLATFORM_API void VariantInit(VARIANT* v);
// Frees a VT_BSTR's text and leaves VT_EMPTY.
KAM_PLATFORM_API HRESULT VariantClear(VARIANT* v);

// The host's count of live COM objects and BSTRs, for tests and the shutdown check.
KAM_PLATFORM_API int WinLiveComObjects();
