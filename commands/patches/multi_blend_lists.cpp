// The Multi Blend chain lists read from and written to their parameters; see multi_blend_lists.h.
#include "commands/patches/multi_blend_lists.h"

using namespace multi_blend;

KAM_MultiBlendChainLists KAM_MultiBlendChainParameters::Read() const {
    KAM_MultiBlendChainLists lists;
    lists.invertFlags = BoolsOf(invertFlags);
    lists.edgeContinuities = IntsOf(edgeContinuities);
    lists.splitDefinitions = IntsOf(splitDefinitions);
    lists.splitPoints = PointsOf(splitPoints);
    return lists;
}

void KAM_MultiBlendChainParameters::Write(const KAM_MultiBlendChainLists& lists) const {
    if (cornerCounts) cornerCounts->SetIntListValue(lists.cornerCounts, true);
    if (invertFlags) invertFlags->SetBoolListValue(lists.invertFlags, true);
    if (holeIndices) holeIndices->SetIntListValue(lists.holeIndices, true);
    if (edgeContinuities) edgeContinuities->SetIntListValue(lists.edgeContinuities, true);
    if (maxContinuities) maxContinuities->SetIntListValue(lists.maxContinuities, true);
    if (maxSuitableContinuities) maxSuitableContinuities->SetIntListValue(lists.maxSuitableContinuities, true);
    if (splitDefinitions) splitDefinitions->SetIntListValue(lists.splitDefinitions, true);
    if (edgeIndices) edgeIndices->SetIntListValue(lists.edgeIndices, true);
    if (sideIndices) sideIndices->SetIntListValue(lists.sideIndices, true);
    if (toolIndices) toolIndices->SetIntListValue(lists.toolIndices, true);
    if (splitPoints) splitPoints->SetPointListValue(lists.splitPoints, true);
    if (snapPoints) snapPoints->SetPointListValue(lists.snapPoints, true);
}

void KAM_MultiBlendChainParameters::Reset() {
    for (KAM_ValueParameter_ptr* p :
         {&cornerCounts, &invertFlags, &holeIndices, &edgeContinuities, &maxContinuities, &maxSuitableContinuities,
          &splitDefinitions, &edgeIndices, &sideIndices, &toolIndices, &splitPoints, &snapPoints})
        p->Reset();
}

namespace multi_blend {

KAM_Array<int> IntsOf(const KAM_ValueParameter_ptr& p) { return p ? p->GetIntListValue() : KAM_Array<int>(); }

KAM_Array<bool> BoolsOf(const KAM_ValueParameter_ptr& p) { return p ? p->GetBoolListValue() : KAM_Array<bool>(); }

KAM_Array<KAM_Point3d> PointsOf(const KAM_ValueParameter_ptr& p) {
    KAM_Array<KAM_Point3d> out;
    if (p) (void)p->GetPointListValue(out);
    return out;
}

}  // namespace multi_blend
