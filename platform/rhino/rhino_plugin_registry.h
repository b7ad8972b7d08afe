// The platform library's registry of plug-ins and commands: the loading record that static
// construction fills, the command table and the loaded plug-ins. Host hooks, not of the SDK: exported
// for the host engine's plug-in loader alone.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"

class CRhinoCommand;
class CRhinoPlugIn;

// What one library's static construction registered.
struct RhinoLoadingRecord {
    std::vector<CRhinoPlugIn*> plugins;
    std::vector<CRhinoCommand*> commands;
};

// Objects built while a record is open join it; null closes it. A record stays known (destructors
// that run at dlclose leave it) until forgotten.
KAM_PLATFORM_API void RhinoOpenLoadingRecord(RhinoLoadingRecord* record);
KAM_PLATFORM_API void RhinoForgetLoadingRecord(RhinoLoadingRecord* record);
// Into the command table by English name: false, with the reason, for a name or a command id that the
// table or an earlier command of the list holds.
KAM_PLATFORM_API bool RhinoListCommands(const std::vector<CRhinoCommand*>& commands, std::string& why);
KAM_PLATFORM_API void RhinoUnlistCommand(CRhinoCommand* command);
KAM_PLATFORM_API bool RhinoCommandListed(const CRhinoCommand* command);  // by address alone
KAM_PLATFORM_API void RhinoAddLoadedPlugIn(CRhinoPlugIn* plugin);
KAM_PLATFORM_API void RhinoRemoveLoadedPlugIn(CRhinoPlugIn* plugin);
