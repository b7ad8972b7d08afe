// KAM_CreateSymmetryOperator: the model side of the Create Symmetry command. Its list
// "KAMCreateSymmetry" holds the picked curves and surfaces, the mode (0 average, 1 master/slave), the
// plane options and the plane tool whose plane the compute reads; the symmetry itself is the
// aligner's. KAM_RhCreateSymmetryOperator adds the host's preview redraw after each compute.
#pragma once

#include "commands/symmetry/create_symmetry_keys.h"
#include "commands/symmetry/symmetry_plane_aligner.h"
#include "display/host/display.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_CreateSymmetryOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_CreateSymmetryOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr int kAverage = 0;
    static constexpr int kMasterSlave = 1;

    void DefineParameters() override;
    // At least one object picked.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 when at least one object was made symmetric, 2 when none could be (nothing to commit); the
    // count of objects left as they were is printed.
    int Compute(int mode) override;
    void Close() override;
    // Called after every compute with the aligner's record.
    virtual void DisplayResults(const KAM_SymmetryResult& result) { (void)result; }

    // Moves the plane's origin to the centre of the first picked object's box. False when nothing is
    // picked or the first pick gives no geometry; the plane stays when the box is empty.
    bool CenterPlaneOnSelection(KAM_Plane& plane) const;
    // The plane tool's plane; false when it holds none.
    bool GetToolPlane(KAM_Plane& plane) const;
    const KAM_PlaneToolParameterAccess_ptr& GetPlaneToolAccess() const { return m_planeTool; }

private:
    KAM_ValueParameter_ptr m_mode;
    KAM_ObjListParameter_ptr m_selection;
    KAM_PlaneToolParameterAccess_ptr m_planeTool;
};
KAM_DECLARE_PTR(KAM_CreateSymmetryOperator);

class KAM_RhCreateSymmetryOperator : public KAM_CreateSymmetryOperator {
    KAM_DECLARE_KIND(KAM_RhCreateSymmetryOperator, "KAM_CreateSymmetryOperator", "KAM_ModelingCmdOperatorBase",
                     "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    void DisplayResults(const KAM_SymmetryResult& result) override;

private:
    KAM_Display m_preview;
};
KAM_DECLARE_PTR(KAM_RhCreateSymmetryOperator);
