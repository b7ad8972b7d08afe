// KAM_SurfacesFromCurveNetOperator: the model side of the Surfaces From Curve Net command. Its list
// "KAMSurfacesFromCurveNet" holds the curves, the largest hole size, the coincidence tolerance and the
// reference objects; each step splits the curves into a network, finds its holes and fills each with
// multi-blend patches that meet the curves in position.
#pragma once

#include "commands/patches/surfaces_from_curve_net_keys.h"
#include "core/array_holder.h"
#include "core/object_array.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/geometry.h"
#include "kernel/queries/curve_network_graph.h"

class KAM_SurfacesFromCurveNetOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_SurfacesFromCurveNetOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    void DefineParameters() override;
    // "SelectCurves" holds at least one object.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the filled holes' surfaces (also when the net has no hole); 2 when the curves could not
    // be split or joined into a network.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    // The network's holes filled into results; false when the split or the graph failed. The numbers
    // (from 1, in hole order) of the holes no patch filled go to unfilled when given.
    bool BuildSurfaces(const KAM_FeatureList& features, KAM_FeatureList& results, int maximalHoleSize, double tolerance,
                       const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference, KAM_Array<int>* unfilled = nullptr);

private:
    KAM_ObjListParameter_ptr m_curves, m_reference;
    KAM_ValueParameter_ptr m_projectOnReference, m_maximalHoleSize, m_tolerance, m_createdCount;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_SurfacesFromCurveNetOperator);

// The kernel meshes of a reference object: one per render mesh of a brep or surface object, else the
// feature's own mesh adapter.
void CollectReferenceMeshes(const KAM_FeatureObj_ptr& feature, KAM_ObjectArray<KAM_Geometry3d_ptr>& out);
// True when every NURBS curve of the hole has degree 1; curves of other kinds do not count against it.
bool AllHoleCurvesLinear(const KAM_CurveNetworkHole& hole);
