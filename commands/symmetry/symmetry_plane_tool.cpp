// The plane tool of the symmetry commands and the end of their steps; see symmetry_plane_tool.h.
#include "commands/symmetry/symmetry_plane_tool.h"

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "kernel/base/kernel_constants.h"
#include "platform/rhino/rhino_app.h"

KAM_PlaneToolParameterAccess_ptr ModelPlaneTool(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterList_ptr tool;
    tool = FindBelow(list, key);
    return KAM_PlaneToolParameterAccess_ptr::Adopt(new KAM_PlaneToolParameterAccess(tool));
}

KAM_UiPlaneToolParameterAccess_ptr SetUpSymmetryPlaneTool(const KAM_ParameterListUI_ptr& list, const char* key) {
    KAM_UiPlaneToolParameterAccess_ptr access;
    if (const KAM_ParameterList_ptr tool = ToolList(list, key))
        access = KAM_UiPlaneToolParameterAccess_ptr::Adopt(new KAM_UiPlaneToolParameterAccess(tool));
    if (access && access->GetAttributes()) {
        const KAM_ValueParameter_ptr& attributes = access->GetAttributes();
        attributes->SetIntValue(attributes->GetIntValue() & ~tool_bits::kPlaneHandlesAndAxes, false);
    }
    return access;
}

bool ReadToolPlane(const KAM_PlaneToolParameterAccess* tool, KAM_Plane& plane) {
    return tool && tool->GetPlane() && tool->GetPlane()->GetPlaneValue(plane);
}

void ShowPlaneOnTool(const KAM_UiPlaneToolParameterAccess_ptr& tool, const KAM_Plane& plane) {
    if (!tool || !tool->GetPlane()) return;
    if (const KAM_ValueParameter_ptr& attributes = tool->GetUiTool()->GetAttributes())
        attributes->SetIntValue((attributes->GetIntValue() & ~tool_bits::kPlaneHidden) | tool_bits::kPlaneShown, false);
    tool->GetPlane()->SetPlaneValue(plane, true);
    tool->DispatchModified();
}

void SetAlignerPlane(KAM_SymmetryPlaneAligner& aligner, const KAM_PlaneToolParameterAccess* tool) {
    KAM_Plane plane;
    if (ReadToolPlane(tool, plane))
        aligner.m_plane = plane;
    else
        aligner.m_plane.d = KAM_UNSET_VALUE;
}

int SymmetryStepResult(const KAM_SymmetryResult& result, int unchanged, const KAM_Geometry3dList& output,
                       const wchar_t* what) {
    if (!result.changed || output.IsEmpty()) return kStepNothingDone;
    if (unchanged > 0) RhinoApp().Print(L"%d object(s) could not be %ls.\n", unchanged, what);
    return kStepDone;
}
