// KAM_SubmeshSelectionOperator: the "SubmeshCreation_" parameters with which a command picks a region
// of a host mesh, and the region's computation from them. It holds no state: each operation works on
// the list passed to it (a command's model list at OK, its control's UI list while the user picks).
#pragma once

#include "commands/selection/submesh_selection_keys.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"

class KAM_SubmeshSelectionOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SubmeshSelectionOperator)

public:
    // Mode values of "SubmeshCreation_SubmeshMode": bit 0 Add, bit 1 Reduce (Reduce wins).
    static constexpr int kModeNew = 0;
    static constexpr int kModeAdd = 1;
    static constexpr int kModeReduce = 2;
    // A tolerance is taken only in [0, pi/2); otherwise the growth runs without angle limit.
    static constexpr double kToleranceLimit = submesh_selection::kToleranceLimit;

    // The fourteen parameters, in order; nothing without a list.
    static void AddParameters(const KAM_ParameterList_ptr& list);
    // Grows the region from the picked (or stored) reference point and writes the region, its faces,
    // boundary, complement and reference point back: true when a region was computed; false with
    // nothing written but possibly the reference point otherwise.
    static bool ComputeSubmesh(const KAM_ParameterList_ptr& list);
    // The region's face list emptied without notification; the region, boundary and complement lists
    // cleared with notification.
    static void ClearResults(const KAM_ParameterList_ptr& list);
    // out becomes a copy of the complement mesh list.
    static void GetInverseMesh(const KAM_ParameterList_ptr& list, KAM_FeatureList& out);
};
KAM_DECLARE_PTR(KAM_SubmeshSelectionOperator);

// The two lists of those parameters a command's operator reads: the grown region and the picked mesh.
struct KAM_SubmeshLists {
    KAM_ObjListParameter_ptr result, reference;

    // Both by key below list.
    void Fetch(const KAM_ParameterList_ptr& list);
    bool HasReference() const { return reference && reference->GetCount() > 0; }
    void Reset();
};
