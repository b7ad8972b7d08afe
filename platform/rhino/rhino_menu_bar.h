// The host's menu bar as the host engine reads it: one popup per title, each with its list of
// registrations (CRhinoApp::AddMenu, CRhinoPlugIn::InsertPlugInMenuToRhinoMenu), newest last, whose
// newest plug-in owns the menu's commands. Host hooks, not of the SDK; the SDK's members are in
// rhino_app.h and rhino_plugin.h.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"
#include "platform/windows/user/win_user_types.h"

class CRhinoPlugIn;

struct RhinoMenuBarEntry {
    std::wstring title;
    HMENU popup = nullptr;
    std::vector<CRhinoPlugIn*> registrations;  // oldest first; never empty
};

// The bar's menus in bar order; a popup destroyed behind the bar's back has left it.
KAM_PLATFORM_API std::vector<RhinoMenuBarEntry> RhinoMenuBarEntries();
// Drops every registration of the plug-in (at its unload); menus left with none leave the bar.
KAM_PLATFORM_API void RhinoRemovePlugInMenus(const CRhinoPlugIn* plugin);
// An empty bar, for a new run.
KAM_PLATFORM_API void RhinoClearMenuBar();
