// Plug-in libraries: loading, checks and unloading.
#include "platform/rhino/host/plugin_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/mfc/afx_win_app.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_menu_bar.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_plugin_registry.h"
#include "platform/rhino/rhino_ui_dock_bar.h"

namespace kamhost {

struct PlugInLoader::Library {
    std::string path;
    void* handle = nullptr;
    RhinoLoadingRecord record;
    AfxLoadingCapture mfc;
    AFX_MODULE_STATE* state = nullptr;  // null: the library does not use the class library
    CWinApp* app = nullptr;
    CRhinoPlugIn* plugin = nullptr;
};

namespace {

// dlclose, then what the record still holds: the library's destructors should have emptied it.
void Close(void* handle, RhinoLoadingRecord& record, AfxLoadingCapture& mfc, const std::string& path,
           std::vector<std::string>& faults) {
    if (handle && dlclose(handle) != 0) faults.push_back("cannot unload " + path + ": " + dlerror());
    AfxForgetLoadingCapture(&mfc);
    if (!record.commands.empty())
        faults.push_back(path + ": " + std::to_string(record.commands.size()) +
                         " command(s) left registered after unloading");
    if (!record.plugins.empty()) faults.push_back(path + ": the plug-in object outlived its library");
    RhinoForgetLoadingRecord(&record);
}

int Version(void* handle, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) return -1;
    int (*entry)() = nullptr;
    static_assert(sizeof entry == sizeof symbol, "a function pointer fits a data pointer");
    __builtin_memcpy(&entry, &symbol, sizeof entry);
    return entry();
}

}  // namespace

PlugInLoader::PlugInLoader() = default;

PlugInLoader::~PlugInLoader() {
    std::vector<std::string> faults;
    UnloadAll(faults);
}

int PlugInLoader::Count() const { return static_cast<int>(m_loaded.size()); }

std::vector<CWinApp*> PlugInLoader::Apps() const {
    std::vector<CWinApp*> apps;
    for (const auto& lib : m_loaded)
        if (lib->app) apps.push_back(lib->app);
    return apps;
}

AFX_MODULE_STATE* PlugInLoader::StateOf(const CRhinoCommand* command) const {
    for (const auto& lib : m_loaded)
        for (const CRhinoCommand* c : lib->record.commands)
            if (c == command) return lib->state;
    return nullptr;
}

AFX_MODULE_STATE* PlugInLoader::StateOfPlugIn(const CRhinoPlugIn* plugin) const {
    for (const auto& lib : m_loaded)
        if (lib->plugin == plugin) return lib->state;
    return nullptr;
}

const CRhinoPlugIn* PlugInLoader::PlugInOf(const CRhinoCommand* command) const {
    for (const auto& lib : m_loaded)
        for (const CRhinoCommand* c : lib->record.commands)
            if (c == command) return lib->plugin;
    return nullptr;
}

