// The plug-in manager: the record of a loaded plug-in found by its id, which one plug-in uses to find
// another (the export plug-in reads the main plug-in's file name for its help folder).
#pragma once

#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_plugin.h"

// What the manager knows of one loaded plug-in. It lives while the plug-in stays loaded.
class KAM_PLATFORM_API CRhinoPlugInRecord {
public:
    explicit CRhinoPlugInRecord(CRhinoPlugIn& plugin) : m_plugin(plugin) {}
    ON_UUID PlugInID() const { return m_plugin.PlugInID(); }
    const wchar_t* PlugInName() const { return m_plugin.PlugInName(); }
    // The loaded library's full path, as CRhinoPlugIn::PlugInFileName gives it.
    const wchar_t* FileName() const { return m_plugin.PlugInFileName(); }
    CRhinoPlugIn* PlugIn() const { return &m_plugin; }

private:
    CRhinoPlugIn& m_plugin;
};

class KAM_PLATFORM_API CRhinoPlugInManager {
public:
    // The record of the loaded plug-in with that id; null when none is loaded (or it is still loading).
    CRhinoPlugInRecord* GetLoadedPlugIn(const ON_UUID& id) const;
};

KAM_PLATFORM_API CRhinoPlugInManager& RhinoPlugInManager();
