// The plane tool both symmetry commands carry: found in a list, read, shown with a plane, and the
// aligner given its plane; and the end of a symmetry step, which both report alike.
#pragma once

#include "commands/symmetry/symmetry_plane_aligner.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/plane.h"

// The values of both commands' plane option: X, Y or Z = const, or a construction plane.
enum KAM_SymmetryPlaneKind : int { kPlaneX = 0, kPlaneY = 1, kPlaneZ = 2, kPlaneCPlane = 3 };

// The model side's access to the plane tool of key in list (empty lists inside when there is none).
KAM_PlaneToolParameterAccess_ptr ModelPlaneTool(const KAM_ParameterList_ptr& list, const char* key);
// The control's access, null when there is no such tool; the tool shows the plane and its normal
// without handles, so that it cannot be dragged.
KAM_UiPlaneToolParameterAccess_ptr SetUpSymmetryPlaneTool(const KAM_ParameterListUI_ptr& list, const char* key);
// The tool's plane; false when it holds none.
bool ReadToolPlane(const KAM_PlaneToolParameterAccess* tool, KAM_Plane& plane);
// Shows the tool and writes the plane into it, with notification.
void ShowPlaneOnTool(const KAM_UiPlaneToolParameterAccess_ptr& tool, const KAM_Plane& plane);
// The tool's plane for the aligner; without a readable one an invalid plane: every element passes
// through.
void SetAlignerPlane(KAM_SymmetryPlaneAligner& aligner, const KAM_PlaneToolParameterAccess* tool);
// A step's result after AlignInto: nothing done when nothing changed (copies of what could not be
// changed are no result, committing them would report success), else done, with the count of
// objects left as they were printed as "could not be <what>".
int SymmetryStepResult(const KAM_SymmetryResult& result, int unchanged, const KAM_Geometry3dList& output,
                       const wchar_t* what);
