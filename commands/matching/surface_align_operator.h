// KAM_SurfaceAlignCmdOperator: the model side of the Surface Align command. Its list "KAMSurfaceAlign"
// holds one untrimmed four-sided surface and, per side (keys 1 to 4 are sides 0 v-min, 1 u-max,
// 2 v-max, 3 u-min), an align mode (-1 free, 0 to 4 aligned to the side's references with that
// continuity, 10 to 14 kept up to mode - 10), the references, the end continuities and positions; each
// step chains the references into strips, settles the corners and runs the kernel's surface alignment.
#pragma once

#include "commands/matching/surface_align_keys.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

class KAM_SurfaceAlignOperator;

class KAM_SurfaceAlignCmdOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SurfaceAlignCmdOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr int kFree = -1;
    static constexpr int kKeptBase = 10;

    void DefineParameters() override;
    // Binds the typed members once.
    void FetchParameters();
    // A surface is selected and every side is ready: referenced, free or kept.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the aligned surface in the output list, 2 when nothing was made.
    int Compute(int mode) override;
    void Close() override;

    // The side's references chained into one strip; empty without references or when they do not chain.
    KAM_Strip_ptr ReferenceStrip(int side) const;
    // The edge features of the selected surface, each into the list of its side.
    void AssignSurfaceEdges(const KAM_ObjListParameter_ptr lists[4]) const;
    // Middle, start and end of a side of the selected NURBS surface; nothing written otherwise.
    void GetEdgePoints(int side, KAM_Point3d& middle, KAM_Point3d& start, KAM_Point3d& end) const;
    // The two corners of the side moved onto the references of the sides meeting there; positions
    // are start and end of sides 0 to 3.
    void AdjustCornerPositions(int side, KAM_Point3d positions[8]) const;
    // The midpoints of the result's four sides into "SA_PositionMidEdge1" .. "4".
    void StoreEdgeMidpoints(const KAM_Surface_ptr& surface);
    // The result check: each aligned side's order measured on the result against its reference.
    void CheckSides(const KAM_SurfaceAlignOperator& op, const KAM_Surface_ptr& result);
    // "AlignSurfaceEdge1" to "AlignSurfaceEdge4" become the sides of the step's result, which the
    // sides' matching analyses diagnose against their references.
    void StoreResultEdges(const KAM_Surface_ptr& surface);

    // Modes: 0 .. 4 aligned, -1 free, anything else kept (continuity mode - 10 for 10 .. 14, else -1).
    static bool IsAligned(int mode) { return mode >= 0 && mode <= 4; }
    static bool IsKept(int mode) { return mode != kFree && !IsAligned(mode); }
    static int ContinuityOfMode(int mode);
    // The align mode of a side, -1 without the parameter.
    int AlignMode(int side) const;
    // The side's neighbour at its start (end): 3, 0, 3, 0 (1, 2, 1, 2).
    static int NeighbourAtStart(int side) { return side % 2 == 0 ? 3 : 0; }
    static int NeighbourAtEnd(int side) { return side % 2 == 0 ? 1 : 2; }
    static int OppositeSide(int side) { return (side + 2) % 4; }

    // The kernel operator as Compute configures it for the current parameters, before Align; false
    // without an align surface. Tests read the settings from it.
    bool ConfigureAlignment(KAM_SurfaceAlignOperator& op) const;

private:
    // The align surface of the step: the first comparison geometry when it is a surface.
    KAM_Surface_ptr AlignSurface() const;

    bool m_fetched = false;
    KAM_ObjListParameter_ptr m_surface;
    KAM_ObjListParameter_ptr m_edges[4];
    KAM_ObjListParameter_ptr m_references[4];
    KAM_ValueParameter_ptr m_alignMode[4];
    KAM_ValueParameter_ptr m_continuity[4][2];
    KAM_ValueParameter_ptr m_forceEndConti;
    KAM_ValueParameter_ptr m_adopt[4];
    KAM_ValueParameter_ptr m_adapt, m_projection, m_adaptDegree, m_raiseDegree;
    KAM_ValueParameter_ptr m_gapTolerance, m_angleTolerance;
    KAM_ValueParameter_ptr m_blendFlag, m_blendFactor, m_smoothFlag, m_smoothFactor;
    KAM_ValueParameter_ptr m_position[4][3];  // start, end, middle
};
KAM_DECLARE_PTR(KAM_SurfaceAlignCmdOperator);
