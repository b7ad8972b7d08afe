// The plug-in manager over the table of loaded plug-ins.
#include "platform/rhino/rhino_plugin_manager.h"

#include <map>
#include <memory>

CRhinoPlugInRecord* CRhinoPlugInManager::GetLoadedPlugIn(const ON_UUID& id) const {
    CRhinoPlugIn* plugin = CRhinoPlugInTable::Find(id);
    if (!plugin) return nullptr;
    // A record only forwards to its plug-in, so one kept for an address is right for whatever plug-in
    // is loaded there now. Touched on the UI thread only, as the table is.
    static std::map<CRhinoPlugIn*, std::unique_ptr<CRhinoPlugInRecord>> records;
    std::unique_ptr<CRhinoPlugInRecord>& r = records[plugin];
    if (!r) r = std::make_unique<CRhinoPlugInRecord>(*plugin);
    return r.get();
}

CRhinoPlugInManager& RhinoPlugInManager() {
    static CRhinoPlugInManager manager;
    return manager;
}
