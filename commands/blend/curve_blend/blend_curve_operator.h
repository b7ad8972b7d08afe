// KAM_BlendCurveOperator: the model side of the Curve Blend command. Its list "KAMCurveBlend" holds
// the two references (curves, surface edges or points), the continuity and speed factors per end and
// what the 3D tools show; each step evaluates both ends, builds the blend curve, optionally rebuilds
// it in a cubic form and re-aligns it, writes the measured values back and trims or joins the
// references on request.
#pragma once

#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/commands/command_id.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"

class KAM_BlendCurveOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_BlendCurveOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kCurveBlend;

    KAM_BlendCurveOperator();

    // Builds the 46 parameters of "KAMCurveBlend", locks the list and fetches the references.
    void DefineParameters() override;
    // Both references hold a feature; the step and mode are not looked at.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the blend (and any trimmed references before it) in the output list; 2 otherwise. Mode 5
    // (external update) places the ends by their relative parameters instead of their positions.
    int Compute(int mode) override;
    // The modelling step cycle, with the outputs paired to "ModificationInput" as Compute leaves it:
    // Compute decides which references it replaces, so the list read before it is the last step's.
    int Execute(int mode) override;

    void FetchParameters();
    // Fills "ModificationInput" with the curve references that are trimmed or merged.
    void CollectModifiedInputs(bool trim[2], bool merge[2]);

    // The first placement of both ends once both references are known: near the picks (a pick in
    // the first or last fifth goes to that end), or at the reference ends nearer the other end.
    // Writes the relative parameters and the initial invert flags; false unless both ends are placed.
    bool InitialEnds(KAM_Point3d& p0, KAM_Point3d& p1);
    bool InitialEndOnReference(int end, KAM_Point3d& point, KAM_Point3d& tangent);

    // A stored continuity clamped to the orders the construction knows (0 to 4).
    static int ClampContinuity(int c) { return c < 0 ? 0 : (c > 4 ? 4 : c); }

    // Typed references, public for the control.
    struct End {
        KAM_ObjListParameter_ptr reference;
        KAM_ValueParameter_ptr continuity, scaleFactor, lengthRatio, invert, initialInvert, angleFlag, angle, position,
            tangent, rotPlane, pickPosition, validPick, relParameter, merge, trim, geoType, edgeSide;
    };
    End m_end[2];
    KAM_ValueParameter_ptr m_orthogonal, m_curveType;
    KAM_ObjListParameter_ptr m_curveChain, m_modificationInput;

private:
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_BlendCurveOperator);
