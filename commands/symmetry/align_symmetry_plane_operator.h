// KAM_AlignSymmetryPlaneOperator: the model side of the Align to Symmetry Plane command. Its list
// "KAMAlignSymmetryPlane" holds the objects to align, those left out, the mirror images shown as
// phantoms, the maximum distance, the continuity (0 position, 1 tangency/curvature, 3 flow; a stored 2
// aligns in curvature), the blend factor with its switch, the plane kind and the plane tool.
#pragma once

#include "commands/symmetry/align_symmetry_plane_keys.h"
#include "commands/symmetry/symmetry_plane_aligner.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_AlignSymmetryPlaneOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_AlignSymmetryPlaneOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    void DefineParameters() override;
    // Always: the control enables Apply and OK only with a selection.
    bool CanExecute(const char*, int) override { return true; }
    // The input geometry, then the mirror images of it.
    void CollectInputGeometry() override;
    // 0 when at least one object was aligned, 2 when none could be (nothing to commit); the count of
    // objects left as they were is printed.
    int Compute(int mode) override;
    void Close() override;

    // The geometries reflected in the tool's plane, surfaces transposed so that their normals are the
    // mirror images of the sources', as the phantom list.
    void BuildMirroredImages(const KAM_Geometry3dList& geometries);
    bool GetToolPlane(KAM_Plane& plane) const;

private:
    // Each end or edge given the plane as target, measured on the output against its own mirror image.
    void CheckTargets(const KAM_SymmetryResult& result, const KAM_Plane& plane, int order);

    KAM_ValueParameter_ptr m_continuity, m_tolerance, m_blendFactor, m_blendCheck;
    KAM_ObjListParameter_ptr m_selection, m_mirrored;
    KAM_PlaneToolParameterAccess_ptr m_planeTool;
};
KAM_DECLARE_PTR(KAM_AlignSymmetryPlaneOperator);
