// KAM_SurfaceMatchingOperator: the model side of the Surface Matching command. One side of an
// untrimmed surface (the matching edge) is aligned with a reference: edges or curves, the matching
// edge projected onto reference surfaces, or, in average mode, the side of a second surface, both
// surfaces then moving towards the strip midway between them. Every step rebuilds the strips and
// one KAM_SurfaceAlignOperator from the list "KAMSurfaceMatching" and starts from the input.
#pragma once

#include "commands/matching/surface_matching_keys.h"
#include "framework/commands/command_id.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

class KAM_SurfaceAlignOperator;

class KAM_SurfaceMatchingOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    // The command-table row of Surface Matching.
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kSurfaceMatching;
    // The transaction mode of an update the host document asks for.
    static constexpr int kExternalUpdate = 5;
    // The diagnosis modes of the matching analysis by continuity 0 .. 4.
    static constexpr int kDiagnosisModes[5] = {1, 2, 8, 16, 32};

    void DefineParameters() override;
    // Once, when the list exists: the typed members, the comparison parameters and the input list.
    void FetchParameters();
    // A matching edge and a reference edge are picked; step and mode are not looked at.
    bool CanExecute(const char* stepName, int mode) override;
    // The owners of the matching edges become the input geometry and "SelectedMatchingSurface".
    void CollectInputGeometry() override;
    // Fills "ModificationInput"; average is true when both surfaces move.
    void BuildModificationInput(bool& average);
    // 0 with the moved surface (both in average mode, matching surface first) in the output list; 2
    // when nothing could be matched: no surface, no reference strip, no side, or an alignment failed.
    int Compute(int mode) override;
    void Close() override;

    // The side (0 v-min, 1 u-max, 2 v-max, 3 u-min) of the list's first edge on its surface; -1 when
    // the list is empty or the edge lies on no side.
    static int GetEdgeSide(const KAM_ObjListParameter_ptr& list);
    // The reference chained from the reference edges, or of the matching edge over the reference
    // surfaces; empty when it cannot be made.
    KAM_Strip_ptr ReferenceStripFromEdges() const;
    KAM_Strip_ptr ReferenceStripFromSurfaces() const;
    // The reference's end points (run like the matching edge) and its points nearest to the matching
    // edge's ends; nothing written without a reference.
    void GetReferenceEndPoints(KAM_Point3d ends[2], KAM_Point3d nearest[2]) const;

    const KAM_ObjListParameter_ptr& GetList(const char* key) const;

private:
    KAM_ValueParameter_ptr Value(const char* key) const;
    int IntOf(const char* key, int fallback = 0) const;
    bool IsOn(const char* key) const;
    double DoubleOf(const char* key, double fallback = 0.0) const;
    KAM_Point3d PointOf(const char* key) const;
    void SetPoint(const char* key, const KAM_Point3d& p) const;
    KAM_Strip_ptr ConnectStrips(const KAM_ObjectArray<KAM_Strip_ptr>& strips) const;
    // The second surface of average mode; false when its alignment fails.
    bool AlignSecondSurface(KAM_SurfaceAlignOperator& align, const KAM_Surface_ptr& reference, int side,
                            const KAM_Strip_ptr& average, bool referenceReversed, int continuity);

    bool m_fetched = false;
    static constexpr int kListCount = 8;
    KAM_ObjListParameter_ptr m_lists[kListCount];
    KAM_ObjectArray<KAM_ValueParameter_ptr> m_values;
    KAM_Array<const char*> m_valueKeys;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingOperator);
