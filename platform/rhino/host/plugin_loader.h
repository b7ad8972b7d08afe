// Loading plug-in libraries: dlopen(RTLD_NOW | RTLD_LOCAL) inside a loading record, the exported
// version check, exactly one plug-in in the record, OnLoadPlugIn, then its commands listed by English
// name. Unloading goes in reverse order: OnUnloadPlugIn, the commands unlisted, dlclose, and then
// whatever the record still holds (an object the library's destructors did not take out) is a fault.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kamhost {

class PlugInLoader {
public:
    PlugInLoader();
    PlugInLoader(const PlugInLoader&) = delete;
    PlugInLoader& operator=(const PlugInLoader&) = delete;
    ~PlugInLoader();   // unloads what is still loaded

    // False, with the reason, for a file that is not a library, wrong or missing versions, no plug-in
    // or several, a taken command name or plug-in id, or a refusal by OnLoadPlugIn; nothing of it
    // stays loaded or listed then.
    bool Load(const std::string& path, std::string& why);
    // Every loaded plug-in, newest first; the faults found, one line each.
    void UnloadAll(std::vector<std::string>& faults);
    int Count() const;

private:
    struct Library;
    std::vector<std::unique_ptr<Library>> m_loaded;
};

}  // namespace kamhost
