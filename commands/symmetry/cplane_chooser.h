// The construction-plane chooser of the symmetry dialogs' plane kind "CPlane": run on every accepted
// choice of that item, it hides the plane tool, lets the user pick a view's or a named construction
// plane, writes the choice into the tool (Cancel keeps the tool's plane) and shows the tool again.
#pragma once

#include "framework/parameters/tool_parameter_access.h"
#include "ui/combo_box.h"
#include "ui/tools/plane_tool.h"

class CWnd;

// Builds access over the tool's list when it is missing; nothing unless code is the combo box's
// accepted choice from kindCombo with the item data cplaneKind.
void RunConstructionPlaneChooser(CWnd* owner, const KAM_3DUIPlaneTool_ptr& tool,
                                 KAM_UiPlaneToolParameterAccess_ptr& access, KAM_ComboBox& kindCombo, int cplaneKind,
                                 int code, int id);
