// KAM_Definition: the singleton that builds the plug-in menu from the command table and records the
// host plug-in object, through which the help lookup and the host commands find the plug-in.
#pragma once

#include <vector>

#include "core/base_unknown.h"
#include "core/string.h"
#include "core/wstring.h"
#include "platform/windows/user/win_user_types.h"
#include "ui/shell/kam_cmds.h"

class CRhinoPlugIn;

class KAM_Definition : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Definition)

public:
    KAM_Definition();

    CRhinoPlugIn* GetPlugIn() const { return m_plugIn; }
    void SetPlugIn(CRhinoPlugIn* plugIn) { m_plugIn = plugIn; }
    int GetCurrentGroupId() const { return m_currentGroupId; }
    const std::vector<KAM_MenuGroup>& GetGroups() const { return m_groups; }

    // False without a recorded plug-in or for an id no static group has; else a copy of the group
    // becomes the current one.
    bool BeginMenuGroup(int groupId);
    // Append to the current group's list; nothing without a current group. An id without a row shows
    // the programming-error message and appends nothing.
    void AddMenuCommand(int id);
    void AddMenuCommand(KAM_CommandId id) { AddMenuCommand(KAM_IdNumber(id)); }
    void AddMenuSeparator();
    void BeginSubmenu(const wchar_t* title);
    void EndSubmenu();
    // Builds the current group's popup into the host's menu bar and registers it as the recorded
    // plug-in's menu; answers that popup, null when nothing was built.
    HMENU BuildMenu();

private:
    KAM_MenuGroup* CurrentGroup();
    void Append(const KAM_MenuItem& item);

    int m_currentGroupId = 0;
    CRhinoPlugIn* m_plugIn = nullptr;  // not owned
    std::vector<KAM_MenuGroup> m_groups;
};

// The counted pointer to the process-wide singleton: the default constructor makes the singleton on
// first use (held for the rest of the process) and takes a reference of its own.
class KAM_Definition_ptr : public KAM_SmartPointerBase {
public:
    KAM_Definition_ptr();
    ~KAM_Definition_ptr() override;

    KAM_Definition* Get() const { return static_cast<KAM_Definition*>(m_object); }
    KAM_Definition* operator->() const { return Get(); }
    explicit operator bool() const { return m_object != nullptr; }
};

// The recorded plug-in's display name; empty when none is recorded.
KAM_WString GetPlugInDisplayName();
// The product code of the main menu group ("MOD").
KAM_String GetPlugInProductCode();