bool PlugInLoader::Load(const std::string& path, std::string& why) {
    auto lib = std::make_unique<Library>();
    lib->path = path;
    RhinoOpenLoadingRecord(&lib->record);
    AfxOpenLoadingCapture(&lib->mfc);
    (void)dlerror();
    lib->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    AfxOpenLoadingCapture(nullptr);
    RhinoOpenLoadingRecord(nullptr);  // static construction is over; the record stays known
    std::vector<std::string> faults;
    auto refuse = [&](const std::string& reason) {
        why = reason;
        if (lib->plugin) {  // what a refusing OnLoadPlugIn made
            {
                AFX_MANAGE_STATE(lib->state);
                RhinoDestroyPlugInDockBars(lib->plugin->PlugInID());
            }
            RhinoRemovePlugInMenus(lib->plugin);
        }
        Close(lib->handle, lib->record, lib->mfc, path, faults);
        for (const std::string& f : faults) why += "; " + f;
        return false;
    };
    if (!lib->handle) {
        const char* e = dlerror();
        return refuse(std::string("not a library it can load: ") + (e ? e : "unknown error"));
    }
    const bool has_version = dlsym(lib->handle, "RhinoPlugInSdkVersion") != nullptr;
    const bool has_release = dlsym(lib->handle, "RhinoPlugInSdkServiceRelease") != nullptr;
    if (!has_version && !has_release) return refuse("not a plug-in (no entry points)");
    if (!has_version || !has_release)
        return refuse(std::string("not a plug-in (no entry point ") +
                      (has_version ? "RhinoPlugInSdkServiceRelease" : "RhinoPlugInSdkVersion") + ")");
    const int version = Version(lib->handle, "RhinoPlugInSdkVersion");
    const int release = Version(lib->handle, "RhinoPlugInSdkServiceRelease");
    if (version != KAM_RHINO_SDK_VERSION || release != KAM_RHINO_SDK_SERVICE_RELEASE)
        return refuse("built for SDK version " + std::to_string(version) + " " + std::to_string(release) + ", not " +
                      std::to_string(KAM_RHINO_SDK_VERSION) + " " + std::to_string(KAM_RHINO_SDK_SERVICE_RELEASE));
    if (lib->record.plugins.size() != 1)
        return refuse("it holds " + std::to_string(lib->record.plugins.size()) + " plug-in objects, not one");
    lib->plugin = lib->record.plugins[0];
    // The file the object lives in, as the loader found it (a bare name is searched for).
    Dl_info info{};
    const std::string file = dladdr(lib->plugin, &info) && info.dli_fname ? info.dli_fname : path;
    std::error_code ec;
    const std::filesystem::path full =
        std::filesystem::absolute(file, ec).lexically_normal();  // a path dlopen was given as typed
    lib->plugin->SetPlugInFileName(ON_wString(WideFromUtf8(ec ? file : full.string())));
    if (CRhinoPlugInTable::Find(lib->plugin->PlugInID())) return refuse("a plug-in with its id is loaded already");
    // Names are checked before OnLoadPlugIn, so that a refusal afterwards never leaves a loaded plug-in.
    std::string taken;
    if (!RhinoListCommands(lib->record.commands, taken)) return refuse(taken);
    for (CRhinoCommand* c : lib->record.commands) RhinoUnlistCommand(c);
    if (lib->mfc.states.size() > 1 || lib->mfc.apps.size() > 1)
        return refuse("it holds " + std::to_string(lib->mfc.states.size()) + " module states and " +
                      std::to_string(lib->mfc.apps.size()) + " application objects, not at most one of each");
    if (!lib->mfc.apps.empty() && lib->mfc.states.empty()) return refuse("its application object has no module state");
    lib->state = lib->mfc.states.empty() ? nullptr : lib->mfc.states[0];
    lib->app = lib->mfc.apps.empty() ? nullptr : lib->mfc.apps[0];
    if (lib->app) lib->app->BindModuleState(lib->state);
    // In the library's state; a refusal unloads it only once the state is off the stack.
    int loaded = 0;
    bool initialised = true;
    {
        AFX_MANAGE_STATE(lib->state);
        initialised = !lib->app || lib->app->InitInstance();
        if (initialised) loaded = lib->plugin->OnLoadPlugIn();
    }
    if (!initialised) return refuse("InitInstance refused");
    if (loaded != 1) return refuse("OnLoadPlugIn refused (" + std::to_string(loaded) + ")");
    (void)RhinoListCommands(lib->record.commands, taken);  // checked above; nothing listed since
    RhinoAddLoadedPlugIn(lib->plugin);
    m_loaded.push_back(std::move(lib));
    return true;
}

void PlugInLoader::UnloadAll(std::vector<std::string>& faults) {
    while (!m_loaded.empty()) {
        std::unique_ptr<Library> lib = std::move(m_loaded.back());
        m_loaded.pop_back();
        {
            AFX_MANAGE_STATE(lib->state);
            // Its bars go first, so that the plug-in's objects they use are still there.
            RhinoDestroyPlugInDockBars(lib->plugin->PlugInID());
            lib->plugin->OnUnloadPlugIn();
            if (lib->app) (void)lib->app->ExitInstance();
        }
        RhinoRemovePlugInMenus(lib->plugin);
        for (CRhinoCommand* c : lib->record.commands) RhinoUnlistCommand(c);
        RhinoRemoveLoadedPlugIn(lib->plugin);
        Close(lib->handle, lib->record, lib->mfc, lib->path, faults);
    }
}

}  // namespace kamhost
