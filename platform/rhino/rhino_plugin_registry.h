// The platform library's registry of plug-ins and commands: the loading record that static
// construction fills, the command table and the loaded plug-ins. Host side; not exported.
#pragma once

#include <string>
#include <vector>

class CRhinoCommand;
class CRhinoPlugIn;

// What one library's static construction registered.
struct RhinoLoadingRecord {
    std::vector<CRhinoPlugIn*> plugins;
    std::vector<CRhinoCommand*> commands;
};

// Objects built while a record is open join it; null closes it. A record stays known (destructors
// that run at dlclose leave it) until forgotten.
void RhinoOpenLoadingRecord(RhinoLoadingRecord* record);
void RhinoForgetLoadingRecord(RhinoLoadingRecord* record);
// Into the command table by English name: false, with the reason, for a name or a command id that the
// table or an earlier command of the list holds.
bool RhinoListCommands(const std::vector<CRhinoCommand*>& commands, std::string& why);
void RhinoUnlistCommand(CRhinoCommand* command);
bool RhinoCommandListed(const CRhinoCommand* command);   // by address alone
void RhinoAddLoadedPlugIn(CRhinoPlugIn* plugin);
void RhinoRemoveLoadedPlugIn(CRhinoPlugIn* plugin);
