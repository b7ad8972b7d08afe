// The lists of a Multi Blend chain analysis, and the parameters that hold them: the operator keeps
// them in its list, the control in its UI list (whose writes notify the dialog); both read and write
// them through KAM_MultiBlendChainParameters.
#pragma once

#include "commands/patches/multi_blend_keys.h"
#include "core/array.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/point3d.h"

// The lists of one chain analysis, in chain order: per hole, per edge of a hole, per split point.
// The in/out members bring the previous values in.
struct KAM_MultiBlendChainLists {
    KAM_Array<int> cornerCounts;             // out, per hole
    KAM_Array<bool> invertFlags;             // in/out, per hole
    KAM_Array<int> holeIndices;              // out, per edge: its hole
    KAM_Array<int> edgeContinuities;         // in/out, per edge
    KAM_Array<int> maxContinuities;          // out, per edge
    KAM_Array<int> maxSuitableContinuities;  // out, per edge
    KAM_Array<int> splitDefinitions;         // in/out, per edge
    KAM_Array<int> edgeIndices;              // out, per split point
    KAM_Array<int> sideIndices;              // out, per split point
    KAM_Array<int> toolIndices;              // out, per split point
    KAM_Array<KAM_Point3d> splitPoints;      // in/out, per split point
    KAM_Array<KAM_Point3d> snapPoints;       // out
};

// One parameter per list above, found by the list keys of multi_blend_keys.h.
struct KAM_MultiBlendChainParameters {
    KAM_ValueParameter_ptr cornerCounts, invertFlags, holeIndices, edgeContinuities, maxContinuities,
        maxSuitableContinuities, splitDefinitions, edgeIndices, sideIndices, toolIndices, splitPoints, snapPoints;

    // find(key) answers the parameter of that key, or an empty pointer.
    template <class Find>
    void Fetch(const Find& find);
    // The in members as the parameters hold them; the out members empty.
    KAM_MultiBlendChainLists Read() const;
    // Every list written, each with a notification.
    void Write(const KAM_MultiBlendChainLists& lists) const;
    void Reset();
};

template <class Find>
void KAM_MultiBlendChainParameters::Fetch(const Find& find) {
    using namespace multi_blend;
    cornerCounts = find(kCornerCount);
    invertFlags = find(kInvertFlags);
    holeIndices = find(kHoleIndex);
    edgeContinuities = find(kEdgeContinuity);
    maxContinuities = find(kEdgeMaxContinuity);
    maxSuitableContinuities = find(kEdgeMaxSuitableContinuity);
    splitDefinitions = find(kSplitPositionDefinition);
    edgeIndices = find(kEdgeIndex);
    sideIndices = find(kSideIndex);
    toolIndices = find(kToolIndex);
    splitPoints = find(kSplitPosition);
    snapPoints = find(kSnapPosition);
}

namespace multi_blend {

// Null-safe reads of a list parameter: empty for an empty pointer.
KAM_Array<int> IntsOf(const KAM_ValueParameter_ptr& p);
KAM_Array<bool> BoolsOf(const KAM_ValueParameter_ptr& p);
KAM_Array<KAM_Point3d> PointsOf(const KAM_ValueParameter_ptr& p);

}  // namespace multi_blend
