// The module's own AFX_MODULE_STATE: each library that uses the class library (each plug-in) links
// this stub, hidden, so that AfxGetStaticModuleState answers that library's state. The state is made
// while the library loads (inside the host's loading capture) and its resources registered then.
#include <dlfcn.h>

#include <string>

#include "platform/mfc/afx_object.h"
#include "platform/module_stub/module_resources.h"

// Weak: a module without resources.cpp links too.
extern void KamRegisterModuleResources(AFX_MODULE_STATE& state) __attribute__((weak));

namespace {

const int g_anchor = 0;

// The library's file name without its folder, for diagnostics.
std::wstring ModuleName() {
    Dl_info info{};
    if (!dladdr(&g_anchor, &info) || !info.dli_fname) return L"";
    std::string path = info.dli_fname;
    path = path.substr(path.find_last_of('/') + 1);
    std::wstring name;
    for (const char c : path) name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return name;
}

AFX_MODULE_STATE& MakeState() {
    static AFX_MODULE_STATE state(ModuleName().c_str());
    return state;
}

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE* const state = [] {
        AFX_MODULE_STATE& s = MakeState();
        if (KamRegisterModuleResources) KamRegisterModuleResources(s);
        return &s;
    }();
    return state;
}

namespace {
// Made at load, so that the host's capture sees the state before it calls InitInstance.
[[maybe_unused]] AFX_MODULE_STATE* const g_made_at_load = AfxGetStaticModuleState();
}  // namespace
