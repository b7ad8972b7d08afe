// Loading plug-in libraries: dlopen(RTLD_NOW | RTLD_LOCAL) inside a loading record, the exported
// version check, exactly one plug-in in the record, OnLoadPlugIn, then its commands listed by English
// name. A library that uses the class library brings its module state (and at most one application
// object): InitInstance, then OnLoadPlugIn, run in that state. Unloading goes in reverse order: OnUnloadPlugIn, the
// commands unlisted, dlclose, and then whatever the record still holds (an object the library's destructors did not
// take out) is a fault.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CRhinoCommand;
class CRhinoPlugIn;
class CWinApp;
struct AFX_MODULE_STATE;

namespace kamhost {

class PlugInLoader {
public:
    PlugInLoader();
    PlugInLoader(const PlugInLoader&) = delete;
    PlugInLoader& operator=(const PlugInLoader&) = delete;
    ~PlugInLoader();  // unloads what is still loaded

    // False, with the reason, for a file that is not a library, wrong or missing versions, no plug-in
    // or several, a taken command name, command id or plug-in id, or a refusal by OnLoadPlugIn; nothing of it
    // stays loaded or listed then.
    bool Load(const std::string& path, std::string& why);
    // Every loaded plug-in, newest first; the faults found, one line each.
    void UnloadAll(std::vector<std::string>& faults);
    int Count() const;
    // The loaded plug-ins' application objects, in load order (pre-translation's order).
    std::vector<CWinApp*> Apps() const;
    // The module state of the library that holds the command; null for the host's own commands.
    AFX_MODULE_STATE* StateOf(const CRhinoCommand* command) const;
    // The module state of a loaded plug-in's library; null for one without the class library.
    AFX_MODULE_STATE* StateOfPlugIn(const CRhinoPlugIn* plugin) const;
    // The loaded plug-in that brought the command; null for the host's own commands.
    const CRhinoPlugIn* PlugInOf(const CRhinoCommand* command) const;

private:
    struct Library;
    std::vector<std::unique_ptr<Library>> m_loaded;
};

}  // namespace kamhost
