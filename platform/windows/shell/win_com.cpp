// COM's apartment count, BSTR and VARIANT, and the one creatable class.
#include "platform/windows/shell/win_com.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "platform/windows/shell/shell_dispatch.h"
#include "platform/windows/win_system_info.h"

namespace {

thread_local int t_com_inits = 0;
std::atomic<int> g_live{0};

}  // namespace

// The shell object's maker, in shell_dispatch.cpp.
IShellDispatch* KAM_NewShellDispatch();
void KAM_CountComObject(int delta) { g_live += delta; }

HRESULT CoInitialize(void*) { return t_com_inits++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (t_com_inits > 0) --t_com_inits;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown*, DWORD, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (t_com_inits == 0) return CO_E_NOTINITIALIZED;
    if (clsid != CLSID_Shell) return REGDB_E_CLASSNOTREG;
    if (iid != IID_IShellDispatch && iid != IID_IUnknown) return E_NOINTERFACE;
    IShellDispatch* shell = KAM_NewShellDispatch();
    *out = iid == IID_IUnknown ? static_cast<void*>(static_cast<IUnknown*>(shell)) : static_cast<void*>(shell);
    return S_OK;
}

BSTR SysAllocString(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t n = std::wcslen(text);
    // The length goes before the text, as a BSTR keeps it.
    auto* block = new wchar_t[n + 2];
    const ULONG length = static_cast<ULONG>(n);
    std::memcpy(block, &length, sizeof length);
    BSTR s = block + 1;
    static_assert(sizeof(wchar_t) >= sizeof(ULONG), "the length fits in one character");
    std::wmemcpy(s, text, n + 1);
    ++g_live;
    return s;
}

void SysFreeString(BSTR text) {
    if (!text) return;
    delete[](text - 1);
    --g_live;
}

ULONG SysStringLen(BSTR text) {
    if (!text) return 0;
    ULONG length = 0;
    std::memcpy(&length, text - 1, sizeof length);
    return length;
}

void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

int WinLiveComObjects() { return g_live.load(); }
