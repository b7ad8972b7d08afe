// KAMCmds: the plug-in's command table (one row per command id, with its menu text and script), the
// static menu groups, and the operations that read them by id.
#pragma once

#include <vector>

#include "core/string.h"
#include "framework/commands/command_id.h"

struct KAM_CmdRow {
    KAM_CommandId id;
    const wchar_t* menuText;  // null in the end row
    const wchar_t* script;    // null in the end row
};

// The table, from the placeholder row (id 0) to the end row (id 0, no texts).
extern const KAM_CmdRow KAMCmds[];
extern const int KAM_kCmdRowCount;  // the rows, placeholder and end row included

// The first row from the placeholder up to the end row with that id; null when none has it.
const KAM_CmdRow* FindKAMCmd(int id);
inline const KAM_CmdRow* FindKAMCmd(KAM_CommandId id) { return FindKAMCmd(KAM_IdNumber(id)); }

// Runs the row's script through the host with echo; an id without a row runs nothing.
void RunTableCommand(int id);
inline void RunTableCommand(KAM_CommandId id) { RunTableCommand(KAM_IdNumber(id)); }

// Marker ids of menu items.
inline constexpr int KAM_kMenuSeparator = 93;
inline constexpr int KAM_kMenuBeginSubmenu = 94;
inline constexpr int KAM_kMenuEndSubmenu = 95;

struct KAM_MenuItem {
    int id = 0;  // a row id or a marker
    const wchar_t* text = L"";
    const wchar_t* script = L"";
};

struct KAM_MenuGroup {
    int id = 0;
    const wchar_t* title = L"";
    const char* productCode = "";
    std::vector<KAM_MenuItem> items;
};

inline constexpr int KAM_kMainMenuGroup = 3;
inline constexpr int KAM_kWebGLMenuGroup = 4;

// The static groups, each with its item list empty at load.
const std::vector<KAM_MenuGroup>& KAM_StaticMenuGroups();

// The product code of the static group: true and the code set, else false and the text unchanged.
bool FindMenuGroupCode(int groupId, KAM_String& code);

// The main plug-in's UUID, by which the export plug-in finds it.
inline constexpr const char* KAM_kModelingPlugInIdText = "8d2f4b61-0c3a-4e95-b7d8-1a6e5c9f2b47";
