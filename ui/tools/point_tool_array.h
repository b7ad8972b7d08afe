// The arrays of tools a command dialog shows for a tool list of its control: made from one prototype
// tool, activated so that the array takes an id of its own, and bound to the list's key; most often
// from one point tool with the context menu, when one is given.
#pragma once

#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/tools/component_array.h"
#include "ui/tools/point_tool.h"

inline KAM_3DUIComponentArray_ptr AddToolArray(KAM_Dialog& dialog, const KAM_3DUIComponent_ptr& prototype,
                                               const KAM_String& key) {
    const KAM_3DUIComponentArray_ptr tools = KAM_3DUIComponentArray_ptr::Adopt(new KAM_3DUIComponentArray(prototype));
    tools->KAM_3DUIComponent::Activate();
    dialog.Add3DComponent(tools.Get(), key);
    return tools;
}

inline KAM_3DUIComponentArray_ptr AddPointToolArray(KAM_Dialog& dialog, const KAM_ContextMenu_ptr& menu,
                                                    const KAM_String& key) {
    const KAM_3DUIPointTool_ptr tool = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    if (menu) tool->SetContextMenu(KAM_AbstractContextMenu_ptr(menu));
    return AddToolArray(dialog, KAM_3DUIComponent_ptr(tool), key);
}
